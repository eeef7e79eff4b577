#pragma once
// The front-end screens on their own: a small world (the world tests'
// fixture), a display on SDL's dummy driver, scripted keys, the menu list,
// the rules' context and a host that records the screen changes and menu
// commands instead of acting on them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/input.h"
#include "core/variant.h"
#include "display/display.h"
#include "frontend/frontend_state.h"
#include "frontend/menu_list.h"
#include "frontend/screen.h"
#include "frontend/screen_resources.h"
#include "platform/key_codes.h"
#include "platform/scripted_input_device.h"
#include "platform/window.h"
#include "world/ai_controller.h"
#include "world/game_context.h"
#include "world/headless_world_services.h"
#include "world/world_fixture.h"

#include "support/display_picture_services.h"
#include "support/fake_screen_host.h"

namespace frontend_test {

using RecordingHost = FakeScreenHost;

class ScreenFixture : public world_test::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    WriteLevel();
    ASSERT_TRUE(MakeGame());
    system_ = std::make_unique<platform::SystemScope>();
    display_ = std::make_unique<ScopedGlobal<Display>>();
    Screen().SetFullscreenFlag(false);
    ASSERT_TRUE(Screen().Init("Skarnwar", "skarnwar test", 101, 800, 600, 32, "", false));
    auto device = std::make_unique<platform::ScriptedInputDevice>();
    keys_ = device.get();
    ASSERT_TRUE(input_.Init(std::move(device), 0, 0, 800, 600));
    input_.SetActive(true, false);
    services_ = std::make_unique<HeadlessWorldServices>();
    ai_.SetLinks(units_.get(), level_.get(), services_.get());
    rules_ = std::make_unique<GameContext>(GameContext{*units_, GameMap(), *level_, world_->Get(), stats_->Get(),
                                                       table_->Get(), *services_, ai_});
  }
  void TearDown() override {
    rules_.reset();
    level_.reset();  // its pictures may lie in the display's registry
    display_.reset();
    system_.reset();
    WorldFixture::TearDown();
  }

  Display& Screen() { return display_->Get(); }
  // Loads the fixture's level with its tile picture in the display's registry,
  // where the view draws it from; the level gives it back there when it goes.
  bool LoadLevelForTheView() {
    levelPictures_ = std::make_unique<DisplayPictureServices>(Screen());
    LevelContext context = level_->Context();
    context.services = levelPictures_.get();
    level_->SetContext(context);
    return level_->Load("data\\test.lev");
  }
  ScreenContext Context() {
    return ScreenContext{host_,      Screen(),   input_,  nullptr, nullptr,       world_->Get(), *level_,
                         *units_,    resources_, frontend_, menu_, rules_.get()};
  }
  // One frame of a screen with these keys held (pressed in this frame).
  void Run(::Screen& screen, uint32_t ms, std::initializer_list<int> keys = {}) {
    for (int key : keys) keys_->SetKey(key, true);
    input_.Update(nullptr, ms);
    Screen().Fade().Update(static_cast<int32_t>(ms));
    ScreenContext context = Context();
    screen.Frame(context, ms, false);
    for (int key : keys) keys_->SetKey(key, false);
    if (keys.size() != 0) input_.Update(nullptr, 0);
  }
  // Frames of `ms` each until `total` milliseconds have passed.
  void RunFor(::Screen& screen, uint32_t ms, uint32_t total) {
    for (uint32_t t = 0; t < total; t += ms) Run(screen, ms);
  }
  int32_t Presented() { return Screen().GetFramesThisPeriod(); }
  // What frames read back need: the fade at rest (the main program's display
  // starts behind an opaque white veil) and the first scene open.
  void OpenFirstScene() {
    Screen().StartFade(0, kFadeToNormal);
    Screen().Flip(false);
  }
  // The logical screen of the frame `present` presents, as 0xRRGGBB.
  std::vector<uint32_t> Shown(const std::function<void()>& present) {
    Screen().CaptureNextFrame();
    present();
    std::vector<uint32_t> argb;
    int w = 0, h = 0;
    EXPECT_TRUE(Screen().TakeCapture(argb, w, h)) << "nothing was presented";
    const int width = Screen().GetWidth(), height = Screen().GetHeight();
    std::vector<uint32_t> logical(size_t(width) * size_t(height), 0);
    if (argb.empty()) return logical;
    const int scale = w / width;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        logical[size_t(y) * width + x] = argb[size_t(y * scale) * size_t(w) + size_t(x * scale)] & 0xffffffu;
      }
    }
    return logical;
  }

  std::unique_ptr<platform::SystemScope> system_;
  std::unique_ptr<ScopedGlobal<Display>> display_;
  Input input_;
  platform::ScriptedInputDevice* keys_ = nullptr;
  RecordingHost host_;
  ScreenResources resources_;
  FrontendState frontend_;
  MenuList menu_;
  std::unique_ptr<HeadlessWorldServices> services_;
  std::unique_ptr<DisplayPictureServices> levelPictures_;
  AIController ai_;
  std::unique_ptr<GameContext> rules_;
};

inline constexpr int kFire = DIK_RCONTROL;

// The second program's display in the game's own 400 x 300 mode of
// `bitDepth` (the fixture's is 800 x 600), the size the world's view is cut
// for; the main program's display shows 400 x 300 at any depth already.
template <class D>
bool UseGameMode(D& display, int32_t bitDepth = 32) {
  if constexpr (kSoftwareSurfaceDisplay) {
    return display.SetScreenMode(400, 300, bitDepth);
  } else {
    return display.GetWidth() == 400 && display.GetHeight() == 300;
  }
}

}  // namespace frontend_test
