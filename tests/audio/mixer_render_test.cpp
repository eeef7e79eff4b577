/*
 * Renders a Mixer into interleaved 16-bit stereo at 44100 Hz, one 1102-frame chunk per Render
 * call, and checks the samples and voice state for gain ramps and restarts, clipping, panning,
 * tick timing, pause, loops and refused arguments. Settings show only after a Render, so most
 * tests render once to finish the start ramp and then read the next chunk.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/mixer.h"

namespace {

constexpr int kChunk = 1102;

class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mixer.SetOutputFormat(kChunk, 2, 44100));
    ASSERT_TRUE(mixer.Init(2, 8));
  }
  // A 16-bit mono sample; returns its slot.
  int Register(const std::vector<int16_t>& pcm, int loopMode = kMixerNoLoop, uint32_t loopStart = 0) {
    MixerSampleDesc d;
    d.format = kMixerInt16;
    d.loopMode = loopMode;
    d.loopStart = loopStart;
    d.length = static_cast<uint32_t>(pcm.size());
    d.data = pcm.data();
    uint16_t slot = 0;
    EXPECT_TRUE(mixer.RegisterSample(d, slot, false));
    return slot;
  }
  std::vector<int16_t> Render() {
    // Frame f is out[2f] on the left and out[2f + 1] on the right.
    std::vector<int16_t> out(kChunk * 2);
    EXPECT_TRUE(mixer.Render(out, kChunk));
    return out;
  }
  Mixer mixer;
};

// 16384 at volume 1 and centred pan settles at 8192 per side. The gain climbs from 0 by 1/882 per
// frame, so frame 880 gives 8192 × 880 / 882 = 8173.4, cut to 8173. Frame 881 is within one step
// of the target and already reads 8192.
TEST_F(MixerTest, GainRampTakes881FramesAndTheShadowFadesOut) {
  const int slot = Register(std::vector<int16_t>(20000, 16384), kMixerLoopForward);  // 0.25 full scale
  ASSERT_TRUE(mixer.StartVoice(0, slot, 44100, 1.0f, 0.5f, 0.5f, 0, 0));
  std::vector<int16_t> out = Render();
  EXPECT_EQ(out[0], 0);
  EXPECT_LT(out[880 * 2], 8192);
  EXPECT_EQ(out[880 * 2], 8173);  // 880 steps of 1/882
  EXPECT_EQ(out[881 * 2], 8192);
  EXPECT_EQ(out[881 * 2 + 1], 8192);
  EXPECT_EQ(out[1101 * 2], 8192);
  // A restart ramps the new sound in while the old one ramps out: the sum
  // stays at full level and the shadow ends with its ramp.
  ASSERT_TRUE(mixer.StartVoice(0, slot, 44100, 1.0f, 0.5f, 0.5f, 0, 0));
  out = Render();
  for (int f = 0; f < 900; f += 50) EXPECT_NEAR(out[f * 2], 8192, 2) << f;
  // The shadow of voice 0 sits at index 2 + 0, past the two voices given to Init, and has ended
  // along with its ramp.
  EXPECT_FALSE(mixer.Voice(2 + 0).active);
}

TEST_F(MixerTest, SmallGainChangeSnapsToItsTarget) {
  const int slot = Register(std::vector<int16_t>(20000, 16384), kMixerLoopForward);
  ASSERT_TRUE(mixer.StartVoice(0, slot, 44100, 1.0f, 0.5f, 0.5f, 0, 0));
  Render();
  // Less than one ramp step away: taken at once, not left short of it.
  ASSERT_TRUE(mixer.SetVoiceVolumePan(0, 1.0f - mixer.RampStep() / 2, 0.5f, 0.5f));
  Render();
  EXPECT_EQ(mixer.Voice(0).gain[0], mixer.Voice(0).target[0]);
  EXPECT_EQ(mixer.Voice(0).rampFrames[0], 0);
}

TEST_F(MixerTest, OutputClipping) {
  struct Case {
    int16_t value;
    float volume;
    int16_t want;
  };
  // Sample value 0.25 times the volume gives the mixed value.
  const Case cases[] = {{16384, 4.0f, 32760}, {16384, 3.9996f, 32764}, {-16384, 6.0f, -32760},
                        {-16384, 4.0f, -32768}, {16384, 2.0f, 16384}};
  // Settled output is sample × volume / 2. 32764.7 passes as 32764 and −32768 fits, while 32768
  // and −49152 fall outside 16 bits and come out at ±32760.
  for (const Case& c : cases) {
    ASSERT_TRUE(mixer.Init(1, 1));
    const int slot = Register(std::vector<int16_t>(20000, c.value), kMixerLoopForward);
    ASSERT_TRUE(mixer.StartVoice(0, slot, 44100, c.volume, 0.5f, 0.5f, 0, 0));
    for (int i = 0; i < 6; ++i) Render();  // the ramp to a gain of 6 takes 5292 frames
    const std::vector<int16_t> out = Render();
    EXPECT_EQ(out[0], c.want) << c.value << " x " << c.volume;
  }
}

// The nearer side keeps the centred level of 8192 and only the far side is scaled down. The first
// Render finishes the ramp.
TEST_F(MixerTest, PanningSplitsTheGain) {
  const int slot = Register(std::vector<int16_t>(20000, 16384), kMixerLoopForward);
  ASSERT_TRUE(mixer.StartVoice(0, slot, 44100, 1.0f, 0.75f, 0.5f, 0, 0));
  Render();
  const std::vector<int16_t> out = Render();
  EXPECT_EQ(out[0], 4096);  // left: 2 x (1 - 0.75)
  EXPECT_EQ(out[1], 8192);
}

TEST_F(MixerTest, TicksFallOnExactFrames) {
  struct Case {
    double ms;
    std::vector<int> gaps;
  };
  // 20 ms is exactly 882 frames. 2500 / 130 ms is 848.077 frames, and 13 ticks span exactly 11025
  // = 12 × 848 + 849 frames, so the fraction carries from tick to tick rather than being dropped.
  const Case cases[] = {{20.0, {882, 882, 882}}, {2500.0 / 130, {848, 848, 848, 848, 848, 848, 848, 848, 848, 848, 848, 848, 849}}};
  for (const Case& c : cases) {
    ASSERT_TRUE(mixer.Init(1, 1));
    std::vector<long> at;
    long base = 0;
    // base grows by kChunk after each Render, which turns the in-chunk RenderOffset into an
    // absolute frame number.
    mixer.SetTickHandler([&] { at.push_back(base + mixer.RenderOffset()); });
    mixer.SetTickLength(c.ms);
    for (int i = 0; i < 12; ++i, base += kChunk) Render();
    ASSERT_GT(at.size(), c.gaps.size());
    for (size_t i = 0; i < c.gaps.size(); ++i) EXPECT_EQ(at[i + 1] - at[i], c.gaps[i]) << c.ms << " " << i;
    // The first tick falls one tick length after frame 0.
    EXPECT_EQ(at[0], c.ms == 20.0 ? 882 : 848);
  }
}

TEST_F(MixerTest, PausedRendersSilenceAndStopsTheClock) {
  const int slot = Register(std::vector<int16_t>(20000, 16384), kMixerLoopForward);
  ASSERT_TRUE(mixer.StartVoice(0, slot, 44100, 1.0f, 0.5f, 0.5f, 0, 0));
  int ticks = 0;
  mixer.SetTickHandler([&] { ++ticks; });
  mixer.SetTickLength(5.0);
  mixer.SetPaused(true);
  const std::vector<int16_t> out = Render();
  for (int16_t v : out) ASSERT_EQ(v, 0);
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(mixer.Voice(0).position, 0.0);
  std::vector<int16_t> wrong(100);
  EXPECT_FALSE(mixer.Render(wrong, 50));
}

TEST_F(MixerTest, ForwardLoopContinuesWithoutAClick) {
  // One cycle of a sine, looped: the output must stay a smooth sine across
  // every loop end.
  std::vector<int16_t> cycle(64);
  for (int i = 0; i < 64; ++i) cycle[i] = static_cast<int16_t>(std::lround(16000 * std::sin(2 * M_PI * i / 64)));
  const int slot = Register(cycle, kMixerLoopForward, 0);
  ASSERT_TRUE(mixer.StartVoice(0, slot, 44100 * 0.77f, 1.0f, 0.5f, 0.5f, 0, 0));
  Render();
  const std::vector<int16_t> out = Render();
  const double step = 2 * M_PI * 0.77 / 64;
  // The sine moves 2π × 0.77 / 64 ≈ 0.0756 radians per frame at a centred amplitude of 8000, so
  // neighbouring frames differ by at most about 605. With 5% slack plus 2 the limit is 636, which
  // a jump at a loop end would exceed.
  const int maxJump = static_cast<int>(16000 / 2.0 * step * 1.05) + 2;
  for (int f = 1; f < kChunk; ++f) ASSERT_LE(std::abs(out[f * 2] - out[(f - 1) * 2]), maxJump) << f;
  EXPECT_TRUE(mixer.Voice(0).active);
}

TEST_F(MixerTest, PingPongReversesAtBothEnds) {
  std::vector<int16_t> ramp(100);
  for (int i = 0; i < 100; ++i) ramp[i] = static_cast<int16_t>(i * 300);
  const int slot = Register(ramp, kMixerLoopPingPong, 50);
  ASSERT_TRUE(mixer.StartVoice(0, slot, 44100, 1.0f, 0.5f, 0.5f, 0, 0));
  double lowest = 1e9, highest = 0;
  bool wentBack = false;
  for (int i = 0; i < 4; ++i) {
    Render();
    const MixerVoice& v = mixer.Voice(0);
    ASSERT_TRUE(v.active);
    if (v.direction == 1) wentBack = true;
    // The first chunk may still be short of the loop start, so it is left out of the lowest
    // position.
    if (i > 0) lowest = std::min(lowest, v.position);
    highest = std::max(highest, v.position);
  }
  EXPECT_TRUE(wentBack);
  EXPECT_GE(lowest, 50.0);
  EXPECT_LT(highest, 100.0);
}

TEST_F(MixerTest, PingPongLoopShorterThanAStepKeepsPlaying) {
  std::vector<int16_t> pcm(40, 8000);
  const int slot = Register(pcm, kMixerLoopPingPong, 38);  // a 2-frame loop
  // Each frame advances 5 samples, more than the 2-frame loop from 38 to 40.
  ASSERT_TRUE(mixer.StartVoice(0, slot, 44100 * 5.0f, 1.0f, 0.5f, 0.5f, 0, 0));
  for (int i = 0; i < 3; ++i) Render();
  const MixerVoice& v = mixer.Voice(0);
  EXPECT_TRUE(v.active);
  EXPECT_GE(v.position, 38.0);
  EXPECT_LT(v.position, 40.0);
  // This is the left sample of frame 250: 8000 halved by the centred pan.
  EXPECT_EQ(Render()[500], 4000);
}

TEST_F(MixerTest, UnloopedVoiceEndsAndBadArgumentsAreRefused) {
  const int slot = Register(std::vector<int16_t>(100, 1000));
  EXPECT_FALSE(mixer.StartVoice(0, slot, 44100, 1.0f, 0.5f, 0.5f, 100, 0));  // start past the end
  EXPECT_FALSE(mixer.StartVoice(2, slot, 44100, 1.0f, 0.5f, 0.5f, 0, 0));    // no such voice
  EXPECT_FALSE(mixer.StartVoice(0, slot, 2e6f, 1.0f, 0.5f, 0.5f, 0, 0));
  EXPECT_FALSE(mixer.StartVoice(0, 7, 44100, 1.0f, 0.5f, 0.5f, 0, 0));        // unused slot
  EXPECT_FALSE(mixer.SetVoiceFrequency(0, 1000));                              // inactive
  // A negative frequency falls back to 8363 Hz. At 8363 / 44100 ≈ 0.19 samples per frame, the 100
  // samples end after about 527 frames, inside one chunk.
  ASSERT_TRUE(mixer.StartVoice(0, slot, -1, 1.0f, 0.5f, 0.5f, 0, 0));
  EXPECT_FLOAT_EQ(mixer.Voice(0).frequency, 8363.0f);
  Render();
  EXPECT_FALSE(mixer.IsVoiceActive(0));
  MixerSampleDesc d;
  d.length = 0;
  uint16_t entry = 0;
  EXPECT_FALSE(mixer.RegisterSample(d, entry, false));
}

}  // namespace
