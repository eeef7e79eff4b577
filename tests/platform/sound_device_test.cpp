/*
 * Exercises a software sound device and its PCM buffers through the manual back-end, where Mix
 * produces interleaved stereo 16-bit output on demand, so each test plays buffers, mixes a set
 * number of frames and checks samples, cursors and status. Buffers come from CreateBuffer with a
 * BufferDesc, can be duplicated to share data while keeping their own cursor, and are refused for
 * formats the mixer cannot play. Control flags given at creation decide whether frequency, volume
 * and pan may change. A last test opens the SDL back-end, where Mix returns nothing and an audio
 * callback moves the cursor instead.
 */
#include "platform/sound_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using platform::BufferDesc;
using platform::PcmBuffer;
using platform::PcmFormat;
using platform::SoundBackend;
using platform::SoundDevice;

// Copies the samples byte for byte, so the layout follows the host's byte order.
std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> bytes(samples.size() * 2);
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

class SoundDeviceTest : public ::testing::Test {
 protected:
  // The manual back-end lets tests call Mix themselves; every test starts with an open device.
  void SetUp() override { ASSERT_TRUE(device.Open(SoundBackend::kManual)); }

  // A buffer holding the given 16-bit samples.
  PcmBuffer Make16(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples,
                   uint32_t flags = 0) {
    // Two bytes per sample across all channels, so stereo samples are passed interleaved left,
    // right.
    BufferDesc desc;
    desc.flags = flags;
    desc.format = PcmFormat::Pcm(channels, rate, 16);
    desc.bytes = static_cast<uint32_t>(samples.size() * 2);
    PcmBuffer buffer;
    EXPECT_TRUE(device.CreateBuffer(desc, buffer));
    EXPECT_TRUE(buffer.Write(0, Pcm16(samples)));
    return buffer;
  }

  // The cursors start at 99 and 98 so the check sees that both were written; this device reports
  // play and write at the same place.
  uint32_t PlayCursor(const PcmBuffer& buffer) {
    uint32_t play = 99, write = 98;
    EXPECT_TRUE(buffer.GetCurrentPosition(&play, &write));
    EXPECT_EQ(play, write);
    return play;
  }

  SoundDevice device;
};

TEST_F(SoundDeviceTest, OneShotPlaysOnceThenStopsAtCursorZero) {
  BufferDesc desc;
  desc.format = PcmFormat::Pcm(1, 44100, 8);
  desc.bytes = 4;
  PcmBuffer buffer;
  ASSERT_TRUE(device.CreateBuffer(desc, buffer));
  const std::vector<uint8_t> samples = {0x80, 0xC0, 0x40, 0xFF};
  ASSERT_TRUE(buffer.Write(0, samples));
  ASSERT_TRUE(buffer.Play(false));

  // Each 8-bit sample s becomes (s - 128) * 256: 0x80 gives 0, 0xC0 gives 16384, 0x40 gives
  // -16384, 0xFF gives 32512; the last two of the six frames are silent once the one-shot ends.
  const std::vector<int16_t> out = device.Mix(6);
  // Mono goes to both sides; 8-bit samples are unsigned around 128.
  const std::vector<int16_t> expected = {0, 0, 16384, 16384, -16384, -16384, 32512, 32512, 0, 0, 0, 0};
  EXPECT_EQ(out, expected);
  EXPECT_FALSE(buffer.IsPlaying());
  EXPECT_EQ(PlayCursor(buffer), 0u);
}

TEST_F(SoundDeviceTest, LoopingBufferWrapsAndKeepsPlaying) {
  PcmBuffer buffer = Make16(1, 44100, {100, 200, 300});
  ASSERT_TRUE(buffer.Play(true));
  // Seven frames over a three-frame loop end one frame past a pass, and 16-bit mono is 2 bytes a
  // frame, so the cursor reads 2.
  const std::vector<int16_t> out = device.Mix(7);
  std::vector<int16_t> left;
  for (size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
  EXPECT_EQ(left, (std::vector<int16_t>{100, 200, 300, 100, 200, 300, 100}));
  EXPECT_TRUE(buffer.IsPlaying());
  EXPECT_EQ(PlayCursor(buffer), 2u);  // one frame into the third pass
  uint32_t status = 0;
  ASSERT_TRUE(buffer.GetStatus(status));
  EXPECT_EQ(status, platform::kStatusPlaying | platform::kStatusLooping);
}

TEST_F(SoundDeviceTest, DuplicateSharesDataButHasItsOwnCursorAndState) {
  PcmBuffer original = Make16(1, 44100, {1, 2, 3, 4, 5, 6, 7, 8}, platform::kBufferCtrlFrequency);
  ASSERT_TRUE(original.SetFrequency(22050));
  PcmBuffer copy;
  // The copy takes the frequency set on the original, 22050, but not its playing state.
  ASSERT_TRUE(device.DuplicateBuffer(original, copy));
  uint32_t hz = 0;
  ASSERT_TRUE(copy.GetFrequency(hz));
  EXPECT_EQ(hz, 22050u);

  ASSERT_TRUE(original.Play(false));
  device.Mix(4);
  // Four output frames step two source frames of 2 bytes, so the original's cursor reads 4.
  EXPECT_EQ(PlayCursor(original), 4u);  // two frames at half speed
  EXPECT_EQ(PlayCursor(copy), 0u);
  EXPECT_FALSE(copy.IsPlaying());

  // A write through either is seen by both; releasing the original keeps the data alive.
  ASSERT_TRUE(original.Write(0, Pcm16({-9})));
  original.Release();
  const std::vector<uint8_t> data = copy.ReadAll();
  // 8 samples of 2 bytes; the data survives Release and only the copy still counts as live.
  ASSERT_EQ(data.size(), 16u);
  int16_t first = 0;
  std::memcpy(&first, data.data(), 2);
  EXPECT_EQ(first, -9);
  EXPECT_EQ(device.LiveBufferCount(), 1);
}

// Frequencies are clamped to 100..200000 Hz, and 0 restores the rate from the buffer's format,
// here 22050. A buffer made without a control flag refuses that setter, so the fixed buffer fails
// all three.
TEST_F(SoundDeviceTest, FrequencyIsClampedAndNeedsItsControl) {
  PcmBuffer buffer = Make16(1, 22050, {0, 0}, platform::kBufferCtrlFrequency);
  const struct {
    uint32_t asked;
    uint32_t set;
  } cases[] = {{1, 100}, {99, 100}, {100, 100}, {48000, 48000},
               {200000, 200000}, {200001, 200000}, {0xFFFFFFFF, 200000}, {0, 22050}};
  for (const auto& c : cases) {
    ASSERT_TRUE(buffer.SetFrequency(c.asked));
    uint32_t hz = 0;
    ASSERT_TRUE(buffer.GetFrequency(hz));
    EXPECT_EQ(hz, c.set) << "asked " << c.asked;
  }
  PcmBuffer fixed = Make16(1, 22050, {0, 0});
  EXPECT_FALSE(fixed.SetFrequency(44100));
  EXPECT_FALSE(fixed.SetVolume(-100));
  EXPECT_FALSE(fixed.SetPan(100));
}

// At 22050 each source frame spans two output frames, the second halfway to the next: 0, 500,
// 1000, 1500, 2000.
TEST_F(SoundDeviceTest, ResamplesLinearlyToTheOutputRate) {
  PcmBuffer buffer = Make16(1, 22050, {0, 1000, 2000});
  ASSERT_TRUE(buffer.Play(false));
  const std::vector<int16_t> out = device.Mix(8);
  std::vector<int16_t> left;
  for (size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
  // The last frame has nothing after it and is held, then the one-shot ends.
  EXPECT_EQ(left, (std::vector<int16_t>{0, 500, 1000, 1500, 2000, 2000, 0, 0}));
  EXPECT_FALSE(buffer.IsPlaying());
}

// Both buffers are one stereo frame and their samples add. Full b gives 40000 on the left, clipped
// to 32767, and 0 on the right. Volume is in hundredths of a decibel: -600 scales b by 10^(-6/20),
// about 0.501, so 20000 becomes 10024, giving 30024 and 9976.
TEST_F(SoundDeviceTest, VolumePanAndClipping) {
  const int32_t all = platform::kBufferCtrlVolume | platform::kBufferCtrlPan;
  PcmBuffer a = Make16(2, 44100, {20000, 20000}, all);
  PcmBuffer b = Make16(2, 44100, {20000, -20000}, all);
  struct Case {
    int32_t volumeB, panB;
    int16_t left, right;
  };
  const Case cases[] = {
      {0, 0, 32767, 0},           // clipped on the left
      {-10000, 0, 20000, 20000},  // b silent
      {0, 10000, 20000, 0},       // b full right: its left side is gone
      {-600, 0, 30024, 9976},     // -6 dB is about half
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(b.SetVolume(c.volumeB));
    ASSERT_TRUE(b.SetPan(c.panB));
    // One-shot buffers finish within the single mixed frame, so each case starts them again.
    ASSERT_TRUE(a.Play(false));
    ASSERT_TRUE(b.Play(false));
    const std::vector<int16_t> out = device.Mix(1);
    EXPECT_EQ(out[0], c.left) << c.volumeB << " " << c.panB;
    EXPECT_EQ(out[1], c.right) << c.volumeB << " " << c.panB;
  }
  // 0 is the loudest volume allowed and -10000 the farthest left pan.
  EXPECT_FALSE(b.SetVolume(1));
  EXPECT_FALSE(b.SetPan(-10001));
}

TEST_F(SoundDeviceTest, StreamBufferCursorsAdvanceAndWritesWrap) {
  // The cursor moves 1102 * 4 = 4408 bytes per chunk and wraps at 17640: after the fifth chunk it
  // is 22040 - 17640 = 4400.
  constexpr uint32_t kBytes = 17640;  // 100 ms of 44100 Hz 16-bit stereo
  constexpr uint32_t kChunkFrames = 1102;
  BufferDesc desc;
  desc.flags = platform::kBufferGetCurrentPosition2 | platform::kBufferGlobalFocus;
  desc.format = PcmFormat::Pcm(2, 44100, 16);
  desc.bytes = kBytes;
  PcmBuffer stream;
  ASSERT_TRUE(device.CreateBuffer(desc, stream));
  ASSERT_TRUE(stream.Play(true));
  EXPECT_EQ(PlayCursor(stream), 0u);
  uint32_t expected = 0;
  for (int chunk = 0; chunk < 6; ++chunk) {
    device.Mix(kChunkFrames);
    expected = (expected + kChunkFrames * 4) % kBytes;
    EXPECT_EQ(PlayCursor(stream), expected) << "after chunk " << chunk;
  }

  // A chunk locked near the end comes in two pieces and lands at both ends.
  platform::LockedRegions regions;
  // Locking 4408 bytes 640 before the end gives 640 bytes there and 3768 from the start; byte 3768
  // lies past the lock and keeps the fresh buffer's zero.
  ASSERT_TRUE(stream.Lock(kBytes - 640, kChunkFrames * 4, regions));
  EXPECT_EQ(regions.first.size(), 640u);
  EXPECT_EQ(regions.second.size(), kChunkFrames * 4 - 640);
  std::memset(regions.first.data(), 0x11, regions.first.size());
  std::memset(regions.second.data(), 0x22, regions.second.size());
  ASSERT_TRUE(stream.Unlock());
  const std::vector<uint8_t> data = stream.ReadAll();
  EXPECT_EQ(data[kBytes - 640], 0x11);
  EXPECT_EQ(data[kBytes - 1], 0x11);
  EXPECT_EQ(data[0], 0x22);
  EXPECT_EQ(data[kChunkFrames * 4 - 641], 0x22);
  EXPECT_EQ(data[kChunkFrames * 4 - 640], 0x00);

  // A lock starting at the end or longer than the buffer is refused; once stopped, mixing leaves
  // the cursor where it was.
  EXPECT_FALSE(stream.Lock(kBytes, 4, regions));
  EXPECT_FALSE(stream.Lock(0, kBytes + 1, regions));
  ASSERT_TRUE(stream.Stop());
  const uint32_t stopped = PlayCursor(stream);
  device.Mix(100);
  EXPECT_EQ(PlayCursor(stream), stopped);
}

// Without focus, a buffer lacking kBufferGlobalFocus still advances, 3 frames of 2 bytes to cursor
// 6, but adds nothing, so the sample holds only the 10; with focus back both add to 1010.
TEST_F(SoundDeviceTest, WithoutFocusOnlyGlobalFocusBuffersSound) {
  PcmBuffer local = Make16(1, 44100, {1000, 1000, 1000, 1000});
  PcmBuffer global = Make16(1, 44100, {10, 10, 10, 10}, platform::kBufferGlobalFocus);
  device.SetFocus(false);
  ASSERT_TRUE(local.Play(true));
  ASSERT_TRUE(global.Play(true));
  const std::vector<int16_t> out = device.Mix(3);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(PlayCursor(local), 6u);  // it runs on, unheard
  device.SetFocus(true);
  EXPECT_EQ(device.Mix(1)[0], 1010);
}

// Losing buffers stops them and refuses Play and Lock until Restore.
TEST_F(SoundDeviceTest, LostBuffersRefuseToPlayUntilRestored) {
  PcmBuffer buffer = Make16(1, 44100, {500, 500});
  ASSERT_TRUE(buffer.Play(true));
  device.LoseAllBuffers();
  EXPECT_TRUE(buffer.IsLost());
  EXPECT_FALSE(buffer.IsPlaying());
  EXPECT_FALSE(buffer.Play(false));
  platform::LockedRegions regions;
  EXPECT_FALSE(buffer.Lock(0, 4, regions));
  ASSERT_TRUE(buffer.Restore());
  ASSERT_TRUE(buffer.Play(false));
  EXPECT_EQ(device.Mix(1)[0], 0);  // memory back, contents not
}

// Refused: three or zero channels, 24 bits, a tag other than PCM, a block align of 2 where two
// 16-bit channels take 4, rates outside the clamping range, 62 bytes that are 15.5 four-byte
// frames, and sizes past either limit. A failed create leaves the buffer false and nothing live.
TEST_F(SoundDeviceTest, RefusesBuffersItCannotPlay) {
  struct Case {
    const char* what;
    PcmFormat format;
    uint32_t bytes;
  };
  PcmFormat badAlign = PcmFormat::Pcm(2, 44100, 16);
  badAlign.blockAlign = 2;
  PcmFormat float32 = PcmFormat::Pcm(1, 44100, 32);
  float32.formatTag = 3;
  const Case cases[] = {
      {"three channels", PcmFormat::Pcm(3, 44100, 16), 60},
      {"no channels", PcmFormat::Pcm(0, 44100, 16), 60},
      {"24 bits", PcmFormat::Pcm(1, 44100, 24), 60},
      {"not PCM", float32, 60},
      {"block align", badAlign, 60},
      {"rate too low", PcmFormat::Pcm(1, 99, 16), 60},
      {"rate too high", PcmFormat::Pcm(1, 200001, 16), 60},
      {"half a frame", PcmFormat::Pcm(2, 44100, 16), 62},
      {"too small", PcmFormat::Pcm(1, 44100, 8), 3},
      {"too large", PcmFormat::Pcm(1, 44100, 8), platform::kMaxBufferBytes + 1},
  };
  for (const Case& c : cases) {
    PcmBuffer buffer;
    EXPECT_FALSE(device.CreateBuffer({0, c.bytes, c.format}, buffer)) << c.what;
    EXPECT_FALSE(buffer);
  }
  EXPECT_EQ(device.LiveBufferCount(), 0);
}

// After Close, existing buffers will not play, new ones are refused and Mix returns nothing.
TEST_F(SoundDeviceTest, NothingPlaysOnceTheDeviceIsClosed) {
  PcmBuffer buffer = Make16(1, 44100, {1, 2});
  device.Close();
  EXPECT_FALSE(buffer.Play(false));
  PcmBuffer another;
  EXPECT_FALSE(device.CreateBuffer({0, 4, PcmFormat::Pcm(1, 44100, 16)}, another));
  EXPECT_TRUE(device.Mix(4).empty());
}

// A deferred position is held until CommitDeferredSettings; an immediate one applies at once.
TEST(SoundListenerTest, DeferredValuesWaitForCommit) {
  platform::SoundListener listener;
  listener.SetPosition(1, 2, 3, platform::SoundListener::kImmediate);
  listener.SetPosition(4, 5, 6, platform::SoundListener::kDeferred);
  EXPECT_EQ(listener.Position().x, 1.0f);
  listener.CommitDeferredSettings();
  EXPECT_EQ(listener.Position().z, 6.0f);
}

// The real back-end: under SDL_AUDIODRIVER=dummy the callback still runs and
// consumes the buffers.
TEST(SoundDeviceSdlTest, CallbackConsumesALoopingBuffer) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);  // never depend on a sound card
  SoundDevice device;
  ASSERT_TRUE(device.Open(SoundBackend::kSdl));
  EXPECT_TRUE(device.Mix(16).empty());  // no mixing on demand here
  PcmBuffer buffer;
  ASSERT_TRUE(device.CreateBuffer({0, 17640, PcmFormat::Pcm(2, 44100, 16)}, buffer));
  ASSERT_TRUE(buffer.Play(true));
  uint32_t play = 0;
  // Polls up to 400 times at 5 ms, about two seconds, for the callback to move the cursor off 0.
  for (int i = 0; i < 400 && play == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(buffer.GetCurrentPosition(&play, nullptr));
  }
  EXPECT_GT(play, 0u);
  device.Close();
}

}  // namespace
