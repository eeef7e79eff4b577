// One full in-game step on a busy level: 512 unit slots in use, 8 AI slots
// chasing the player. The goal is under 2 % of the 20 ms the step simulates.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_world.h"
#include "world/contacts.h"
#include "world/game_step.h"

namespace {

void BM_GameStepBusyLevel(benchmark::State& state) {
  bench::BusyLevel level;
  if (!level.Ok()) {
    state.SkipWithError("the busy level did not load");
    return;
  }
  GameContext& ctx = level.Context();
  double units = 0.0, aiSlots = 0.0, seconds = 0.0;
  int64_t steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    level.Refill();
    units += level.UnitsInUse();
    aiSlots += level.ChasingSlots();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const int32_t t = TakeGameTime(ctx, 20);
    GameStep(ctx, t);
    CentreCameraOnUnit(ctx, ctx.PlayerSlot());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++steps;
  }
  if (steps == 0) return;
  state.counters["units"] = units / static_cast<double>(steps);
  state.counters["ai_slots"] = aiSlots / static_cast<double>(steps);
  // The step's share of the 20 ms it simulates, in per cent (goal: below 2).
  state.counters["pct_of_20ms"] = seconds / static_cast<double>(steps) / 20e-3 * 100.0;
}
BENCHMARK(BM_GameStepBusyLevel)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The contact pass alone, the step's largest part.
void BM_ContactsBusyLevel(benchmark::State& state) {
  bench::BusyLevel level;
  if (!level.Ok()) {
    state.SkipWithError("the busy level did not load");
    return;
  }
  for (auto _ : state) UpdateContacts(level.Context(), 20);
}
BENCHMARK(BM_ContactsBusyLevel)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
