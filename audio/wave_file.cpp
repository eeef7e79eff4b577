/*
 * Reads RIFF WAVE images and builds plain PCM ones. Load fetches the file through DataFiles, and
 * SetImage stores the image and calls Parse. Parse uses FindChunk to locate "RIFF", then "fmt "
 * and "data" below it, and copies the first 18 bytes of "fmt " into format_. It sets valid_ only
 * after every check passes. PcmBytes serves data only from a valid image, and BuildWaveFile writes
 * the reverse layout with a fixed 16-byte format.
 */
#include "audio/wave_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/byte_order.h"

namespace {

constexpr uint32_t kChunkHeaderBytes = 8;

}  // namespace

bool WaveFile::Load(std::string_view path) {
  valid_ = false;
  // Drops the old image first, so a failed load leaves nothing from the previous file.
  image_ = FileData{};
  FileData image = GetDataFiles().LoadFile("", path);
  if (!image) {
    const std::string& reason = GetDataFiles().LastError();
    // Uses its own message only when the data files give no reason.
    return error_.Fail(reason.empty() ? "\"" + std::string(path) + "\" cannot be read" : reason);
  }
  return SetImage(std::move(image));
}

bool WaveFile::SetImage(FileData image) {
  image_ = std::move(image);
  return Parse();
}

bool WaveFile::FindChunk(WaveChunk& record, uint32_t id, const WaveChunk* parent,
                         std::span<const uint8_t> image) {
  record.id = id;
  record.parent = parent;
  record.dataOffset = 0;
  record.dataSize = 0;
  record.found = false;
  uint64_t offset = 0;
  // A RIFF chunk's data begins with its 4-byte form type, which is skipped. Example: RIFF at
  // offset 0 has dataOffset 8, so the walk for "fmt " starts at 12.
  if (parent) offset = uint64_t{parent->dataOffset} + (parent->id == FourCc("RIFF") ? 4 : 0);
  const uint64_t size = image.size();
  // Not limited to the parent's declared size, and no pad byte after odd sizes.
  while (offset + kChunkHeaderBytes <= size) {
    const uint32_t chunkSize = ReadLe32(image, offset + 4);
    if (ReadLe32(image, offset) == id) {
      record.dataOffset = static_cast<uint32_t>(offset + kChunkHeaderBytes);
      record.dataSize = chunkSize;
      record.found = true;
      return true;
    }
    // The 64-bit sum lets a huge declared size end the loop instead of wrapping the offset back
    // into the file.
    offset += kChunkHeaderBytes + uint64_t{chunkSize};
  }
  return false;
}

bool WaveFile::Parse() {
  valid_ = false;
  format_ = {};
  error_.Clear();
  const std::span<const uint8_t> image = image_.Bytes();
  const uint64_t size = image.size();
  if (!FindChunk(riff_, FourCc("RIFF"), nullptr, image)) return error_.Fail("not a RIFF file (no \"RIFF\" chunk)");
  // Checks that the 4 form-type bytes lie inside the image before reading them.
  if (uint64_t{riff_.dataOffset} + 4 > size || ReadLe32(image, riff_.dataOffset) != FourCc("WAVE")) {
    return error_.Fail("not a WAVE file (no \"WAVE\" form type)");
  }
  if (!FindChunk(fmt_, FourCc("fmt "), &riff_, image)) return error_.Fail("no \"fmt \" chunk");
  // A 16-byte "fmt " copies 16 bytes; raw starts zeroed, so extraSize then reads as 0.
  const uint32_t n = std::min(fmt_.dataSize, kWaveFormatBytes);
  if (uint64_t{fmt_.dataOffset} + n > size) return error_.Fail("the \"fmt \" chunk runs past the end of the file");
  uint8_t raw[kWaveFormatBytes] = {};
  std::memcpy(raw, image.data() + fmt_.dataOffset, n);
  format_.formatTag = ReadLe16(raw);
  format_.channels = ReadLe16(raw + 2);
  format_.samplesPerSec = ReadLe32(raw, 4);
  format_.avgBytesPerSec = ReadLe32(raw, 8);
  format_.blockAlign = ReadLe16(raw + 12);
  format_.bitsPerSample = ReadLe16(raw + 14);
  format_.extraSize = ReadLe16(raw + 16);
  // Deliberate: a format without whole frames or with more channels than the device mixes is refused here.
  if (format_.blockAlign == 0) return error_.Fail("a block size of 0 bytes");
  if (format_.channels == 0 || format_.channels > kMaxWaveChannels) {
    return error_.Fail(std::to_string(format_.channels) + " channels (1 or 2 accepted)");
  }
  if (!FindChunk(data_, FourCc("data"), &riff_, image)) return error_.Fail("no \"data\" chunk");
  valid_ = true;
  return true;
}

std::span<const uint8_t> WaveFile::PcmBytes(uint32_t bytes) const {
  const std::span<const uint8_t> image = image_.Bytes();
  // Summing in 64 bits keeps a large request from wrapping past the size check.
  if (!valid_ || uint64_t{data_.dataOffset} + bytes > image.size()) return {};
  return image.subspan(data_.dataOffset, bytes);
}

std::vector<uint8_t> BuildWaveFile(const platform::PcmFormat& format, std::span<const uint8_t> pcm) {
  std::vector<uint8_t> out;
  auto u16 = [&out](uint32_t v) { AppendLe16(out, v); };
  auto u32 = [&out](uint32_t v) { AppendLe32(out, v); };
  // RIFF chunks keep even sizes: the pad counts in the RIFF size but not in the "data" size.
  const uint32_t pad = pcm.size() & 1;
  u32(FourCc("RIFF"));
  // 4 for "WAVE", 24 for the "fmt " header and body, 8 for the "data" header, then PCM and pad.
  // For example, 3 PCM bytes give 4+24+8+3+1 = 40.
  u32(static_cast<uint32_t>(4 + 24 + 8 + pcm.size() + pad));
  u32(FourCc("WAVE"));
  u32(FourCc("fmt "));
  u32(16);
  u16(format.formatTag);
  u16(format.channels);
  u32(format.samplesPerSec);
  // The average rate is derived from samplesPerSec × blockAlign; format.avgBytesPerSec is not
  // read.
  u32(format.samplesPerSec * format.blockAlign);
  u16(format.blockAlign);
  u16(format.bitsPerSample);
  u32(FourCc("data"));
  u32(static_cast<uint32_t>(pcm.size()));
  out.insert(out.end(), pcm.begin(), pcm.end());
  if (pad) out.push_back(0);
  return out;
}
