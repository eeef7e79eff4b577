// One frame of the game view (map, units, HUD) through the game's renderer on
// SDL's software renderer, against the same textured quads issued straight
// through SDL in the same run. Goal: within 1.2x of the straight path.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench_world.h"
#include "core/input.h"
#include "display/display.h"
#include "editors/editor_state.h"
#include "frontend/frontend_state.h"
#include "frontend/hud.h"
#include "frontend/menu_list.h"
#include "frontend/screen.h"
#include "frontend/screen_resources.h"
#include "frontend/world_view.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "world/game_step.h"
#include "world/headless_world_services.h"

namespace {

// The headless services with the level's pictures in the display's registry,
// where the game view draws them from.
class DisplayPictureServices final : public HeadlessWorldServices {
 public:
  explicit DisplayPictureServices(Display& display) : display_(display) {}
  int32_t AddPicture(std::string_view name, std::string_view file, bool keepPixels) override {
    return display_.Pictures().Add(name, file, keepPixels);
  }
  void ReleasePicture(int32_t& slot) override {
    display_.Pictures().Release(slot);
    slot = -1;
  }
  bool PictureSize(int32_t slot, int32_t& width, int32_t& height) override {
    return display_.Pictures().GetSize(slot, width, height);
  }
  bool PicturePixelsOf(int32_t, PicturePixels&) override { return false; }

 private:
  Display& display_;
};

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
  EditorState editor;
  PictureList& pictures = display->Pictures();
  pictures.Add(resources.Slot(kPicGameHud), "inGameHUD", "hud.bmp");
  pictures.Add(resources.Slot(kPicHudGoldbar), "inHudGoldbar", "hudgold.bmp");
  pictures.Add(resources.Slot(kPicHudPlus), "inHudPlus", "hudgoldplus.bmp");
  GameContext& ctx = level.Context();
  ScreenContext context{host, *display, input, nullptr, nullptr, level.GetWorld(), level.GetLevel(),
                        level.Units(), resources, frontend, editor, *menu, &ctx};
  CentreCameraOnUnit(ctx, ctx.PlayerSlot());

  // The frame's quads, as the device received them (the first frame opens the scene).
  DrawGameView(context);
  std::vector<platform::LoggedQuad> quads;
  display->Device().SetQuadLog(&quads);
  DrawGameView(context);
  display->Device().SetQuadLog(nullptr);
  platform::RenderDevice& device = display->Device();

  // Both frames end in a present and leave a cleared output behind, as the
  // game's Flip does; they take turns going first so neither pays for the other.
  auto gameFrame = [&] { DrawGameView(context); };
  auto directFrame = [&] {
    device.DrawQuadsDirect(quads);
    device.Present();
    device.Clear();
  };
  double gameSeconds = 0.0, directSeconds = 0.0;
  bool gameFirst = true;
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool game = (turn == 0) == gameFirst;
      const auto t0 = std::chrono::steady_clock::now();
      if (game) {
        gameFrame();
      } else {
        directFrame();
      }
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      (game ? gameSeconds : directSeconds) += s;
    }
    gameFirst = !gameFirst;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["quads"] = static_cast<double>(quads.size());
  state.counters["game_us"] = gameSeconds / n * 1e6;
  state.counters["direct_us"] = directSeconds / n * 1e6;
  state.counters["ratio"] = directSeconds > 0.0 ? gameSeconds / directSeconds : 0.0;
}
BENCHMARK(BM_GameViewFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
