// Effects, volume column, auto-vibrato and the panning envelope, each checked
// tick by tick on the channel state, with the values worked out by hand from
// the playback rules (speed 6, a C-4 of a looped sine on row 0).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "audio/xm_player.h"
#include "audio/xm_test_writer.h"

namespace {

using xmtest::C;

constexpr uint8_t kC4 = 49;  // real note 48: period 4608 linear, 1712 Amiga
constexpr uint8_t kE4 = 53;  // real note 52: period 4352 linear
// Effect numbers for the letter effects, which count on from A at 10, so G is 16 and X is 33.
constexpr uint8_t kG = 16, kH = 17, kK = 20, kL = 21, kR = 27, kX = 33;

using Probe = std::function<int(XmPlayer&)>;

// Reads any int member of channel 0 through a pointer to member, so one probe serves period,
// volume, pan and the other fields.
Probe Field(int XmChannel::*field) {
  return [field](XmPlayer& p) { return p.Channel(0).*field; };
}
// keyOff is a bool; turning it into 1 or 0 lets it share the int probe type.
Probe KeyOff() {
  return [](XmPlayer& p) { return p.Channel(0).keyOff ? 1 : 0; };
}
Probe GlobalVolume() {
  return [](XmPlayer& p) { return p.GlobalVolume(); };
}
// The gain the voice plays at, in volume steps (64 is full).
Probe VoiceGain() {
  // Rounds the mixer voice's float volume times 64, so a gain of 1.5 reads as 96.
  return [](XmPlayer& p) { return static_cast<int>(std::lround(p.GetMixer().Voice(0).volume * 64.0f)); };
}
Probe VoicePosition() {
  return [](XmPlayer& p) { return static_cast<int>(p.GetMixer().Voice(0).position); };
}

// The Amiga period of a note with finetune 0, as the rules give it.
int AmigaP(int n) { return static_cast<int>(13.375f * std::pow(2.0f, (132 - n) * 0.0833333358f)); }

// One table row; setup, when given, edits the module before it is written, as Amiga does by
// clearing the flags.
struct Case {
  const char* what;
  std::vector<XmCell> rows;  // one cell per row on channel 0
  Probe probe;
  std::vector<int> want;  // after each of the last want.size() ticks
  std::function<void(xmtest::Module&)> setup = nullptr;
};

// Plays every row of the case (six ticks each) and returns the probe after
// each tick.
std::vector<int> Run(const Case& c) {
  xmtest::Module m;
  m.patterns.push_back(xmtest::Empty(static_cast<int>(c.rows.size()) + 1, 1));
  for (size_t r = 0; r < c.rows.size(); ++r) m.patterns[0].cells[r] = c.rows[r];
  xmtest::Instrument ins = xmtest::LoopedSine();
  // Even the largest offset the cases use, 0x02 × 256 = 512 frames, starts well inside the
  // 1280-frame loop.
  ins.samples[0].pcm = xmtest::Sine(32, 40);  // 1280 frames, room for 9xx
  ins.samples[0].loopLength = 1280;
  m.instruments.push_back(ins);
  if (c.setup) c.setup(m);
  XmPlayer player;
  player.GetMixer().SetOutputFormat(1102, 2, 44100);
  std::vector<int> got;
  // A module that fails to load gives no readings, and Check's size assertion then fails for that
  // case.
  if (!player.LoadAndStartData("effects.xm", xmtest::Write(m))) return got;
  player.Resume();
  // One probe reading after every tick; at speed 6, ticks 0 to 5 belong to row 0, ticks 6 to 11 to
  // row 1, and so on.
  for (size_t t = 0; t < c.rows.size() * 6; ++t) {
    player.Tick();
    got.push_back(c.probe(player));
  }
  return got;
}

// Keeps only the last want.size() readings: a two-row case with six wants compares ticks 6 to 11,
// the row with the effect, while twelve wants cover both rows.
void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::vector<int> got = Run(c);
    ASSERT_GE(got.size(), c.want.size()) << c.what;
    got.erase(got.begin(), got.end() - static_cast<long>(c.want.size()));
    EXPECT_EQ(got, c.want) << c.what;
  }
}

// Flags of 0 switch the module to Amiga periods, which makes the same C-4 play at 1712 instead of
// the linear 4608.
auto Amiga = [](xmtest::Module& m) { m.flags = 0; };

TEST(XmEffects, PitchEffects) {
  // Arpeggio offsets in Amiga periods: higher notes have shorter periods, so both differences are
  // negative.
  const int d3 = AmigaP(51) - AmigaP(48), d7 = AmigaP(55) - AmigaP(48);
  // Worked values: 3xx with 0x10 moves the linear period 64 a tick, from C-4's 4608 down to E-4's
  // 4352, and stops there; the 0xF1 volume column gives 5xy the same speed of 64, while its 02
  // lowers the volume 2 a tick; E12 takes 2 × 4 off the period once, giving 4600, and E10 takes it
  // again, giving 4592; X13 takes just 3, giving 4605, and X10 repeats it to 4602; E23 and X25 add
  // 12 and 5.
  Check({
      {"3xx slides toward the new note by xx x 4 a tick and stops on it",
       {C(kC4, 1), C(kE4, 0, 0, 0x3, 0x10)}, Field(&XmChannel::period), {4608, 4544, 4480, 4416, 4352, 4352}},
      {"3xx holds the old note", {C(kC4, 1), C(kE4, 0, 0, 0x3, 0x10)}, Field(&XmChannel::note), {48, 48, 48, 48, 48, 48}},
      {"5xy slides the tone at the volume column's speed",
       {C(kC4, 1), C(kE4, 0, 0xF1, 0x5, 0x02)}, Field(&XmChannel::period), {4608, 4544, 4480, 4416, 4352, 4352}},
      {"5xy slides the volume with its memory", {C(kC4, 1), C(kE4, 0, 0xF1, 0x5, 0x02)}, Field(&XmChannel::volume),
       {64, 62, 60, 58, 56, 54}},
      {"4xy sine vibrato: row tick without advancing, then advancing by x",
       {C(kC4, 1), C(0, 0, 0, 0x4, 0x48)}, Field(&XmChannel::periodDelta), {0, 0, -24, -44, -56, -64}},
      {"6xy goes on from the vibrato position of the row before, past the wrap",
       {C(kC4, 1, 0, 0x4, 0x48), C(0, 0, 0, 0x6, 0x02)}, Field(&XmChannel::periodDelta),
       {-56, -56, -44, -24, 0, 24}},
      {"6xy slides the volume", {C(kC4, 1, 0, 0x4, 0x48), C(0, 0, 0, 0x6, 0x02)}, Field(&XmChannel::volume),
       {64, 62, 60, 58, 56, 54}},
      {"E44 keeps the vibrato position over a new note",
       {C(0, 0, 0, 0xE, 0x44), C(kC4, 1, 0, 0x4, 0x48), C(kC4, 1)}, Field(&XmChannel::vibratoPos),
       {20, 20, 20, 20, 20, 20}},
      {"E40 lets a new note reset it", {C(0, 0, 0, 0xE, 0x40), C(kC4, 1, 0, 0x4, 0x48), C(kC4, 1)},
       Field(&XmChannel::vibratoPos), {0, 0, 0, 0, 0, 0}},
      {"E74 keeps the tremolo position over a new note",
       {C(0, 0, 0, 0xE, 0x74), C(kC4, 1, 0, 0x7, 0x48), C(kC4, 1)}, Field(&XmChannel::tremoloPos),
       {20, 20, 20, 20, 20, 20}},
      {"E70 lets a new note reset it", {C(0, 0, 0, 0xE, 0x70), C(kC4, 1, 0, 0x7, 0x48), C(kC4, 1)},
       Field(&XmChannel::tremoloPos), {0, 0, 0, 0, 0, 0}},
      {"E1y slides up once, on the row", {C(kC4, 1), C(0, 0, 0, 0xE, 0x12)}, Field(&XmChannel::period),
       {4600, 4600, 4600, 4600, 4600, 4600}},
      {"E10 repeats the last E1", {C(kC4, 1, 0, 0xE, 0x12), C(0, 0, 0, 0xE, 0x10)}, Field(&XmChannel::period),
       {4600, 4600, 4600, 4600, 4600, 4600, 4592, 4592, 4592, 4592, 4592, 4592}},
      {"E2y slides down once", {C(kC4, 1), C(0, 0, 0, 0xE, 0x23)}, Field(&XmChannel::period),
       {4620, 4620, 4620, 4620, 4620, 4620}},
      {"X1y slides up by y", {C(kC4, 1), C(0, 0, 0, kX, 0x13)}, Field(&XmChannel::period),
       {4605, 4605, 4605, 4605, 4605, 4605}},
      {"X10 repeats the last X1", {C(kC4, 1, 0, kX, 0x13), C(0, 0, 0, kX, 0x10)}, Field(&XmChannel::period),
       {4605, 4605, 4605, 4605, 4605, 4605, 4602, 4602, 4602, 4602, 4602, 4602}},
      {"X2y slides down by y", {C(kC4, 1), C(0, 0, 0, kX, 0x25)}, Field(&XmChannel::period),
       {4613, 4613, 4613, 4613, 4613, 4613}},
      {"X3y does nothing", {C(kC4, 1), C(0, 0, 0, kX, 0x35)}, Field(&XmChannel::period),
       {4608, 4608, 4608, 4608, 4608, 4608}},
      {"Amiga C-4", {C(kC4, 1)}, Field(&XmChannel::period), {1712, 1712, 1712, 1712, 1712, 1712}, Amiga},
      {"Amiga arpeggio 037: period differences of the Amiga table", {C(kC4, 1), C(0, 0, 0, 0x0, 0x37)},
       Field(&XmChannel::periodDelta), {0, d3, d7, 0, d3, d7}, Amiga},
  });
  // Pins the hand formula to the Amiga table: D#-4 at 1439 and G-4 at 1142 against C-4's 1712.
  EXPECT_EQ(d3, 1439 - 1712);
  EXPECT_EQ(d7, 1142 - 1712);
}

TEST(XmEffects, OffsetGlobalVolumeEnvelopePositionAndExtended) {
  // Falls from 64 to 0 over 10 ticks, about 6.4 a tick, so Lxx's jump to position 5 lands on 32.
  auto envelope = [](xmtest::Module& m) {
    m.instruments[0].volume.points = {{0, 64}, {10, 0}};
    m.instruments[0].volume.type = kXmEnvelopeOn;
  };
  // A 100-tick envelope is still moving when E93 retriggers, so the reset to its start shows in
  // the position.
  auto longEnvelope = [](xmtest::Module& m) {
    m.instruments[0].volume.points = {{0, 64}, {100, 0}};
    m.instruments[0].volume.type = kXmEnvelopeOn;
  };
  // Worked values: 9xx offsets by xx × 256 frames, 512 for 0x02; H20 and H02 move the global
  // volume 2 on each tick after the row's first, from 32; after H02 has brought it from 64 to 54,
  // H00 holds it there; E58 gives later C-4s the period 4604, while the C-4 on its own row keeps
  // 4608; EB3 takes 3 once, 64 to 61, and EB0 repeats it to 58; E93's position reads 7, 8, 9, then
  // 1 after the retrigger on tick 3.
  Check({
      {"9xx starts the note xx x 256 frames in", {C(kC4, 1), C(kC4, 1, 0, 0x9, 0x02)}, VoicePosition(),
       {512, 512, 512, 512, 512, 512}},
      {"9xx without a note restarts the sample there", {C(kC4, 1), C(0, 0, 0, 0x9, 0x01)}, VoicePosition(),
       {256, 256, 256, 256, 256, 256}},
      {"9xx clears the offset once used", {C(kC4, 1), C(kC4, 1, 0, 0x9, 0x02)}, Field(&XmChannel::sampleOffset),
       {0, 0, 0, 0, 0, 0}},
      {"Gxx sets the global volume", {C(kC4, 1), C(0, 0, 0, kG, 0x20)}, GlobalVolume(), {32, 32, 32, 32, 32, 32}},
      {"Gxx above 64 is limited", {C(kC4, 1), C(0, 0, 0, kG, 0x50)}, GlobalVolume(), {64, 64, 64, 64, 64, 64}},
      {"H0y slides it down by y a tick", {C(kC4, 1, 0, kG, 0x20), C(0, 0, 0, kH, 0x02)}, GlobalVolume(),
       {32, 30, 28, 26, 24, 22}},
      {"Hx0 slides it up by x", {C(kC4, 1, 0, kG, 0x20), C(0, 0, 0, kH, 0x20)}, GlobalVolume(),
       {32, 34, 36, 38, 40, 42}},
      {"H00 is a slide of 0, not a memory", {C(kC4, 1, 0, kH, 0x02), C(0, 0, 0, kH, 0x00)}, GlobalVolume(),
       {64, 62, 60, 58, 56, 54, 54, 54, 54, 54, 54, 54}},
      {"Lxx moves the volume envelope", {C(kC4, 1), C(0, 0, 0, kL, 0x05)}, Field(&XmChannel::envelopeVolume),
       {64, 58, 52, 45, 39, 32, 32, 26, 20, 13, 7, 0}, envelope},
      {"Lxx without a volume envelope does nothing", {C(kC4, 1), C(0, 0, 0, kL, 0x05)},
       Field(&XmChannel::volumeEnvelopePos), {0, 0, 0, 0, 0, 0}},
      {"E5y finetunes the sample for later notes", {C(kC4, 1), C(kC4, 1, 0, 0xE, 0x58), C(kC4, 1)},
       Field(&XmChannel::period), {4608, 4608, 4608, 4608, 4608, 4608, 4604, 4604, 4604, 4604, 4604, 4604}},
      {"E8y pans to y x 16", {C(kC4, 1), C(0, 0, 0, 0xE, 0x8C)}, Field(&XmChannel::pan), {192, 192, 192, 192, 192, 192}},
      {"E93 retriggers on tick 3: the envelope starts again", {C(kC4, 1), C(0, 0, 0, 0xE, 0x93)},
       Field(&XmChannel::volumeEnvelopePos), {7, 8, 9, 1, 2, 3}, longEnvelope},
      {"EBy lowers the volume once", {C(kC4, 1), C(0, 0, 0, 0xE, 0xB3)}, Field(&XmChannel::volume),
       {61, 61, 61, 61, 61, 61}},
      {"EB0 repeats the last EB", {C(kC4, 1, 0, 0xE, 0xB3), C(0, 0, 0, 0xE, 0xB0)}, Field(&XmChannel::volume),
       {61, 61, 61, 61, 61, 61, 58, 58, 58, 58, 58, 58}},
  });
}

TEST(XmEffects, VolumeColumn) {
  // Worked values: 0x10 + v sets volume v, so 0x30 is 32 and 0x50 is 64, while 0x51 lies past the
  // set range and leaves 32; 0x73 adds 3 on each tick after the row's first, 32 up to 47; 0xD2 and
  // 0xE3 move the pan from 128 on every tick, the row's first included, to 126 and 131 first; 0xF2
  // sets a portamento speed of 2 × 64 = 128, but the period stays at C-4's 4608.
  Check({
      {"0x50 is volume 64", {C(kC4, 1, 0x30), C(0, 0, 0x50)}, Field(&XmChannel::volume), {64, 64, 64, 64, 64, 64}},
      {"0x51 is no volume", {C(kC4, 1, 0x30), C(0, 0, 0x51)}, Field(&XmChannel::volume), {32, 32, 32, 32, 32, 32}},
      {"0x7y slides up on the ticks after the first", {C(kC4, 1, 0x30), C(0, 0, 0x73)}, Field(&XmChannel::volume),
       {32, 35, 38, 41, 44, 47}},
      {"0x9y raises once", {C(kC4, 1, 0x30), C(0, 0, 0x94)}, Field(&XmChannel::volume), {36, 36, 36, 36, 36, 36}},
      {"0xAy sets the vibrato speed", {C(kC4, 1), C(0, 0, 0xA5)}, Field(&XmChannel::vibratoSpeed), {5, 5, 5, 5, 5, 5}},
      {"0xBy vibrates: advancing on the row tick, held on the others", {C(kC4, 1, 0xA8), C(0, 0, 0xB4)},
       Field(&XmChannel::periodDelta), {0, -20, -20, -20, -20, -20}},
      {"0xCy pans to y x 16", {C(kC4, 1), C(0, 0, 0xC3)}, Field(&XmChannel::pan), {48, 48, 48, 48, 48, 48}},
      {"0xDy slides the pan left on every tick", {C(kC4, 1), C(0, 0, 0xD2)}, Field(&XmChannel::pan),
       {126, 124, 122, 120, 118, 116}},
      {"0xEy slides it right on every tick", {C(kC4, 1), C(0, 0, 0xE3)}, Field(&XmChannel::pan),
       {131, 134, 137, 140, 143, 146}},
      {"0xFy sets the portamento speed y x 64", {C(kC4, 1), C(kE4, 0, 0xF2)}, Field(&XmChannel::portaSpeed),
       {128, 128, 128, 128, 128, 128}},
      {"0xFy holds the note but slides only under 3 and 5", {C(kC4, 1), C(kE4, 0, 0xF2)},
       Field(&XmChannel::period), {4608, 4608, 4608, 4608, 4608, 4608}},
      {"0xF0 holds the note too, though it sets no speed", {C(kC4, 1), C(kE4, 0, 0xF0)},
       Field(&XmChannel::period), {4608, 4608, 4608, 4608, 4608, 4608}},
      {"0xF0 keeps the old note and its voice", {C(kC4, 1), C(kE4, 0, 0xF0)}, Field(&XmChannel::note),
       {48, 48, 48, 48, 48, 48}},
  });
}

TEST(XmEffects, AutoVibratoPanningEnvelopeAndKeyOff) {
  // Builds a setup that sets the instrument's auto-vibrato type, sweep, depth and rate; in the
  // cases below, type 0 is the sine and type 1 the square.
  auto autovib = [](int type, int sweep, int depth, int rate) {
    return [=](xmtest::Module& m) {
      m.instruments[0].vibratoType = static_cast<uint8_t>(type);
      m.instruments[0].vibratoSweep = static_cast<uint8_t>(sweep);
      m.instruments[0].vibratoDepth = static_cast<uint8_t>(depth);
      m.instruments[0].vibratoRate = static_cast<uint8_t>(rate);
    };
  };
  auto panEnvelope = [](uint8_t type) {
    return [=](xmtest::Module& m) {
      // The pan points rise from 32 to 64 over 4 ticks, 8 a tick, then fall to 0 over the next 4,
      // 16 a tick; sustain is point 1, the 64.
      m.instruments[0].pan.points = {{0, 32}, {4, 64}, {8, 0}};
      m.instruments[0].pan.type = type;
      m.instruments[0].pan.sustain = 1;
    };
  };
  auto fadeout = [](xmtest::Module& m) { m.instruments[0].fadeout = 4096; };  // 8192 a tick
  // Worked values: fadeout 4096 takes 8192 a tick, so the 57344 on tick 0 of the K row is 65536 −
  // 8192; sine auto-vibrato at rate 64 steps a quarter cycle a tick, giving 0, 8, 0, −8 at depth
  // 8; the square one with sweep 4 grows 2 a tick to its depth of 8; the sustained pan envelope
  // holds 64 through the key-off row's first tick and then falls 16 a tick.
  Check({
      {"sine auto-vibrato, rate 64: a quarter cycle a tick", {C(kC4, 1), C(0)}, Field(&XmChannel::periodDelta),
       {0, 8, 0, -8, 0, 8, 0, -8, 0, 8, 0, -8}, autovib(0, 0, 8, 64)},
      {"square auto-vibrato swept in over 4 ticks", {C(kC4, 1), C(0)}, Field(&XmChannel::periodDelta),
       {0, 2, 4, 6, 8, 8, 8, 8, 8, 8, 8, 8}, autovib(1, 4, 8, 0)},
      {"square auto-vibrato turns negative past position 127", {C(kC4, 1)}, Field(&XmChannel::periodDelta),
       {4, 4, 4, -4, -4, -4}, autovib(1, 0, 4, 48)},
      {"panning envelope through its points", {C(kC4, 1), C(0)}, Field(&XmChannel::envelopePan),
       {32, 40, 48, 56, 64, 48, 32, 16, 0, 0, 0, 0}, panEnvelope(kXmEnvelopeOn)},
      {"panning envelope held at its sustain point until the key-off", {C(kC4, 1), C(kXmNoteKeyOff)},
       Field(&XmChannel::envelopePan), {32, 40, 48, 56, 64, 64, 64, 48, 32, 16, 0, 0},
       panEnvelope(kXmEnvelopeOn | kXmEnvelopeSustain)},
      // K releases at once on its row, whatever tick it names.
      {"K02 releases on its row: the fade-out runs from tick 0", {C(kC4, 1), C(0, 0, 0, kK, 0x02)},
       Field(&XmChannel::fadeoutVolume), {57344, 49152, 40960, 32768, 24576, 16384}, fadeout},
      {"K02 key-off flag", {C(kC4, 1), C(0, 0, 0, kK, 0x02)}, KeyOff(), {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}},
      {"K00 releases too", {C(kC4, 1), C(0, 0, 0, kK, 0x00)}, KeyOff(), {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}},
      {"K on a note's own row releases it after the instrument's reset", {C(kC4, 1, 0, kK, 0x04)},
       Field(&XmChannel::fadeoutVolume), {57344, 49152, 40960, 32768, 24576, 16384}, fadeout},
      {"K without an envelope silences the note", {C(kC4, 1), C(0, 0, 0, kK, 0x03)},
       Field(&XmChannel::envelopeVolume), {64, 64, 64, 64, 64, 64, 0, 0, 0, 0, 0, 0}},
      // The random waveform's mask keeps bit 7: every value lies in -64..-49
      // or 64..79 (depth 64 makes the period delta the value itself).
      {"random auto-vibrato (type 2)", {C(kC4, 1), C(0)}, Field(&XmChannel::periodDelta),
       {78, -61, 67, -64, -60, -51, -60, 69, -49, -60, -64, 65}, autovib(2, 0, 64, 0)},
      {"random auto-vibrato (type 3)", {C(kC4, 1), C(0)}, Field(&XmChannel::periodDelta),
       {78, -61, 67, -64, -60, -51, -60, 69, -49, -60, -64, 65}, autovib(3, 0, 64, 0)},
  });
}

// Rx5 retriggers on tick 5 and changes the volume by its high nibble; the
// result is limited to 0..64 when the voice takes it.
TEST(XmEffects, MultiRetriggerVolumeTable) {
  // x is the retrigger's high nibble, from is the volume set on row 0, and to is the channel
  // volume read on tick 5, after the retrigger.
  struct Row {
    uint8_t x;
    int from, to;
  };
  // Worked values: 1 to 5 subtract 1, 2, 4, 8 and 16; 6 takes two thirds (50 to 33, 64 to 42) and
  // 7 halves; 9 to D add 1, 2, 4, 8 and 16; E takes three halves (30 to 45, and 50 becomes 64 by
  // the limit) and F doubles; 0 and 8 leave the volume alone.
  const Row rows[] = {{0x0, 50, 50}, {0x1, 50, 49}, {0x2, 50, 48}, {0x3, 50, 46}, {0x4, 50, 42}, {0x5, 50, 34},
                      {0x6, 50, 33}, {0x6, 64, 42}, {0x7, 50, 25}, {0x8, 50, 50}, {0x9, 30, 31}, {0xA, 30, 32},
                      {0xB, 30, 34}, {0xC, 30, 38}, {0xD, 30, 46}, {0xE, 30, 45}, {0xE, 50, 64}, {0xF, 30, 60}};
  std::vector<Case> cases;
  std::vector<std::string> names;
  // Case keeps only a const char*, so the names live here; reserving up front keeps the vector
  // from reallocating and moving strings whose c_str pointers are already stored.
  names.reserve(std::size(rows));
  for (const Row& r : rows) {
    names.push_back("R" + std::to_string(r.x) + "5 from volume " + std::to_string(r.from));
    // Volume-column code 0x10 + v sets the starting volume v.
    const uint8_t volume = static_cast<uint8_t>(0x10 + r.from);
    cases.push_back({names.back().c_str(), {C(kC4, 1, volume), C(0, 0, 0, kR, static_cast<uint8_t>(r.x << 4 | 5))},
                     Field(&XmChannel::volume), {r.from, r.from, r.from, r.from, r.from, r.to}});
  }
  Check(cases);
}

// The voice takes the volume with its tremolo up to 128, twice full gain:
// square tremolo lowers by (depth x 255) >> 6 for half its cycle and raises
// by as much for the other half, here past full volume.
TEST(XmEffects, TremoloCanRaiseTheVoicePastFullVolume) {
  // Worked values: depth 8 gives (8 × 255) >> 6 = 31, so 64 − 31 = 33 and 64 + 31 = 95; depth 15
  // gives 59, so 5 and 123; the row's first tick stays at 64, and E72 on row 0 picks the square
  // waveform.
  Check({
      {"square tremolo of depth 8 at full volume", {C(kC4, 1, 0, 0xE, 0x72), C(0, 0, 0, 0x7, 0xF8)}, VoiceGain(),
       {64, 33, 33, 33, 95, 95}},
      {"square tremolo of depth 15 at full volume", {C(kC4, 1, 0, 0xE, 0x72), C(0, 0, 0, 0x7, 0xFF)}, VoiceGain(),
       {64, 5, 5, 5, 123, 123}},
  });
}

}  // namespace
