/*
 * Checks how settings text becomes a Settings value. Read feeds a buffer through TextReader into
 * ReadSettings. Fields packs the compared members into one tuple, so a single equality covers them
 * all. Changed gives a starting value to read over, which shows whether a key was read or simply
 * kept. The tests cover the built-in defaults, a missing, unreadable or oversized file through
 * LoadSettingsFile, bit-depth normalising, names in any letter case, later records overriding key
 * by key, and the capped sum of DEBUG pauses.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>

#include "core/settings.h"
#include "core/variant.h"
#include "core/text_reader.h"
#include "support/scratch_dir.h"

namespace {

// If ReadFromBuffer fails, ReadSettings is skipped and the default-built value comes back
// unchanged, so a test sees defaults rather than a partial read.
Settings Read(const std::string& text) {
  Settings settings;
  TextReader reader;
  if (reader.ReadFromBuffer(text)) ReadSettings(reader, settings);
  return settings;
}

// A tuple lets one EXPECT_EQ compare every listed field and print all of them on a mismatch; a
// field added to Settings is compared only once it is listed here.
auto Fields(const Settings& s) {
  return std::make_tuple(s.fullscreen, s.supersize, s.bitDepth, s.editor, s.cheats,
                         s.retreatStyle, s.soundEnabled, s.music, s.surfaceMemory, s.debugPauseMs);
}

// Every value away from its default.
Settings Changed() {
  Settings s;
  s.fullscreen = false;
  s.supersize = true;
  s.bitDepth = 32;
  s.editor = true;
  s.cheats = true;
  s.retreatStyle = 1;
  s.soundEnabled = false;
  s.music = false;
  s.surfaceMemory = kSurfaceMemoryLocalVideo;
  s.debugPauseMs = 5;
  return s;
}

// The file's documented defaults, written out key by key, read over changed
// settings give the built-in defaults: each default agrees with the file's
// and each key is read.
TEST(Settings, BuiltInDefaultsAreTheFileDefaults) {
  Settings s = Changed();
  TextReader reader;
  ASSERT_TRUE(reader.ReadFromBuffer(
      "SCREEN fullscreen=1 supersize=0 bitdepth=16\nEDITOR enabled=0\nCHEATS enabled=0\n"
      "GAMEPLAY retreatstyle=0\nAUDIO enabled=1 music=1\n"));
  ReadSettings(reader, s);
  // Starts from the built-in defaults, so only the keys present in the text take part in the
  // comparison.
  Settings expected;
  expected.surfaceMemory = s.surfaceMemory;  // no key gives back "none"
  expected.debugPauseMs = s.debugPauseMs;
  EXPECT_EQ(Fields(s), Fields(expected));
  EXPECT_NE(Fields(Changed()), Fields(Settings{})) << "every field was changed";
}

// No file, or one that cannot be read, leaves every value as it was.
TEST(Settings, MissingOrUnreadableFileLeavesEveryValue) {
  ScratchDir dir;
  Settings s = Changed();
  // No config.txt has been written yet, so the load must fail and leave s exactly as Changed made
  // it.
  EXPECT_FALSE(LoadSettingsFile("config.txt", s));
  EXPECT_EQ(Fields(s), Fields(Changed()));
  // A folder under the same name exists but cannot be read as a file, which is the unreadable
  // case.
  std::filesystem::create_directory("config.txt");
  EXPECT_FALSE(LoadSettingsFile("config.txt", s));
  EXPECT_EQ(Fields(s), Fields(Changed()));
  std::filesystem::remove("config.txt");
  WriteText("config.txt", "AUDIO music=1\n");
  // s still holds Changed here, so after the load music is true from the file while soundEnabled
  // keeps its changed false.
  EXPECT_TRUE(LoadSettingsFile("config.txt", s));
  EXPECT_TRUE(s.music);
  EXPECT_FALSE(s.soundEnabled) << "a key the file lacks keeps its value";
}

TEST(Settings, BitDepthIsNormalised) {
  // Depths of 32 and above become 32 and everything below, negatives included, becomes 16; for
  // example 31 gives 16 and 64 gives 32.
  const struct {
    int32_t requested, expected;
  } cases[] = {{8, 16}, {15, 16}, {16, 16}, {24, 16}, {31, 16}, {32, 32}, {33, 32}, {64, 32}, {-5, 16}};
  for (const auto& c : cases) {
    EXPECT_EQ(NormaliseBitDepth(c.requested), c.expected) << c.requested;
    // The same mapping must hold when the depth arrives through a SCREEN record, not only through
    // a direct call.
    EXPECT_EQ(Read("SCREEN bitdepth=" + std::to_string(c.requested)).bitDepth, c.expected);
  }
}

TEST(Settings, EveryRecordAndKeyIsRead) {
  // CRLF line ends must not leak into the values, and every record type sets a value away from its
  // default; enabled=7 must read as on.
  const Settings s = Read(
      "SCREEN fullscreen=0 supersize=1\r\n"
      "EDITOR enabled=1\r\n"
      "CHEATS enabled=7\r\n"
      "GAMEPLAY retreatstyle=-3\r\n"
      "AUDIO enabled=0 music=0\r\n"
      "GRAPHICS vidmemonly=1\r\n");
  EXPECT_FALSE(s.fullscreen);
  EXPECT_TRUE(s.supersize);
  EXPECT_TRUE(s.editor);
  EXPECT_TRUE(s.cheats);
  EXPECT_EQ(s.retreatStyle, -3);
  EXPECT_FALSE(s.soundEnabled);
  EXPECT_FALSE(s.music);
  EXPECT_EQ(s.surfaceMemory, kSurfaceMemoryLocalVideo);
  // vidmemonly=0 selects the non-local constant, so both values of the key are covered.
  EXPECT_EQ(Read("GRAPHICS vidmemonly=0").surfaceMemory, kSurfaceMemoryNonLocalVideo);
  EXPECT_TRUE(Read("EDITOR enabled=-1").editor) << "any number but 0 is on";
}

TEST(Settings, DebugPausesAddUpToTheLimitAndNoFurther) {
  // Builds without debug settings skip the test, since the record would be ignored there.
  if (!kHasDebugSettings) GTEST_SKIP() << "this program reads no DEBUG record";
  // Pauses add across records while a negative one adds nothing: 10 + 20 gives 30 and the -5
  // leaves it at 30.
  EXPECT_EQ(Read("DEBUG pause=10\nDEBUG pause=20\nDEBUG pause=-5\n").debugPauseMs, 30);
  // Two maximal int32 pauses must not wrap around; the sum stops at kMaxDebugPauseMs.
  EXPECT_EQ(Read("DEBUG pause=2147483647\nDEBUG pause=2147483647\n").debugPauseMs, kMaxDebugPauseMs);
  // The first two records already reach the limit, and the third cannot lift the total past it.
  EXPECT_EQ(Read("DEBUG pause=59999\nDEBUG pause=2\nDEBUG pause=3\n").debugPauseMs, kMaxDebugPauseMs);
}

// A config.txt far too large for a settings file is refused by its size (it
// is sparse: nothing of it is ever read) and leaves every value.
TEST(Settings, AHugeFileIsRefusedByItsSize) {
  ScratchDir dir;
  WriteText("config.txt", "");
  // 900 << 20 bytes is 900 MiB, and resize_file reaches that size without writing any data.
  std::filesystem::resize_file("config.txt", uint64_t{900} << 20);
  Settings s = Changed();
  EXPECT_FALSE(LoadSettingsFile("config.txt", s));
  EXPECT_EQ(Fields(s), Fields(Changed()));
}

TEST(Settings, NamesMatchWithoutCaseAndOtherRecordsAreSkipped) {
  // Record and key names match in any letter case, while the unknown WHATEVER record's enabled=1
  // must reach neither editor nor cheats.
  const Settings s = Read("screen FullScreen=0\nWHATEVER enabled=1\neditor ENABLED=1\n");
  EXPECT_FALSE(s.fullscreen);
  EXPECT_TRUE(s.editor);
  EXPECT_FALSE(s.cheats);
}

TEST(Settings, LaterRecordWinsKeyByKeyAndMissingKeysKeepValues) {
  // The second AUDIO record sets only music, so soundEnabled keeps the 0 from the first record.
  const Settings s = Read("AUDIO enabled=0 music=0\nAUDIO music=1\n");
  EXPECT_FALSE(s.soundEnabled);
  EXPECT_TRUE(s.music);
}

}  // namespace
