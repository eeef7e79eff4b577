#pragma once
// Extended Module (XM) files as the music player reads them: the in-memory
// module and its loader. The loader works on a whole file image and either
// fills a complete module or reports why the file was refused.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/load_error.h"

inline constexpr int kXmMaxChannels = 64;
inline constexpr int kXmMaxPatterns = 256;
inline constexpr int kXmMaxOrders = 256;
inline constexpr int kXmMaxSamples = 300;
// A sample whose data the file cuts short plays as this much silence, the
// least the mixer takes (it registers samples of 4 frames and more).
inline constexpr uint32_t kXmSilentSampleFrames = 4;
inline constexpr int kXmEnvelopePoints = 12;
inline constexpr int kXmNoteCount = 96;
inline constexpr uint8_t kXmNoteKeyOff = 97;
inline constexpr uint8_t kXmNoNote = 98;
inline constexpr int kXmCellBytes = 5;
// The first pattern follows a header of the standard size, whatever the
// header-size field says.
inline constexpr uint32_t kXmFirstPatternOffset = 336;
inline constexpr uint32_t kXmPatternHeaderBytes = 9;
inline constexpr uint32_t kXmSampleHeaderBytes = 40;
inline constexpr uint32_t kXmInstrumentMinHeader = 241;
inline constexpr uint32_t kXmInstrumentMaxHeader = 264;

// Sample type bits.
inline constexpr uint8_t kXmLoopMask = 0x03;
inline constexpr uint8_t kXmLoopForward = 1;
inline constexpr uint8_t kXmLoopPingPong = 2;
inline constexpr uint8_t kXmSample16Bit = 0x10;

// Envelope type bits.
inline constexpr uint8_t kXmEnvelopeOn = 0x01;
inline constexpr uint8_t kXmEnvelopeSustain = 0x02;
inline constexpr uint8_t kXmEnvelopeLoop = 0x04;

struct XmCell {
  uint8_t note = kXmNoNote;  // 1..96 a note, 97 key-off, 98 none
  uint8_t instrument = 0;    // 0 none
  uint8_t volume = 0;        // volume-column byte
  uint8_t effect = 0;
  uint8_t param = 0;
};
static_assert(sizeof(XmCell) == kXmCellBytes);
inline constexpr XmCell kXmEmptyCell{};

struct XmEnvelopePoint {
  int32_t x = 0;
  int32_t y = 0;
};

struct XmSample {
  uint32_t number = 0;  // module-wide
  uint32_t length = 0;  // frames
  uint32_t loopStart = 0;
  uint32_t loopEnd = 0;  // exclusive
  uint8_t volume = 0;     // 0..64
  int8_t finetune = 0;
  uint8_t type = 0;
  uint8_t panning = 0;
  int8_t relativeNote = 0;
  std::string name;
  // Delta-decoded PCM (int8_t or native int16_t values) until the samples are
  // handed to the mixer, which keeps its own copy.
  std::vector<uint8_t> data;

  bool Is16Bit() const { return (type & kXmSample16Bit) != 0; }
  uint8_t LoopMode() const { return type & kXmLoopMask; }
};

struct XmInstrument {
  std::string name;
  std::array<uint8_t, kXmNoteCount> sampleMap{};
  std::array<XmEnvelopePoint, kXmEnvelopePoints> volumePoints{};
  uint8_t volumeCount = 0;
  uint8_t volumeSustain = 0;
  uint8_t volumeLoopStart = 0;
  uint8_t volumeLoopEnd = 0;
  uint8_t volumeType = 0;
  int32_t fadeout = 0;  // the file's value times 2
  std::array<XmEnvelopePoint, kXmEnvelopePoints> panPoints{};
  uint8_t panCount = 0;
  uint8_t panSustain = 0;
  uint8_t panLoopStart = 0;
  uint8_t panLoopEnd = 0;
  uint8_t panType = 0;
  uint8_t vibratoType = 0;
  uint32_t vibratoSweep = 0;
  uint32_t vibratoDepth = 0;
  uint32_t vibratoRate = 0;
  std::vector<XmSample> samples;
};

struct XmHeader {
  std::string id = "Extended Module: ";
  std::string moduleName = std::string(20, ' ');
  std::string trackerName = "Qor v1.1";
  uint16_t version = 0x0103;
  uint32_t headerSize = 284;
  uint16_t songLength = 0;
  uint16_t restart = 0;
  uint16_t channels = 0;
  uint16_t patterns = 0;
  uint16_t instruments = 0;
  uint16_t flags = 1;  // bit 0: linear frequency table
  uint16_t tempo = 6;
  uint16_t bpm = 130;
  std::array<uint8_t, kXmMaxOrders> orders{};

  bool Linear() const { return (flags & 1) != 0; }
};

struct XmModule {
  XmHeader header;
  // Cells of each pattern, row by row, channel by channel. A pattern holds no
  // more cells than its packed data could fill (each takes at least one
  // byte); the cells past those are empty.
  std::array<std::vector<XmCell>, kXmMaxPatterns> patterns;
  std::array<uint16_t, kXmMaxPatterns> patternRows{};
  uint32_t sampleCount = 0;
  std::string fileName;
  std::vector<XmInstrument> instruments;

  const XmCell& Cell(int pattern, int row, int channel) const {
    const std::vector<XmCell>& cells = patterns[pattern];
    const size_t index = static_cast<size_t>(row) * header.channels + channel;
    return index < cells.size() ? cells[index] : kXmEmptyCell;
  }
};

// The XM loader: parses a whole file image into a module (replaced only on
// success). On failure it returns false, leaves the module untouched and
// LastError() says why.
class XmModuleLoader {
 public:
  bool Parse(std::span<const uint8_t> file, XmModule& out);
  const std::string& LastError() const { return error_.Text(); }

 private:
  LoadError error_;
};

// Appends one cell in the packed pattern form the loader reads (a mask byte
// with the high bit set, then each non-zero field); "no note" packs as none.
void PackXmCell(const XmCell& cell, std::vector<uint8_t>& out);
