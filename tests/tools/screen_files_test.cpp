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
#include <string>
#include <vector>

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
constexpr int32_t kTerminalFont = 1, kMenuFont = 3;
// The ending's "Main Menu" selector sits at this height.
constexpr int32_t kEndingSelectorY = kScreenH - kScreenH / 8 - 2;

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
  ASSERT_TRUE(LayOut(ending, margin, 10, kScreenW - margin, kScreenH, endY));
  EXPECT_LE(endY + scope_.Get().Fonts().LineHeight(kTerminalFont), kEndingSelectorY);
}

}  // namespace
