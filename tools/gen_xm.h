#pragma once
// The songs: text scores in music/ turned into XM extended modules
// by a small writer of our own, with synthesised instrument samples.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gen_common.h"

namespace gen {

inline constexpr int kXmMaxChannels = 64;
inline constexpr int kXmMaxPatterns = 256;
inline constexpr int kXmMaxOrders = 256;
inline constexpr int kXmNoteOff = 97;

struct XmCell {
  uint8_t note = 0;        // 1..96, 97 key off, 0 none
  uint8_t instrument = 0;  // 1-based, 0 none
  uint8_t volume = 0;      // volume column byte (0x10..0x50 sets the volume)
  uint8_t effect = 0;
  uint8_t param = 0;
};

struct XmPattern {
  int rows = 64;
  std::vector<XmCell> cells;  // rows x channels
};

struct XmSampleData {
  std::string name;
  std::vector<int16_t> pcm;  // 16-bit mono
  int loop_start = 0, loop_length = 0;  // in frames; length 0 = no loop
  int volume = 64;
  int finetune = 0;
  int relative_note = 0;
  int panning = 128;
};

struct XmInstrumentData {
  std::string name;
  XmSampleData sample;
  // Volume envelope points (tick, 0..64); empty for none. Sustain point index or -1.
  std::vector<std::pair<int, int>> envelope;
  int sustain = -1;
  int fadeout = 0;
};

struct XmSong {
  std::string name;
  int channels = 8;
  int tempo = 6;
  int bpm = 125;
  int restart = 0;
  std::vector<int> orders;
  std::vector<XmPattern> patterns;
  std::vector<XmInstrumentData> instruments;
};

// A whole ".xm" file: linear frequency table, 16-bit delta-coded samples.
bool EncodeXm(const XmSong& song, std::vector<uint8_t>& out);

bool BuildSongs(BuildContext& ctx);

}  // namespace gen
