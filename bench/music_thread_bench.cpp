// The music thread's cost while a song plays: how often it wakes (the
// system's count of its switches) and its share of one core, over several
// runs of a few seconds, with min/median/max. A consumer thread takes the
// mixed sound at the pace of a sound card's callback (1024 frames at a time,
// as SDL asks for them), so the stream runs as in the game; gaps (the play
// cursor passing the music written) are counted too.
//
//   music_thread_bench [--runs N] [--seconds S] [FILE.xm]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "audio/stream_output.h"
#include "audio/xm_player.h"
#include "audio/xm_test_songs.h"
#include "platform/sound_device.h"
#include "platform/thread.h"

namespace {

constexpr uint32_t kCallbackFrames = 1024;
constexpr int kRate = 44100;

struct Figures {
  double wakeUpsPerSecond = 0;
  double cpuPercent = 0;
  uint64_t underruns = 0;
};

void Print(const char* what, std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::printf("%-24s %10.2f %10.2f %10.2f\n", what, values.front(), values[values.size() / 2], values.back());
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  double seconds = 3.0;
  std::string file;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = std::max(0.5, std::atof(argv[++i]));
    } else {
      file = argv[i];
    }
  }
  std::vector<uint8_t> song = xmtest::Write(xmtest::BusySong(8));
  if (!file.empty()) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", file.c_str());
      return 1;
    }
    song.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  platform::SoundDevice device;
  if (!device.Open(platform::SoundBackend::kManual)) return 1;
  ScopedGlobal<StreamOutput> stream;
  ScopedGlobal<XmPlayer> player;
  if (!player->InitOutput(&device) || !player->LoadAndStartData(file.empty() ? "busy.xm" : file, song)) {
    std::fprintf(stderr, "cannot play the song: %s\n", player->LastError().c_str());
    return 1;
  }
  player->SetLoopCount(-1);
  player->Resume();

  // The stand-in for the sound card's callback thread, measured the same way
  // as a yardstick for the music thread's figures.
  std::atomic<bool> done{false};
  std::atomic<uint64_t> cardSwitches{0}, cardCpu{0};
  std::thread card([&] {
    const auto period = std::chrono::microseconds(1'000'000LL * kCallbackFrames / kRate);
    auto next = std::chrono::steady_clock::now();
    const platform::ThreadUsage start = platform::CurrentThreadUsage();
    while (!done.load()) {
      device.Mix(kCallbackFrames);
      const platform::ThreadUsage now = platform::CurrentThreadUsage();
      cardSwitches.store(now.switches - start.switches);
      cardCpu.store(now.cpuMicroseconds - start.cpuMicroseconds);
      next += period;
      std::this_thread::sleep_until(next);
    }
  });

  std::vector<double> wakeUps, cpu, gaps, cardWakeUps, cardShare;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // settle
  for (int r = 0; r < runs; ++r) {
    const uint64_t w0 = stream->WakeUps(), c0 = stream->ThreadCpuMicroseconds(), u0 = stream->Underruns();
    const uint64_t s0 = cardSwitches.load(), k0 = cardCpu.load();
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    wakeUps.push_back(static_cast<double>(stream->WakeUps() - w0) / wall);
    cpu.push_back(static_cast<double>(stream->ThreadCpuMicroseconds() - c0) / 1e4 / wall);
    gaps.push_back(static_cast<double>(stream->Underruns() - u0));
    cardWakeUps.push_back(static_cast<double>(cardSwitches.load() - s0) / wall);
    cardShare.push_back(static_cast<double>(cardCpu.load() - k0) / 1e4 / wall);
  }
  done.store(true);
  card.join();
  player->Stop(true);
  stream->Shutdown();

  std::printf("music thread, %d runs of %.1f s          min     median        max\n", runs, seconds);
  Print("wake-ups per second", wakeUps);
  Print("CPU % of one core", cpu);
  Print("gaps (underruns)", gaps);
  Print("card thread wake-ups/s", cardWakeUps);
  Print("card thread CPU %", cardShare);
  return 0;
}
