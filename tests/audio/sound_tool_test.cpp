// skarnwar-data sound: decodes effects with the game's decoders into plain WAVE files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "audio/wave_file.h"
#include "audio/xm_player.h"
#include "audio/xm_test_songs.h"
#include "core/byte_order.h"
#include "sound_test_files.h"
#include "support/child_process.h"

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

// The tool picks the decoder by the name's ending as the game does: a file
// the game would read as the other kind (and so not hear) is refused. The
// game asks for an effect by a name ending in "ogg" and finds a loose file
// under any letter case, so "x.OGG" is read there as Ogg Vorbis.
TEST(SoundToolTest, ChoosesTheDecoderByTheNameAsTheGameDoes) {
  ASSERT_TRUE(sound_test::HaveTool("oggenc")) << "needs vorbis-tools";
  ScratchDir dir{"data/sound"};
  const std::vector<uint8_t> wave = sound_test::SimpleWave(1, 22050, 16, sound_test::Tone16(2000, 1, 22050, 440));
  const auto source = dir.Path() / "source.wav";
  WriteBytes(source, wave);
  const auto encoded = dir.Path() / "source.ogg";
  ASSERT_TRUE(sound_test::EncodeOgg(source, encoded));
  const std::vector<uint8_t> ogg = ReadBytes(encoded);
  const struct {
    const char* name;
    const std::vector<uint8_t>& file;
    bool decodes;
  } cases[] = {
      {"wave.wav", wave, true},  {"wave.ogg", wave, false},  {"wave.OGG", wave, false},
      {"wave", wave, true},      {"vorbis.ogg", ogg, true},  {"vorbis.wav", ogg, false},
      {"vorbis.OGG", ogg, true}, {"vorbis.Ogg", ogg, true},  {"vorbis", ogg, false},
  };
  const auto out = dir.Path() / "out.wav";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(out, {'o', 'l', 'd'});
    WriteBytes(dir.Path() / c.name, c.file);
    EXPECT_EQ(RunSound(dir.Path() / c.name, out) == 0, c.decodes);
    if (c.decodes) {
      EXPECT_GT(ReadBytes(out).size(), 44u + 1000u);
    } else {
      EXPECT_EQ(ReadBytes(out), (std::vector<uint8_t>{'o', 'l', 'd'}));
    }
  }
}

}  // namespace

namespace {

// The song as the tool has always written it: the whole render in memory, cut
// at the song's end or the time limit, then one WAVE image.
std::vector<uint8_t> ReferenceRender(const std::vector<uint8_t>& song, int loops, double seconds) {
  constexpr int kBlock = 1102;
  auto player = std::make_unique<XmPlayer>();
  Mixer& mixer = player->GetMixer();
  mixer.SetOutputFormat(kBlock, 2, 44100);
  EXPECT_TRUE(player->LoadAndStartData("in.xm", song));
  player->SetLoopCount(loops);
  player->Resume();
  std::vector<int16_t> pcm;
  int64_t endFrame = -1;
  XmPlayer* p = player.get();
  mixer.SetTickHandler([&] {
    p->Tick();
    if (endFrame < 0 && p->State() == XmPlayer::kFinished) endFrame = static_cast<int64_t>(pcm.size() / 2) + mixer.RenderOffset();
  });
  const int64_t limit = static_cast<int64_t>(seconds * 44100);
  std::vector<int16_t> block(kBlock * 2);
  while (endFrame < 0 && static_cast<int64_t>(pcm.size() / 2) < limit) {
    mixer.Render(block, kBlock);
    pcm.insert(pcm.end(), block.begin(), block.end());
  }
  int64_t frames = static_cast<int64_t>(pcm.size() / 2);
  if (endFrame >= 0) frames = std::min(frames, endFrame);
  pcm.resize(static_cast<size_t>(std::min(frames, limit)) * 2);
  std::vector<uint8_t> bytes;
  for (int16_t v : pcm) AppendLe16(bytes, static_cast<uint16_t>(v));
  return BuildWaveFile(platform::PcmFormat::Pcm(2, 44100, 16), bytes);
}

// skarnwar-data xm writes its WAVE as it renders; the bytes stay those of the
// whole render written at once, for a song that ends by itself inside a block,
// one cut by --seconds, and no time at all.
TEST(SoundToolTest, SongToolStreamsTheSameBytes) {
  ScratchDir dir;
  const std::vector<uint8_t> song = xmtest::Write(xmtest::BusySong(4));
  WriteBytes(dir.Path() / "in.xm", song);
  const struct {
    const char* options;
    int loops;
    double seconds;
  } cases[] = {{"", 0, 600.0}, {"--loops -1 --seconds 7.3", -1, 7.3}, {"--seconds 0", 0, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const auto out = dir.Path() / "out.wav";
    const std::string command = std::string("'") + SKARNWAR_DATA_EXE + "' xm '" + (dir.Path() / "in.xm").string() +
                                "' '" + out.string() + "' " + c.options + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<uint8_t> wanted = ReferenceRender(song, c.loops, c.seconds);
    EXPECT_GE(wanted.size(), 44u);
    EXPECT_TRUE(ReadBytes(out) == wanted) << ReadBytes(out).size() << " bytes against " << wanted.size();
  }
  // A folder in the way of the output: refused, and no temporary file stays behind.
  std::filesystem::create_directories(dir.Path() / "taken.wav");
  const std::string command = std::string("'") + SKARNWAR_DATA_EXE + "' xm '" + (dir.Path() / "in.xm").string() +
                              "' '" + (dir.Path() / "taken.wav").string() + "' >/dev/null 2>&1";
  EXPECT_NE(std::system(command.c_str()), 0);
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++entries;
  EXPECT_EQ(entries, 3) << "in.xm, out.wav and the folder only";
}

// A valid module of one 120 MB sample under a 700 MB address limit: the tool
// ends with a reason and exit code 1, not an abort.
TEST(SoundToolTest, SongToolRefusesAModuleTheMemoryCannotHold) {
  if (!kAddressLimitsWork) GTEST_SKIP() << "address-space limits do not work under the address sanitizer";
  ScratchDir dir;
  constexpr uint32_t kFrames = 120000000;
  xmtest::Module m = xmtest::BusySong(1);
  m.instruments.resize(1);
  m.instruments[0].samples.resize(1);
  xmtest::Sample& s = m.instruments[0].samples[0];
  s = xmtest::Sample{};
  s.sixteen = false;
  s.pcm = {0, 0, 0, 0};
  std::vector<uint8_t> song = xmtest::Write(m);
  WriteLe32(song, song.size() - 4 - kXmSampleHeaderBytes, kFrames);
  song.resize(song.size() - 4 + kFrames, 0);
  WriteBytes(dir.Path() / "large.xm", song);
  const auto err = dir.Path() / "err.txt";
  const std::string command = std::string("ulimit -v 700000; '") + SKARNWAR_DATA_EXE + "' xm '" +
                              (dir.Path() / "large.xm").string() + "' '" + (dir.Path() / "out.wav").string() +
                              "' --seconds 1 >/dev/null 2>'" + err.string() + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::vector<uint8_t> said = ReadBytes(err);
  const std::string text(said.begin(), said.end());
  EXPECT_EQ(text.rfind("skarnwar-data xm: ", 0), 0u) << text;
}

}  // namespace
