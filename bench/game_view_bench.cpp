// One frame of the game view (map, units, HUD) through the game's renderer on
// SDL's software renderer, against the same textured quads issued straight
// through SDL and against a bare present of one full-screen 800 x 600
// texture, all in the same run. Goals: within 1.2x of the straight path, and
// (with the map's layers drawn from their cached picture) within 1.2x of the
// bare present. `tile_by_tile` draws the map as it was before the cache.
// SDL's dummy driver hides what presenting to an X server costs; that, and
// the whole game beside a bare SDL loop, is bench/play_bench.sh's to measure.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench_world.h"
#include "core/input.h"
#include "display/display.h"
#include "frontend/frontend_state.h"
#include "frontend/hud.h"
#include "frontend/menu_list.h"
#include "frontend/screen.h"
#include "frontend/screen_resources.h"
#include "frontend/world_view.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "world/game_step.h"
#include "support/display_picture_services.h"
#include "world/headless_world_services.h"

namespace {

class BenchHost final : public ScreenHost {
 public:
  void SetScreen(ScreenId) override {}
  ScreenId CurrentScreen() const override { return ScreenId::InGame; }
  ScreenId PreviousScreen() const override { return ScreenId::InGame; }
  std::string_view StatusLine() const override { return {}; }
  void SetStatusLine(std::string_view) override {}
  int32_t CursorRow() const override { return 0; }
  void SetCursorRow(int32_t) override {}
  int32_t& ScreenTimer() override { return timer_; }
  bool EditorEnabled() const override { return false; }
  bool CheatsEnabled() const override { return false; }
  bool ExecuteMenuCommand(std::string_view) override { return false; }

 private:
  int32_t timer_ = 0;
};

void DrawGameView(ScreenContext& context) {
  context.display.Clear(0, 0, 0);
  DrawMap(context, false);
  DrawUnits(context, false);
  DrawHud(context);
  context.display.Flip(false);
}

void BM_GameViewFrame(benchmark::State& state) {
  const bool tileByTile = state.range(0) != 0;
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  platform::SystemScope system;
  ScopedGlobal<DataFiles> files;
  ScopedGlobal<Display> display;
  display->SetFullscreenFlag(false);
  if (!display->Init("Skarnwar", "skarnwar bench", 101, 800, 600, 32, "", false)) {
    state.SkipWithError("no display");
    return;
  }
  display->StartFade(0, kFadeToNormal);  // no overlay over the frame
  display->SetLayerPictureEnabled(!tileByTile);
  Input input;
  DisplayPictureServices services(*display);
  bench::BusyLevel level(&services);
  if (!level.Ok()) {
    state.SkipWithError("the busy level did not load");
    return;
  }
  ScopedGlobal<MenuList> menu;
  BenchHost host;
  ScreenResources resources;
  FrontendState frontend;
  PictureList& pictures = display->Pictures();
  pictures.Add(resources.Slot(kPicGameHud), "inGameHUD", "hud.bmp");
  pictures.Add(resources.Slot(kPicHudGoldbar), "inHudGoldbar", "hudgold.bmp");
  pictures.Add(resources.Slot(kPicHudPlus), "inHudPlus", "hudgoldplus.bmp");
  GameContext& ctx = level.Context();
  ScreenContext context{host, *display, input, nullptr, nullptr, level.GetWorld(), level.GetLevel(),
                        level.Units(), resources, frontend, *menu, &ctx};
  CentreCameraOnUnit(ctx, ctx.PlayerSlot());

  // The frame's quads, as the device received them (the first frame opens the scene).
  DrawGameView(context);
  std::vector<platform::LoggedQuad> quads;
  display->Device().SetQuadLog(&quads);
  DrawGameView(context);
  display->Device().SetQuadLog(nullptr);
  platform::RenderDevice& device = display->Device();
  // What the frame shows, as a checksum: a change to the drawing path that
  // should leave the picture alone must leave this number alone.
  display->CaptureNextFrame();
  DrawGameView(context);
  std::vector<uint32_t> shown;
  int shownW = 0, shownH = 0;
  uint32_t checksum = 2166136261u;
  if (display->TakeCapture(shown, shownW, shownH)) {
    for (const uint32_t p : shown) checksum = (checksum ^ (p & 0xffffffu)) * 16777619u;
  }

  // Both frames end in a present and leave a cleared output behind, as the
  // game's Flip does; they take turns going first so neither pays for the other.
  auto gameFrame = [&] { DrawGameView(context); };
  auto directFrame = [&] {
    device.DrawQuadsDirect(quads);
    device.Present();
    device.Clear();
  };
  // The bare program: one full-screen texture copied and presented.
  const std::vector<uint32_t> screenTexels(800 * 600, 0xff406080u);
  const auto screenTexture = device.CreateTexture(screenTexels, 800, 600);
  if (!screenTexture) {
    state.SkipWithError("no full-screen texture");
    return;
  }
  auto bareFrame = [&] {
    device.DrawQuad(*screenTexture, {0, 0, 800, 600}, {0, 0, 800, 600}, 0xffffffffu);
    device.Present();
    device.Clear();
  };
  // The three take turns going first so none pays for another.
  double seconds[3] = {0.0, 0.0, 0.0};
  int first = 0;
  for (auto _ : state) {
    for (int turn = 0; turn < 3; ++turn) {
      const int which = (first + turn) % 3;
      const auto t0 = std::chrono::steady_clock::now();
      if (which == 0) {
        gameFrame();
      } else if (which == 1) {
        directFrame();
      } else {
        bareFrame();
      }
      seconds[which] += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    first = (first + 1) % 3;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["quads"] = static_cast<double>(quads.size());
  state.counters["frame_checksum"] = static_cast<double>(checksum);
  state.counters["game_us"] = seconds[0] / n * 1e6;
  state.counters["direct_us"] = seconds[1] / n * 1e6;
  state.counters["bare_us"] = seconds[2] / n * 1e6;
  state.counters["ratio"] = seconds[1] > 0.0 ? seconds[0] / seconds[1] : 0.0;
  state.counters["ratio_bare"] = seconds[2] > 0.0 ? seconds[0] / seconds[2] : 0.0;
}
BENCHMARK(BM_GameViewFrame)->ArgName("tile_by_tile")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
