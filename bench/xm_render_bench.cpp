// XM rendering speed: seconds of music rendered per second of CPU time,
// through the game's own player and mixer, for each module given on the
// command line (or a default set of generated songs of 4 to 32 channels).
// When openmpt123 is installed, the same modules are rendered by it in the
// same run (44100 Hz, 16-bit stereo, its 4-tap filter, raw PCM to a pipe) for
// a side-by-side figure.
//
//   xm_render_bench [--seconds S] [--no-openmpt] [FILE.xm ...]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "audio/xm_player.h"
#include "audio/xm_test_songs.h"

namespace {

constexpr int kRate = 44100;
constexpr int kChunk = 1102;
constexpr int kPasses = 3;  // the best of three passes is reported
constexpr double kDefaultSeconds = 180.0;

struct Module {
  std::string name;
  std::vector<uint8_t> bytes;
};

double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

// Renders the song once to its end (or the limit); returns the music seconds
// and the CPU seconds the render took, or false when the module is refused.
bool RenderOurs(const Module& m, double limit_seconds, double& music, double& cpu) {
  auto player = std::make_unique<XmPlayer>();
  Mixer& mixer = player->GetMixer();
  mixer.SetOutputFormat(kChunk, 2, kRate);
  if (!player->LoadAndStartData(m.name, m.bytes)) return false;
  player->SetLoopCount(0);
  player->Resume();
  std::vector<int16_t> block(kChunk * 2);
  const int64_t limit = static_cast<int64_t>(limit_seconds * kRate);
  int64_t frames = 0;
  const double start = ProcessCpuSeconds();
  while (player->State() != XmPlayer::kFinished && frames < limit) {
    mixer.Render(block, kChunk);
    frames += kChunk;
  }
  cpu = ProcessCpuSeconds() - start;
  music = static_cast<double>(frames) / kRate;
  return true;
}

// Runs openmpt123 on the file with its output into /dev/null; returns the
// child's CPU seconds, or a negative value when it could not be run.
double RenderOpenMpt(const std::string& path, double seconds) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    const std::string end = std::to_string(seconds);
    execlp("openmpt123", "openmpt123", "--batch", "--quiet", "--stdout", "--no-float", "--samplerate", "44100",
           "--filter", "4", "--end-time", end.c_str(), "--", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec * 1e-6;
}

bool HaveOpenMpt() { return std::system("command -v openmpt123 >/dev/null 2>&1") == 0; }

// Generated songs: the busy test song, its two patterns repeated for about
// half a minute of music.
std::vector<Module> DefaultModules() {
  std::vector<Module> out;
  for (int channels : {4, 8, 16, 28, 32}) {
    xmtest::Module m = xmtest::BusySong(channels, channels % 8 != 4);
    std::vector<uint8_t> orders;
    for (int i = 0; i < 16; ++i) orders.push_back(static_cast<uint8_t>(i % 2));
    m.orders = orders;
    out.push_back({"generated-" + std::to_string(channels) + "ch.xm", xmtest::Write(m)});
  }
  return out;
}

int Channels(const Module& m) { return m.bytes.size() >= 70 ? m.bytes[68] | m.bytes[69] << 8 : 0; }

}  // namespace

int main(int argc, char** argv) {
  double limit = kDefaultSeconds;
  bool openmpt = true;
  std::vector<Module> modules;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seconds" && i + 1 < argc) {
      limit = std::atof(argv[++i]);
    } else if (arg == "--no-openmpt") {
      openmpt = false;
    } else {
      std::ifstream in(arg, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "cannot read %s\n", arg.c_str());
        return 1;
      }
      modules.push_back({arg, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})});
    }
  }
  if (modules.empty()) modules = DefaultModules();
  openmpt = openmpt && HaveOpenMpt();
  namespace fs = std::filesystem;
  const fs::path scratch = fs::temp_directory_path() / ("xm_render_bench_" + std::to_string(getpid()));
  fs::create_directories(scratch);

  std::printf("%-28s %4s %8s %12s %12s %8s\n", "module", "ch", "music s", "ours mus/cpu", "mpt mus/cpu",
              "ours/mpt");
  double ours_music = 0, ours_cpu = 0, mpt_cpu_total = 0;
  for (const Module& m : modules) {
    double music = 0, best = 1e30;
    bool ok = true;
    for (int pass = 0; pass < kPasses && ok; ++pass) {
      double cpu = 0;
      ok = RenderOurs(m, limit, music, cpu);
      best = std::min(best, cpu);
    }
    const std::string shown = fs::path(m.name).filename().string();
    if (!ok) {
      std::printf("%-28s refused\n", shown.c_str());
      continue;
    }
    ours_music += music;
    ours_cpu += best;
    const double ours_rate = music / std::max(best, 1e-9);
    double mpt_best = -1;
    if (openmpt) {
      const fs::path file = scratch / shown;
      std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(m.bytes.data()),
                                                  static_cast<std::streamsize>(m.bytes.size()));
      for (int pass = 0; pass < kPasses; ++pass) {
        const double cpu = RenderOpenMpt(file.string(), music);
        if (cpu >= 0 && (mpt_best < 0 || cpu < mpt_best)) mpt_best = cpu;
      }
    }
    if (mpt_best > 0) {
      mpt_cpu_total += mpt_best;
      const double mpt_rate = music / mpt_best;
      std::printf("%-28s %4d %8.1f %12.0f %12.0f %8.2f\n", shown.c_str(), Channels(m), music, ours_rate, mpt_rate,
                  ours_rate / mpt_rate);
    } else {
      std::printf("%-28s %4d %8.1f %12.0f %12s %8s\n", shown.c_str(), Channels(m), music, ours_rate, "-", "-");
    }
  }
  if (ours_cpu > 0) {
    std::printf("all: %.1f s of music, ours %.0f music s per CPU s", ours_music, ours_music / ours_cpu);
    if (mpt_cpu_total > 0) std::printf(", openmpt123 %.0f", ours_music / mpt_cpu_total);
    std::printf("\n");
  }
  std::error_code ec;
  fs::remove_all(scratch, ec);
  return 0;
}
