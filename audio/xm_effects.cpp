// The effect column, volume column, envelopes and auto-vibrato of one channel.
// Each routine only changes the channel and marks what changed; UpdateVoices
// turns the marks into mixer calls.
#include <algorithm>
#include <cmath>

#include "audio/xm_player.h"

namespace {

// Letter commands continue the count past F: G is 16, so K is 20, P 25, R 27, T 29 and X 33.
enum Effect : int {
  kArpeggio = 0x0,
  kPortaUp = 0x1,
  kPortaDown = 0x2,
  kTonePorta = 0x3,
  kVibrato = 0x4,
  kTonePortaSlide = 0x5,
  kVibratoSlide = 0x6,
  kTremolo = 0x7,
  kPanning = 0x8,
  kSampleOffset = 0x9,
  kVolumeSlide = 0xA,
  kPositionJump = 0xB,
  kSetVolume = 0xC,
  kPatternBreak = 0xD,
  kExtended = 0xE,
  kSpeed = 0xF,
  kGlobalVolume = 16,       // G
  kGlobalVolumeSlide = 17,  // H
  kKeyOff = 20,             // K
  kEnvelopePosition = 21,   // L
  kPanSlide = 25,           // P
  kMultiRetrigger = 27,     // R
  kTremor = 29,             // T
  kExtraFine = 33,          // X
};

constexpr float kPi = 3.14159265f;

constexpr int kTremoloSine[32] = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212,
                                  224, 235, 244, 250, 253, 255, 253, 250, 244, 235, 224,
                                  212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

// Lets the volume and pan envelopes share StepEnvelope; points refers to the instrument's array
// and must outlive the view.
struct EnvelopeView {
  const std::array<XmEnvelopePoint, kXmEnvelopePoints>& points;
  int count, sustain, loopStart, loopEnd, type;
};

// One step of an envelope: writes its value and advances the position unless
// it is held at the sustain point or has reached the last point. The loader
// keeps at most 12 points but any sustain and loop indices: i stays below the
// point count, so a sustain or loop end past the points never matches it, and
// a loop start past the 12 stored points is not jumped to.
void StepEnvelope(const EnvelopeView& e, int32_t& position, bool released, int32_t& value) {
  // With no points, both position and value stay as they were.
  if (e.count <= 0) return;
  int i = 0;
  while (i + 1 < e.count && e.points[i + 1].x <= position) ++i;
  bool advance = true;
  // Loops and sustain act only when the position sits exactly on a point.
  if (position == e.points[i].x) {
    if ((e.type & kXmEnvelopeLoop) && i == e.loopEnd && e.loopStart < kXmEnvelopePoints) {
      i = e.loopStart;
      position = e.points[i].x;
    }
    if ((e.type & kXmEnvelopeSustain) && i == e.sustain && !released) advance = false;
    // The last point holds, so the value stays there for good.
    if (i >= e.count - 1) advance = false;
  }
  // On the last point j equals i, so the value is flat.
  const int j = i < e.count - 1 ? i + 1 : i;
  const XmEnvelopePoint& a = e.points[i];
  const XmEnvelopePoint& b = e.points[j];
  const int32_t span = b.x - a.x;
  // Linear interpolation in 64 bits. Example: points (0,64) and (10,0) at position 5 give 64 +
  // (-64×5)/10 = 32. A span below 2 takes a.y.
  const int32_t y = span >= 2 ? a.y + static_cast<int32_t>(int64_t{b.y - a.y} * (position - a.x) / span) : a.y;
  // Deliberate: held in 0..64, as a point above 64 or a position before the first point gives a gain past full or below 0.
  value = std::clamp(y, 0, kXmEnvelopeFull);
  // A held position keeps returning the same value until the note is released.
  if (advance) ++position;
}

// kind is the upper nibble of the retrigger memory; 0 and 8 leave the volume as it is, and the
// result is not limited here.
int RetriggerVolume(int volume, int kind) {
  switch (kind) {
    case 0x1: return volume - 1;
    case 0x2: return volume - 2;
    case 0x3: return volume - 4;
    case 0x4: return volume - 8;
    case 0x5: return volume - 16;
    case 0x6: return volume * 2 / 3;
    case 0x7: return volume >> 1;
    case 0x9: return volume + 1;
    case 0xA: return volume + 2;
    case 0xB: return volume + 4;
    case 0xC: return volume + 8;
    case 0xD: return volume + 16;
    case 0xE: return (volume * 3) >> 1;
    case 0xF: return volume * 2;
    default: return volume;
  }
}

// A zero parameter reuses the last nonzero value for that effect.
void Remember(int32_t& memory, int value) {
  if (value != 0) memory = value;
}

}  // namespace

// Multiplies by 16807 modulo 2147483647 in 64 bits; a state of 0 stays 0 for good.
int32_t XmPlayer::NextRandom() {
  randomState_ = static_cast<int32_t>(int64_t{randomState_} * 16807 % 2147483647);
  return randomState_;
}

// A new note on an instrument takes volume and pan from the sample and restarts the envelopes,
// fadeout and auto-vibrato. Vibrato and tremolo positions restart only when their waveform's bits
// 2-3 and 6-7 are clear.
void XmPlayer::InstrumentReset(XmChannel& ch) {
  if (!ch.sample || ch.note == kXmNoNote) return;
  ch.volume = ch.sample->volume;
  ch.envelopeVolume = kXmEnvelopeFull;
  ch.volumeEnvelopePos = 0;
  ch.fadeoutVolume = kXmFullFadeout;
  ch.pan = ch.sample->panning;
  ch.envelopePan = kXmEnvelopePanCentre;
  ch.panEnvelopePos = 0;
  ch.keyOff = false;
  ch.autovibSweep = 0;
  ch.autovibPos = 0;
  ch.memRetrigger = 1;
  if ((ch.waveform & 0x0C) == 0) ch.vibratoPos = 0;
  if ((ch.waveform & 0xC0) == 0) ch.tremoloPos = 0;
  ch.flags |= kXmChangeVolume;
}

// Unlike InstrumentReset, this keeps volume, pan and key-off, and clears the stop mark so the
// voice starts again.
void XmPlayer::Retrigger(XmChannel& ch) {
  if (!ch.sample || ch.note == kXmNoNote) return;
  ch.envelopeVolume = kXmEnvelopeFull;
  ch.volumeEnvelopePos = 0;
  ch.fadeoutVolume = kXmFullFadeout;
  ch.envelopePan = kXmEnvelopePanCentre;
  ch.panEnvelopePos = 0;
  ch.autovibSweep = 0;
  ch.autovibPos = 0;
  if ((ch.waveform & 0x0C) == 0) ch.vibratoPos = 0;
  if ((ch.waveform & 0xC0) == 0) ch.tremoloPos = 0;
  ch.flags = (ch.flags & ~kXmStopVoice) | kXmChangeVolume | kXmStartNote;
}

void XmPlayer::VolumeSlide(XmChannel& ch, int memory) {
  // The upper nibble wins: 0x35 raises the volume by 3 and ignores the 5. The volume is not
  // limited here.
  if (memory >> 4) {
    ch.volume += memory >> 4;
  } else {
    ch.volume -= memory & 15;
  }
  ch.flags |= kXmChangeVolume;
}

void XmPlayer::ToneSlide(XmChannel& ch) {
  // A destination of 0 means no target. Each tick moves by at most portaSpeed: period 1000 toward
  // 900 at speed 64 gives 936, then lands on 900.
  if (ch.portaDestination == 0) return;
  ch.period += std::clamp(ch.portaDestination - ch.period, -ch.portaSpeed, ch.portaSpeed);
  ch.flags |= kXmChangePeriod;
}

void XmPlayer::VibratoStep(XmChannel& ch, bool advance) {
  const int pos = ch.vibratoPos;
  int value;
  switch (ch.waveform & 3) {
    // The absolute sine gives 0..255 over half a cycle; the sign comes from whether pos is
    // negative.
    case 0: value = static_cast<int>(std::fabs(std::sin(static_cast<float>(pos) * kPi / 32.0f)) * 256.0f); break;
    case 1: value = (pos & 31) * 8; break;  // ramp
    case 2: value = 255; break;             // square
    default: value = NextRandom() & 255; break;
  }
  // Example: depth 8 and value 255 give (2040>>7)<<2 = 60 period units.
  const int delta = ((ch.vibratoDepth * value) >> 7) << 2;
  ch.periodDelta = pos < 0 ? delta : -delta;
  ch.flags |= kXmChangePeriod;
  if (advance) {
    ch.vibratoPos += ch.vibratoSpeed;
    // Keeps the position in -32..31: from 0 at speed 4 it runs 0, 4, … 28, then 32 becomes -32.
    if (ch.vibratoPos > 31) ch.vibratoPos -= 64;
  }
}

void XmPlayer::TremoloStep(XmChannel& ch) {
  const int pos = ch.tremoloPos;
  int value;
  switch ((ch.waveform >> 4) & 3) {
    case 0: value = kTremoloSine[pos & 31]; break;
    case 1: value = pos < 32 ? pos * 8 : 255 - pos * 8; break;
    case 2: value = 255; break;
    default: value = NextRandom() & 255; break;
  }
  // Example: depth 15 and value 255 give 3825>>6 = 59; in the first half of the cycle the volume
  // is lowered.
  int delta = (ch.tremoloDepth * value) >> 6;
  if (pos < 32) delta = -delta;
  ch.volumeDelta = delta;
  ch.flags |= kXmChangeVolume;
  ch.tremoloPos += ch.tremoloSpeed;
  while (ch.tremoloPos >= 64) ch.tremoloPos -= 64;
}

void XmPlayer::TremorStep(XmChannel& ch) {
  const int on = ch.tremorParam >> 4;
  const int off = ch.tremorParam & 15;
  // A parameter of 0 only resets the counter and leaves the volume alone.
  if (on + off == 0) {
    ch.tremorCounter = 0;
    return;
  }
  // The counter cycles through on+off ticks. Example: 0x23 gives ticks 0 and 1 at full volume,
  // then ticks 2-4 cancelled by a delta of -volume.
  ch.tremorCounter %= on + off;
  ch.volumeDelta = ch.tremorCounter >= on ? -ch.volume : 0;
  ch.flags |= kXmChangeVolume;
  ++ch.tremorCounter;
}

void XmPlayer::VolumeEnvelopeStep(XmChannel& ch) {
  // Dereferences ch.instrument without a check, so the caller must ensure it is set;
  // PanEnvelopeStep has the same need.
  const XmInstrument& ins = *ch.instrument;
  StepEnvelope({ins.volumePoints, ins.volumeCount, ins.volumeSustain, ins.volumeLoopStart,
                ins.volumeLoopEnd, ins.volumeType},
               ch.volumeEnvelopePos, ch.keyOff, ch.envelopeVolume);
  ch.flags |= kXmChangeVolume;
}

void XmPlayer::PanEnvelopeStep(XmChannel& ch) {
  const XmInstrument& ins = *ch.instrument;
  StepEnvelope({ins.panPoints, ins.panCount, ins.panSustain, ins.panLoopStart, ins.panLoopEnd,
                ins.panType},
               ch.panEnvelopePos, ch.keyOff, ch.envelopePan);
  // Marks a volume change because pan is applied along with the volume.
  ch.flags |= kXmChangeVolume;
}

void XmPlayer::AutoVibratoStep(XmChannel& ch) {
  if (!ch.instrument) return;
  const XmInstrument& ins = *ch.instrument;
  int value;
  switch (ins.vibratoType & 3) {
    // A sine with 256 positions per cycle, giving -64..64.
    case 0: value = static_cast<int>(std::sin(static_cast<float>(ch.autovibPos) * 2.0f * kPi / 256.0f) * 64.0f); break;
    case 1: value = ch.autovibPos <= 127 ? 64 : -64; break;
    // The mask keeps bit 7, so the values are -64..-49 or 64..79.
    default: value = (NextRandom() & 0x8F) - 64; break;
  }
  const int sweep = static_cast<int>(ins.vibratoSweep);
  int amount = static_cast<int>(ins.vibratoDepth) * value;
  // Sweep ramps in over sweep ticks: with sweep 4 the amount is scaled by 0/4, 1/4 … then held at
  // 4/4 once autovibSweep is capped.
  if (sweep != 0) amount = ch.autovibSweep * amount / sweep;
  ++ch.autovibSweep;
  // Adds on top of any vibrato delta; >>6 divides by 64, so depth 8 at value 64 adds 8.
  ch.periodDelta += amount >> 6;
  ch.flags |= kXmChangePeriod;
  ch.autovibSweep = std::min(ch.autovibSweep, sweep);
  ch.autovibPos += static_cast<int>(ins.vibratoRate);
  if (ch.autovibPos > 255) ch.autovibPos -= 256;
}

void XmPlayer::VolumeColumn(XmChannel& ch, uint8_t v, int tick) {
  const int y = v & 15;
  // 0x10..0x50 set the volume 0..64 on tick 0 only; 0x50 gives 64.
  if (v >= 0x10 && v <= 0x50) {
    if (tick == 0) {
      ch.volume = v - 16;
      ch.flags |= kXmChangeVolume;
    }
    return;
  }
  switch (v >> 4) {
    // 6 and 7 slide on every tick after the first; 8 and 9 slide once, on tick 0.
    case 0x6:
      if (tick > 0) ch.volume -= y, ch.flags |= kXmChangeVolume;
      break;
    case 0x7:
      if (tick > 0) ch.volume += y, ch.flags |= kXmChangeVolume;
      break;
    case 0x8:
      if (tick == 0) ch.volume -= y, ch.flags |= kXmChangeVolume;
      break;
    case 0x9:
      if (tick == 0) ch.volume += y, ch.flags |= kXmChangeVolume;
      break;
    case 0xA:
      if (tick == 0) ch.vibratoSpeed = y;
      break;
    case 0xB:
      if (tick == 0) {
        ch.vibratoDepth = y;
        // B sets the depth and advances the position on tick 0; A only stores the speed.
        VibratoStep(ch, true);
      } else {
        VibratoStep(ch, false);
      }
      break;
    case 0xC:
      // C sets the pan from the nibble: 0xF gives 240.
      if (tick == 0) ch.pan = y * 16, ch.flags |= kXmChangeVolume;
      break;
    case 0xD:
      // D and E slide the pan on every tick, tick 0 included, without limits.
      ch.pan -= y;
      ch.flags |= kXmChangeVolume;
      break;
    case 0xE:
      ch.pan += y;
      ch.flags |= kXmChangeVolume;
      break;
    case 0xF:
      // Sets the speed only; the slide runs under effects 3 and 5.
      if (y != 0) ch.portaSpeed = y * 64;
      break;
    default: break;
  }
}

void XmPlayer::RowEffect(XmChannel& ch, const XmCell& cell) {
  const int p = cell.param;
  const int x = p >> 4;
  const int y = p & 15;
  switch (cell.effect) {
    // The row only remembers the step, ×4; TickEffect moves the period on later ticks.
    case kPortaUp: Remember(ch.memPortaUp, p * 4); break;
    case kPortaDown: Remember(ch.memPortaDown, p * 4); break;
    case kTonePorta:
      if (p != 0) ch.portaSpeed = p * 4;
      ch.portaDestination = ch.notePeriod;
      break;
    case kVibrato:
      if (x != 0) ch.vibratoSpeed = x;
      if (y != 0) ch.vibratoDepth = y;
      // Applies the vibrato at the row without advancing its position.
      VibratoStep(ch, false);
      break;
    case kTonePortaSlide:
      Remember(ch.memPortaSlide, p);
      ch.portaDestination = ch.notePeriod;
      break;
    case kVibratoSlide:
      Remember(ch.memVibratoSlide, p);
      VibratoStep(ch, false);
      break;
    case kTremolo:
      if (x != 0) ch.tremoloSpeed = x;
      if (y != 0) ch.tremoloDepth = y;
      break;
    case kPanning:
      ch.pan = p;
      ch.flags |= kXmChangeVolume;
      break;
    case kSampleOffset:
      // The offset is p × 256 and restarts the note.
      ch.sampleOffset = p * 256;
      ch.flags = (ch.flags & ~kXmStopVoice) | kXmStartNote;
      break;
    case kVolumeSlide: Remember(ch.memVolumeSlide, p); break;
    case kPositionJump:
      // Orders at or past the song length are ignored.
      if (p < module_.header.songLength) {
        nextOrder_ = p;
        positionJump_ = true;
      }
      break;
    case kSetVolume:
      ch.volume = p;
      ch.flags |= kXmChangeVolume;
      break;
    case kPatternBreak:
      // The parameter reads as two decimal digits: 0x21 gives row 21. It is not checked against
      // the pattern length here.
      nextRow_ = x * 10 + y;
      patternBreak_ = true;
      break;
    case kExtended: ExtendedRow(ch, x, y); break;
    case kSpeed:
      // Values from 32 up set the tempo; lower values, 0 included, set the ticks per row.
      if (p >= 32) {
        bpm_ = p;
        changeFlags_ |= kBpmChanged;
      } else {
        speed_ = p;
      }
      break;
    case kGlobalVolume:
      globalVolume_ = p;
      changeFlags_ |= kGlobalVolumeChanged;
      break;
    case kGlobalVolumeSlide: globalSlideMemory_ = p; break;
    case kKeyOff: break;  // ProcessCell has released the note with the key-off notes
    case kEnvelopePosition:
      // Applies only while the instrument's volume envelope is on.
      if (ch.instrument && (ch.instrument->volumeType & kXmEnvelopeOn)) ch.volumeEnvelopePos = p;
      break;
    case kPanSlide: Remember(ch.memPanSlide, p); break;
    case kMultiRetrigger: Remember(ch.memRetrigger, p); break;
    case kTremor:
      Remember(ch.tremorParam, p);
      TremorStep(ch);
      break;
    case kExtraFine:
      // X1 lowers the period (raising the pitch) and X2 raises it, once per row; other x values do
      // nothing.
      if (x == 1) {
        Remember(ch.memExtraFineUp, y);
        ch.period -= ch.memExtraFineUp;
        ch.flags |= kXmChangePeriod;
      } else if (x == 2) {
        Remember(ch.memExtraFineDown, y);
        ch.period += ch.memExtraFineDown;
        ch.flags |= kXmChangePeriod;
      }
      break;
    default: break;
  }
}

// Runs the repeating part of each effect, mostly from the memories that RowEffect stored.
void XmPlayer::TickEffect(XmChannel& ch, const XmCell& cell) {
  const int p = cell.param;
  switch (cell.effect) {
    case kArpeggio:
      if (ch.sample) {
        // tick_ % 3 picks the base note, then +x, then +y semitones. On linear tables a semitone
        // is 64 period units: 0x37 on tick 1 gives -192.
        const int phase = tick_ % 3;
        const int n = phase == 1 ? p >> 4 : phase == 2 ? p & 15 : 0;
        if (module_.header.Linear()) {
          ch.periodDelta = -64 * n;
        } else {
          const int f = ChannelFinetune(ch);
          ch.periodDelta = AmigaPeriod(ch.realNote + n, f) - AmigaPeriod(ch.realNote, f);
        }
        ch.flags |= kXmChangePeriod;
      }
      break;
    case kPortaUp:
      ch.period -= ch.memPortaUp;
      ch.flags |= kXmChangePeriod;
      break;
    case kPortaDown:
      ch.period += ch.memPortaDown;
      ch.flags |= kXmChangePeriod;
      break;
    case kTonePorta: ToneSlide(ch); break;
    case kVibrato: VibratoStep(ch, true); break;
    case kTonePortaSlide:
      ToneSlide(ch);
      VolumeSlide(ch, ch.memPortaSlide);
      break;
    case kVibratoSlide:
      VibratoStep(ch, true);
      VolumeSlide(ch, ch.memVibratoSlide);
      break;
    case kTremolo: TremoloStep(ch); break;
    case kVolumeSlide: VolumeSlide(ch, ch.memVolumeSlide); break;
    case kExtended: ExtendedTick(ch, p >> 4, p & 15); break;
    case kGlobalVolumeSlide:
      if (globalSlideMemory_ >> 4) {
        globalVolume_ += globalSlideMemory_ >> 4;
      } else {
        globalVolume_ -= globalSlideMemory_ & 15;
      }
      changeFlags_ |= kGlobalVolumeChanged;
      break;
    case kKeyOff:
      // Releases the note when the tick equals the parameter.
      if (tick_ == p) ch.keyOff = true;
      break;
    case kPanSlide:
      if (ch.memPanSlide >> 4) {
        ch.pan += ch.memPanSlide >> 4;
      } else {
        ch.pan -= ch.memPanSlide & 15;
      }
      ch.flags |= kXmChangeVolume;
      break;
    case kMultiRetrigger: {
      const int y = ch.memRetrigger & 15;
      // The lower nibble is the interval in ticks; 0 never retriggers.
      if (y != 0 && tick_ % y == 0) {
        Retrigger(ch);
        ch.volume = RetriggerVolume(ch.volume, ch.memRetrigger >> 4);
        ch.flags |= kXmChangeVolume;
      }
      break;
    }
    case kTremor: TremorStep(ch); break;
    default: break;
  }
}

// Handles the E commands that act once per row. E1 and E2 keep their step ×4 and move the period
// right away.
void XmPlayer::ExtendedRow(XmChannel& ch, int x, int y) {
  switch (x) {
    case 0x1:
      if (y != 0) ch.memFinePortaUp = y * 4;
      ch.period -= ch.memFinePortaUp;
      ch.flags |= kXmChangePeriod;
      break;
    case 0x2:
      if (y != 0) ch.memFinePortaDown = y * 4;
      ch.period += ch.memFinePortaDown;
      ch.flags |= kXmChangePeriod;
      break;
    case 0x4: ch.waveform = (ch.waveform & 0xF0) | y; break;
    case 0x5:
      // The raw nibble becomes the finetune.
      if (ch.sample && ch.sample->number < finetunes_.size()) finetunes_[ch.sample->number] = static_cast<int16_t>(y);
      break;
    case 0x6:
      // E60 marks the loop row. E6y sets the count to y on first use and decrements it after that,
      // jumping back while it is nonzero. E62 therefore plays the body 3 times and leaves the
      // count at 0 for the next use.
      if (y == 0) {
        ch.loopRow = row_;
      } else {
        ch.loopCount = ch.loopCount == 0 ? y : ch.loopCount - 1;
        if (ch.loopCount != 0) nextRow_ = ch.loopRow;
      }
      break;
    case 0x7: ch.waveform = (ch.waveform & 0x0F) | (y << 4); break;
    case 0x8:
      ch.pan = y * 16;
      ch.flags |= kXmChangeVolume;
      break;
    case 0xA:
      if (y != 0) ch.memFineVolumeUp = y;
      ch.volume += ch.memFineVolumeUp;
      ch.flags |= kXmChangeVolume;
      break;
    case 0xB:
      if (y != 0) ch.memFineVolumeDown = y;
      ch.volume -= ch.memFineVolumeDown;
      ch.flags |= kXmChangeVolume;
      break;
    // EEy stores a pattern delay of y.
    case 0xE: patternDelay_ = y; break;
    default: break;
  }
}

void XmPlayer::ExtendedTick(XmChannel& ch, int x, int y) {
  // E9y retriggers whenever the tick is a multiple of y; ECy stops the voice on tick y.
  if (x == 0x9 && y != 0 && tick_ % y == 0) Retrigger(ch);
  if (x == 0xC && tick_ == y) ch.flags |= kXmStopVoice;
}
