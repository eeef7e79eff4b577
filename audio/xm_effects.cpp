// The effect column, volume column, envelopes and auto-vibrato of one channel.
// Each routine only changes the channel and marks what changed; UpdateVoices
// turns the marks into mixer calls.
#include <algorithm>
#include <cmath>

#include "audio/xm_player.h"

namespace {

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

struct EnvelopeView {
  const std::array<XmEnvelopePoint, kXmEnvelopePoints>& points;
  int count, sustain, loop_start, loop_end, type;
};

// One step of an envelope: writes its value and advances the position unless
// it is held at the sustain point or has reached the last point.
void StepEnvelope(const EnvelopeView& e, int32_t& position, bool released, int32_t& value) {
  if (e.count <= 0) return;
  int i = 0;
  while (i + 1 < e.count && e.points[i + 1].x <= position) ++i;
  bool advance = true;
  if (position == e.points[i].x) {
    if ((e.type & kXmEnvelopeLoop) && i == e.loop_end) {
      i = e.loop_start;
      position = e.points[i].x;
    }
    if ((e.type & kXmEnvelopeSustain) && i == e.sustain && !released) advance = false;
    if (i >= e.count - 1) advance = false;
  }
  const int j = i < e.count - 1 ? i + 1 : i;
  const XmEnvelopePoint& a = e.points[i];
  const XmEnvelopePoint& b = e.points[j];
  const int32_t span = b.x - a.x;
  value = span >= 2 ? a.y + static_cast<int32_t>(int64_t{b.y - a.y} * (position - a.x) / span) : a.y;
  if (advance) ++position;
}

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

void Remember(int32_t& memory, int value) {
  if (value != 0) memory = value;
}

}  // namespace

int32_t XmPlayer::NextRandom() {
  random_state_ = static_cast<int32_t>(int64_t{random_state_} * 16807 % 2147483647);
  return random_state_;
}

void XmPlayer::InstrumentReset(XmChannel& ch) {
  if (!ch.sample || ch.note == kXmNoNote) return;
  ch.volume = ch.sample->volume;
  ch.envelope_volume = kXmEnvelopeFull;
  ch.volume_envelope_pos = 0;
  ch.fadeout_volume = kXmFullFadeout;
  ch.pan = ch.sample->panning;
  ch.envelope_pan = kXmEnvelopePanCentre;
  ch.pan_envelope_pos = 0;
  ch.key_off = false;
  ch.autovib_sweep = 0;
  ch.autovib_pos = 0;
  ch.mem_retrigger = 1;
  if ((ch.waveform & 0x0C) == 0) ch.vibrato_pos = 0;
  if ((ch.waveform & 0xC0) == 0) ch.tremolo_pos = 0;
  ch.flags |= kXmChangeVolume;
}

void XmPlayer::Retrigger(XmChannel& ch) {
  if (!ch.sample || ch.note == kXmNoNote) return;
  ch.envelope_volume = kXmEnvelopeFull;
  ch.volume_envelope_pos = 0;
  ch.fadeout_volume = kXmFullFadeout;
  ch.envelope_pan = kXmEnvelopePanCentre;
  ch.pan_envelope_pos = 0;
  ch.autovib_sweep = 0;
  ch.autovib_pos = 0;
  if ((ch.waveform & 0x0C) == 0) ch.vibrato_pos = 0;
  if ((ch.waveform & 0xC0) == 0) ch.tremolo_pos = 0;
  ch.flags = (ch.flags & ~kXmStopVoice) | kXmChangeVolume | kXmStartNote;
}

void XmPlayer::VolumeSlide(XmChannel& ch, int memory) {
  if (memory >> 4) {
    ch.volume += memory >> 4;
  } else {
    ch.volume -= memory & 15;
  }
  ch.flags |= kXmChangeVolume;
}

void XmPlayer::ToneSlide(XmChannel& ch) {
  if (ch.porta_destination == 0) return;
  ch.period += std::clamp(ch.porta_destination - ch.period, -ch.porta_speed, ch.porta_speed);
  ch.flags |= kXmChangePeriod;
}

void XmPlayer::VibratoStep(XmChannel& ch, bool advance) {
  const int pos = ch.vibrato_pos;
  int value;
  switch (ch.waveform & 3) {
    case 0: value = static_cast<int>(std::fabs(std::sin(static_cast<float>(pos) * kPi / 32.0f)) * 256.0f); break;
    case 1: value = (pos & 31) * 8; break;  // ramp
    case 2: value = 255; break;             // square
    default: value = NextRandom() & 255; break;
  }
  const int delta = ((ch.vibrato_depth * value) >> 7) << 2;
  ch.period_delta = pos < 0 ? delta : -delta;
  ch.flags |= kXmChangePeriod;
  if (advance) {
    ch.vibrato_pos += ch.vibrato_speed;
    if (ch.vibrato_pos > 31) ch.vibrato_pos -= 64;
  }
}

void XmPlayer::TremoloStep(XmChannel& ch) {
  const int pos = ch.tremolo_pos;
  int value;
  switch ((ch.waveform >> 4) & 3) {
    case 0: value = kTremoloSine[pos & 31]; break;
    case 1: value = pos < 32 ? pos * 8 : 255 - pos * 8; break;
    case 2: value = 255; break;
    default: value = NextRandom() & 255; break;
  }
  int delta = (ch.tremolo_depth * value) >> 6;
  if (pos < 32) delta = -delta;
  ch.volume_delta = delta;
  ch.flags |= kXmChangeVolume;
  ch.tremolo_pos += ch.tremolo_speed;
  while (ch.tremolo_pos >= 64) ch.tremolo_pos -= 64;
}

void XmPlayer::TremorStep(XmChannel& ch) {
  const int on = ch.tremor_param >> 4;
  const int off = ch.tremor_param & 15;
  if (on + off == 0) {
    ch.tremor_counter = 0;
    return;
  }
  ch.tremor_counter %= on + off;
  ch.volume_delta = ch.tremor_counter >= on ? -ch.volume : 0;
  ch.flags |= kXmChangeVolume;
  ++ch.tremor_counter;
}

void XmPlayer::VolumeEnvelopeStep(XmChannel& ch) {
  const XmInstrument& ins = *ch.instrument;
  StepEnvelope({ins.volume_points, ins.volume_count, ins.volume_sustain, ins.volume_loop_start,
                ins.volume_loop_end, ins.volume_type},
               ch.volume_envelope_pos, ch.key_off, ch.envelope_volume);
  ch.flags |= kXmChangeVolume;
}

void XmPlayer::PanEnvelopeStep(XmChannel& ch) {
  const XmInstrument& ins = *ch.instrument;
  StepEnvelope({ins.pan_points, ins.pan_count, ins.pan_sustain, ins.pan_loop_start, ins.pan_loop_end,
                ins.pan_type},
               ch.pan_envelope_pos, ch.key_off, ch.envelope_pan);
  ch.flags |= kXmChangeVolume;
}

void XmPlayer::AutoVibratoStep(XmChannel& ch) {
  if (!ch.instrument) return;
  const XmInstrument& ins = *ch.instrument;
  int value;
  switch (ins.vibrato_type & 3) {
    case 0: value = static_cast<int>(std::sin(static_cast<float>(ch.autovib_pos) * 2.0f * kPi / 256.0f) * 64.0f); break;
    case 1: value = ch.autovib_pos <= 127 ? 64 : -64; break;
    // The mask keeps bit 7, so the values are -64..-49 or 64..79; kept as it is.
    default: value = (NextRandom() & 0x8F) - 64; break;
  }
  const int sweep = static_cast<int>(ins.vibrato_sweep);
  int amount = static_cast<int>(ins.vibrato_depth) * value;
  if (sweep != 0) amount = ch.autovib_sweep * amount / sweep;
  ++ch.autovib_sweep;
  ch.period_delta += amount >> 6;
  ch.flags |= kXmChangePeriod;
  ch.autovib_sweep = std::min(ch.autovib_sweep, sweep);
  ch.autovib_pos += static_cast<int>(ins.vibrato_rate);
  if (ch.autovib_pos > 255) ch.autovib_pos -= 256;
}

void XmPlayer::VolumeColumn(XmChannel& ch, uint8_t v, int tick) {
  const int y = v & 15;
  if (v >= 0x10 && v <= 0x50) {
    if (tick == 0) {
      ch.volume = v - 16;
      ch.flags |= kXmChangeVolume;
    }
    return;
  }
  switch (v >> 4) {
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
      if (tick == 0) ch.vibrato_speed = y;
      break;
    case 0xB:
      if (tick == 0) {
        ch.vibrato_depth = y;
        VibratoStep(ch, true);
      } else {
        VibratoStep(ch, false);
      }
      break;
    case 0xC:
      if (tick == 0) ch.pan = y * 16, ch.flags |= kXmChangeVolume;
      break;
    case 0xD:
      ch.pan -= y;
      ch.flags |= kXmChangeVolume;
      break;
    case 0xE:
      ch.pan += y;
      ch.flags |= kXmChangeVolume;
      break;
    case 0xF:
      // Sets the speed only; the slide runs under effects 3 and 5.
      if (y != 0) ch.porta_speed = y * 64;
      break;
    default: break;
  }
}

void XmPlayer::RowEffect(XmChannel& ch, const XmCell& cell) {
  const int p = cell.param;
  const int x = p >> 4;
  const int y = p & 15;
  switch (cell.effect) {
    case kPortaUp: Remember(ch.mem_porta_up, p * 4); break;
    case kPortaDown: Remember(ch.mem_porta_down, p * 4); break;
    case kTonePorta:
      if (p != 0) ch.porta_speed = p * 4;
      ch.porta_destination = ch.note_period;
      break;
    case kVibrato:
      if (x != 0) ch.vibrato_speed = x;
      if (y != 0) ch.vibrato_depth = y;
      VibratoStep(ch, false);
      break;
    case kTonePortaSlide:
      Remember(ch.mem_porta_slide, p);
      ch.porta_destination = ch.note_period;
      break;
    case kVibratoSlide:
      Remember(ch.mem_vibrato_slide, p);
      VibratoStep(ch, false);
      break;
    case kTremolo:
      if (x != 0) ch.tremolo_speed = x;
      if (y != 0) ch.tremolo_depth = y;
      break;
    case kPanning:
      ch.pan = p;
      ch.flags |= kXmChangeVolume;
      break;
    case kSampleOffset:
      ch.sample_offset = p * 256;
      ch.flags = (ch.flags & ~kXmStopVoice) | kXmStartNote;
      break;
    case kVolumeSlide: Remember(ch.mem_volume_slide, p); break;
    case kPositionJump:
      if (p < module_.header.song_length) {
        next_order_ = p;
        position_jump_ = true;
      }
      break;
    case kSetVolume:
      ch.volume = p;
      ch.flags |= kXmChangeVolume;
      break;
    case kPatternBreak:
      next_row_ = x * 10 + y;
      pattern_break_ = true;
      break;
    case kExtended: ExtendedRow(ch, x, y); break;
    case kSpeed:
      if (p >= 32) {
        bpm_ = p;
        change_flags_ |= kBpmChanged;
      } else {
        speed_ = p;
      }
      break;
    case kGlobalVolume:
      global_volume_ = p;
      change_flags_ |= kGlobalVolumeChanged;
      break;
    case kGlobalVolumeSlide: global_slide_memory_ = p; break;
    case kKeyOff: ch.key_off = true; break;
    case kEnvelopePosition:
      if (ch.instrument && (ch.instrument->volume_type & kXmEnvelopeOn)) ch.volume_envelope_pos = p;
      break;
    case kPanSlide: Remember(ch.mem_pan_slide, p); break;
    case kMultiRetrigger: Remember(ch.mem_retrigger, p); break;
    case kTremor:
      Remember(ch.tremor_param, p);
      TremorStep(ch);
      break;
    case kExtraFine:
      if (x == 1) {
        Remember(ch.mem_extra_fine_up, y);
        ch.period -= ch.mem_extra_fine_up;
        ch.flags |= kXmChangePeriod;
      } else if (x == 2) {
        Remember(ch.mem_extra_fine_down, y);
        ch.period += ch.mem_extra_fine_down;
        ch.flags |= kXmChangePeriod;
      }
      break;
    default: break;
  }
}

void XmPlayer::TickEffect(XmChannel& ch, const XmCell& cell) {
  const int p = cell.param;
  switch (cell.effect) {
    case kArpeggio:
      if (ch.sample) {
        const int phase = tick_ % 3;
        const int n = phase == 1 ? p >> 4 : phase == 2 ? p & 15 : 0;
        if (module_.header.Linear()) {
          ch.period_delta = -64 * n;
        } else {
          const int f = ChannelFinetune(ch);
          ch.period_delta = AmigaPeriod(ch.real_note + n, f) - AmigaPeriod(ch.real_note, f);
        }
        ch.flags |= kXmChangePeriod;
      }
      break;
    case kPortaUp:
      ch.period -= ch.mem_porta_up;
      ch.flags |= kXmChangePeriod;
      break;
    case kPortaDown:
      ch.period += ch.mem_porta_down;
      ch.flags |= kXmChangePeriod;
      break;
    case kTonePorta: ToneSlide(ch); break;
    case kVibrato: VibratoStep(ch, true); break;
    case kTonePortaSlide:
      ToneSlide(ch);
      VolumeSlide(ch, ch.mem_porta_slide);
      break;
    case kVibratoSlide:
      VibratoStep(ch, true);
      VolumeSlide(ch, ch.mem_vibrato_slide);
      break;
    case kTremolo: TremoloStep(ch); break;
    case kVolumeSlide: VolumeSlide(ch, ch.mem_volume_slide); break;
    case kExtended: ExtendedTick(ch, p >> 4, p & 15); break;
    case kGlobalVolumeSlide:
      if (global_slide_memory_ >> 4) {
        global_volume_ += global_slide_memory_ >> 4;
      } else {
        global_volume_ -= global_slide_memory_ & 15;
      }
      change_flags_ |= kGlobalVolumeChanged;
      break;
    case kKeyOff:
      if (tick_ == p) ch.key_off = true;
      break;
    case kPanSlide:
      if (ch.mem_pan_slide >> 4) {
        ch.pan += ch.mem_pan_slide >> 4;
      } else {
        ch.pan -= ch.mem_pan_slide & 15;
      }
      ch.flags |= kXmChangeVolume;
      break;
    case kMultiRetrigger: {
      const int y = ch.mem_retrigger & 15;
      if (y != 0 && tick_ % y == 0) {
        Retrigger(ch);
        ch.volume = RetriggerVolume(ch.volume, ch.mem_retrigger >> 4);
        ch.flags |= kXmChangeVolume;
      }
      break;
    }
    case kTremor: TremorStep(ch); break;
    default: break;
  }
}

void XmPlayer::ExtendedRow(XmChannel& ch, int x, int y) {
  switch (x) {
    case 0x1:
      if (y != 0) ch.mem_fine_porta_up = y * 4;
      ch.period -= ch.mem_fine_porta_up;
      ch.flags |= kXmChangePeriod;
      break;
    case 0x2:
      if (y != 0) ch.mem_fine_porta_down = y * 4;
      ch.period += ch.mem_fine_porta_down;
      ch.flags |= kXmChangePeriod;
      break;
    case 0x4: ch.waveform = (ch.waveform & 0xF0) | y; break;
    case 0x5:
      // The raw nibble becomes the finetune, as this player has always done.
      if (ch.sample && ch.sample->number < finetunes_.size()) finetunes_[ch.sample->number] = static_cast<int16_t>(y);
      break;
    case 0x6:
      if (y == 0) {
        ch.loop_row = row_;
      } else {
        ch.loop_count = ch.loop_count == 0 ? y : ch.loop_count - 1;
        if (ch.loop_count != 0) next_row_ = ch.loop_row;
      }
      break;
    case 0x7: ch.waveform = (ch.waveform & 0x0F) | (y << 4); break;
    case 0x8:
      ch.pan = y * 16;
      ch.flags |= kXmChangeVolume;
      break;
    case 0xA:
      if (y != 0) ch.mem_fine_volume_up = y;
      ch.volume += ch.mem_fine_volume_up;
      ch.flags |= kXmChangeVolume;
      break;
    case 0xB:
      if (y != 0) ch.mem_fine_volume_down = y;
      ch.volume -= ch.mem_fine_volume_down;
      ch.flags |= kXmChangeVolume;
      break;
    case 0xE: pattern_delay_ = y; break;
    default: break;
  }
}

void XmPlayer::ExtendedTick(XmChannel& ch, int x, int y) {
  if (x == 0x9 && y != 0 && tick_ % y == 0) Retrigger(ch);
  if (x == 0xC && tick_ == y) ch.flags |= kXmStopVoice;
}
