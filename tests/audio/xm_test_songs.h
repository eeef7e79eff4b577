#pragma once
// Busy test songs of any channel count: every channel plays notes of four
// kinds of sample (looped sine with envelopes, 8-bit ping-pong saw, unlooped
// noise burst, tiny looped square) under a rotating set of effects. Used by
// the render comparison test and as the benchmark's default modules.
#include <cstdint>
#include <vector>

#include "audio/xm_test_writer.h"

namespace xmtest {

inline std::vector<int16_t> Saw(int period, int cycles, int amp = 12000) {
  std::vector<int16_t> pcm(static_cast<size_t>(period) * cycles);
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<int16_t>(-amp + static_cast<int>(2 * amp * static_cast<int>(i % period) / period));
  return pcm;
}

inline std::vector<int16_t> Noise(int frames, uint32_t seed) {
  std::vector<int16_t> pcm(frames);
  for (int i = 0; i < frames; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int decay = 20000 * (frames - i) / frames;
    pcm[i] = static_cast<int16_t>(static_cast<int>((seed >> 16) % 2001 - 1000) * decay / 1000);
  }
  return pcm;
}

inline Module BusySong(int channels, bool linear = true, int patterns = 2, int tempo = 3) {
  Module m;
  m.channels = channels;
  m.flags = linear ? 1 : 0;
  m.tempo = tempo;
  m.bpm = 125;

  Instrument sine = LoopedSine(32);
  sine.volume.points = {{0, 64}, {8, 40}, {24, 48}, {60, 8}};
  sine.volume.type = kXmEnvelopeOn | kXmEnvelopeSustain;
  sine.volume.sustain = 2;
  sine.fadeout = 2000;
  sine.vibratoType = 0;
  sine.vibratoSweep = 8;
  sine.vibratoDepth = 6;
  sine.vibratoRate = 20;
  m.instruments.push_back(sine);

  Instrument saw;
  Sample s;
  s.pcm = Saw(50, 6);
  s.sixteen = false;
  s.loopType = 2;
  s.loopStart = 100;
  s.loopLength = 200;
  s.panning = 80;
  saw.samples.push_back(s);
  saw.pan.points = {{0, 0}, {16, 64}, {32, 32}};
  saw.pan.type = kXmEnvelopeOn | kXmEnvelopeLoop;
  saw.pan.loopStart = 0;
  saw.pan.loopEnd = 2;
  m.instruments.push_back(saw);

  Instrument noise;
  Sample n;
  n.pcm = Noise(3000, 99);
  n.relativeNote = 12;
  noise.samples.push_back(n);
  m.instruments.push_back(noise);

  Instrument square;
  Sample q;
  q.pcm = {9000, 9000, 9000, 9000, -9000, -9000, -9000, -9000};
  q.loopType = 1;
  q.loopLength = 8;
  q.finetune = -20;
  q.relativeNote = -24;
  square.samples.push_back(q);
  m.instruments.push_back(square);

  // (effect, parameter, volume column) rotating over the channels and rows.
  const uint8_t effects[][3] = {{0x0, 0x37, 0},    {0x1, 0x08, 0x40}, {0x2, 0x04, 0},    {0x4, 0x48, 0},
                                {0xA, 0x03, 0x30}, {0x8, 0x30, 0},    {0x9, 0x04, 0},    {0xE, 0xC4, 0},
                                {0xE, 0x92, 0x20}, {0x7, 0x46, 0},    {0x6, 0x02, 0xC4}, {0x0, 0x00, 0x28}};
  m.orders.clear();
  for (int p = 0; p < patterns; ++p) {
    Pattern pat = Empty(32, channels);
    for (int row = 0; row < 32; ++row) {
      for (int c = 0; c < channels; ++c) {
        XmCell& cell = pat.cells[static_cast<size_t>(row) * channels + c];
        const int k = row + c * 3 + p * 5;
        if (row % 4 == c % 4) {
          const auto& e = effects[k % 12];
          const uint8_t note = static_cast<uint8_t>(25 + (k * 7) % 48);
          cell = C(note, static_cast<uint8_t>(1 + (c + row / 4) % 4), e[2], e[0], e[1]);
        } else if (row % 4 == (c + 2) % 4) {
          // Slides and a tone portamento between the notes.
          if (k % 3 == 0) cell = C(static_cast<uint8_t>(30 + k % 30), 0, 0, 0x3, 0x20);
          if (k % 3 == 1) cell = C(0, 0, 0x62);
          if (k % 7 == 2) cell = C(kXmNoteKeyOff);
        }
      }
    }
    m.patterns.push_back(pat);
    m.orders.push_back(static_cast<uint8_t>(p));
  }
  return m;
}

}  // namespace xmtest
