/*
 * Builds XM module byte images in memory from plain structs. A Module holds patterns and
 * instruments, and each instrument holds samples. Write lays out the header, a 256-entry order
 * table, the packed patterns, then for each instrument its header padded to headerSize, its sample
 * headers and its delta-encoded sample data. Counts and lengths come from the container sizes,
 * while the header sizes and envelope counts can be overridden to build deliberately odd files. C,
 * Note, Sine, LoopedSine and Empty produce the content the songs are made of.
 */
#pragma once
// Writes small XM modules for the audio tests.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "audio/xm_module.h"
#include "core/byte_order.h"

namespace xmtest {

struct Sample {
  std::vector<int16_t> pcm;  // frame values; written 8-bit (>> 8) unless sixteen
  bool sixteen = true;
  uint32_t loopStart = 0;   // frames
  uint32_t loopLength = 0;  // frames
  uint8_t loopType = 0;     // 0 none, 1 forward, 2 ping-pong
  uint8_t volume = 64;
  int8_t finetune = 0;
  uint8_t panning = 128;
  int8_t relativeNote = 0;
};

struct Envelope {
  std::vector<std::pair<uint16_t, uint16_t>> points;
  uint8_t count = 0xFF;  // 0xFF: points.size()
  uint8_t sustain = 0, loopStart = 0, loopEnd = 0, type = 0;
};

struct Instrument {
  std::vector<Sample> samples;
  // All zero by default and written as is.
  std::array<uint8_t, 96> map{};
  Envelope volume, pan;
  uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
  uint16_t fadeout = 0;
  uint32_t headerSize = 0;  // 0: 263 with samples, 29 without
};

struct Pattern {
  int rows = 64;
  std::vector<XmCell> cells;  // rows x channels; empty cells when short
};

struct Module {
  // Written as exactly 17 bytes; a longer id is cut and a shorter one zero-padded.
  std::string id = "Extended Module: ";
  int channels = 1;
  int tempo = 6;
  int bpm = 125;
  uint16_t flags = 1;
  uint16_t restart = 0;
  uint32_t headerSize = 276;
  // The default plays the single pattern 0 once.
  std::vector<uint8_t> orders{0};
  std::vector<Pattern> patterns;
  std::vector<Instrument> instruments;
};

inline XmCell C(uint8_t note, uint8_t ins = 0, uint8_t vol = 0, uint8_t eff = 0, uint8_t param = 0) {
  return XmCell{note, ins, vol, eff, param};
}

// Note number for the cell: octave 0..7, semitone 0..11 (C-4 = 49).
inline uint8_t Note(int octave, int semitone) { return static_cast<uint8_t>(octave * 12 + semitone + 1); }

// Always writes exactly n bytes, truncating s or padding it with zeros.
inline void PutText(std::vector<uint8_t>& out, const std::string& s, size_t n) {
  for (size_t i = 0; i < n; ++i) out.push_back(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
}

// Cells missing from p.cells are packed as default XmCell, so the data always holds rows *
// channels cells in row-major order.
inline std::vector<uint8_t> PackPattern(const Pattern& p, int channels) {
  std::vector<uint8_t> d;
  for (int i = 0; i < p.rows * channels; ++i) {
    PackXmCell(i < static_cast<int>(p.cells.size()) ? p.cells[i] : XmCell{}, d);
  }
  return d;
}

// Always writes 12 points of 4 bytes, 48 bytes in total; missing points are zero.
inline void PutEnvelopePoints(std::vector<uint8_t>& out, const Envelope& e) {
  for (int i = 0; i < 12; ++i) {
    const auto pt = i < static_cast<int>(e.points.size()) ? e.points[i] : std::pair<uint16_t, uint16_t>{0, 0};
    AppendLe16(out, pt.first);
    AppendLe16(out, pt.second);
  }
}

// Order matters: all pattern data must precede the first instrument, and each instrument's sample
// headers must precede its sample data.
inline std::vector<uint8_t> Write(const Module& m) {
  std::vector<uint8_t> out;
  PutText(out, m.id, 17);
  PutText(out, "test module", 20);
  out.push_back(0x1A);
  PutText(out, "xmtest", 20);
  // Version field 0x0104.
  AppendLe16(out, 0x0104);
  AppendLe32(out, m.headerSize);
  AppendLe16(out, m.orders.size());
  AppendLe16(out, m.restart);
  AppendLe16(out, m.channels);
  AppendLe16(out, m.patterns.size());
  AppendLe16(out, m.instruments.size());
  AppendLe16(out, m.flags);
  AppendLe16(out, m.tempo);
  AppendLe16(out, m.bpm);
  for (int i = 0; i < 256; ++i) out.push_back(i < static_cast<int>(m.orders.size()) ? m.orders[i] : 0);
  for (const Pattern& p : m.patterns) {
    const std::vector<uint8_t> packed = PackPattern(p, m.channels);
    // The pattern header length is 9, which is 4 (this field) + 1 (packing type) + 2 (rows) + 2
    // (packed size).
    AppendLe32(out, 9);
    out.push_back(0);
    AppendLe16(out, p.rows);
    AppendLe16(out, packed.size());
    out.insert(out.end(), packed.begin(), packed.end());
  }
  for (const Instrument& ins : m.instruments) {
    const size_t start = out.size();
    // With the default 263, the fields written below take 241 bytes (29 + 4 + 96 + 48 + 48 + 16),
    // and the loop after them pads 22 zeros.
    const uint32_t size = ins.headerSize ? ins.headerSize : (ins.samples.empty() ? 29 : 263);
    AppendLe32(out, size);
    PutText(out, "instrument", 22);
    out.push_back(0);
    AppendLe16(out, ins.samples.size());
    // A headerSize below 34 leaves out the sample header size and every field after it, so only
    // zero padding follows.
    if (!ins.samples.empty() && size >= 34) {
      // The sample header size is 40: three 4-byte fields, six single bytes and a 22-byte name.
      AppendLe32(out, 40);
      out.insert(out.end(), ins.map.begin(), ins.map.end());
      PutEnvelopePoints(out, ins.volume);
      PutEnvelopePoints(out, ins.pan);
      out.push_back(ins.volume.count == 0xFF ? static_cast<uint8_t>(ins.volume.points.size()) : ins.volume.count);
      out.push_back(ins.pan.count == 0xFF ? static_cast<uint8_t>(ins.pan.points.size()) : ins.pan.count);
      out.push_back(ins.volume.sustain);
      out.push_back(ins.volume.loopStart);
      out.push_back(ins.volume.loopEnd);
      out.push_back(ins.pan.sustain);
      out.push_back(ins.pan.loopStart);
      out.push_back(ins.pan.loopEnd);
      out.push_back(ins.volume.type);
      out.push_back(ins.pan.type);
      out.push_back(ins.vibratoType);
      out.push_back(ins.vibratoSweep);
      out.push_back(ins.vibratoDepth);
      out.push_back(ins.vibratoRate);
      AppendLe16(out, ins.fadeout);
    }
    while (out.size() < start + size) out.push_back(0);
    for (const Sample& s : ins.samples) {
      // Lengths and loop bounds are in bytes; for example, 100 frames of 16-bit data give 200.
      const uint32_t unit = s.sixteen ? 2 : 1;
      AppendLe32(out, s.pcm.size() * unit);
      AppendLe32(out, s.loopStart * unit);
      AppendLe32(out, s.loopLength * unit);
      out.push_back(s.volume);
      out.push_back(static_cast<uint8_t>(s.finetune));
      // Bit 4 of the type byte marks 16-bit data; the low bits carry the loop type.
      out.push_back(static_cast<uint8_t>(s.loopType | (s.sixteen ? 0x10 : 0)));
      out.push_back(s.panning);
      out.push_back(static_cast<uint8_t>(s.relativeNote));
      out.push_back(0);
      PutText(out, "sample", 22);
    }
    // Sample data follows all of this instrument's sample headers, in the same order.
    for (const Sample& s : ins.samples) {
      int previous = 0;
      for (int16_t v : s.pcm) {
        // 8-bit samples keep only the high byte, so 9000 becomes 35.
        const int value = s.sixteen ? v : (v >> 8);
        // Each sample restarts from 0. Values 100, 150, 120 are stored as 100, 50, -30, and the
        // narrowing casts wrap negative deltas into two's complement.
        const int delta = value - previous;
        previous = value;
        if (s.sixteen) {
          AppendLe16(out, static_cast<uint32_t>(delta));
        } else {
          out.push_back(static_cast<uint8_t>(delta));
        }
      }
    }
  }
  return out;
}

// A sine of period frames, amplitude amp, repeated cycles times.
inline std::vector<int16_t> Sine(int period, int cycles, int amp = 16000) {
  std::vector<int16_t> pcm(static_cast<size_t>(period) * cycles);
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<int16_t>(std::lround(amp * std::sin(2 * 3.14159265358979 * i / period)));
  return pcm;
}

// One instrument with one looping sine sample mapped on every note.
inline Instrument LoopedSine(int period = 32) {
  Instrument ins;
  Sample s;
  s.pcm = Sine(period, 4);
  s.loopType = 1;
  s.loopStart = 0;
  // The loop spans all four whole cycles, so the jump from the end back to frame 0 continues the
  // sine without a step.
  s.loopLength = static_cast<uint32_t>(s.pcm.size());
  ins.samples.push_back(s);
  return ins;
}

// A pattern of rows x channels empty cells.
inline Pattern Empty(int rows, int channels) {
  Pattern p;
  p.rows = rows;
  p.cells.assign(static_cast<size_t>(rows) * channels, XmCell{});
  return p;
}

}  // namespace xmtest
