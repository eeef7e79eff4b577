// The packed data set holds every file the start-up and the screens ask for,
// by the names the game uses, and what the terminal and the story screens
// show fits where they show it. The data set is built from data/, packed
// into data1.qor and read back through the archive alone (no loose files).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/bitmap.h"
#include "core/data_files.h"
#include "display/display.h"
#include "display/test_support.h"
#include "frontend/anim_picture.h"
#include "support/scratch_dir.h"
#include "world/tools_and_weapons.h"

namespace {

namespace fs = std::filesystem;

// Who asks for a file and its path as the game spells it.
struct Asked {
  const char* by;
  const char* path;
};

const Asked kAskedFor[] = {
    {"start-up", "data\\toolsandweapons.wep"},
    {"start-up", "data\\errorimage.bmp"},
    {"start-up", "data\\mouse.bmp"},
    {"start-up", "data\\greenfont.bmp"},
    {"start-up", "data\\greenfont.bfd"},
    {"start-up", "data\\tinyfont.bmp"},
    {"start-up", "data\\tinyfont.bfd"},
    {"start-up", "data\\skarnfont.bmp"},
    {"start-up", "data\\skarnfont.bfd"},
    {"start-up", "data\\skarnfont_2.bfd"},
    {"start-up", "data\\smallmenuselector.aff"},
    {"start-up", "data\\tinymenuselector.aff"},
    {"start-up", "data\\alienhead.bmp"},
    {"start-up", "data\\hud.bmp"},
    {"start-up", "data\\hudgold.bmp"},
    {"start-up", "data\\hudgoldplus.bmp"},
    {"start-up", "data\\icon101.bmp"},
    {"Splash, MainMenu, GameOver", "data\\sound\\menu.xm"},
    {"Splash, Credits, Demo", "data\\developer.bmp"},
    {"InGame", "data\\countdown.bmp"},
    {"InGame", "data\\sound\\background.ogg"},
    {"InGame", "data\\sound\\siren.ogg"},
    {"Boss and CountDown modes", "data\\sound\\endlev.xm"},
    {"SaveGame, LoadGame, Campaign, Coop", "data\\bigmenuselector.aff"},
    {"Campaign", "data\\level1.lev"},
    {"ObjectSelect", "data\\objectnames.txt"},
    {"GameSaved", "data\\disk.bmp"},
    {"Terminal", "data\\menucursor.aff"},
    {"Terminal", "data\\HalcorBG.bmp"},
    {"Terminal", "data\\sound\\blip.ogg"},
    {"Terminal", "data\\sound\\bliptype2.ogg"},
    {"Terminal", "data\\sound\\compstart.ogg"},
    {"Terminal", "data\\sound\\compend.ogg"},
    {"Terminal gmsIntro", "data\\gamemenuintro.txt"},
    {"Terminal gmsIntro", "data\\sound\\welcome.ogg"},
    {"Terminal gmsInfo", "data\\gamemenuinfo.txt"},
    {"Terminal gmsEntertainment", "data\\gamemenuentertainment.txt"},
    {"Terminal gmsOutro", "data\\gamemenuoutro.txt"},
    {"Terminal gmsWeapons", "data\\allweaps.aff"},
    {"Terminal gmsRadar", "data\\mapbits.aff"},
    {"Story", "data\\deckstart.bmp"},
    {"Story", "data\\decklift.bmp"},
    {"Story", "data\\deckman.aff"},
    {"Story", "data\\sound\\lift.ogg"},
    {"Story", "data\\sound\\blip2.ogg"},
    {"GameOver", "data\\gameover1.bmp"},
    {"GameOver", "data\\gameover2.bmp"},
    {"GameOver", "data\\gameover3.bmp"},
    {"GameOver", "data\\gameover4.bmp"},
    {"GameOver", "data\\gameover5.bmp"},
    {"GameOver", "data\\gameover6.bmp"},
    {"GameOver", "data\\gameover7.bmp"},
    {"GameOver", "data\\gameover8.bmp"},
    {"GameOver", "data\\gameover9.bmp"},
    {"Demo", "data\\demoScreen1.bmp"},
    {"Demo", "data\\demoScreen2.bmp"},
    {"Demo", "data\\demoScreen3.bmp"},
    {"Demo", "data\\demoScreen4.bmp"},
    {"Demo", "data\\demoScreen5.bmp"},
    {"GameEnd", "data\\ending.bmp"},
    {"GameEnd", "data\\GameEndText.txt"},
    {"GameEnd", "data\\sound\\end.xm"},
};

const char* const kAnimations[] = {"tinymenuselector.aff", "smallmenuselector.aff", "bigmenuselector.aff",
                                   "menucursor.aff",       "allweaps.aff",          "deckman.aff",
                                   "mapbits.aff"};

// The logical screen and where the terminal lays out its text pages.
constexpr int32_t kScreenW = 400, kScreenH = 300;
constexpr int32_t kPageX = kScreenW / 8, kPageTop = kScreenH / 10;
constexpr int32_t kPageWrap = kScreenW / 8 * 7, kPageHeight = kScreenH / 8 * 6;
constexpr int32_t kTerminalFont = 1, kBriefingFont = 2, kMenuFont = 3;
// The ending's "Main Menu" and the briefing's "Continue" selector sit at this height.
constexpr int32_t kEndingSelectorY = kScreenH - kScreenH / 8 - 2;
constexpr int32_t kContinueSelectorY = kEndingSelectorY;
// The briefing types its mission text from x = width / 8 on a new game's deck
// and from width / 4 on the between-levels lift picture, right of the shaft.
constexpr int32_t kNewGameTextX = kScreenW / 8, kBetweenLevelsTextX = kScreenW / 4;
// The ending text starts this far down.
constexpr int32_t kEndingTextTop = 10;

// A pixel of a 24-bit top-down picture (blue, green, red).
struct Rgb {
  int r, g, b;
};
Rgb PixelAt(const Bitmap& picture, int32_t x, int32_t y) {
  const std::span<const uint8_t> row = picture.Row(y);
  const auto at = static_cast<size_t>(x) * 3;
  return {row[at + 2], row[at + 1], row[at]};
}
bool IsHazardYellow(Rgb c) { return c.r > 150 && c.g > 110 && c.b < 90; }
bool IsAlienSkin(Rgb c) { return c.g > 120 && c.g > c.r + 40 && c.g > c.b + 30; }

// The first (or, from the right, last) column of a picture holding a pixel
// that matches; -1 when none does.
template <class Match>
int32_t EdgeColumn(const Bitmap& picture, bool fromRight, Match match) {
  for (int32_t i = 0; i < picture.Width(); ++i) {
    const int32_t x = fromRight ? picture.Width() - 1 - i : i;
    for (int32_t y = 0; y < picture.Height(); ++y) {
      if (match(PixelAt(picture, x, y))) return x;
    }
  }
  return -1;
}

int RunQuietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

class PackedDataSet : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = std::make_unique<ScratchDir>(std::initializer_list<std::string_view>{"work"}, ScratchDir::Enter::kNo);
    root_ = scratch_->Path();
    const std::string tool = std::string("\"") + SKARNWAR_DATA_EXE + "\"";
    const std::string stage = (root_ / "stage").string();
    ok_ = RunQuietly(tool + " build -o \"" + stage + "\" -s \"" SKARNWAR_SOURCE_DIR "/data\"") == 0 &&
          RunQuietly(tool + " pack -o \"" + (root_ / "work" / "data1.qor").string() + "\" -C \"" + stage + "\" data") == 0;
  }
  static void TearDownTestSuite() {
    scratch_.reset();
    root_.clear();
  }
  void SetUp() override {
    ASSERT_TRUE(ok_) << "building or packing data/ failed";
    previous_ = fs::current_path();
    fs::current_path(root_ / "work");  // the archive alone: no loose data\ folder here
    ASSERT_FALSE(fs::exists("data"));
    ASSERT_TRUE(GetDataFiles().OpenStartupArchive());
    ASSERT_EQ(GetDataFiles().GetMode(), DataFiles::kPackedArchive);
  }
  void TearDown() override { fs::current_path(previous_); }

  // The display, with its fonts, over the opened archive.
  bool InitDisplay() {
    Display& d = scope_.Get();
    if (!d.Init("Skarnwar", "skarnwar test", 101, 800, 600, 32, "", false)) return false;
    d.Fade().Start(0, kFadeToNormal);
    if (d.Pictures().Add("errorImage", "errorimage.bmp") != 0) return false;
    d.Fonts().SetPicture(kTerminalFont, d.Pictures().Add("inFontGreen", "greenfont.bmp"));
    d.Flip(false);  // a frame must be open to draw into
    return d.Fonts().IsLoaded(kTerminalFont) && d.Fonts().GetPicture(kTerminalFont) > 0;
  }

  // A picture of the archive as 24-bit top-down rows.
  static bool LoadPicture(std::string_view name, Bitmap& picture) {
    return picture.LoadBmp("data", name) && picture.ConvertTo24Bit() && picture.FlipRows();
  }

  // How far right the glyphs of a wrapped text reach and the top of its last
  // line with a glyph on it (spaces show nothing and are left out).
  struct Extent {
    int32_t right = 0;
    int32_t lastLineY = 0;
  };
  bool Measure(std::string_view text, int32_t font, int32_t x, int32_t y, int32_t wrap, Extent& extent) {
    Display& display = scope_.Get();
    const Font* glyphs = display.Fonts().Get(font);
    if (glyphs == nullptr || !glyphs->loaded) return false;
    int32_t penX = x, penY = y;
    extent = {x, y};
    for (size_t shown = 1; shown <= text.size(); ++shown) {
      // The pen stands where the prefix before this character left it.
      const auto c = static_cast<unsigned char>(text[shown - 1]);
      if (Font::IsPrintable(c) && c != ' ') {
        extent.right = std::max(extent.right, penX + glyphs->GlyphOf(c).width);
        extent.lastLineY = std::max(extent.lastLineY, penY);
      }
      if (!display.DrawTextWrapped(x, y, text, font, wrap, 0, static_cast<int32_t>(shown), &penX, &penY)) {
        return false;
      }
    }
    return true;
  }

  std::string Text(std::string_view path) {
    const FileData data = GetDataFiles().LoadFile("", path);
    return data ? std::string(data.Text()) : std::string();
  }

  // Where the pen stands after the last character the text draws, its line
  // ends left off so that they do not count as a line of their own.
  bool LayOut(std::string_view text, int32_t x, int32_t y, int32_t wrap, int32_t height, int32_t& endY) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    int32_t endX = 0;
    return scope_.Get().DrawTextWrapped(x, y, text, kTerminalFont, wrap, height, 0, &endX, &endY);
  }

  static inline std::unique_ptr<ScratchDir> scratch_;
  static inline fs::path root_;
  static inline bool ok_ = false;
  fs::path previous_;
  testsupport::DisplayScope scope_{false, false};  // also the DataFiles global
};

TEST_F(PackedDataSet, HoldsEveryFileTheStartUpAndTheScreensAskFor) {
  for (const Asked& asked : kAskedFor) {
    const FileData data = GetDataFiles().LoadFile("", asked.path);
    EXPECT_TRUE(data && data.Size() > 0) << asked.path << " (asked for by " << asked.by << ")";
  }
}

TEST_F(PackedDataSet, AnimatedPicturesLoadWithTheirPictures) {
  Display& display = scope_.Get();
  ASSERT_EQ(display.Pictures().Add("errorImage", "errorimage.bmp"), 0);
  for (const char* name : kAnimations) {
    AnimPicture anim;
    ASSERT_TRUE(anim.Load(name)) << name;
    EXPECT_TRUE(anim.IsLoaded()) << name;
    const Picture* picture = display.Pictures().Get(anim.PictureSlot());
    ASSERT_NE(picture, nullptr) << name;
    EXPECT_TRUE(GetDataFiles().LoadFile("data", picture->FileName())) << name << ": " << picture->FileName();
  }
}

TEST_F(PackedDataSet, TerminalAnimationsFitTheirUse) {
  ToolsAndWeapons table;
  ASSERT_TRUE(table.Load("toolsandweapons.wep"));
  ASSERT_EQ(scope_.Get().Pictures().Add("errorImage", "errorimage.bmp"), 0);

  // The terminal redraws whenever its cursor changes frame: not more often than every 100 ms.
  AnimPicture cursor;
  ASSERT_TRUE(cursor.Load("menucursor.aff"));
  EXPECT_GE(cursor.FrameTime(), 100);
  EXPECT_GT(cursor.FrameCount(), 1);

  // The shop shows frame "tileimage" of each weapon; different weapons, different pictures.
  AnimPicture weapons;
  ASSERT_TRUE(weapons.Load("allweaps.aff"));
  std::set<int32_t> tiles;
  for (const Weapon& w : table.Weapons()) {
    ASSERT_GE(w.tileImage, 0) << w.name;
    ASSERT_LT(w.tileImage, weapons.FrameCount()) << w.name;
    tiles.insert(weapons.Frames()[static_cast<size_t>(w.tileImage)]);
  }
  EXPECT_EQ(tiles.size(), table.Weapons().size()) << "two weapons share one picture";

  // The tool shop shows only the descriptions: each must end with its own price.
  ASSERT_GE(table.Tools().size(), 5u);
  for (const Tool& tool : table.Tools()) {
    const std::string price = " " + std::to_string(tool.cost) + " cr";
    EXPECT_TRUE(tool.description.size() > price.size() &&
                tool.description.compare(tool.description.size() - price.size(), price.size(), price) == 0)
        << tool.name << ": \"" << tool.description << "\"";
  }

  // Radar dots: tiles 0 wall, 1 lift, 2 closed door, 3 computer, each 2 x 2.
  AnimPicture radar;
  ASSERT_TRUE(radar.Load("mapbits.aff"));
  ASSERT_GE(radar.TileCount(), 4);
  for (int i = 0; i < 4; ++i) {
    const PictureRect& r = radar.Tiles()[static_cast<size_t>(i)];
    EXPECT_EQ(r.right - r.left, 2) << "radar tile " << i;
    EXPECT_EQ(r.bottom - r.top, 2) << "radar tile " << i;
  }
}

TEST_F(PackedDataSet, PageTextsEndTheirLinesWithCrLfAndFitWhereTheyAreShown) {
  ASSERT_TRUE(InitDisplay());
  struct Page {
    const char* path;
    bool scrolls;  // the information page scrolls line by line
  };
  const Page kPages[] = {{"data\\gamemenuintro.txt", false},
                         {"data\\gamemenuinfo.txt", true},
                         {"data\\gamemenuentertainment.txt", false},
                         {"data\\gamemenuoutro.txt", false},
                         {"data\\GameEndText.txt", false}};
  for (const Page& page : kPages) {
    const std::string text = Text(page.path);
    ASSERT_FALSE(text.empty()) << page.path;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r') {
        EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << page.path << " at " << i;
      }
      if (text[i] == '\n') {
        EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << page.path << " at " << i;
      }
    }
    if (page.scrolls) continue;
    EXPECT_LE(text.size(), Display::kMaxTextChars) << page.path;
  }
  for (const Page& page : kPages) {
    if (page.scrolls || std::string_view(page.path) == "data\\GameEndText.txt") continue;
    int32_t endY = 0;
    ASSERT_TRUE(LayOut(Text(page.path), kPageX, kPageTop, kPageWrap, kPageHeight, endY)) << page.path;
    EXPECT_LE(endY - kPageTop, kPageHeight) << page.path << " runs past the bottom of the terminal page";
  }
  // The ending types its text at 60 ms a letter from (space width, 10) and puts
  // its "Main Menu" item below it.
  const std::string ending = Text("data\\GameEndText.txt");
  EXPECT_LE(ending.size(), 1024u);
  const int32_t margin = scope_.Get().Fonts().SpaceWidth(kMenuFont);
  int32_t endY = 0;
  ASSERT_TRUE(LayOut(ending, margin, kEndingTextTop, kScreenW - margin, kScreenH, endY));
  EXPECT_LE(endY + scope_.Get().Fonts().LineHeight(kTerminalFont), kEndingSelectorY);

  // ... and it stays left of the alien head that ending.bmp shows on the right.
  Bitmap picture;
  ASSERT_TRUE(LoadPicture("ending.bmp", picture));
  ASSERT_EQ(picture.Width(), kScreenW);
  const int32_t headLeft = EdgeColumn(picture, false, IsAlienSkin);
  ASSERT_GT(headLeft, 0) << "ending.bmp shows no alien head";
  Extent extent;
  ASSERT_TRUE(Measure(ending, kTerminalFont, margin, kEndingTextTop, kScreenW - margin, extent));
  EXPECT_LT(extent.right, headLeft) << "the ending text runs into the alien head";
}

// Every deck's mission text, as the packed level holds it, fits its briefing
// in both programs' fonts (font 2 in the main program, the menu font 3 in the
// second, which has no font 2) and in both layouts (a save game's level is
// briefed between levels whatever deck it is): on the screen, above the
// "Continue" selector, and between levels right of the lift shaft's stripe.
TEST_F(PackedDataSet, MissionTextsFitTheBriefingInBothProgramsFonts) {
  ASSERT_TRUE(InitDisplay());
  Display& display = scope_.Get();
  ASSERT_TRUE(display.Fonts().IsLoaded(kBriefingFont));
  ASSERT_TRUE(display.Fonts().IsLoaded(kMenuFont));
  // Font 2 shares font 3's picture.
  const int32_t menuFontPicture = display.Pictures().Add("inFontMenu", "skarnfont.bmp");
  display.Fonts().SetPicture(kMenuFont, menuFontPicture);
  display.Fonts().SetPicture(kBriefingFont, menuFontPicture);

  Bitmap lift;
  ASSERT_TRUE(LoadPicture("decklift.bmp", lift));
  const int32_t stripeRight = EdgeColumn(lift, true, IsHazardYellow);
  ASSERT_GT(stripeRight, 0) << "decklift.bmp shows no hazard stripe";
  EXPECT_LT(stripeRight, kBetweenLevelsTextX) << "the lift shaft's stripe reaches under the mission text";

  // The text's first line stands one menu line below the deck picture's top.
  Bitmap start;
  ASSERT_TRUE(LoadPicture("deckstart.bmp", start));
  struct Layout {
    const char* name;
    int32_t deckHeight;
    int32_t x;
  };
  const Layout kLayouts[] = {{"new game", start.Height(), kNewGameTextX},
                             {"between levels", lift.Height(), kBetweenLevelsTextX}};
  const int32_t kFonts[] = {kBriefingFont, kMenuFont};

  std::vector<std::string> levels;
  for (const auto& entry : fs::directory_iterator(SKARNWAR_SOURCE_DIR "/data/world/levels")) {
    if (entry.path().extension() == ".txt") levels.push_back(entry.path().stem().string());
  }
  std::sort(levels.begin(), levels.end());
  ASSERT_GE(levels.size(), 10u);
  for (const std::string& level : levels) {
    const std::string file = Text("data\\" + level + ".lev");
    const std::string_view kOpen = "MISSION text=\"";
    const size_t open = file.find(kOpen);
    ASSERT_NE(open, std::string::npos) << level << ".lev has no mission text";
    const size_t from = open + kOpen.size();
    const std::string mission = file.substr(from, file.find('"', from) - from);
    ASSERT_FALSE(mission.empty()) << level;
    for (const Layout& layout : kLayouts) {
      const int32_t textTop = kScreenH / 2 - layout.deckHeight / 2 + display.Fonts().LineHeight(kMenuFont);
      const int32_t wrap = kScreenW - layout.x - display.Fonts().SpaceWidth(kMenuFont);
      for (const int32_t font : kFonts) {
        Extent extent;
        ASSERT_TRUE(Measure(mission, font, layout.x, textTop, wrap, extent)) << level;
        const std::string where = level + ", " + layout.name + ", font " + std::to_string(font);
        EXPECT_LE(extent.right, kScreenW) << where << ": runs off the right of the screen";
        EXPECT_LE(extent.lastLineY + display.Fonts().LineHeight(font), kContinueSelectorY)
            << where << ": runs into \"Continue\"";
      }
    }
  }
}

}  // namespace
