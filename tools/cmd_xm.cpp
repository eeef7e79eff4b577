// skarnwar-data xm: renders a module through the game's own player and mixer
// (no sound device, no thread) into a 44100 Hz 16-bit stereo WAV file.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/wave_file.h"
#include "audio/xm_player.h"
#include "core/byte_order.h"
#include "core/data_files.h"
#include "platform/files.h"
#include "tools/commands.h"

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kBlockFrames = 1102;
constexpr double kDefaultSeconds = 600.0;  // a song that loops by itself needs a limit

int Usage() {
  std::fprintf(stderr,
               "usage: skarnwar-data xm IN.xm OUT.wav [--loops N] [--seconds S]\n"
               "  --loops N    repeat the song N more times (-1: until --seconds)\n"
               "  --seconds S  stop after S seconds (default 600)\n");
  return 2;
}

bool WriteWav(const std::string& path, const std::vector<int16_t>& pcm) {
  std::vector<uint8_t> bytes;
  bytes.reserve(pcm.size() * 2);
  for (int16_t sample : pcm) AppendLe16(bytes, static_cast<uint16_t>(sample));
  const platform::PcmFormat format = platform::PcmFormat::Pcm(kChannels, kRate, 16);
  return platform::WriteHostFileAtomically(path, BuildWaveFile(format, bytes));
}

}  // namespace

int CmdXm(int argc, char** argv) {
  std::vector<std::string> files;
  int loops = 0;
  double seconds = kDefaultSeconds;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--loops" || arg == "--seconds") && i + 1 < argc) {
      char* end = nullptr;
      if (arg == "--loops") {
        loops = static_cast<int>(std::strtol(argv[++i], &end, 10));
      } else {
        seconds = std::strtod(argv[++i], &end);
      }
      if (!end || *end != '\0') return Usage();
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2 || loops < -1 || !(seconds >= 0)) return Usage();

  std::vector<uint8_t> image;
  if (!platform::ReadHostFile(files[0], DataFiles::kMaxFileSize, image)) {
    std::fprintf(stderr, "skarnwar-data xm: cannot read %s: %s\n", files[0].c_str(), std::strerror(errno));
    return 1;
  }

  auto player = std::make_unique<XmPlayer>();
  Mixer& mixer = player->GetMixer();
  mixer.SetOutputFormat(kBlockFrames, kChannels, kRate);
  if (!player->LoadAndStartData(files[0], image)) {
    std::fprintf(stderr, "skarnwar-data xm: %s: %s\n", files[0].c_str(),
                 player->LastError().empty() ? "cannot be played" : player->LastError().c_str());
    return 1;
  }
  player->SetLoopCount(loops);
  player->Resume();

  // The song's end falls on a tick inside a block; note its frame to cut there.
  std::vector<int16_t> pcm;
  int64_t end_frame = -1;
  XmPlayer* p = player.get();
  mixer.SetTickHandler([&pcm, &end_frame, p, &mixer] {
    p->Tick();
    if (end_frame < 0 && p->State() == XmPlayer::kFinished)
      end_frame = static_cast<int64_t>(pcm.size() / kChannels) + mixer.RenderOffset();
  });
  const int64_t limit = static_cast<int64_t>(seconds * kRate);
  std::vector<int16_t> block(kBlockFrames * kChannels);
  pcm.reserve(static_cast<size_t>(std::min<int64_t>(limit, int64_t{kRate} * 300) + kBlockFrames) * kChannels);
  while (end_frame < 0 && static_cast<int64_t>(pcm.size() / kChannels) < limit) {
    mixer.Render(block, kBlockFrames);
    pcm.insert(pcm.end(), block.begin(), block.end());
  }
  int64_t frames = static_cast<int64_t>(pcm.size() / kChannels);
  if (end_frame >= 0) frames = std::min(frames, end_frame);
  frames = std::min(frames, limit);
  pcm.resize(static_cast<size_t>(frames) * kChannels);
  if (!WriteWav(files[1], pcm)) {
    std::fprintf(stderr, "skarnwar-data xm: cannot write %s\n", files[1].c_str());
    return 1;
  }
  std::printf("%s: %.3f s\n", files[1].c_str(), static_cast<double>(frames) / kRate);
  return 0;
}
