#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/audio_lock.h"
#include "audio/stream_output.h"
#include "audio/xm_player.h"
#include "audio/xm_test_songs.h"
#include "audio/xm_test_writer.h"
#include "core/data_files.h"
#include "core/global.h"
#include "platform/sound_device.h"
#include "support/scratch_dir.h"

namespace {

using xmtest::C;

constexpr uint32_t kChunkBytes = 1102 * 4;

xmtest::Module Tune(int rows, uint8_t speed) {
  xmtest::Module m;
  m.tempo = speed;
  m.patterns.push_back(xmtest::Empty(rows, 1));
  m.patterns[0].cells[0] = C(49, 1);
  m.instruments.push_back(xmtest::LoopedSine());
  return m;
}

class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(device.Open(platform::SoundBackend::kManual)); }
  platform::SoundDevice device;
};

TEST_F(StreamTest, PumpFillsTheRingOneChunkAtATime) {
  Mixer mixer;
  ASSERT_TRUE(mixer.SetOutputFormat(1102, 2, 44100));
  StreamOutput stream;
  ASSERT_TRUE(stream.Open(&device, 2, 44100, 16, &mixer, false));
  EXPECT_EQ(stream.BufferBytes(), 17640u);
  EXPECT_EQ(stream.ChunkFrames(), 1102);
  stream.Pump();  // not playing: nothing
  EXPECT_EQ(stream.WriteOffset(), 0u);
  ASSERT_TRUE(stream.Play());
  // Both cursors at 0 count as a wholly free ring: four chunks go in, the
  // fifth waits (8 bytes free).
  for (int i = 0; i < 6; ++i) stream.Pump();
  EXPECT_EQ(stream.WriteOffset(), 4 * kChunkBytes);
  device.Mix(1102);
  stream.Pump();
  EXPECT_EQ(stream.WriteOffset(), (5 * kChunkBytes) % 17640);
  // Stopping keeps the write offset, and playing again continues from it.
  stream.Stop();
  EXPECT_FALSE(stream.IsPlaying());
  device.Mix(2204);
  stream.Pump();
  EXPECT_EQ(stream.WriteOffset(), (5 * kChunkBytes) % 17640);
  ASSERT_TRUE(stream.Play());
  device.Mix(1102);
  stream.Pump();
  EXPECT_EQ(stream.WriteOffset(), (6 * kChunkBytes) % 17640);
}

// A play cursor that runs past everything written is a gap the listener hears;
// a stream pumped in time has none, also after a stop and a fresh play.
TEST_F(StreamTest, CountsThePumpsThatFindAGap) {
  Mixer mixer;
  ASSERT_TRUE(mixer.SetOutputFormat(1102, 2, 44100));
  StreamOutput stream;
  ASSERT_TRUE(stream.Open(&device, 2, 44100, 16, &mixer, false));
  ASSERT_TRUE(stream.Play());
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 400; ++i) {
      stream.Pump();
      device.Mix(220);
    }
    stream.Stop();
    ASSERT_TRUE(stream.Play());
  }
  EXPECT_EQ(stream.Underruns(), 0u);

  // The first pump puts one chunk (4408 bytes) ahead of the cursor; 8000
  // bytes played before the next one run past it.
  StreamOutput late;
  ASSERT_TRUE(late.Open(&device, 2, 44100, 16, &mixer, false));
  ASSERT_TRUE(late.Play());
  late.Pump();
  device.Mix(2000);
  late.Pump();
  EXPECT_EQ(late.Underruns(), 1u);
  late.Pump();
  EXPECT_EQ(late.Underruns(), 1u) << "one gap counts once";
}

TEST_F(StreamTest, ChunksCarryTheMixersMusic) {
  ScopedGlobal<StreamOutput> stream;
  ScopedGlobal<XmPlayer> player;
  ASSERT_TRUE(stream->Open(&device, 2, 44100, 16, &player->GetMixer(), false));
  ASSERT_TRUE(player->GetMixer().SetOutputFormat(stream->ChunkFrames(), 2, 44100));
  ASSERT_TRUE(player->LoadAndStartData("tune.xm", xmtest::Write(Tune(64, 6))));
  player->SetLoopCount(-1);
  player->Resume();
  EXPECT_TRUE(stream->IsPlaying());
  int loud = 0;
  for (int i = 0; i < 20; ++i) {
    stream->Pump();
    for (int16_t v : device.Mix(1102)) loud += std::abs(v) > 1000;
  }
  EXPECT_GT(loud, 10000);
  player->Stop(true);
  EXPECT_FALSE(stream->IsPlaying());
  EXPECT_FALSE(player->IsPlaying());
}

// The game's way to a song: PlayFile through the data files. A song that
// cannot be had leaves the empty module whatever played before, so nothing of
// the old song sounds; the name kept is that of the last file read.
TEST_F(StreamTest, ASongTheDataFilesCannotGiveLeavesSilence) {
  ScratchDir dir{"data/sound"};
  ScopedGlobal<DataFiles> files;
  ScopedGlobal<StreamOutput> stream;
  ScopedGlobal<XmPlayer> player;
  ASSERT_TRUE(stream->Open(&device, 2, 44100, 16, &player->GetMixer(), false));
  ASSERT_TRUE(player->GetMixer().SetOutputFormat(stream->ChunkFrames(), 2, 44100));
  const std::vector<uint8_t> good = xmtest::Write(Tune(64, 6));
  std::vector<uint8_t> damaged = good;
  damaged[37] = 0;  // no 0x1A marker
  WriteBytes("data/sound/good.xm", good);
  WriteBytes("data/sound/damaged.xm", damaged);
  auto loudFrames = [&] {
    int loud = 0;
    for (int i = 0; i < 10; ++i) {
      stream->Pump();
      for (int16_t v : device.Mix(1102)) loud += std::abs(v) > 1000;
    }
    return loud;
  };
  const struct {
    const char* path;
    const char* why;
    const char* keptName;
  } cases[] = {
      {"data\\sound\\missing.xm", "\"data\\sound\\missing.xm\" cannot be found", "data\\sound\\good.xm"},
      {"data\\sound\\damaged.xm", "not an XM module (no 0x1A marker)", "data\\sound\\damaged.xm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(player->PlayFile("data\\sound\\good.xm"));
    player->SetLoopCount(-1);
    ASSERT_GT(loudFrames(), 1000);

    EXPECT_FALSE(player->PlayFile(c.path));
    EXPECT_EQ(player->LastError(), c.why);
    EXPECT_EQ(player->FileName(), c.keptName);
    EXPECT_EQ(player->Module().header.songLength, 0);
    EXPECT_TRUE(player->Module().instruments.empty());
    EXPECT_FALSE(player->GetMixer().HasTables());
    // The ring still holds what the stream wrote before the load; the mixer
    // renders nothing of the old song.
    player->Resume();
    std::vector<int16_t> block(1102 * 2, 1);
    player->GetMixer().Render(block, 1102);
    EXPECT_EQ(block, std::vector<int16_t>(1102 * 2, 0));
  }
}

// The song as the mixer renders it, chunk after chunk, with no stream.
std::vector<int16_t> RenderedSong(const std::vector<uint8_t>& song, int chunks) {
  XmPlayer player;
  player.GetMixer().SetOutputFormat(1102, 2, 44100);
  std::vector<int16_t> all;
  if (!player.LoadAndStartData("song.xm", song)) return all;
  player.SetLoopCount(-1);
  player.Resume();
  std::vector<int16_t> block(1102 * 2);
  for (int i = 0; i < chunks; ++i) {
    player.GetMixer().Render(block, 1102);
    all.insert(all.end(), block.begin(), block.end());
  }
  return all;
}

// The stream pumped as in the game: the sound device takes a callback's
// frames at a time while the music thread pumps every 5 ms. After the first,
// silent, chunk every frame heard is the song's next frame, for seconds on
// end: the writer never reaches the play cursor (which would count the whole
// ring free and write over music not yet heard) nor falls behind it.
TEST_F(StreamTest, TheGamesPumpingPlaysEveryFrameOfTheSongOnce) {
  constexpr int kSeconds = 8;
  constexpr int kChunks = kSeconds * 44100 / 1102;
  const std::vector<uint8_t> song = xmtest::Write(xmtest::BusySong(2));
  const std::vector<int16_t> want = RenderedSong(song, kChunks);
  ASSERT_EQ(want.size(), size_t{kChunks} * 1102 * 2);
  ASSERT_GT(std::count_if(want.begin(), want.end(), [](int16_t v) { return std::abs(v) > 1000; }), kChunks * 500);

  ScopedGlobal<StreamOutput> stream;
  ScopedGlobal<XmPlayer> player;
  ASSERT_TRUE(stream->Open(&device, 2, 44100, 16, &player->GetMixer(), false));
  ASSERT_TRUE(player->GetMixer().SetOutputFormat(stream->ChunkFrames(), 2, 44100));
  ASSERT_TRUE(player->LoadAndStartData("song.xm", song));
  player->SetLoopCount(-1);
  player->Resume();
  const double pumpFrames = 44100.0 * kStreamWakeMs / 1000.0;
  double nextPump = 0.0;
  uint64_t nextMix = 0;
  std::vector<int16_t> heard;
  while (heard.size() < want.size()) {
    if (nextPump <= static_cast<double>(nextMix)) {
      stream->Pump();
      nextPump += pumpFrames;
    } else {
      const std::vector<int16_t> block = device.Mix(platform::kCallbackFrames);
      ASSERT_FALSE(block.empty());
      heard.insert(heard.end(), block.begin(), block.end());
      nextMix += platform::kCallbackFrames;
    }
  }
  for (size_t i = 0; i < 1102 * 2; ++i) ASSERT_EQ(heard[i], 0) << "the staged chunk before the song";
  size_t frame = 1102;
  while (frame < heard.size() / 2 && heard[frame * 2] == want[(frame - 1102) * 2] &&
         heard[frame * 2 + 1] == want[(frame - 1102) * 2 + 1]) {
    ++frame;
  }
  EXPECT_EQ(frame, heard.size() / 2) << "the music heard leaves the song at " << frame / 44.1 << " ms";
  EXPECT_EQ(stream->Underruns(), 0u);
}

TEST(StreamOutput, ClosedStreamDoesNothing) {
  ScopedGlobal<StreamOutput> stream;
  ScopedGlobal<XmPlayer> player;
  stream->Shutdown();
  EXPECT_FALSE(stream->IsOpen());
  EXPECT_FALSE(stream->ThreadRunning());
  EXPECT_FALSE(stream->Play());
  EXPECT_FALSE(player->PlayFile("data\\sound\\menu.xm"));  // music off: no output opened
  EXPECT_FALSE(stream->Open(nullptr, 2, 44100, 16, &player->GetMixer()));
}

// The music thread's whole life: start, songs changed under it while it
// renders, a song that ends by itself on the thread, and the stop. Build with
// -fsanitize=thread to check it for races.
TEST_F(StreamTest, MusicThreadStartSongChangeAndStop) {
  ScopedGlobal<StreamOutput> stream;
  ScopedGlobal<XmPlayer> player;
  ASSERT_TRUE(player->InitOutput(&device));
  EXPECT_TRUE(stream->ThreadRunning());
  const std::vector<uint8_t> longSong = xmtest::Write(Tune(64, 6));
  const std::vector<uint8_t> shortSong = xmtest::Write(Tune(2, 1));
  auto mixFor = [&](int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int loud = 0;
    while (std::chrono::steady_clock::now() < end) {
      for (int16_t v : device.Mix(220)) loud += std::abs(v) > 1000;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return loud;
  };
  for (int round = 0; round < 5; ++round) {
    ASSERT_TRUE(player->LoadAndStartData("long.xm", longSong));
    player->SetLoopCount(-1);
    player->Resume();
    mixFor(15);
  }
  EXPECT_GT(mixFor(300), 0);
  // A one-pass song of 2 one-tick rows ends on the music thread, which stops
  // the stream itself.
  ASSERT_TRUE(player->LoadAndStartData("short.xm", shortSong));
  player->SetLoopCount(0);
  player->Resume();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (player->State() != XmPlayer::kFinished && std::chrono::steady_clock::now() < deadline) mixFor(5);
  EXPECT_EQ(player->State(), XmPlayer::kFinished);
  EXPECT_FALSE(stream->IsPlaying());
  player->Stop(true);
  stream->Shutdown();
  EXPECT_FALSE(stream->ThreadRunning());
  stream->Shutdown();  // a second time is harmless
}

// Between pumps the music thread sleeps its whole 5 ms in one go: the system
// counts about one switch per pump (the old 1 ms slices made five), and the
// stop still ends the sleep at once.
TEST_F(StreamTest, MusicThreadWakesOncePerPump) {
  ScopedGlobal<StreamOutput> stream;
  ScopedGlobal<XmPlayer> player;
  ASSERT_TRUE(player->InitOutput(&device));
  ASSERT_TRUE(player->LoadAndStartData("long.xm", xmtest::Write(Tune(64, 6))));
  player->SetLoopCount(-1);
  player->Resume();
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(400)) {
    device.Mix(441);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  const uint64_t wakeUps = stream->WakeUps();
  EXPECT_GT(wakeUps, 0u);
  EXPECT_LE(wakeUps, static_cast<uint64_t>(ms / 5 + ms / 20 + 10)) << ms << " ms";
  const auto stopping = std::chrono::steady_clock::now();
  stream->Shutdown();
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(1));
  player->Stop(true);
}

// The song's end runs inside a pump, which holds the audio lock; Resume waits
// for it instead of landing between the end's steps.
TEST_F(StreamTest, ResumeWaitsForAPumpUnderWay) {
  ScopedGlobal<StreamOutput> stream;
  ScopedGlobal<XmPlayer> player;
  ASSERT_TRUE(stream->Open(&device, 2, 44100, 16, &player->GetMixer(), false));
  ASSERT_TRUE(player->GetMixer().SetOutputFormat(stream->ChunkFrames(), 2, 44100));
  ASSERT_TRUE(player->LoadAndStartData("tune.xm", xmtest::Write(Tune(4, 1))));
  std::unique_lock pump(AudioLock());
  std::thread mainThread([&] { player->Resume(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(player->State(), XmPlayer::kStopped);
  EXPECT_FALSE(stream->IsPlaying());
  pump.unlock();
  mainThread.join();
  EXPECT_EQ(player->State(), XmPlayer::kPlaying);
  EXPECT_TRUE(stream->IsPlaying());
  EXPECT_FALSE(player->GetMixer().IsPaused());
}

// Songs of two one-tick rows end on the music thread again and again while
// the main thread resumes them. Whenever no pump is under way (the test holds
// the audio lock), the player's state and the stream agree: a finished song
// has a stopped stream and a paused mixer, a playing one a running stream.
TEST_F(StreamTest, ResumeRacingTheSongEndLeavesStateAndStreamInStep) {
  ScopedGlobal<StreamOutput> stream;
  ScopedGlobal<XmPlayer> player;
  ASSERT_TRUE(player->InitOutput(&device));
  ASSERT_TRUE(player->LoadAndStartData("short.xm", xmtest::Write(Tune(2, 1))));
  player->SetLoopCount(0);
  int finishedSeen = 0, mismatches = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < deadline && finishedSeen < 40) {
    player->Resume();
    for (int i = 0; i < 3; ++i) {
      device.Mix(441);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
      std::lock_guard lock(AudioLock());
      const bool playing = player->State() == XmPlayer::kPlaying;
      if (player->State() == XmPlayer::kFinished) ++finishedSeen;
      if (playing != stream->IsPlaying() || playing == player->GetMixer().IsPaused()) ++mismatches;
    }
  }
  EXPECT_GT(finishedSeen, 0);
  EXPECT_EQ(mismatches, 0);
  player->Stop(true);
  stream->Shutdown();
}

}  // namespace
