// The WAV and Ogg Vorbis effect decoders over arbitrary bytes; the first byte
// chooses the decoder.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "audio/ogg_file.h"
#include "audio/wave_file.h"
#include "core/data_files.h"

namespace {

// Largest PCM buffer the Ogg branch allocates: 1 << 24 bytes (16 MiB); a larger claimed size skips
// decoding.
constexpr uint32_t kMaxDecodedBytes = 1u << 24;

// Copies the input into a fresh buffer one byte longer that ends in '\0'; the size handed to
// FileData leaves that byte out.
FileData Image(const uint8_t* data, size_t size) {
  auto bytes = std::make_unique<char[]>(size + 1);
  if (size) std::memcpy(bytes.get(), data, size);
  bytes[size] = '\0';
  return FileData(std::move(bytes), static_cast<uint32_t>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // Only the low bit of the first byte picks the decoder (odd means Ogg); that byte is then
  // dropped from the input.
  const bool ogg = data[0] & 1;
  ++data;
  --size;
  if (ogg) {
    OggFile file;
    if (file.SetImage(Image(data, size)) && file.PcmSize() <= kMaxDecodedBytes) {
      std::vector<uint8_t> pcm(file.PcmSize());
      file.Decode(pcm);
    }
  } else {
    WaveFile file;
    if (file.SetImage(Image(data, size))) file.Parse();
  }
  return 0;
}
