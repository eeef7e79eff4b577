/*
 * Loads effects through SoundBuffer on a manually driven sound device, with data files read from a
 * scratch data/sound directory, then checks sizes, frequencies, names and buffer contents. Refused
 * files must leave the slot empty and no device buffers alive. Other tests cover frequency
 * clamping, restart on Play, Fill bounds and the Ogg name rule.
 */
#include "audio/sound_buffer.h"

#include <gtest/gtest.h>

#include "audio/wave_file.h"
#include "core/data_files.h"
#include "sound_test_files.h"

namespace {

using sound_test::Chunk;
using sound_test::FmtData;
using sound_test::Riff;

class SoundBufferTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(device.Open(platform::SoundBackend::kManual)); }

  ScratchDir dir{"data/sound"};
  ScopedGlobal<DataFiles> files;
  platform::SoundDevice device;
};

// Data is cut to whole frames: 101 bytes at 2-byte frames keep 100, and 1001 bytes at 4-byte
// stereo 16-bit frames keep 1000.
TEST_F(SoundBufferTest, LoadsWaveEffectsOfEveryShape) {
  struct Case {
    uint16_t channels, bits;
    uint32_t rate, dataBytes, bufferBytes;
  } cases[] = {
      {1, 8, 11025, 100, 100},
      {2, 8, 22050, 101, 100},
      {1, 16, 44100, 101, 100},
      {2, 16, 22050, 1001, 1000},  // whole frames only
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> pcm(c.dataBytes);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<uint8_t>(i * 7);
    WriteBytes(sound_test::SoundPath(dir, "fx.wav"), Riff({{"fmt ", FmtData(c.channels, c.rate, c.bits)}, {"data", pcm}}));
    SoundBuffer slot;
    // The file is written as fx.wav but loaded as FX.wav, and Name keeps the spelling given to
    // Load.
    ASSERT_TRUE(slot.Load(device, "FX.wav", platform::kBufferCtrlFrequency)) << c.channels << "/" << c.bits;
    EXPECT_EQ(slot.Size(), c.bufferBytes);
    EXPECT_EQ(slot.BaseFrequency(), c.rate);
    EXPECT_EQ(slot.CurrentFrequency(), c.rate);
    EXPECT_EQ(slot.Name(), "FX.wav");
    pcm.resize(c.bufferBytes);
    EXPECT_EQ(slot.Buffer().ReadAll(), pcm);
  }
}

TEST_F(SoundBufferTest, RefusesEffectsItCannotPlayAndStaysEmpty) {
  const std::vector<uint8_t> pcm(64, 1);
  std::vector<uint8_t> floatFmt = FmtData(1, 22050, 32);
  // Format tag 3 is IEEE float, which the buffer refuses.
  floatFmt[0] = 3;
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"data past the end", Riff({{"fmt ", FmtData(1, 22050, 16)}, {"data", pcm, 65}})},
      {"empty data", Riff({{"fmt ", FmtData(1, 22050, 16)}, {"data", {}}})},
      {"less than a frame", Riff({{"fmt ", FmtData(2, 22050, 16)}, {"data", {1, 2, 3}}})},
      {"float samples", Riff({{"fmt ", floatFmt}, {"data", pcm}})},
      {"rate too high", Riff({{"fmt ", FmtData(1, 400000, 16)}, {"data", pcm}})},
      {"not a sound", {'h', 'e', 'l', 'l', 'o'}},
  };
  for (const Case& c : cases) {
    WriteBytes(sound_test::SoundPath(dir, "bad.wav"), c.file);
    SoundBuffer slot;
    EXPECT_FALSE(slot.Load(device, "bad.wav", 0)) << c.what;
    EXPECT_FALSE(slot.IsLoaded()) << c.what;
    EXPECT_EQ(slot.Size(), 0u) << c.what;
    EXPECT_TRUE(slot.Name().empty()) << c.what;
  }
  SoundBuffer slot;
  EXPECT_FALSE(slot.Load(device, "missing.wav", 0));
  EXPECT_FALSE(slot.Load(device, "", 0));
  // After every refused load, no device buffer may remain alive.
  EXPECT_EQ(device.LiveBufferCount(), 0);
}

TEST_F(SoundBufferTest, FrequencyIsLimitedAndRecorded) {
  WriteBytes(sound_test::SoundPath(dir, "a.wav"), sound_test::SimpleWave(1, 22050, 16, std::vector<uint8_t>(40)));
  SoundBuffer slot;
  ASSERT_TRUE(slot.Load(device, "a.wav", platform::kBufferCtrlFrequency));
  // Out-of-range frequencies still succeed but are clamped to the device limits. The base
  // frequency stays at the file's rate.
  ASSERT_TRUE(slot.SetFrequency(10));
  EXPECT_EQ(slot.CurrentFrequency(), platform::kMinFrequency);
  ASSERT_TRUE(slot.SetFrequency(1000000));
  EXPECT_EQ(slot.CurrentFrequency(), platform::kMaxFrequency);
  EXPECT_EQ(slot.BaseFrequency(), 22050u);
}

TEST_F(SoundBufferTest, PlayingAPlayingBufferRestartsIt) {
  WriteBytes(sound_test::SoundPath(dir, "a.wav"), sound_test::SimpleWave(1, 44100, 16, std::vector<uint8_t>(400)));
  SoundBuffer slot;
  ASSERT_TRUE(slot.Load(device, "a.wav", 0));
  ASSERT_TRUE(slot.Play(false));
  device.Mix(50);
  uint32_t cursor = 0;
  slot.Buffer().GetCurrentPosition(&cursor, nullptr);
  // Mix(50) moves the cursor 100 bytes, which is 50 frames of mono 16-bit. Playing again resets it
  // to 0 rather than continuing.
  EXPECT_EQ(cursor, 100u);
  ASSERT_TRUE(slot.Play(false));
  slot.Buffer().GetCurrentPosition(&cursor, nullptr);
  EXPECT_EQ(cursor, 0u);
}

TEST_F(SoundBufferTest, FillChecksItsSize) {
  WriteBytes(sound_test::SoundPath(dir, "a.wav"), sound_test::SimpleWave(1, 44100, 8, std::vector<uint8_t>(8, 0x80)));
  SoundBuffer slot;
  ASSERT_TRUE(slot.Load(device, "a.wav", 0));
  const std::vector<uint8_t> nine(9, 1), three(3, 2);
  // Fill refuses 9 bytes for an 8-byte buffer, and it refuses an empty vector. A shorter fill
  // overwrites only the start.
  EXPECT_FALSE(slot.Fill(nine));
  EXPECT_FALSE(slot.Fill({}));
  ASSERT_TRUE(slot.Fill(three));
  EXPECT_EQ(slot.Buffer().ReadAll(), (std::vector<uint8_t>{2, 2, 2, 0x80, 0x80, 0x80, 0x80, 0x80}));
}

TEST(SoundNameTest, OnlyALowerCaseOggEndingMeansOggVorbis) {
  const struct {
    const char* name;
    bool ogg;
  } cases[] = {{"a.ogg", true}, {"Ricochet.ogg", true}, {"a.OGG", false}, {"a.wav", false}, {"ogg", false}, {"xogg", true}};
  // Only a lower-case "ogg" ending counts, and no dot is needed ("xogg"), but a bare "ogg" is not
  // enough.
  for (const auto& c : cases) EXPECT_EQ(IsOggName(c.name), c.ogg) << c.name;
}

}  // namespace
