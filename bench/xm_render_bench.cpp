// XM rendering speed: seconds of music rendered per second of CPU, on an
// 8-channel module generated here (looping samples, slides, vibrato,
// envelopes), through the game's own player and mixer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/xm_player.h"
#include "core/byte_order.h"

namespace {

std::vector<uint8_t> MakeModule(int channels) {
  std::vector<uint8_t> f;
  const char id[] = "Extended Module: ";
  f.insert(f.end(), id, id + 17);
  f.resize(37, ' ');
  f.push_back(0x1A);
  f.resize(58, 0);
  AppendLe16(f, 0x0104);
  AppendLe32(f, 276);
  AppendLe16(f, 1);  // song length
  AppendLe16(f, 0);
  AppendLe16(f, channels);
  AppendLe16(f, 1);  // patterns
  AppendLe16(f, 1);  // instruments
  AppendLe16(f, 1);  // linear
  AppendLe16(f, 6);
  AppendLe16(f, 125);
  f.resize(336, 0);
  // One 64-row pattern: a note on every channel every 4 rows, with effects.
  std::vector<uint8_t> packed;
  const uint8_t effects[][2] = {{0x4, 0x46}, {0xA, 0x02}, {0x0, 0x37}, {0x1, 0x01}, {0x7, 0x44}, {0x0, 0x00}};
  for (int row = 0; row < 64; ++row) {
    for (int c = 0; c < channels; ++c) {
      if (row % 4 == c % 4) {
        const auto& e = effects[(row + c) % 6];
        packed.insert(packed.end(), {0x9F, static_cast<uint8_t>(37 + (row + c * 5) % 36), 1,
                                     static_cast<uint8_t>(0x20 + c * 4), e[0], e[1]});
      } else {
        packed.push_back(0x80);
      }
    }
  }
  AppendLe32(f, 9);
  f.push_back(0);
  AppendLe16(f, 64);
  AppendLe16(f, packed.size());
  f.insert(f.end(), packed.begin(), packed.end());
  // One instrument with a volume envelope and one looping 16-bit sample.
  const size_t start = f.size();
  AppendLe32(f, 263);
  f.resize(start + 27, 0);
  AppendLe16(f, 1);
  AppendLe32(f, 40);
  f.resize(start + 129, 0);
  const uint16_t env[][2] = {{0, 64}, {20, 40}, {60, 30}, {200, 0}};
  for (const auto& p : env) {
    AppendLe16(f, p[0]);
    AppendLe16(f, p[1]);
  }
  f.resize(start + 225, 0);
  f[start + 225] = 4;
  f[start + 227] = 2;  // sustain point
  f[start + 233] = 3;  // on, sustain
  f.resize(start + 239, 0);
  AppendLe16(f, 500);
  f.resize(start + 263, 0);
  const int frames = 2000;
  AppendLe32(f, frames * 2);
  AppendLe32(f, 0);
  AppendLe32(f, frames * 2);
  f.insert(f.end(), {64, 0, 0x11, 128, 0, 0});
  f.resize(f.size() + 22, 0);
  int previous = 0;
  for (int i = 0; i < frames; ++i) {
    const int v = static_cast<int>(12000 * std::sin(i * 2 * 3.14159265 / 50) + 3000 * std::sin(i * 2 * 3.14159265 / 7));
    AppendLe16(f, static_cast<uint16_t>(v - previous));
    previous = v;
  }
  return f;
}

void BM_XmRender(benchmark::State& state) {
  const int channels = static_cast<int>(state.range(0));
  const std::vector<uint8_t> module = MakeModule(channels);
  XmPlayer player;
  player.GetMixer().SetOutputFormat(1102, 2, 44100);
  if (!player.LoadAndStartData("bench.xm", module)) {
    state.SkipWithError("module refused");
    return;
  }
  player.SetLoopCount(-1);
  player.Resume();
  std::vector<int16_t> block(1102 * 2);
  int64_t frames = 0;
  for (auto _ : state) {
    player.GetMixer().Render(block, 1102);
    benchmark::DoNotOptimize(block.data());
    frames += 1102;
  }
  // Seconds of music per second of CPU time.
  state.counters["music_s_per_cpu_s"] =
      benchmark::Counter(static_cast<double>(frames) / 44100.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_XmRender)->Arg(4)->Arg(8)->Arg(32);

}  // namespace

BENCHMARK_MAIN();
