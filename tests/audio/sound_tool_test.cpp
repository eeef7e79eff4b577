// skarnwar-data sound: decodes effects with the game's decoders into plain WAVE files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "sound_test_files.h"

namespace {

int RunSound(const std::filesystem::path& in, const std::filesystem::path& out) {
  const std::string command = std::string("'") + SKARNWAR_DATA_EXE + "' sound '" + in.string() + "' '" +
                              out.string() + "' >/dev/null 2>&1";
  return std::system(command.c_str());
}

std::vector<uint8_t> Header(uint16_t channels, uint32_t rate, uint32_t dataBytes) {
  std::vector<uint8_t> wanted = sound_test::SimpleWave(channels, rate, 16, std::vector<uint8_t>(dataBytes));
  wanted.resize(44);
  return wanted;
}

TEST(SoundToolTest, WritesPlainWaveFromWaveAndOgg) {
  ASSERT_TRUE(sound_test::HaveTool("oggenc") && sound_test::HaveTool("oggdec")) << "needs vorbis-tools";
  ScratchDir dir{"data/sound"};
  const std::vector<uint8_t> pcm = sound_test::Tone16(3001, 2, 32000, 440);
  // A LIST chunk and an odd 18-byte fmt are not copied; the frames are.
  const auto wav = dir.Path() / "in.wav";
  WriteBytes(wav, sound_test::Riff({{"LIST", {1, 2, 3, 4}}, {"fmt ", sound_test::FmtData(2, 32000, 16, {}, true)}, {"data", pcm}}));
  ASSERT_EQ(RunSound(wav, dir.Path() / "out.wav"), 0);
  EXPECT_EQ(ReadBytes(dir.Path() / "out.wav"), sound_test::SimpleWave(2, 32000, 16, pcm));

  const auto ogg = dir.Path() / "in.ogg";
  ASSERT_TRUE(sound_test::EncodeOgg(wav, ogg));
  ASSERT_EQ(RunSound(ogg, dir.Path() / "ogg.wav"), 0);
  const std::vector<uint8_t> out = ReadBytes(dir.Path() / "ogg.wav");
  const std::vector<uint8_t> reference = sound_test::DecodeOggReference(ogg);
  ASSERT_EQ(out.size(), 44 + reference.size());
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 44), Header(2, 32000, static_cast<uint32_t>(reference.size())));
  EXPECT_TRUE(std::equal(reference.begin(), reference.end(), out.begin() + 44));
}

TEST(SoundToolTest, RefusesDamagedInputAndKeepsTheOldOutput) {
  ScratchDir dir{"data/sound"};
  const auto out = dir.Path() / "out.wav";
  WriteBytes(out, {'o', 'l', 'd'});
  const struct {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"text", {'h', 'e', 'l', 'l', 'o'}},
      {"data past the end", sound_test::Riff({{"fmt ", sound_test::FmtData(1, 8000, 16)}, {"data", {1, 2}, 400}})},
      {"broken Ogg", {'O', 'g', 'g', 'S', 0, 2, 0, 0}},
  };
  for (const auto& c : cases) {
    WriteBytes(dir.Path() / "in", c.file);
    EXPECT_NE(RunSound(dir.Path() / "in", out), 0) << c.what;
    EXPECT_EQ(ReadBytes(out), (std::vector<uint8_t>{'o', 'l', 'd'})) << c.what;
  }
  EXPECT_NE(RunSound(dir.Path() / "missing", out), 0);
}

}  // namespace
