#include "audio/xm_module.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/byte_order.h"
#include "platform/allocation.h"

namespace {

constexpr std::string_view kXmId = "Extended Module: ";

// Little-endian reads that touch a field only when it lies wholly inside the
// file; a field outside keeps the value it had.
class FileReader {
 public:
  explicit FileReader(std::span<const uint8_t> file) : file_(file) {}

  uint64_t Size() const { return file_.size(); }
  bool Inside(uint64_t offset, uint64_t bytes) const {
    return offset <= file_.size() && bytes <= file_.size() - offset;
  }
  template <class T>
  void Read(uint64_t offset, T& value) const {
    if (!Inside(offset, sizeof(T))) return;
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= uint64_t{file_[offset + i]} << (8 * i);
    value = static_cast<T>(v);
  }
  void ReadText(uint64_t offset, size_t bytes, std::string& text) const {
    if (!Inside(offset, bytes)) return;
    const char* p = reinterpret_cast<const char*>(file_.data() + offset);
    text.assign(p, strnlen(p, bytes));
  }
  uint8_t Byte(uint64_t offset) const { return file_[offset]; }
  const uint8_t* At(uint64_t offset) const { return file_.data() + offset; }

 private:
  std::span<const uint8_t> file_;
};

bool IdMatches(const FileReader& in) {
  if (!in.Inside(0, kXmId.size())) return false;
  for (size_t i = 0; i < kXmId.size(); ++i) {
    auto lower = [](uint8_t c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
    if (lower(in.Byte(i)) != lower(static_cast<uint8_t>(kXmId[i]))) return false;
  }
  return true;
}

bool ReadHeader(const FileReader& in, XmHeader& h, LoadError& error) {
  if (!IdMatches(in)) return error.Fail("not an XM module (bad ID)");
  in.ReadText(0, 17, h.id);
  in.ReadText(17, 20, h.moduleName);
  uint8_t marker = 0;
  in.Read(37, marker);
  if (marker != 0x1A) return error.Fail("not an XM module (no 0x1A marker)");
  in.ReadText(38, 20, h.trackerName);
  in.Read(58, h.version);
  in.Read(60, h.headerSize);
  in.Read(64, h.songLength);
  in.Read(66, h.restart);
  in.Read(68, h.channels);
  in.Read(70, h.patterns);
  in.Read(72, h.instruments);
  in.Read(74, h.flags);
  h.flags &= 1;
  in.Read(76, h.tempo);
  in.Read(78, h.bpm);
  for (int i = 0; i < kXmMaxOrders; ++i) in.Read(80 + i, h.orders[i]);

  if (h.channels > kXmMaxChannels) return error.Fail("more than 64 channels");
  if (h.patterns > kXmMaxPatterns) return error.Fail("more than 256 patterns");
  if (h.songLength > kXmMaxOrders) return error.Fail("song length above 256");
  // Deliberate: a BPM of 0 is refused too, as the tick length would be a division by zero.
  if (h.bpm == 0) return error.Fail("BPM of 0");
  for (int i = 0; i < h.songLength; ++i) {
    if (h.orders[i] >= h.patterns) return error.Fail("an order names a missing pattern");
  }
  // Deliberate: a restart position outside the song becomes 0, as it would end the song on every row.
  if (h.restart >= h.songLength) h.restart = 0;
  return true;
}

// Decodes one pattern's packed cells; never writes past rows x channels and
// never reads past the packed size or the file.
void DecodePattern(const FileReader& in, uint64_t pos, uint32_t packed, std::vector<XmCell>& cells) {
  const uint64_t end = std::min<uint64_t>(pos + packed, in.Size());
  auto next = [&](uint8_t& out) {
    if (pos < end) out = in.Byte(pos++);
  };
  for (XmCell& cell : cells) {
    if (pos >= end) break;
    uint8_t b = in.Byte(pos++);
    uint8_t note = 0;
    if (b & 0x80) {
      if (b & 0x01) next(note);
      if (b & 0x02) next(cell.instrument);
      if (b & 0x04) next(cell.volume);
      if (b & 0x08) next(cell.effect);
      if (b & 0x10) next(cell.param);
    } else {
      note = b;
      next(cell.instrument);
      next(cell.volume);
      next(cell.effect);
      next(cell.param);
    }
    cell.note = (note == 0 || note >= kXmNoNote) ? kXmNoNote : note;
  }
}

bool ReadPatterns(const FileReader& in, XmModule& m, uint64_t& pos, LoadError& error) {
  for (int p = 0; p < m.header.patterns; ++p) {
    // A pattern header the end of the file cuts off is the shortest empty
    // pattern, as cut-off sample data is the shortest silence.
    uint16_t rows = in.Inside(pos + 5, 2) ? 0 : 1;
    uint16_t packed = 0;
    in.Read(pos + 5, rows);
    in.Read(pos + 7, packed);
    pos += kXmPatternHeaderBytes;
    if (rows == 0) return error.Fail("a pattern has 0 rows");
    m.patternRows[p] = rows;
    // Every cell decoded takes at least one packed byte inside the file, so
    // the cells kept are bounded by the file's size, not by what it claims.
    const uint64_t inFile = in.Inside(pos, 0) ? std::min<uint64_t>(packed, in.Size() - pos) : 0;
    const uint64_t cells = std::min<uint64_t>(uint64_t{rows} * m.header.channels, inFile);
    m.patterns[p].assign(static_cast<size_t>(cells), XmCell{});
    DecodePattern(in, pos, packed, m.patterns[p]);
    // The next pattern starts after this one's packed data, however much of it
    // the cells used.
    pos += packed;
  }
  return true;
}

// Deliberate: an envelope that is on with more points than the 12 stored is refused, as stepping it would read past its table; one that is off is never stepped, so its count is only held to the table.
bool HoldEnvelopeCount(uint8_t type, uint8_t& count) {
  if (count <= kXmEnvelopePoints) return true;
  if (type & kXmEnvelopeOn) return false;
  count = kXmEnvelopePoints;
  return true;
}

// Reads one instrument header; pos moves to its first sample header.
bool ReadInstrumentHeader(const FileReader& in, XmInstrument& ins, uint64_t& pos,
                          uint16_t& sampleCount, LoadError& error) {
  const uint64_t start = pos;
  uint32_t size = 0;
  in.Read(start, size);
  in.ReadText(start + 4, 22, ins.name);
  in.Read(start + 27, sampleCount);
  if (size < 34 || sampleCount == 0) {
    if (sampleCount == 0) {
      // Deliberate: an instrument without samples is stepped over by its whole header size (263 in modules seen), not to 29 or 33, which would read the rest of its header as the next instrument.
      pos = start + std::max<uint32_t>(size, 29);
    } else {
      pos = start + (size > 29 ? 33 : 29);
    }
    return true;
  }
  if (size < kXmInstrumentMinHeader || size > kXmInstrumentMaxHeader)
    return error.Fail("instrument header size out of range");
  for (int i = 0; i < kXmNoteCount; ++i) in.Read(start + 33 + i, ins.sampleMap[i]);
  for (int i = 0; i < kXmEnvelopePoints; ++i) {
    uint16_t x = 0, y = 0;
    in.Read(start + 129 + i * 4, x);
    in.Read(start + 131 + i * 4, y);
    ins.volumePoints[i] = {x, y};
    x = y = 0;
    in.Read(start + 177 + i * 4, x);
    in.Read(start + 179 + i * 4, y);
    ins.panPoints[i] = {x, y};
  }
  in.Read(start + 225, ins.volumeCount);
  in.Read(start + 226, ins.panCount);
  in.Read(start + 227, ins.volumeSustain);
  in.Read(start + 228, ins.volumeLoopStart);
  in.Read(start + 229, ins.volumeLoopEnd);
  in.Read(start + 230, ins.panSustain);
  in.Read(start + 231, ins.panLoopStart);
  in.Read(start + 232, ins.panLoopEnd);
  in.Read(start + 233, ins.volumeType);
  in.Read(start + 234, ins.panType);
  in.Read(start + 235, ins.vibratoType);
  uint8_t sweep = 0, depth = 0, rate = 0;
  in.Read(start + 236, sweep);
  in.Read(start + 237, depth);
  in.Read(start + 238, rate);
  ins.vibratoSweep = sweep;
  ins.vibratoDepth = depth;
  ins.vibratoRate = rate;
  int16_t fadeout = 0;
  in.Read(start + 239, fadeout);
  ins.fadeout = fadeout * 2;
  if (!HoldEnvelopeCount(ins.volumeType, ins.volumeCount) || !HoldEnvelopeCount(ins.panType, ins.panCount))
    return error.Fail("envelope point count above 12");
  // Deliberate: the reserved tail is stepped over byte-exactly, not in whole 16-bit words, so a header of odd size leaves its samples where it says.
  pos = start + size;
  return true;
}

bool ReadSampleHeader(const FileReader& in, uint64_t pos, XmSample& s, LoadError& error) {
  uint32_t length = 0, loopStart = 0, loopLength = 0;
  in.Read(pos, length);
  in.Read(pos + 4, loopStart);
  in.Read(pos + 8, loopLength);
  if (loopStart >= length) loopStart = 0;
  const uint64_t loopEnd = std::min<uint64_t>(uint64_t{loopStart} + loopLength, length);
  if (loopEnd < loopStart) return error.Fail("sample loop ends before it starts");
  in.Read(pos + 12, s.volume);
  in.Read(pos + 13, s.finetune);
  in.Read(pos + 14, s.type);
  in.Read(pos + 15, s.panning);
  in.Read(pos + 16, s.relativeNote);
  in.ReadText(pos + 18, 22, s.name);
  s.length = length;  // bytes until the data is read
  s.loopStart = loopStart;
  s.loopEnd = static_cast<uint32_t>(loopEnd);
  if (s.loopStart == s.loopEnd) s.type &= ~kXmLoopMask;
  if (s.Is16Bit()) {
    s.length /= 2;
    s.loopStart /= 2;
    s.loopEnd /= 2;
    // Deliberate: a 16-bit loop that halving to frames leaves empty stops looping, as the mixer cannot loop over nothing and would refuse the song.
    if (s.loopStart == s.loopEnd) s.type &= ~kXmLoopMask;
  }
  return true;
}

// storedBytes is the header's byte count, which an odd 16-bit sample rounds
// down to whole frames; the data still occupies every stored byte.
void ReadSampleData(const FileReader& in, uint64_t& pos, uint32_t storedBytes, XmSample& s) {
  if (!in.Inside(pos, storedBytes)) {
    // Deliberate: the shortest playable silence, not the claimed length, so a cut file allocates no gigabytes.
    s.length = std::min(s.length, kXmSilentSampleFrames);
    s.loopStart = s.loopEnd = 0;
    s.type &= ~kXmLoopMask;
    s.data.assign(size_t{s.length} * (s.Is16Bit() ? 2 : 1), 0);
    pos += storedBytes;
    return;
  }
  const uint64_t bytes = uint64_t{s.length} * (s.Is16Bit() ? 2 : 1);
  s.data.assign(in.At(pos), in.At(pos) + bytes);
  pos += storedBytes;
  if (s.Is16Bit()) {
    int16_t previous = 0;
    for (uint32_t i = 0; i < s.length; ++i) {
      const uint16_t delta = ReadLe16(&s.data[2 * i]);
      previous = static_cast<int16_t>(static_cast<uint16_t>(previous) + delta);
      std::memcpy(&s.data[2 * i], &previous, 2);
    }
  } else {
    uint8_t previous = 0;
    for (uint8_t& v : s.data) v = previous = static_cast<uint8_t>(previous + v);
  }
}

bool ReadInstruments(const FileReader& in, XmModule& m, uint64_t pos, LoadError& error) {
  uint32_t numbered = 0;
  // An instrument that starts past the end of the file reads nothing and holds
  // no samples, which sounds the same as no instrument.
  // Deliberate: none is kept for such an instrument, so a short file cannot ask for thousands of records.
  for (int n = 0; n < m.header.instruments && in.Inside(pos, 1); ++n) {
    XmInstrument& ins = m.instruments.emplace_back();
    uint16_t sampleCount = 0;
    if (!ReadInstrumentHeader(in, ins, pos, sampleCount, error)) return false;
    // The sample limit is checked before the records are allocated; sample
    // header fields the end of the file cuts off keep their zeros.
    if (numbered + sampleCount > kXmMaxSamples) return error.Fail("more than 300 samples");
    ins.samples.resize(sampleCount);
    std::vector<uint32_t> storedBytes(sampleCount);
    for (size_t i = 0; i < ins.samples.size(); ++i) {
      XmSample& s = ins.samples[i];
      in.Read(pos, storedBytes[i]);
      if (!ReadSampleHeader(in, pos, s, error)) return false;
      pos += kXmSampleHeaderBytes;
      s.number = numbered++;
    }
    for (size_t i = 0; i < ins.samples.size(); ++i) {
      ReadSampleData(in, pos, storedBytes[i], ins.samples[i]);
    }
  }
  m.sampleCount = numbered;
  return true;
}

}  // namespace

bool XmModuleLoader::Parse(std::span<const uint8_t> file, XmModule& out) {
  LoadError& error = error_;
  error.Clear();
  const FileReader in(file);
  std::unique_ptr<XmModule> m;
  bool parsed = false;
  const bool held = platform::TryAllocating([&] {
    m = std::make_unique<XmModule>();
    uint64_t pos = kXmFirstPatternOffset;
    parsed = ReadHeader(in, m->header, error) && ReadPatterns(in, *m, pos, error) &&
             ReadInstruments(in, *m, pos, error);
  });
  if (!held) return error.Fail("not enough memory to hold the module");
  if (!parsed) return false;
  out = std::move(*m);
  return true;
}

void PackXmCell(const XmCell& cell, std::vector<uint8_t>& out) {
  const uint8_t note = cell.note == kXmNoNote ? 0 : cell.note;
  uint8_t mask = 0x80;
  if (note) mask |= 1;
  if (cell.instrument) mask |= 2;
  if (cell.volume) mask |= 4;
  if (cell.effect) mask |= 8;
  if (cell.param) mask |= 16;
  out.push_back(mask);
  for (uint8_t field : {note, cell.instrument, cell.volume, cell.effect, cell.param}) {
    if (field) out.push_back(field);
  }
}
