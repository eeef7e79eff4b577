/*
 * Checks OggFile against the oggdec reference decoder and its error messages for damaged or
 * implausible streams. It also covers SoundBuffer loading of Ogg effects by file ending,
 * preloading under a memory limit in a child process, and the static Vorbis read, seek, tell and
 * close callbacks over an in-memory image. Test files come from oggenc through MakeOgg.
 * SetLastGranule then rewrites the last page's length and recomputes its checksum so the edited
 * page stays valid.
 */
#include "audio/ogg_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "audio/sound_buffer.h"
#include "audio/sound_manager.h"
#include "audio/wave_file.h"
#include "core/byte_order.h"
#include "sound_test_files.h"
#include "support/child_process.h"

namespace {

// Copies the bytes into a buffer one longer with a trailing zero. The size passed on excludes that
// zero, and an empty vector gives a buffer holding only the zero.
FileData Image(const std::vector<uint8_t>& bytes) {
  auto buffer = std::make_unique<char[]>(bytes.size() + 1);
  if (!bytes.empty()) std::memcpy(buffer.get(), bytes.data(), bytes.size());
  buffer[bytes.size()] = '\0';
  return FileData(std::move(buffer), static_cast<uint32_t>(bytes.size()));
}

// The page checksum of the Ogg container.
uint32_t OggCrc(const uint8_t* data, size_t size) {
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    crc ^= static_cast<uint32_t>(data[i]) << 24;
    // This is a bitwise CRC-32, most significant bit first, with polynomial 0x04C11DB7, a start
    // value of 0 and no final inversion, as the Ogg page header requires.
    for (int b = 0; b < 8; ++b) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

// Sets the granule position (the frame count) of the file's last page.
void SetLastGranule(std::vector<uint8_t>& ogg, uint64_t granule) {
  // The last "OggS" capture pattern found marks the last page. Its 64-bit granule at offset 6 is
  // written as two little-endian halves.
  size_t page = 0;
  for (size_t i = 0; i + 4 <= ogg.size(); ++i) {
    if (std::memcmp(&ogg[i], "OggS", 4) == 0) page = i;
  }
  WriteLe32(ogg, page + 6, static_cast<uint32_t>(granule));
  WriteLe32(ogg, page + 10, static_cast<uint32_t>(granule >> 32));
  // The checksum field at offset 22 must be zero while the checksum is computed. The last page
  // runs to the end of the file, so the checksum covers everything from the page start onward.
  std::memset(&ogg[page + 22], 0, 4);
  const uint32_t crc = OggCrc(&ogg[page], ogg.size() - page);
  WriteLe32(ogg, page + 22, crc);
}

class OggFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sound_test::HaveTool("oggenc") && sound_test::HaveTool("oggdec"))
        << "the Ogg tests need oggenc and oggdec (Debian package vorbis-tools)";
  }

  // A tone encoded by oggenc; returns the file's bytes.
  std::vector<uint8_t> MakeOgg(const std::string& name, uint16_t channels, uint32_t rate, uint32_t frames,
                               bool noise = false) {
    // A 16-bit WAV of the tone or of noise is encoded by oggenc into the data directory, and the
    // result is read back.
    const auto wav = dir.Path() / (name + ".source.wav");
    WriteBytes(wav, BuildWaveFile(platform::PcmFormat::Pcm(channels, rate, 16),
                                             noise ? sound_test::Noise16(frames, channels)
                                                   : sound_test::Tone16(frames, channels, rate, 440.0)));
    EXPECT_TRUE(sound_test::EncodeOgg(wav, sound_test::SoundPath(dir, name)));
    return ReadBytes(sound_test::SoundPath(dir, name));
  }

  ScratchDir dir{"data/sound"};
};

TEST_F(OggFileTest, DecodesLikeTheReferenceDecoder) {
  const struct {
    uint16_t channels;
    uint32_t rate, frames;
  } cases[] = {{2, 44100, 20000}, {1, 22050, 7001}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> file = MakeOgg("tone.ogg", c.channels, c.rate, c.frames);
    const std::vector<uint8_t> reference = sound_test::DecodeOggReference(sound_test::SoundPath(dir, "tone.ogg"));
    ASSERT_FALSE(reference.empty());

    OggFile ogg;
    ASSERT_TRUE(ogg.SetImage(Image(file)));
    const platform::PcmFormat& f = ogg.Format();
    EXPECT_EQ(f.formatTag, platform::kFormatPcm);
    EXPECT_EQ(f.channels, c.channels);
    EXPECT_EQ(f.samplesPerSec, c.rate);
    EXPECT_EQ(f.bitsPerSample, 16);
    EXPECT_EQ(f.blockAlign, 2 * c.channels);
    EXPECT_EQ(f.avgBytesPerSec, 2u * c.channels * c.rate);
    // PcmSize counts 16-bit frames: 20000 × 2 × 2 = 80000 bytes for the stereo case and 7001 × 2 =
    // 14002 bytes for mono.
    EXPECT_EQ(ogg.PcmSize(), c.frames * 2u * c.channels);
    std::vector<uint8_t> pcm(ogg.PcmSize());
    ASSERT_TRUE(ogg.Decode(pcm));
    // Decode must match oggdec byte for byte.
    EXPECT_EQ(pcm, reference);
  }
}

TEST_F(OggFileTest, OggEffectLoadsIntoASoundBuffer) {
  MakeOgg("mono.ogg", 1, 22050, 5000);
  const std::vector<uint8_t> reference = sound_test::DecodeOggReference(sound_test::SoundPath(dir, "mono.ogg"));
  ScopedGlobal<DataFiles> files;
  platform::SoundDevice device;
  ASSERT_TRUE(device.Open(platform::SoundBackend::kManual));
  SoundBuffer slot;
  // A lower-case .ogg ending sends Load to the Ogg decoder. 5000 mono 16-bit frames make 10000
  // bytes.
  ASSERT_TRUE(slot.Load(device, "mono.ogg", platform::kBufferCtrlFrequency));
  EXPECT_EQ(slot.Format().channels, 1);
  EXPECT_EQ(slot.Format().blockAlign, 2);
  EXPECT_EQ(slot.BaseFrequency(), 22050u);
  EXPECT_EQ(slot.Size(), 10000u);
  EXPECT_EQ(slot.Buffer().ReadAll(), reference);

  // Upper case "OGG" is not the Ogg ending: read as RIFF WAVE, which it is not.
  std::filesystem::copy_file(sound_test::SoundPath(dir, "mono.ogg"), sound_test::SoundPath(dir, "upper.OGG"));
  EXPECT_FALSE(slot.Load(device, "upper.OGG", 0));
  EXPECT_EQ(slot.LastError(), "upper.OGG: not a RIFF file (no \"RIFF\" chunk)");
  EXPECT_FALSE(slot.Load(device, "none.ogg", 0));
  // A missing file is reported with its path under data\sound, written with backslashes.
  EXPECT_EQ(slot.LastError(), "none.ogg: \"data\\sound\\none.ogg\" cannot be found");
}

TEST_F(OggFileTest, RefusesDamagedAndImplausibleStreams) {
  // Long enough for several audio pages, so the last one alone sets the length.
  const std::vector<uint8_t> good = MakeOgg("good.ogg", 2, 44100, 20000, true);
  std::vector<uint8_t> huge = good;
  SetLastGranule(huge, uint64_t{1} << 40);  // a length no effect buffer could hold
  std::vector<uint8_t> wraps = good;
  SetLastGranule(wraps, (uint64_t{1} << 32) + 1000);  // its low 32 bits alone look harmless
  // The device mixes mono and stereo only; the refusal's figures come from a stream already closed.
  const std::vector<uint8_t> three = MakeOgg("three.ogg", 3, 22050, 3000);
  std::vector<uint8_t> garbage(4000);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 31 + 7);
  const char* damaged = "not an Ogg Vorbis stream, or its headers are damaged";
  const struct {
    const char* what;
    std::vector<uint8_t> file;
    const char* why;
  } cases[] = {
      {"empty", {}, "empty file"},
      {"not Ogg", garbage, damaged},
      {"cut inside the headers", std::vector<uint8_t>(good.begin(), good.begin() + 100), damaged},
      {"length too large", huge, "the stream is too long for a sound buffer"},
      {"length past 32 bits", wraps, "the stream is too long for a sound buffer"},
      {"3 channels", three, "3 channels (1 or 2 accepted)"},
  };
  // Every refusal must also leave the object closed, so a later Decode fails instead of reading.
  for (const auto& c : cases) {
    OggFile ogg;
    EXPECT_FALSE(ogg.SetImage(Image(c.file))) << c.what;
    EXPECT_EQ(ogg.LastError(), c.why) << c.what;
    EXPECT_FALSE(ogg.IsOpen()) << c.what;
    std::vector<uint8_t> out(16);
    EXPECT_FALSE(ogg.Decode(out)) << c.what;
  }
}

// An effect that claims more sound than the memory left can hold is not
// preloaded; the effects already loaded play on.
TEST_F(OggFileTest, EffectTheMemoryLeftCannotHoldIsNotLoaded) {
  if (!kAddressLimitsWork) GTEST_SKIP() << "address-space limits do not work under the address sanitizer";
  std::vector<uint8_t> huge = MakeOgg("huge.ogg", 1, 22050, 20000, true);
  constexpr uint64_t kFrames = uint64_t{50} << 20;  // 100 MB of 16-bit mono
  SetLastGranule(huge, kFrames);
  WriteBytes(sound_test::SoundPath(dir, "huge.ogg"), huge);
  MakeOgg("small.ogg", 1, 22050, 2000);
  // Each failing step returns its own code from 10 to 13, so the result shows which step broke.
  const int result = RunInChild([] {
    ScopedGlobal<DataFiles> files;
    ScopedGlobal<SoundManager> sound;
    if (!sound->Init(nullptr, SoundManager::kPriorityLevel, platform::SoundBackend::kManual)) return 10;
    if (!sound->PreloadSound("small.ogg")) return 11;
    // The limit is set only after small.ogg is preloaded, so only the huge preload faces it, and
    // small.ogg must still play afterwards.
    const AddressLimitAbove limit(kFrames / 2);
    if (sound->PreloadSound("huge.ogg")) return 12;
    return sound->PlaySound("small.ogg", false, false) == 0 ? 0 : 13;
  });
  EXPECT_EQ(result, 0);
}

TEST_F(OggFileTest, CallbacksReadAndSeekWithinTheImage) {
  std::vector<uint8_t> bytes(100);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  OggFile ogg;
  EXPECT_FALSE(ogg.SetImage(Image(bytes)));  // not a stream, but the image is there
  struct Case {
    int64_t offset;
    int origin;
    uint32_t position;
  } cases[] = {
      {10, SEEK_SET, 10}, {5, SEEK_CUR, 15},   {-3, SEEK_CUR, 12}, {1000, SEEK_SET, 100},
      {-10, SEEK_END, 90}, {5, SEEK_END, 100}, {-5, SEEK_SET, 0},  {-500, SEEK_CUR, 0},
  };
  // Seeks are clamped to [0, 100] and still return 0. For example, 1000 from the start lands at
  // 100, −5 from the start lands at 0, and 5 past the end lands at 100.
  for (const Case& c : cases) {
    EXPECT_EQ(OggFile::VorbisSeek(&ogg, c.offset, c.origin), 0);
    EXPECT_EQ(OggFile::VorbisTell(&ogg), static_cast<long>(c.position)) << c.offset << " " << c.origin;
  }

  OggFile::VorbisSeek(&ogg, 96, SEEK_SET);
  uint8_t out[8] = {};
  // Size 1 and count 8 from position 96 leave only 4 bytes, so 4 items come back. The next read,
  // at the end, returns 0.
  EXPECT_EQ(OggFile::VorbisRead(out, 1, 8, &ogg), 4u);
  EXPECT_EQ(out[0], 96);
  EXPECT_EQ(out[3], 99);
  EXPECT_EQ(OggFile::VorbisRead(out, 1, 8, &ogg), 0u);  // at the end
  // Close returns 0 and the image stays usable: the seek below still moves the position.
  EXPECT_EQ(OggFile::VorbisClose(&ogg), 0);

  OggFile::VorbisSeek(&ogg, 40, SEEK_SET);
  testing::internal::CaptureStdout();
  // An unknown origin prints an error to standard output, returns 0 and leaves the position at 40.
  EXPECT_EQ(OggFile::VorbisSeek(&ogg, 5, 7), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "*** ERROR *** Unknown seek command in VorbisSeek\n");
  EXPECT_EQ(ogg.ReadPosition(), 40u);
}

}  // namespace
