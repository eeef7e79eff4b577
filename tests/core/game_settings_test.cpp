#include <gtest/gtest.h>

#include <string>

#include "core/settings.h"
#include "core/text_reader.h"

namespace {

Settings Read(const std::string& text) {
  Settings settings;
  TextReader reader;
  if (reader.ReadFromBuffer(text)) ReadSettings(reader, settings);
  return settings;
}

TEST(Settings, DefaultsWithoutAFile) {
  const Settings s;
  EXPECT_TRUE(s.fullscreen);
  EXPECT_FALSE(s.supersize);
  EXPECT_EQ(s.bitDepth, 16);
  EXPECT_FALSE(s.editor);
  EXPECT_FALSE(s.cheats);
  EXPECT_EQ(s.retreatStyle, 0);
  EXPECT_TRUE(s.soundEnabled);
  EXPECT_TRUE(s.music);
  EXPECT_EQ(s.surfaceMemory, 0u);
}

TEST(Settings, BitDepthIsNormalised) {
  const struct {
    int32_t requested, expected;
  } cases[] = {{8, 16}, {15, 16}, {16, 16}, {24, 16}, {31, 16}, {32, 32}, {33, 32}, {64, 32}, {-5, 16}};
  for (const auto& c : cases) {
    EXPECT_EQ(NormaliseBitDepth(c.requested), c.expected) << c.requested;
    EXPECT_EQ(Read("SCREEN bitdepth=" + std::to_string(c.requested)).bitDepth, c.expected);
  }
}

TEST(Settings, EveryRecordAndKeyIsRead) {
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
  EXPECT_EQ(Read("GRAPHICS vidmemonly=0").surfaceMemory, kSurfaceMemoryNonLocalVideo);
}

TEST(Settings, NamesMatchWithoutCaseAndOtherRecordsAreSkipped) {
  const Settings s = Read("screen FullScreen=0\nWHATEVER enabled=1\neditor ENABLED=1\n");
  EXPECT_FALSE(s.fullscreen);
  EXPECT_TRUE(s.editor);
  EXPECT_FALSE(s.cheats);
}

TEST(Settings, LaterRecordWinsKeyByKeyAndMissingKeysKeepValues) {
  const Settings s = Read("AUDIO enabled=0 music=0\nAUDIO music=1\n");
  EXPECT_FALSE(s.soundEnabled);
  EXPECT_TRUE(s.music);
}

}  // namespace
