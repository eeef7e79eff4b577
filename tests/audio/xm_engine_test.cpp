/*
 * Exercises an XmPlayer on small modules built with the xmtest writer and checks row timing, flow
 * effects, loop counts, pitch, per-tick effects, envelopes and when voices start. Most tests call
 * Tick directly. Two tests instead let the mixer's Render drive the ticks, so they can check its
 * frame clock. Engine loads a module at 1102-frame blocks, 2 channels and 44100 Hz, sets the loop
 * count and resumes playback. Its Timeline then logs each row start as "order:row". Song builds
 * modules of empty patterns with one order per pattern and a single looped sine instrument, which
 * cells call instrument 1. Each test then writes its own cells into the patterns.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "audio/xm_player.h"
#include "audio/xm_test_writer.h"

namespace {

using xmtest::C;

// Cell note 49 is C-4 here: LinearC4PlaysAt8363Hz shows it becomes realNote 48.
constexpr uint8_t kC4 = 49;

// Plays a module tick by tick, without a stream: Tick is called directly.
class Engine {
 public:
  // Returns false only when LoadAndStartData refuses the written module. The loop count goes
  // straight to SetLoopCount: -1 repeats forever and 2 plays the restart section twice more.
  // Resume comes last, so the first Tick plays row 0.
  bool Load(const xmtest::Module& m, int loops = 0) {
    player.GetMixer().SetOutputFormat(1102, 2, 44100);
    if (!player.LoadAndStartData("test.xm", xmtest::Write(m))) return false;
    player.SetLoopCount(loops);
    player.Resume();
    return true;
  }
  // Runs ticks and lists "order:row" each time a row is played, until the
  // song finishes or max ticks have run.
  std::string Timeline(int maxTicks, int* ticksRun = nullptr) {
    std::string out;
    int n = 0;
    for (; n < maxTicks && player.State() != XmPlayer::kFinished; ++n) {
      player.Tick();
      // TickCounter reads 1 just after a row's first tick, so each row is logged exactly once;
      // ticks while the state is not kPlaying are skipped.
      if (player.State() == XmPlayer::kPlaying && player.TickCounter() == 1 && !delayed_) {
        out += std::to_string(player.Order()) + ":" + std::to_string(player.Row()) + " ";
      }
    }
    // The count is below maxTicks when the song finished early; for example, it is 49 in
    // LoopCountPlaysTheSongAgainThenFinishes.
    if (ticksRun) *ticksRun = n;
    return out;
  }
  XmPlayer player;

 private:
  bool delayed_ = false;
};

// The orders are cleared first so the order list is exactly 0..patterns-1. Each pattern is then
// played once, and rows*channels cells per pattern start empty.
xmtest::Module Song(int rows, int patterns = 1, int channels = 1) {
  xmtest::Module m;
  m.channels = channels;
  m.orders.clear();
  for (int p = 0; p < patterns; ++p) {
    m.patterns.push_back(xmtest::Empty(rows, channels));
    m.orders.push_back(static_cast<uint8_t>(p));
  }
  m.instruments.push_back(xmtest::LoopedSine());
  return m;
}

TEST(XmEngine, RowsFollowSpeedAndTheMixerTickFollowsBpm) {
  xmtest::Module m = Song(4);
  m.patterns[0].cells[1] = C(0, 0, 0, 0xF, 0x03);  // row 1: speed 3
  m.patterns[0].cells[2] = C(0, 0, 0, 0xF, 0x00);  // row 2: every tick a row
  m.patterns[0].cells[3] = C(0, 0, 0, 0xF, 0x7D);  // row 3: BPM 125
  m.bpm = 150;
  Engine e;
  ASSERT_TRUE(e.Load(m));
  // The tick length in ms is 2500 / BPM: the header's 150 gives 16.67 ms before any row runs.
  EXPECT_DOUBLE_EQ(e.player.GetMixer().TickLength(), 2500.0 / 150);
  std::vector<int> rowTicks;
  double tickLengthAtRow3 = 0;
  for (int t = 0; t < 20 && e.player.State() != XmPlayer::kFinished; ++t) {
    e.player.Tick();
    // t counts from 0, so the first tick of row 0 is logged as 0. At the default speed of 6, row 1
    // begins at t = 6.
    if (e.player.TickCounter() == 1) rowTicks.push_back(t);
    if (e.player.Row() == 3) tickLengthAtRow3 = e.player.GetMixer().TickLength();
  }
  // Row 0 lasts 6 ticks, row 1 three, row 2 one (speed 0), row 3 one.
  EXPECT_EQ(rowTicks, (std::vector<int>{0, 6, 9, 10}));
  // F7D sets BPM 125 once row 3 plays, so the tick length becomes 2500 / 125 = 20 ms.
  EXPECT_DOUBLE_EQ(tickLengthAtRow3, 20.0);
}

TEST(XmEngine, MixerClockRunsTheRows) {
  Engine e;
  ASSERT_TRUE(e.Load(Song(16)));
  Mixer& mixer = e.player.GetMixer();
  // 882 frames = 44100 Hz x 0.020 s.
  EXPECT_EQ(mixer.FramesUntilTick(), 882);  // 20 ms at BPM 125
  std::vector<int16_t> block(1102 * 2);
  // 48 blocks = 52896 frames: ticks fall at 882, 1764, ... 52038 (59 ticks),
  // the first playing row 0; 120 ms rows put tick 55 on row 9.
  for (int i = 0; i < 48; ++i) mixer.Render(block, 1102);
  EXPECT_EQ(e.player.Row(), 9);
  // Rows start at ticks 1, 7, ..., 55. Tick 59 is therefore the fifth of row 9, which leaves the
  // counter at 5.
  EXPECT_EQ(e.player.TickCounter(), 59 - 54);
  // The 60th tick falls at frame 52920, which is 24 frames past the 52896 rendered.
  EXPECT_EQ(mixer.FramesUntilTick(), 882 * 60 - 52896);
}

TEST(XmEngine, BreaksJumpsLoopsAndDelays) {
  struct Case {
    const char* what;
    int rows, patterns, channels, secondRows, maxTicks;
    std::vector<std::pair<int, XmCell>> cells;  // (pattern * 100 + cell index, cell)
    std::string want;
  };
  // D's parameter reads as decimal digits: 0x32 is row 32, and 0x10 is row 10, which a 4-row
  // pattern lacks. With two channels, cell indices 0 and 1 both lie on row 0. The B-to-order-1
  // case loops for ever, so it stops after 48 ticks, which is eight rows.
  const std::vector<Case> cases = {
      {"D32 goes to row 32 of the next order", 40, 2, 1, 0, 2000, {{1, C(0, 0, 0, 0xD, 0x32)}},
       "0:0 0:1 1:32 1:33 1:34 1:35 1:36 1:37 1:38 1:39 "},
      {"a break past the next pattern's rows starts it at row 0", 20, 2, 1, 4, 2000,
       {{0, C(0, 0, 0, 0xD, 0x10)}}, "0:0 1:0 1:1 1:2 1:3 "},
      {"B beyond the song is ignored", 2, 2, 1, 0, 2000, {{0, C(0, 0, 0, 0xB, 0x05)}}, "0:0 0:1 1:0 1:1 "},
      {"B back to order 1", 2, 3, 1, 0, 48, {{200, C(0, 0, 0, 0xB, 0x01)}},
       "0:0 0:1 1:0 1:1 2:0 1:0 1:1 2:0 "},
      {"B and D on one row go to the D row of the B order", 4, 3, 2, 0, 2000,
       {{0, C(0, 0, 0, 0xB, 0x02)}, {1, C(0, 0, 0, 0xD, 0x02)}}, "0:0 2:2 2:3 "},
      {"E60 on row 4, E62 on row 8", 10, 1, 1, 0, 2000,
       {{4, C(0, 0, 0, 0xE, 0x60)}, {8, C(0, 0, 0, 0xE, 0x62)}},
       "0:0 0:1 0:2 0:3 0:4 0:5 0:6 0:7 0:8 0:4 0:5 0:6 0:7 0:8 0:4 0:5 0:6 0:7 0:8 0:9 "},
  };
  for (const Case& c : cases) {
    xmtest::Module m = Song(c.rows, c.patterns, c.channels);
    // secondRows of 0 keeps pattern 1 at the same row count as the others.
    if (c.secondRows) m.patterns[1] = xmtest::Empty(c.secondRows, c.channels);
    // where / 100 picks the pattern and where % 100 the cell within it.
    for (const auto& [where, cell] : c.cells) m.patterns[where / 100].cells[where % 100] = cell;
    Engine e;
    ASSERT_TRUE(e.Load(m)) << c.what;
    EXPECT_EQ(e.Timeline(c.maxTicks), c.want) << c.what;
  }
}

TEST(XmEngine, PatternDelayHoldsTheRow) {
  xmtest::Module m = Song(3);
  m.patterns[0].cells[1] = C(0, 0, 0, 0xE, 0xE2);
  Engine e;
  ASSERT_TRUE(e.Load(m));
  std::vector<int> rowAt;
  for (int t = 0; t < 40 && e.player.State() != XmPlayer::kFinished; ++t) {
    e.player.Tick();
    rowAt.push_back(e.player.Row());
  }
  // Row 1 starts at tick 6 and holds for 18 ticks (itself plus two rows of 6).
  EXPECT_EQ(rowAt[5], 0);
  // Row 1's first tick is t = 6, and EE2 keeps it through t = 23: 6 x (1 + 2) = 18 ticks.
  EXPECT_EQ(rowAt[6], 1);
  EXPECT_EQ(rowAt[23], 1);
  EXPECT_EQ(rowAt[24], 2);
}

TEST(XmEngine, LoopCountPlaysTheSongAgainThenFinishes) {
  xmtest::Module m = Song(2, 2);
  m.restart = 1;
  Engine e;
  ASSERT_TRUE(e.Load(m, 2));
  int ticks = 0;
  // With restart order 1 and a loop count of 2, the whole song plays once and then orders 1.. play
  // twice more.
  EXPECT_EQ(e.Timeline(1000, &ticks), "0:0 0:1 1:0 1:1 1:0 1:1 1:0 1:1 ");
  EXPECT_EQ(e.player.State(), XmPlayer::kFinished);
  EXPECT_FALSE(e.player.IsPlaying());
  // Eight rows of six ticks make 48, plus the one tick on which the state turns to kFinished,
  // counted before Timeline checks it.
  EXPECT_EQ(ticks, 8 * 6 + 1);
  EXPECT_TRUE(e.player.GetMixer().IsPaused());
  // Resume starts it again from the top.
  e.player.Resume();
  // Seven ticks reach the first tick of row 1 (ticks 1 and 7).
  EXPECT_EQ(e.Timeline(7), "0:0 0:1 ");
}

TEST(XmEngine, LoopForeverAndRestart) {
  xmtest::Module m = Song(2);
  Engine e;
  ASSERT_TRUE(e.Load(m, -1));
  // With -1 the song never finishes: 36 ticks play its two rows three times over.
  EXPECT_EQ(e.Timeline(36), "0:0 0:1 0:0 0:1 0:0 0:1 ");
  EXPECT_TRUE(e.player.IsPlaying());
  EXPECT_EQ(e.player.LoopCount(), -1);
  // -2 is refused, and the count stays -1.
  EXPECT_FALSE(e.player.SetLoopCount(-2));
}

TEST(XmEngine, LinearC4PlaysAt8363Hz) {
  xmtest::Module m = Song(2);
  m.patterns[0].cells[0] = C(kC4, 1);
  Engine e;
  ASSERT_TRUE(e.Load(m));
  e.player.Tick();
  const Mixer& mixer = e.player.GetMixer();
  ASSERT_TRUE(mixer.IsVoiceActive(0));
  EXPECT_EQ(e.player.Channel(0).realNote, 48);
  // 4608 = 7680 - 48 x 64, a linear period, which maps to the 8363 Hz base rate.
  EXPECT_EQ(e.player.Channel(0).period, 4608);
  EXPECT_FLOAT_EQ(mixer.Voice(0).frequency, 8363.0f);
  EXPECT_FLOAT_EQ(mixer.Voice(0).volume, 1.0f);
}

TEST(XmEngine, AmigaPeriods) {
  EXPECT_EQ(XmPlayer::AmigaPeriod(48, 0), 1712);
  EXPECT_NEAR(XmPlayer::AmigaFrequency(1712), 8363.0, 0.5);
  // A negative finetune raises the Amiga period (lower pitch), and a positive one lowers it.
  EXPECT_GT(XmPlayer::AmigaPeriod(48, -64), 1712);
  EXPECT_LT(XmPlayer::AmigaPeriod(48, 64), 1712);
}

TEST(XmEngine, InstrumentWithoutNoteResetsVolumeKeepsSample) {
  xmtest::Module m = Song(3);
  m.instruments[0].samples[0].volume = 40;
  m.patterns[0].cells[0] = C(kC4, 1, 0x10 + 20);  // volume 20
  m.patterns[0].cells[1] = C(0, 1);               // instrument only
  Engine e;
  ASSERT_TRUE(e.Load(m));
  e.player.Tick();
  EXPECT_EQ(e.player.Channel(0).volume, 20);
  const XmSample* sample = e.player.Channel(0).sample;
  for (int t = 0; t < 6; ++t) e.player.Tick();
  // After six more ticks, row 1 has started: its instrument-only cell resets volume to the
  // sample's 40 but keeps the same sample and voice.
  EXPECT_EQ(e.player.Channel(0).volume, 40);
  EXPECT_EQ(e.player.Channel(0).sample, sample);
  EXPECT_TRUE(e.player.GetMixer().IsVoiceActive(0));
}

// Effects on row 1 (after a C-4 of the looped sine on row 0) and one channel field
// after each of the row's six ticks.
TEST(XmEngine, EffectTicks) {
  struct Case {
    const char* what;
    XmCell cell;
    // A pointer to an int member of XmChannel, read through .* after every tick.
    int XmChannel::*field;
    std::vector<int> want;
  };
  // Tick 0 of row 1 applies no slide, so slides show from the second value on. 102 and 203 change
  // the period by 4 x param per tick (8 and 12). Arpeggio 037 steps by 64 per semitone (-192,
  // -448). EA3 and 0x85 act once: 10 + 3 = 13 and 64 - 5 = 59. Pan 0x40 is 64. R13 drops the
  // volume to 63 when it retriggers on tick 3. The key-off cell carries no instrument.
  const std::vector<Case> cases = {
      {"A02 slides the volume down", C(kC4, 1, 0, 0xA, 0x02), &XmChannel::volume, {64, 62, 60, 58, 56, 54}},
      {"A20 slides it up (limited later)", C(kC4, 1, 0x10 + 30, 0xA, 0x20), &XmChannel::volume,
       {30, 32, 34, 36, 38, 40}},
      {"037 arpeggio", C(kC4, 1, 0, 0x0, 0x37), &XmChannel::periodDelta, {0, -192, -448, 0, -192, -448}},
      {"102 portamento up", C(kC4, 1, 0, 0x1, 0x02), &XmChannel::period, {4608, 4600, 4592, 4584, 4576, 4568}},
      {"203 portamento down", C(kC4, 1, 0, 0x2, 0x03), &XmChannel::period, {4608, 4620, 4632, 4644, 4656, 4668}},
      {"EA3 fine volume up", C(kC4, 1, 0x10 + 10, 0xE, 0xA3), &XmChannel::volume, {13, 13, 13, 13, 13, 13}},
      {"volume column 0x62 slides on ticks", C(kC4, 1, 0x62), &XmChannel::volume, {64, 62, 60, 58, 56, 54}},
      {"volume column 0x85 on tick 0 only", C(kC4, 1, 0x85), &XmChannel::volume, {59, 59, 59, 59, 59, 59}},
      {"8xx panning", C(kC4, 1, 0, 0x8, 0x40), &XmChannel::pan, {64, 64, 64, 64, 64, 64}},
      {"P slide right", C(kC4, 1, 0, 25, 0x20), &XmChannel::pan, {128, 130, 132, 134, 136, 138}},
      {"T21 tremor: 2 on, 1 off", C(kC4, 1, 0, 29, 0x21), &XmChannel::volumeDelta, {0, 0, -64, 0, 0, -64}},
      {"key-off without envelope silences at once", C(97), &XmChannel::envelopeVolume, {0, 0, 0, 0, 0, 0}},
      {"R03 retriggers every third tick, volume -1", C(kC4, 1, 0, 27, 0x13), &XmChannel::volume,
       {64, 64, 64, 63, 63, 63}},
  };
  for (const Case& c : cases) {
    xmtest::Module m = Song(2);
    m.patterns[0].cells[0] = C(kC4, 1);
    m.patterns[0].cells[1] = c.cell;
    Engine e;
    ASSERT_TRUE(e.Load(m)) << c.what;
    // The first six ticks play row 0 at the default speed of 6, so the recording covers ticks 0..5
    // of row 1.
    for (int t = 0; t < 6; ++t) e.player.Tick();
    std::vector<int> got;
    for (int t = 0; t < 6; ++t) {
      e.player.Tick();
      got.push_back(e.player.Channel(0).*c.field);
    }
    EXPECT_EQ(got, c.want) << c.what;
  }
}

TEST(XmEngine, NoteCutStopsTheVoiceOnItsTick) {
  xmtest::Module m = Song(2);
  m.patterns[0].cells[0] = C(kC4, 1, 0, 0xE, 0xC3);
  m.patterns[0].cells[1] = C(kC4, 1);
  Engine e;
  ASSERT_TRUE(e.Load(m));
  std::vector<bool> active;
  for (int t = 0; t < 7; ++t) {
    e.player.Tick();
    active.push_back(e.player.GetMixer().IsVoiceActive(0));
  }
  // EC3 stops the voice on tick 3 of row 0, and the new note on row 1 starts it again at tick
  // index 6.
  EXPECT_EQ(active, (std::vector<bool>{true, true, true, false, false, false, true}));
}

TEST(XmEngine, SquareTremoloLowersThenRaises) {
  xmtest::Module m = Song(2);
  m.patterns[0].cells[0] = C(kC4, 1, 0, 0xE, 0x72);  // waveform 2
  m.patterns[0].cells[1] = C(0, 0, 0, 0x7, 0x84);    // speed 8, depth 4
  Engine e;
  ASSERT_TRUE(e.Load(m));
  for (int t = 0; t < 6; ++t) e.player.Tick();
  std::vector<int> deltas;
  for (int t = 0; t < 6; ++t) {
    e.player.Tick();
    deltas.push_back(e.player.Channel(0).volumeDelta);
  }
  // Depth 4 times the square's peak of 255, shifted right by 6: 1020 >> 6 = 15.
  const int d = (4 * 255) >> 6;
  // Tick 0 of the row resets the delta; positions 0, 8, 16, 24 lower, 32 raises.
  EXPECT_EQ(deltas, (std::vector<int>{0, -d, -d, -d, -d, d}));
}

TEST(XmEngine, VolumeEnvelopeSustainAndFadeout) {
  xmtest::Module m = Song(4);
  xmtest::Instrument& ins = m.instruments[0];
  ins.volume.points = {{0, 64}, {2, 32}, {4, 16}, {8, 0}};
  ins.volume.type = kXmEnvelopeOn | kXmEnvelopeSustain;
  // Sustain names point 2 (x = 4, value 16), where the envelope holds until key-off.
  ins.volume.sustain = 2;
  ins.fadeout = 4096;  // 8192 a tick: eight ticks to silence
  m.patterns[0].cells[0] = C(kC4, 1);
  m.patterns[0].cells[2] = C(97);
  Engine e;
  ASSERT_TRUE(e.Load(m));
  std::vector<int> env, fade;
  for (int t = 0; t < 18; ++t) {
    e.player.Tick();
    env.push_back(e.player.Channel(0).envelopeVolume);
    fade.push_back(e.player.Channel(0).fadeoutVolume);
  }
  // 64, 48, 32, 24, then held at 16 (point 2) until the key-off on tick 12.
  EXPECT_EQ(std::vector<int>(env.begin(), env.begin() + 6), (std::vector<int>{64, 48, 32, 24, 16, 16}));
  EXPECT_EQ(env[11], 16);
  EXPECT_EQ(env[12], 16);
  // The key-off on row 2 arrives at tick 12, which still reads 16. On the next tick, x = 5 lies a
  // quarter of the way from 16 to 0, giving 12.
  EXPECT_EQ(env[13], 12);
  EXPECT_EQ(fade[11], 65536);
  EXPECT_EQ(fade[12], 65536 - 8192);
  // Fadeout runs from 65536 and loses 8192 on each of ticks 12..17: six steps.
  EXPECT_EQ(fade[17], 65536 - 6 * 8192);
}

TEST(XmEngine, VolumeEnvelopeLoopCycles) {
  xmtest::Module m = Song(4);
  xmtest::Instrument& ins = m.instruments[0];
  ins.volume.points = {{0, 0}, {1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}};
  ins.volume.type = kXmEnvelopeOn | kXmEnvelopeLoop;
  ins.volume.loopStart = 3;
  ins.volume.loopEnd = 5;
  m.patterns[0].cells[0] = C(kC4, 1);
  Engine e;
  ASSERT_TRUE(e.Load(m));
  std::vector<int> env;
  for (int t = 0; t < 12; ++t) {
    e.player.Tick();
    env.push_back(e.player.Channel(0).envelopeVolume);
  }
  // Reaching loopEnd (x = 5) jumps back to loopStart (x = 3), so the value 50 is never heard.
  EXPECT_EQ(env, (std::vector<int>{0, 10, 20, 30, 40, 30, 40, 30, 40, 30, 40, 30}));
}

// Envelope values are limited to 0..64: a point above 64 plays no louder than
// full, and positions before a first point past x = 0 give no negative value.
TEST(XmEngine, EnvelopeValuesStayWithinFull) {
  const struct {
    const char* what;
    bool pan;
    std::vector<std::pair<uint16_t, uint16_t>> points;
    std::vector<int> want;
  } cases[] = {
      {"volume point of 640", false, {{0, 640}, {4, 640}}, {64, 64, 64, 64, 64, 64}},
      {"volume from a first point at x = 4", false, {{4, 0}, {8, 64}}, {0, 0, 0, 0, 0, 16}},
      {"panning from a first point at x = 4", true, {{4, 64}, {8, 0}}, {64, 64, 64, 64, 64, 48}},
      {"panning point of 640", true, {{0, 640}}, {64, 64, 64, 64, 64, 64}},
  };
  // Before a first point at x = 4, the envelope keeps that point's value. At tick 5 (x = 5) it has
  // moved a quarter of the way to the next point: 0 to 64 gives 16, and 64 to 0 gives 48.
  for (const auto& c : cases) {
    xmtest::Module m = Song(4);
    xmtest::Envelope& env = c.pan ? m.instruments[0].pan : m.instruments[0].volume;
    env.points = c.points;
    env.type = kXmEnvelopeOn;
    m.patterns[0].cells[0] = C(kC4, 1);
    Engine e;
    ASSERT_TRUE(e.Load(m)) << c.what;
    std::vector<int> got;
    for (int t = 0; t < 6; ++t) {
      e.player.Tick();
      const XmChannel& ch = e.player.Channel(0);
      got.push_back(c.pan ? ch.envelopePan : ch.envelopeVolume);
    }
    EXPECT_EQ(got, c.want) << c.what;
    // A mixer volume of 1.0 is full; the 640 points must not exceed it.
    EXPECT_LE(e.player.GetMixer().Voice(0).volume, 1.0f) << c.what;
  }
}

// Sustain and loop points past the envelope's points load and do nothing: the
// envelope runs through its points as if it had neither.
TEST(XmEngine, EnvelopeIndicesPastThePointsPlay) {
  xmtest::Module m = Song(4);
  xmtest::Envelope& vol = m.instruments[0].volume;
  vol.points = {{0, 64}, {2, 32}, {4, 0}};
  vol.type = kXmEnvelopeOn | kXmEnvelopeSustain | kXmEnvelopeLoop;
  vol.sustain = 200;
  vol.loopStart = 200;
  vol.loopEnd = 1;
  xmtest::Envelope& pan = m.instruments[0].pan;
  pan.points = {{0, 0}, {2, 64}};
  pan.type = kXmEnvelopeOn | kXmEnvelopeSustain | kXmEnvelopeLoop;
  pan.sustain = 12;
  pan.loopStart = 0;
  pan.loopEnd = 13;
  m.patterns[0].cells[0] = C(kC4, 1);
  Engine e;
  ASSERT_TRUE(e.Load(m)) << e.player.LastError();
  std::vector<int> volume, panning;
  for (int t = 0; t < 7; ++t) {
    e.player.Tick();
    volume.push_back(e.player.Channel(0).envelopeVolume);
    panning.push_back(e.player.Channel(0).envelopePan);
  }
  // Both envelopes pass through their points and then hold the last value: volume stays 0 and pan
  // stays 64.
  EXPECT_EQ(volume, (std::vector<int>{64, 48, 32, 16, 0, 0, 0}));
  EXPECT_EQ(panning, (std::vector<int>{0, 32, 64, 64, 64, 64, 64}));
  // A volume envelope held at 0 leaves the voice running.
  EXPECT_TRUE(e.player.GetMixer().IsVoiceActive(0));
}

TEST(XmEngine, TinySampleIsNeverStarted) {
  xmtest::Module m = Song(2);
  m.instruments[0].samples[0].pcm = {100, 200, 300};
  m.instruments[0].samples[0].loopType = 0;
  m.instruments[0].samples[0].loopLength = 0;
  m.patterns[0].cells[0] = C(kC4, 1);
  Engine e;
  ASSERT_TRUE(e.Load(m));
  // A three-frame sample gets no mixer slot at load, so no note can start it.
  EXPECT_EQ(e.player.SlotOf(0), kXmNoSlot);
  for (int t = 0; t < 8; ++t) e.player.Tick();
  EXPECT_FALSE(e.player.GetMixer().IsVoiceActive(0));
}

TEST(XmEngine, NewNoteAfterACutOfAnEndedVoiceStillStarts) {
  xmtest::Module m = Song(2);
  m.instruments[0].samples[0].pcm = xmtest::Sine(32, 1);  // 32 frames: over in 170 output frames
  m.instruments[0].samples[0].loopType = 0;
  m.instruments[0].samples[0].loopLength = 0;
  m.patterns[0].cells[0] = C(kC4, 1, 0, 0xE, 0xC5);
  m.patterns[0].cells[1] = C(kC4, 1);
  Engine e;
  ASSERT_TRUE(e.Load(m));
  Mixer& mixer = e.player.GetMixer();
  std::vector<int16_t> block(1102 * 2);
  // 5510 frames: past the cut on tick 5 (frame 5292), before row 1 (6174).
  for (int i = 0; i < 5; ++i) mixer.Render(block, 1102);
  ASSERT_EQ(e.player.Row(), 0);
  // The 32-frame sample had long run out when the cut on tick 5 reached the voice.
  EXPECT_FALSE(mixer.IsVoiceActive(0));
  e.player.Tick();
  EXPECT_EQ(e.player.Row(), 1);
  // Row 1's note starts a fresh voice even though the cut found nothing playing.
  EXPECT_TRUE(mixer.IsVoiceActive(0));
}

}  // namespace
