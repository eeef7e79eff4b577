#pragma once
// RIFF WAVE effects: the "fmt " format and the "data" chunk of one file image.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/data_files.h"
#include "core/load_error.h"
#include "platform/sound_device.h"

// One chunk found by WaveFile::FindChunk.
struct WaveChunk {
  uint32_t id = 0;  // the four bytes as stored, read as one little-endian value
  const WaveChunk* parent = nullptr;
  uint32_t dataOffset = 0;  // where the chunk's data begins (8 bytes after its header)
  uint32_t dataSize = 0;    // as the header declares it
  bool found = false;
};

// Four characters as the 32-bit value they make when read from a file.
constexpr uint32_t FourCc(const char (&s)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24;
}

inline constexpr uint32_t kWaveFormatBytes = 18;  // the stored WAVEFORMATEX
inline constexpr uint16_t kMaxWaveChannels = 2;

// A plain PCM RIFF WAVE file: "fmt " of 16 bytes, then "data" (a pad byte after odd sizes).
std::vector<uint8_t> BuildWaveFile(const platform::PcmFormat& format, std::span<const uint8_t> pcm);

class WaveFile {
 public:
  // Reads the whole file "path" through DataFiles::LoadFile (no prefix added) and parses it.
  bool Load(std::string_view path);
  // Takes an image already in memory (tools, tests) and parses it.
  bool SetImage(FileData image);
  bool Parse();

  // Walks the chunks below parent (the whole image without one) for id.
  // Offsets are walked in 64 bits, so no declared size can wrap the walk.
  static bool FindChunk(WaveChunk& record, uint32_t id, const WaveChunk* parent,
                        std::span<const uint8_t> image);

  bool IsValid() const { return valid_; }
  // Why the last Load, SetImage or Parse refused the file; empty after a success.
  const std::string& LastError() const { return error_.Text(); }
  const platform::PcmFormat& Format() const { return format_; }
  const WaveChunk& DataChunk() const { return data_; }
  std::span<const uint8_t> Image() const { return image_.Bytes(); }
  uint32_t FileSize() const { return image_.Size(); }
  // bytes of PCM from the "data" chunk's start; empty when they would run past the file's end.
  std::span<const uint8_t> PcmBytes(uint32_t bytes) const;

 private:
  platform::PcmFormat format_;
  WaveChunk riff_, fmt_, data_;
  bool valid_ = false;
  FileData image_;
  LoadError error_;
};
