/*
 * Checks the WAVE reader against byte images built with the sound_test helpers. Riff lays out a
 * RIFF file from chunks, FmtData builds a "fmt " body, and Image turns the bytes into the FileData
 * that SetImage takes. A table of good and damaged files pairs each file with the exact LastError
 * text, an empty one meaning the file is accepted, and SetImage and IsValid must both agree with
 * it. Further tests read the parsed format and data offsets, walk chunks with the static
 * FindChunk, and read back a file written by BuildWaveFile.
 */
#include "audio/wave_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "sound_test_files.h"

namespace {

using sound_test::Chunk;
using sound_test::FmtData;
using sound_test::Riff;

// Copies the bytes into a buffer one longer than the file and ends it with a NUL, while the size
// handed to FileData stays the file's own; memcpy is skipped for an empty vector, whose data() may
// be null.
FileData Image(const std::vector<uint8_t>& bytes) {
  auto buffer = std::make_unique<char[]>(bytes.size() + 1);
  if (!bytes.empty()) std::memcpy(buffer.get(), bytes.data(), bytes.size());
  buffer[bytes.size()] = '\0';
  return FileData(std::move(buffer), static_cast<uint32_t>(bytes.size()));
}

// One row of the parse table: what labels the failure output, and why is the exact message
// LastError must give.
struct ParseCase {
  const char* what;
  std::vector<uint8_t> file;
  const char* why;  // empty: the file is accepted
};

std::vector<ParseCase> ParseCases() {
  const std::vector<uint8_t> pcm(64, 0x10);
  const auto fmt = FmtData(2, 22050, 16);
  // Holds only a data chunk, so parsing stops at the missing "fmt " chunk.
  std::vector<uint8_t> shortFmt = Riff({{"data", pcm}});
  // "fmt " as the last chunk, declaring more than the file holds.
  std::vector<uint8_t> truncatedFmt = Riff({{"data", pcm}, {"fmt ", std::vector<uint8_t>(fmt.begin(), fmt.begin() + 10), 16}});
  const char* noRiff = "not a RIFF file (no \"RIFF\" chunk)";
  const char* noFmt = "no \"fmt \" chunk";
  return {
      {"16-bit stereo", Riff({{"fmt ", fmt}, {"data", pcm}}), ""},
      {"8-bit mono", Riff({{"fmt ", FmtData(1, 11025, 8)}, {"data", pcm}}), ""},
      {"LIST chunks are stepped over", Riff({{"LIST", {1, 2, 3, 4}}, {"fmt ", fmt}, {"LIST", {5, 6}}, {"data", pcm}}), ""},
      {"empty file", {}, noRiff},
      {"seven bytes", {'R', 'I', 'F', 'F', 0, 0, 0}, noRiff},
      {"not RIFF", [&] { auto f = Riff({{"fmt ", fmt}, {"data", pcm}}); f[3] = 'X'; return f; }(), noRiff},
      {"not WAVE", Riff({{"fmt ", fmt}, {"data", pcm}}, "AVI "), "not a WAVE file (no \"WAVE\" form type)"},
      {"RIFF without a form type", {'R', 'I', 'F', 'F', 0, 0, 0, 0}, "not a WAVE file (no \"WAVE\" form type)"},
      {"no fmt", shortFmt, noFmt},
      {"fmt past the end", truncatedFmt, "the \"fmt \" chunk runs past the end of the file"},
      {"no data", Riff({{"fmt ", fmt}}), "no \"data\" chunk"},
      {"odd chunk with a pad byte", Riff({{"LIST", {1, 2, 3}, {}, true}, {"fmt ", fmt}, {"data", pcm}}), noFmt},
      {"block align 0", Riff({{"fmt ", FmtData(2, 22050, 16, 0)}, {"data", pcm}}), "a block size of 0 bytes"},
      {"three channels", Riff({{"fmt ", FmtData(3, 22050, 16)}, {"data", pcm}}), "3 channels (1 or 2 accepted)"},
      {"no channels", Riff({{"fmt ", FmtData(0, 22050, 16)}, {"data", pcm}}), "a block size of 0 bytes"},
      // A size that wraps a 32-bit walk back onto this chunk.
      {"chunk size wraps", Riff({{"JUNK", {}, 0xFFFFFFF8u}, {"fmt ", fmt}, {"data", pcm}}), noFmt},
      {"chunk size runs off the end", Riff({{"fmt ", fmt}, {"JUNK", {}, 0x7FFFFFF0u}, {"data", pcm}}), "no \"data\" chunk"},
  };
}

TEST(WaveFileTest, ParsesGoodFilesAndRefusesDamagedOnesSayingWhy) {
  for (const ParseCase& c : ParseCases()) {
    WaveFile wave;
    const bool valid = *c.why == '\0';
    // Because why is compared for every case, an accepted file must also leave LastError empty.
    EXPECT_EQ(wave.SetImage(Image(c.file)), valid) << c.what;
    EXPECT_EQ(wave.IsValid(), valid) << c.what;
    EXPECT_EQ(wave.LastError(), c.why) << c.what;
  }
}

TEST(WaveFileTest, FormatComesFromTheFmtChunk) {
  const std::vector<uint8_t> pcm(40, 0);
  struct Case {
    bool withExtra;
    uint16_t extra;
  } cases[] = {{false, 0}, {true, 0x1234}};
  for (const Case& c : cases) {
    WaveFile wave;
    ASSERT_TRUE(wave.SetImage(Image(Riff({{"LIST", {9, 9}}, {"fmt ", FmtData(2, 22050, 16, {}, c.withExtra)}, {"data", pcm}}))));
    const platform::PcmFormat& f = wave.Format();
    EXPECT_EQ(f.formatTag, 1);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.samplesPerSec, 22050u);
    // 88200 is 22050 frames a second times a block of 4 bytes, and 4 is 2 channels of 16 bits.
    EXPECT_EQ(f.avgBytesPerSec, 88200u);
    EXPECT_EQ(f.blockAlign, 4);
    EXPECT_EQ(f.bitsPerSample, 16);
    EXPECT_EQ(f.extraSize, c.extra);
    // RIFF(12) + LIST(8 + 2) + fmt(8 + 16 or 18) + data header(8)
    EXPECT_EQ(wave.DataChunk().dataOffset, 12u + 10u + 8u + (c.withExtra ? 18u : 16u) + 8u);
    EXPECT_EQ(wave.DataChunk().dataSize, 40u);
  }
}

TEST(WaveFileTest, FindChunkWalksBelowTheRiffFormType) {
  const std::vector<uint8_t> file = Riff({{"fmt ", FmtData(1, 8000, 8)}, {"data", {1, 2, 3}}});
  WaveChunk riff, data, missing;
  // With no parent the walk starts at the file's first byte; the RIFF chunk's data begins at 8,
  // after its id and size.
  ASSERT_TRUE(WaveFile::FindChunk(riff, FourCc("RIFF"), nullptr, file));
  EXPECT_EQ(riff.dataOffset, 8u);
  ASSERT_TRUE(WaveFile::FindChunk(data, FourCc("data"), &riff, file));
  EXPECT_EQ(data.parent, &riff);
  // 44 is the 12-byte RIFF header, plus the fmt chunk's 8-byte header and 16-byte body, plus the
  // data chunk's own 8-byte header.
  EXPECT_EQ(data.dataOffset, 44u);
  EXPECT_FALSE(WaveFile::FindChunk(missing, FourCc("cue "), &riff, file));
  EXPECT_FALSE(missing.found);
}

TEST(WaveFileTest, BuildWaveFileReadsBack) {
  const std::vector<uint8_t> pcm = {1, 2, 3, 4, 5, 6};
  WaveFile wave;
  ASSERT_TRUE(wave.SetImage(Image(BuildWaveFile(platform::PcmFormat::Pcm(1, 8000, 16), pcm))));
  const auto bytes = wave.PcmBytes(6);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), pcm);
  // Asking for one byte more than the data chunk holds gives an empty result rather than a short
  // one.
  EXPECT_TRUE(wave.PcmBytes(7).empty());
}

}  // namespace
