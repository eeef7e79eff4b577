// skarnwar-data sound IN OUT.wav: decodes a RIFF WAVE or Ogg Vorbis effect from
// disk with the game's own decoders, chosen by the name as the game chooses
// them, and writes it as a plain PCM WAVE file.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "audio/ogg_file.h"
#include "audio/sound_buffer.h"
#include "audio/wave_file.h"
#include "core/data_files.h"
#include "platform/allocation.h"
#include "platform/files.h"
#include "tools/commands.h"

namespace {

bool ReadImage(const char* path, FileData& out) {
  std::vector<uint8_t> bytes;
  if (!platform::ReadHostFile(path, DataFiles::kMaxFileSize, bytes)) return false;
  bytes.reserve(bytes.size() + 1);
  out = FileData(std::move(bytes));
  return true;
}

bool DecodeOgg(FileData image, platform::PcmFormat& format, std::vector<uint8_t>& pcm) {
  OggFile ogg;
  if (!ogg.SetImage(std::move(image))) return false;
  format = ogg.Format();
  return platform::TryAllocating([&] { pcm.assign(ogg.PcmSize(), 0); }) && ogg.Decode(pcm);
}

bool DecodeWave(FileData image, platform::PcmFormat& format, std::vector<uint8_t>& pcm) {
  WaveFile wave;
  if (!wave.SetImage(std::move(image))) return false;
  format = wave.Format();
  if (format.formatTag != platform::kFormatPcm ||
      (format.bitsPerSample != 8 && format.bitsPerSample != 16)) {
    return false;
  }
  const uint32_t declared = wave.DataChunk().dataSize;
  const std::span<const uint8_t> data = wave.PcmBytes(declared);
  if (data.size() != declared) return false;
  const uint32_t whole = declared - declared % format.blockAlign;
  if (whole == 0) return false;
  return platform::TryAllocating([&] { pcm.assign(data.begin(), data.begin() + whole); });
}

}  // namespace

int CmdSound(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: skarnwar-data sound IN OUT.wav\n");
    return 2;
  }
  FileData image;
  if (!ReadImage(argv[1], image)) {
    std::fprintf(stderr, "sound: cannot read %s\n", argv[1]);
    return 1;
  }
  // A file the game would read as the other kind is refused, as it is silent
  // there. The game asks by a name ending in "ogg" and finds the file under
  // any letter case, so the ending counts here in any case.
  std::string lower(argv[1]);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const bool isOgg = IsOggName(lower);
  platform::PcmFormat format;
  std::vector<uint8_t> pcm;
  const bool ok = isOgg ? DecodeOgg(std::move(image), format, pcm) : DecodeWave(std::move(image), format, pcm);
  if (!ok) {
    std::fprintf(stderr, "sound: %s is not a playable %s file\n", argv[1], isOgg ? "Ogg Vorbis" : "RIFF WAVE");
    return 1;
  }
  if (!platform::WriteHostFileAtomically(argv[2], BuildWaveFile(format, pcm))) {
    std::fprintf(stderr, "sound: cannot write %s: %s\n", argv[2], platform::FileErrorText(errno).c_str());
    return 1;
  }
  std::printf("%s: %u Hz, %u channel(s), %u bits, %zu frames\n", argv[1], format.samplesPerSec,
              format.channels, format.bitsPerSample, pcm.size() / format.blockAlign);
  return 0;
}
