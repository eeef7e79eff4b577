// skarnwar-data xm: renders a module through the game's own player and mixer
// (no sound device, no thread) into a 44100 Hz 16-bit stereo WAV file.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "audio/wave_file.h"
#include "audio/xm_player.h"
#include "core/byte_order.h"
#include "core/data_files.h"
#include "platform/files.h"
#include "platform/streamed_file.h"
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

// The WAV goes out as it is rendered: the header first (its sizes patched at
// the end), then the samples in blocks of about 64 KB. The bytes are those of
// BuildWaveFile over the whole song. Through a temporary file renamed over the
// target; a tool's output skips the folder sync.
class WavStream {
 public:
  bool Open(const std::string& path) {
    if (!file_.Open(path)) return false;
    const platform::PcmFormat format = platform::PcmFormat::Pcm(kChannels, kRate, 16);
    const std::vector<uint8_t> header = BuildWaveFile(format, {});
    headerBytes_ = header.size();
    return file_.Write(header);
  }
  bool Add(std::span<const int16_t> samples) {
    for (int16_t sample : samples) AppendLe16(pending_, static_cast<uint16_t>(sample));
    dataBytes_ += samples.size() * 2;
    return pending_.size() < kFlushBytes || Flush();
  }
  bool Finish() {
    if (!Flush()) return false;
    // The sizes BuildWaveFile gives: RIFF = 4 + 24 + 8 + data (16-bit frames keep it even).
    uint8_t riff[4], data[4];
    WriteLe32(riff, static_cast<uint32_t>(headerBytes_ - 8 + dataBytes_));
    WriteLe32(data, static_cast<uint32_t>(dataBytes_));
    return file_.WriteAt(4, riff) && file_.WriteAt(headerBytes_ - 4, data) && file_.Commit(false);
  }

 private:
  static constexpr size_t kFlushBytes = 64 * 1024;
  bool Flush() {
    const bool ok = file_.Write(pending_);
    pending_.clear();
    return ok;
  }
  platform::StreamedFile file_;
  std::vector<uint8_t> pending_;
  size_t headerBytes_ = 0;
  uint64_t dataBytes_ = 0;
};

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
  int64_t frames = 0;  // written so far
  int64_t endFrame = -1;
  XmPlayer* p = player.get();
  mixer.SetTickHandler([&frames, &endFrame, p, &mixer] {
    p->Tick();
    if (endFrame < 0 && p->State() == XmPlayer::kFinished) endFrame = frames + mixer.RenderOffset();
  });
  const int64_t limit = static_cast<int64_t>(seconds * kRate);
  std::vector<int16_t> block(kBlockFrames * kChannels);
  WavStream out;
  bool written = out.Open(files[1]);
  while (written && endFrame < 0 && frames < limit) {
    mixer.Render(block, kBlockFrames);
    int64_t keep = std::min<int64_t>(kBlockFrames, limit - frames);
    if (endFrame >= 0) keep = std::min(keep, endFrame - frames);
    written = out.Add(std::span(block).first(static_cast<size_t>(keep) * kChannels));
    frames += keep;
  }
  if (!written || !out.Finish()) {
    std::fprintf(stderr, "skarnwar-data xm: cannot write %s: %s\n", files[1].c_str(), platform::FileErrorText(errno).c_str());
    return 1;
  }
  std::printf("%s: %.3f s\n", files[1].c_str(), static_cast<double>(frames) / kRate);
  return 0;
}
