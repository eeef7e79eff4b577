#pragma once
// Helpers of the sound tests: where effects go in the scratch folder, a tiny RIFF WAVE
// writer that can also write damaged files, and Ogg Vorbis files made with
// the system's encoder.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "support/scratch_dir.h"

namespace sound_test {

// Where the game looks for an effect: data\sound\ under the scratch folder
// (made with ScratchDir dir{"data/sound"}).
inline std::filesystem::path SoundPath(const ScratchDir& dir, const std::string& name) {
  return dir / "data" / "sound" / name;
}

struct Chunk {
  Chunk(std::string chunkId, std::vector<uint8_t> chunkData, std::optional<uint32_t> declared = {},
        bool padOdd = false)
      : id(std::move(chunkId)), data(std::move(chunkData)), size(declared), pad(padOdd) {}
  std::string id;                // four characters
  std::vector<uint8_t> data;
  std::optional<uint32_t> size;  // the declared size when it should lie
  bool pad;                      // add a pad byte after odd data
};

inline std::vector<uint8_t> FmtData(uint16_t channels, uint32_t rate, uint16_t bits,
                                    std::optional<uint16_t> blockAlign = {}, bool withExtra = false) {
  std::vector<uint8_t> d;
  const uint16_t align = blockAlign.value_or(static_cast<uint16_t>(channels * bits / 8));
  AppendLe16(d, 1);
  AppendLe16(d, channels);
  AppendLe32(d, rate);
  AppendLe32(d, rate * align);
  AppendLe16(d, align);
  AppendLe16(d, bits);
  if (withExtra) AppendLe16(d, 0x1234);
  return d;
}

inline std::vector<uint8_t> Riff(const std::vector<Chunk>& chunks, const char* form = "WAVE") {
  std::vector<uint8_t> body(form, form + 4);
  for (const Chunk& c : chunks) {
    body.insert(body.end(), c.id.begin(), c.id.end());
    AppendLe32(body, c.size.value_or(static_cast<uint32_t>(c.data.size())));
    body.insert(body.end(), c.data.begin(), c.data.end());
    if (c.pad && c.data.size() % 2) body.push_back(0);
  }
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  AppendLe32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A sine tone of 16-bit samples (interleaved when stereo).
inline std::vector<uint8_t> Tone16(uint32_t frames, uint16_t channels, uint32_t rate, double hz) {
  std::vector<uint8_t> out;
  for (uint32_t i = 0; i < frames; ++i) {
    const double v = std::sin(2 * M_PI * hz * i / rate) * 12000.0;
    for (uint16_t c = 0; c < channels; ++c) AppendLe16(out, static_cast<uint16_t>(static_cast<int16_t>(c ? -v : v)));
  }
  return out;
}

// Noise of 16-bit samples: it compresses badly, so an encoded file has many pages.
inline std::vector<uint8_t> Noise16(uint32_t frames, uint16_t channels) {
  std::vector<uint8_t> out;
  uint32_t state = 12345;
  for (uint32_t i = 0; i < frames * channels; ++i) {
    state = state * 1103515245u + 12345u;
    AppendLe16(out, (state >> 16) & 0x3FFF);
  }
  return out;
}

inline std::vector<uint8_t> SimpleWave(uint16_t channels, uint32_t rate, uint16_t bits,
                                       const std::vector<uint8_t>& pcm) {
  return Riff({{"fmt ", FmtData(channels, rate, bits)}, {"data", pcm}});
}

inline bool HaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Encodes a 16-bit WAVE file with Debian's oggenc (package vorbis-tools).
inline bool EncodeOgg(const std::filesystem::path& wav, const std::filesystem::path& ogg) {
  const std::string command = "oggenc -Q --serial 7 -q 3 -o '" + ogg.string() + "' '" + wav.string() + "'";
  return std::system(command.c_str()) == 0;
}

// Raw signed 16-bit little-endian PCM as Debian's oggdec decodes it.
inline std::vector<uint8_t> DecodeOggReference(const std::filesystem::path& ogg) {
  const std::filesystem::path raw = ogg.string() + ".raw";
  const std::string command = "oggdec -Q --raw -b 16 -e 0 -s 1 -o '" + raw.string() + "' '" + ogg.string() + "'";
  if (std::system(command.c_str()) != 0) return {};
  return ReadBytes(raw);
}

}  // namespace sound_test
