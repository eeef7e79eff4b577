// The data-set builder: `skarnwar-data build` run on the repository's data/
// sources, its output read back with the game's own loaders.
#include <gtest/gtest.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/xm_module.h"
#include "core/data_files.h"
#include "core/global.h"
#include "core/settings.h"
#include "core/text_reader.h"
#include "core/bitmap.h"
#include "display/display.h"
#include "display/font_set.h"
#include "frontend/anim_picture.h"
#include "frontend/credits_screen.h"
#include "support/scratch_dir.h"
#include "tools/gen_fonts.h"
#include "world/tools_and_weapons.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSourceData = fs::path(SKARNWAR_SOURCE_DIR) / "data";

// What a build printed, kept so that a failing test can show it.
struct BuildRun {
  int status = -1;
  std::string messages;
};

// env: assignments put before the command, e.g. "HOME=/some/where".
BuildRun RunBuildWith(const fs::path& out, const fs::path& source, const std::string& env = {}) {
  const std::string command = env + (env.empty() ? "" : " ") + "\"" + SKARNWAR_DATA_EXE + "\" build -o \"" +
                              out.string() + "\" -s \"" + source.string() + "\" 2>&1";
  BuildRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.messages.append(buffer, n);
  run.status = pclose(pipe);
  return run;
}

int RunBuild(const fs::path& out, const fs::path& source) { return RunBuildWith(out, source).status; }

// Every file under root, by its path relative to root.
std::map<std::string, std::vector<uint8_t>> Tree(const fs::path& root) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = ReadBytes(entry.path());
  return files;
}

std::vector<std::string> FilesWithExtension(const fs::path& dir, const std::string& extension) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == extension) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// One build of the real sources, shared by the tests; each test runs in the
// built directory (the game's working directory) with loose-file loading.
class BuiltDataSet : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = std::make_unique<ScratchDir>(std::initializer_list<std::string_view>{}, ScratchDir::Enter::kNo);
    const BuildRun run = RunBuildWith(root_->Path(), kSourceData);
    build_result_ = run.status;
    build_messages_ = run.messages;
  }
  static void TearDownTestSuite() {
    root_.reset();
  }
  void SetUp() override {
    ASSERT_EQ(build_result_, 0) << "the build of data/ failed:\n" << build_messages_;
    previous_ = fs::current_path();
    fs::current_path(root_->Path());
  }
  void TearDown() override { fs::current_path(previous_); }

  static fs::path Data() { return *root_ / "data"; }

  static inline std::unique_ptr<ScratchDir> root_;
  static inline int build_result_ = -1;
  static inline std::string build_messages_;
  fs::path previous_;
  ScopedGlobal<DataFiles> files_;
};

void ExpectSameTree(const fs::path& first, const fs::path& second, const std::string& what) {
  const auto first_tree = Tree(first);
  const auto second_tree = Tree(second);
  ASSERT_EQ(first_tree.size(), second_tree.size()) << what;
  for (const auto& [name, bytes] : first_tree) {
    const auto it = second_tree.find(name);
    ASSERT_NE(it, second_tree.end()) << what << ": " << name;
    EXPECT_TRUE(it->second == bytes) << what << ": " << name << " differs between two builds";
  }
}

// The second build runs as a user who never had a sound server: espeak-ng's
// sound library would make its runtime folder there on the way, which once
// changed the breath noise of the spoken lines.
TEST_F(BuiltDataSet, SameSourcesGiveSameBytes) {
  const ScratchDir second({"home"}, ScratchDir::Enter::kNo);
  const BuildRun run = RunBuildWith(second / "out", kSourceData, "HOME=\"" + (second / "home").string() + "\"");
  ASSERT_EQ(run.status, 0) << run.messages;
  ExpectSameTree(root_->Path(), second / "out", "a fresh home folder");
}

// espeak-ng stood in for by a script: one that fails, one that leaves its
// WAV file cut short, one that fails or hangs only the first time it is asked.
TEST_F(BuiltDataSet, SpokenLinesAreWholeOrTheBuildFails) {
  const std::string real = "/usr/bin/espeak-ng";
  ASSERT_TRUE(fs::exists(real));
  struct Case {
    const char* what;
    const char* script;  // $REAL is espeak-ng, $HERE the script's folder; -w FILE comes first
    bool builds;
  };
  const Case kCases[] = {
      {"always fails", "exit 1", false},
      {"killed", "kill -9 $$", false},
      {"cut short", "\"$REAL\" \"$@\" && truncate -s 3000 \"$2\"", false},
      {"writes nothing", "exit 0", false},
      {"fails once", "[ -e \"$HERE/once\" ] || { touch \"$HERE/once\"; exit 1; }; exec \"$REAL\" \"$@\"", true},
      // A speaker that never ends is given up on, not waited for for good.
      {"hangs once", "[ -e \"$HERE/once\" ] || { touch \"$HERE/once\"; kill -STOP $$; }; exec \"$REAL\" \"$@\"",
       true},
  };
  for (const Case& c : kCases) {
    const ScratchDir scratch({"bin"}, ScratchDir::Enter::kNo);
    const fs::path fake = scratch / "bin" / "espeak-ng";
    std::ofstream(fake) << "#!/bin/sh\nREAL=" << real << "\nHERE=" << (scratch / "bin").string() << "\n"
                        << c.script << "\n";
    fs::permissions(fake, fs::perms::owner_all);
    const BuildRun run = RunBuildWith(scratch / "out", kSourceData,
                                      "PATH=\"" + (scratch / "bin").string() + ":$PATH\"");
    if (c.builds) {
      ASSERT_EQ(run.status, 0) << c.what << ":\n" << run.messages;
      ExpectSameTree(root_->Path(), scratch / "out", c.what);
    } else {
      EXPECT_NE(run.status, 0) << c.what;
      EXPECT_NE(run.messages.find("espeak-ng"), std::string::npos) << c.what << ":\n" << run.messages;
    }
  }
}

TEST_F(BuiltDataSet, EveryFileTheGameAsksForIsThere) {
  const char* const kNeeded[] = {
      // loaded at start-up
      "toolsandweapons.wep", "errorimage.bmp", "mouse.bmp", "greenfont.bmp", "greenfont.bfd", "tinyfont.bmp",
      "tinyfont.bfd", "skarnfont.bmp", "skarnfont.bfd", "skarnfont_2.bfd", "smallmenuselector.aff",
      "tinymenuselector.aff", "alienhead.bmp", "hud.bmp", "hudgold.bmp", "hudgoldplus.bmp", "icon101.bmp",
      "icon102.bmp",
      // screens
      "bigmenuselector.aff", "countdown.bmp", "developer.bmp", "disk.bmp", "halcorbg.bmp", "deckstart.bmp",
      "decklift.bmp", "ending.bmp", "demoscreen1.bmp", "demoscreen5.bmp", "gameover1.bmp", "gameover9.bmp",
      // music
      "sound/menu.xm", "sound/endlev.xm", "sound/end.xm",
      // effects, by the Ogg name of each requested ".wav"
      "sound/shotnoammo.ogg", "sound/ricochet.ogg", "sound/siren.ogg", "sound/background.ogg",
      "sound/vocdestruction.ogg", "sound/vocdestruction2.ogg", "sound/welcome.ogg", "sound/voc_key.ogg",
      "sound/voc_aid.ogg", "sound/shotdoor.ogg", "sound/compstart.ogg", "sound/compend.ogg", "sound/blip.ogg",
      "sound/blip2.ogg", "sound/bliptype2.ogg", "sound/key.ogg", "sound/ammo.ogg", "sound/money.ogg",
      "sound/life.ogg", "sound/explodesmall.ogg", "sound/door.ogg", "sound/lift.ogg"};
  for (const char* name : kNeeded) EXPECT_TRUE(fs::is_regular_file(Data() / name)) << name;
  EXPECT_TRUE(fs::is_regular_file(*root_ / "config.txt"));
}

TEST_F(BuiltDataSet, FileNamesAreLowerCase) {
  for (const auto& [name, bytes] : Tree(Data())) {
    EXPECT_TRUE(std::none_of(name.begin(), name.end(), [](unsigned char c) { return std::isupper(c); })) << name;
    EXPECT_FALSE(bytes.empty()) << name;
  }
}

TEST_F(BuiltDataSet, PicturesDecodeWithTheGameDecoder) {
  // Expected sizes where the game relies on them; 0 means any.
  const std::map<std::string, std::pair<int, int>> kSizes = {
      {"icon101.bmp", {32, 32}}, {"icon102.bmp", {32, 32}},      {"countdown.bmp", {60, 64}},
      {"hud.bmp", {400, 0}},     {"developer.bmp", {360, 200}}, {"halcorbg.bmp", {400, 300}}};
  const std::vector<std::string> pictures = FilesWithExtension(Data(), ".bmp");
  ASSERT_GE(pictures.size(), 20u);
  for (const std::string& name : pictures) {
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.Decode(ReadBytes(Data() / name))) << name << ": " << bitmap.LastError();
    EXPECT_TRUE(bitmap.ConvertTo24Bit()) << name;
    const auto size = kSizes.find(name);
    if (size != kSizes.end()) {
      EXPECT_EQ(bitmap.Width(), size->second.first) << name;
      if (size->second.second) {
        EXPECT_EQ(bitmap.Height(), size->second.second) << name;
      }
    }
  }
}

TEST_F(BuiltDataSet, FontsLoadWithTheGameFontSet) {
  FontSet fonts;
  for (int32_t slot = 0; slot < FontSet::kFontCount; ++slot) {
    const std::string_view name = FontSet::kFontNames[slot];
    ASSERT_TRUE(fonts.LoadFont(slot, name)) << name;
    ASSERT_TRUE(fonts.IsLoaded(slot)) << name << " (font pictures must be 8 bits per pixel)";
    EXPECT_GT(fonts.LineHeight(slot), 0) << name;
    EXPECT_GT(fonts.SpaceWidth(slot), 0) << name;
    const Font* font = fonts.Get(slot);
    for (int c = Font::kFirstChar; c <= Font::kLastChar; ++c) {
      const Glyph& g = font->GlyphOf(static_cast<unsigned char>(c));
      EXPECT_GT(g.width, 0) << name << " '" << char(c) << "'";
      EXPECT_EQ(g.height, fonts.LineHeight(slot)) << name << " '" << char(c) << "'";
      EXPECT_LE(g.x + g.width, font->bitmapWidth) << name;
      EXPECT_LE(g.y + g.height, font->bitmapHeight) << name;
    }
  }
  // The menu font is the large face; a word of it is wider than in the tiny font.
  EXPECT_GT(fonts.TextWidth(FontSet::kMenuFont, "Start"), fonts.TextWidth(FontSet::kTinyFont, "Start"));
}

// The credits as the built fonts set them on the 400 by 300 screen: every line
// within the screen's width, and the last role row above the "Main Menu" item
// and its selector (the doubled menu font cut the longest role at both edges
// and set the last row under the item).
TEST_F(BuiltDataSet, TheCreditsFitTheScreen) {
  constexpr int32_t kWidth = 400, kHeight = 300;
  FontSet fonts;
  for (const int32_t slot : {FontSet::kGreenFont, FontSet::kMenuFont})
    ASSERT_TRUE(fonts.LoadFont(slot, FontSet::kFontNames[slot])) << FontSet::kFontNames[slot];
  const int32_t lineHeight = fonts.LineHeight(FontSet::kMenuFont);
  const int32_t selectorTop = kHeight - kHeight / 8 - 2;
  for (const CreditsScreen::Line& line : CreditsScreen::Lines()) {
    EXPECT_LE(fonts.TextWidth(line.font, line.text), kWidth) << line.text;
    EXPECT_LE(CreditsScreen::RowY(line.row, kHeight, lineHeight) + fonts.LineHeight(line.font), selectorTop)
        << line.text;
  }
}

// The lit part of one glyph as the game draws it from its font picture: the
// faces draw light letters over a dark shadow or outline, so a pixel whose
// brightest channel reaches kInkLevel is ink.
struct GlyphInk {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> ink;
  bool At(int32_t x, int32_t y) const { return ink[static_cast<size_t>(y) * width + x] != 0; }
  // How many runs of ink row y holds.
  int32_t Runs(int32_t y) const {
    int32_t runs = 0;
    for (int32_t x = 0; x < width; ++x) runs += At(x, y) && (x == 0 || !At(x - 1, y));
    return runs;
  }
  // Whether the ink fills a rectangle at least 3 pixels each way: a blob where a letter should be.
  bool IsBlob() const {
    int32_t left = width, right = -1, top = height, bottom = -1, count = 0;
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        if (At(x, y)) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
          ++count;
        }
    const int32_t w = right - left + 1, h = bottom - top + 1;
    return count > 0 && w >= 3 && h >= 3 && count == w * h;
  }
};

GlyphInk InkOf(const Bitmap& picture, const Glyph& g) {
  constexpr int kInkLevel = 96;
  GlyphInk out{g.width, g.height, std::vector<uint8_t>(static_cast<size_t>(g.width) * g.height)};
  for (int32_t y = 0; y < g.height; ++y) {
    const std::span<const uint8_t> row = picture.Row(g.y + y);
    for (int32_t x = 0; x < g.width; ++x) {
      const uint8_t* p = &row[static_cast<size_t>(g.x + x) * 3];
      const bool key = p[0] == 255 && p[1] == 0 && p[2] == 255;
      out.ink[static_cast<size_t>(y) * g.width + x] = !key && std::max({p[0], p[1], p[2]}) >= kInkLevel;
    }
  }
  return out;
}

// Every face keeps its letters readable: no printable glyph is a blob, no two
// look the same, and each row keeps the gaps its source glyph has (the bold
// menu face once closed the one-column gaps of "m", "w", "#" and "%").
TEST_F(BuiltDataSet, EveryFaceKeepsItsLettersApart) {
  gen::BuildContext source;
  source.source = kSourceData;
  gen::GlyphSet glyphs;
  ASSERT_TRUE(gen::LoadGlyphs(source, glyphs));
  FontSet fonts;
  for (int32_t slot = 0; slot < FontSet::kFontCount; ++slot) {
    const std::string name(FontSet::kFontNames[slot]);
    ASSERT_TRUE(fonts.LoadFont(slot, name)) << name;
    Bitmap picture;
    ASSERT_TRUE(picture.LoadBmp("data", name.substr(0, name.rfind('_')) + ".bmp")) << name;
    ASSERT_TRUE(picture.ConvertTo24Bit() && picture.FlipRows()) << name;
    const Font* font = fonts.Get(slot);
    const int32_t scale = (fonts.LineHeight(slot) - 1) / glyphs[0].height;
    const int32_t top = fonts.LineHeight(slot) - 1 - scale * glyphs[0].height;  // an outline reaches up one row
    ASSERT_GE(scale, 1) << name;
    std::map<std::vector<uint8_t>, char> seen;
    for (int c = Font::kFirstChar + 1; c <= Font::kLastChar; ++c) {
      const GlyphInk ink = InkOf(picture, font->GlyphOf(static_cast<unsigned char>(c)));
      const std::string what = name + " '" + char(c) + "'";
      EXPECT_FALSE(ink.IsBlob()) << what << " is a filled rectangle";
      const auto [at, isNew] = seen.emplace(ink.ink, char(c));
      EXPECT_TRUE(isNew) << what << " looks the same as '" << at->second << "'";
      const gen::GlyphMask& drawn = glyphs[c - Font::kFirstChar];
      for (int32_t y = 0; y < drawn.height; ++y) {
        int32_t runs = 0;
        for (int32_t x = 0; x < drawn.width; ++x) runs += drawn.At(x, y) && !drawn.At(x - 1, y);
        for (int32_t k = 0; k < scale; ++k)
          EXPECT_EQ(ink.Runs(top + y * scale + k), runs) << what << " row " << y << " gained or lost a gap";
      }
    }
  }
}

TEST_F(BuiltDataSet, WeaponTableLoadsAndItsFireSoundsExist) {
  ToolsAndWeapons table;
  ASSERT_TRUE(table.Load("toolsandweapons.wep"));
  ASSERT_GE(table.WeaponCount(), 1);
  EXPECT_EQ(table.ToolCount(), 5);  // the terminal sells tools 0 to 4 by position
  for (const Weapon& w : table.Weapons()) {
    EXPECT_TRUE(IsUsableWeaponKey(w.name)) << w.name;
    EXPECT_FALSE(w.description.empty()) << w.name;
    EXPECT_GT(w.repeatTime, 0) << w.name;
    ASSERT_GT(w.fireSound.size(), 4u) << w.name;
    std::string ogg = w.fireSound.substr(0, w.fireSound.size() - 3) + "ogg";
    std::transform(ogg.begin(), ogg.end(), ogg.begin(), ::tolower);
    EXPECT_TRUE(fs::is_regular_file(Data() / "sound" / ogg)) << w.fireSound;
    EXPECT_NE(ReadText(kSourceData / "units" / "projectiles.txt").find(w.projectile), std::string::npos)
        << w.projectile;
  }
  EXPECT_EQ(table.Weapons()[0].cost, 0) << "the starting weapon is free";
}

TEST_F(BuiltDataSet, AnimatedPicturesLoadAndTheirTilesLieInsideThePicture) {
  ScopedGlobal<Display> display;
  ASSERT_EQ(display->Pictures().Add("errorImage", "errorimage.bmp"), 0);
  for (const std::string& name : FilesWithExtension(Data(), ".aff")) {
    AnimPicture anim;
    ASSERT_TRUE(anim.Load(name)) << name;
    EXPECT_TRUE(anim.IsLoaded()) << name;
    const Picture* picture = display->Pictures().Get(anim.PictureSlot());
    ASSERT_NE(picture, nullptr) << name;
    Bitmap sheet;
    ASSERT_TRUE(sheet.Decode(ReadBytes(Data() / picture->FileName()))) << name;
    for (const PictureRect& tile : anim.Tiles()) {
      EXPECT_GE(tile.left, 0) << name;
      EXPECT_GE(tile.top, 0) << name;
      EXPECT_LE(tile.right, sheet.Width()) << name;
      EXPECT_LE(tile.bottom, sheet.Height()) << name;
      EXPECT_LT(tile.left, tile.right) << name;
      EXPECT_LT(tile.top, tile.bottom) << name;
    }
    for (const int32_t frame : anim.Frames()) {
      EXPECT_GE(frame, 0) << name;
      EXPECT_LT(frame, anim.TileCount()) << name;
    }
  }
}

TEST_F(BuiltDataSet, SongsLoadInTheModuleLoader) {
  for (const char* name : {"menu.xm", "endlev.xm", "end.xm"}) {
    XmModule module;
    XmModuleLoader loader;
    ASSERT_TRUE(loader.Parse(ReadBytes(Data() / "sound" / name), module)) << name << ": " << loader.LastError();
    EXPECT_GE(module.header.songLength, 4) << name;
    EXPECT_LT(module.header.restart, module.header.songLength) << name;
    EXPECT_GE(module.header.channels, 4) << name;
    EXPECT_GE(module.sampleCount, 4u) << name;
    // Every sample is long enough to be registered with the mixer, and looped
    // samples loop inside their data.
    for (const XmInstrument& instrument : module.instruments)
      for (const XmSample& sample : instrument.samples) {
        EXPECT_GE(sample.length, 4u) << name << " " << sample.name;
        EXPECT_LE(sample.loopEnd, sample.length) << name << " " << sample.name;
      }
  }
}

TEST_F(BuiltDataSet, EffectsDecodeAsOggVorbis) {
  const std::vector<std::string> effects = FilesWithExtension(Data() / "sound", ".ogg");
  ASSERT_GE(effects.size(), 20u);
  for (const std::string& name : effects) {
    OggVorbis_File vf;
    ASSERT_EQ(ov_fopen((Data() / "sound" / name).c_str(), &vf), 0) << name;
    const vorbis_info* info = ov_info(&vf, -1);
    EXPECT_EQ(info->channels, 1) << name;
    EXPECT_EQ(info->rate, 22050) << name;
    const ogg_int64_t frames = ov_pcm_total(&vf, -1);
    EXPECT_GT(frames, 200) << name;
    EXPECT_LT(frames, 22050 * 10) << name;
    ov_clear(&vf);
  }
}

TEST_F(BuiltDataSet, ConfigHoldsEveryDefaultButOpensInAWindow) {
  Settings read;
  ASSERT_TRUE(LoadSettingsFile("config.txt", read));
  Settings expected;
  expected.fullscreen = false;
  EXPECT_EQ(read.fullscreen, expected.fullscreen);
  EXPECT_EQ(read.supersize, expected.supersize);
  EXPECT_EQ(read.bitDepth, expected.bitDepth);
  EXPECT_EQ(read.editor, expected.editor);
  EXPECT_EQ(read.cheats, expected.cheats);
  EXPECT_EQ(read.retreatStyle, expected.retreatStyle);
  EXPECT_EQ(read.soundEnabled, expected.soundEnabled);
  EXPECT_EQ(read.music, expected.music);
}

// A source tree with one fault makes the build fail instead of writing a
// data set the game would refuse.
TEST(BuildDataErrors, AFaultySourceFailsTheBuild) {
  struct Case {
    const char* what;
    const char* file;
    const char* find;
    const char* replace;
  };
  const Case kCases[] = {
      {"projectile not in the list", "weapons/weapons.txt", "projectile=rocket.uni", "projectile=nothing.uni"},
      {"weapon name of two words", "weapons/weapons.txt", "name=Flamer", "name=\"Flame Thrower\""},
      {"fire sound without a recipe", "weapons/weapons.txt", "firesound=laser.wav", "firesound=missing.wav"},
      {"description too long for its field", "weapons/weapons.txt", "description=\"Focused beam",
       "description=\"Focused beam focused beam focused beam focused beam focused beam"},
      {"characters without glyphs", "fonts/glyphs.txt", "chars pqrstuvwxyz{|}~", "// band left out"},
      {"order names an unknown pattern", "music/menu.txt", "order intro1", "order nosuchpattern"},
      {"unknown picture recipe", "pictures/pictures.txt", "countdown countdown.bmp", "sketch countdown.bmp"},
      {"end text over its limit", "texts/texts.txt", "gameendtext.txt           maxchars=1024",
       "gameendtext.txt maxchars=100"},
      {"voice before an effect", "sound/effects.txt", "effect pistol.wav", "voice wave=sine\neffect pistol.wav"},
  };
  for (const Case& c : kCases) {
    const ScratchDir scratch({}, ScratchDir::Enter::kNo);
    const fs::path& source = scratch.Path();
    fs::copy(kSourceData, source / "data", fs::copy_options::recursive);
    const fs::path file = source / "data" / c.file;
    std::string text = ReadText(file);
    const size_t at = text.find(c.find);
    ASSERT_NE(at, std::string::npos) << c.what;
    text.replace(at, std::strlen(c.find), c.replace);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    EXPECT_NE(RunBuild(source / "out", source / "data"), 0) << c.what;
  }
  const ScratchDir scratch({}, ScratchDir::Enter::kNo);
  EXPECT_NE(RunBuild(scratch / "out", "/nonexistent/skarnwar/data"), 0);
}

// File names in the sources are joined to the source and output folders: a
// name that would leave them fails the build and nothing is written outside.
TEST(BuildDataErrors, NamesLeavingTheirFolderFailTheBuild) {
  struct Case {
    const char* what;
    const char* find;
    const char* replace;
  };
  const Case kCases[] = {
      {"output above the output folder", "text gamemenuintro.txt ", "text ../../escaped.txt "},
      {"output with back slashes", "text gamemenuintro.txt ", "text ..\\..\\escaped.txt "},
      {"source above the source folder", "file=texts/gamemenuintro.txt", "file=../data/texts/gamemenuintro.txt"},
      {"absolute source", "file=texts/gamemenuintro.txt", "file=/nonexistent/gamemenuintro.txt"},
  };
  for (const Case& c : kCases) {
    const ScratchDir scratch({}, ScratchDir::Enter::kNo);
    const fs::path& source = scratch.Path();
    fs::copy(kSourceData, source / "data", fs::copy_options::recursive);
    const fs::path file = source / "data" / "texts" / "texts.txt";
    std::string text = ReadText(file);
    const size_t at = text.find(c.find);
    ASSERT_NE(at, std::string::npos) << c.what;
    text.replace(at, std::strlen(c.find), c.replace);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    EXPECT_NE(RunBuild(source / "out" / "set", source / "data"), 0) << c.what;
    EXPECT_FALSE(fs::exists(source / "out" / "escaped.txt")) << c.what;
    EXPECT_FALSE(fs::exists(source / "escaped.txt")) << c.what;
  }
}

}  // namespace
