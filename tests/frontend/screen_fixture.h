#pragma once
// The front-end screens on their own: a small world (the world tests'
// fixture), a display on SDL's dummy driver, scripted keys, the menu list,
// the rules' context and a host that records the screen changes and menu
// commands instead of acting on them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/input.h"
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
    display_.reset();
    system_.reset();
    WorldFixture::TearDown();
  }

  Display& Screen() { return display_->Get(); }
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

  std::unique_ptr<platform::SystemScope> system_;
  std::unique_ptr<ScopedGlobal<Display>> display_;
  Input input_;
  platform::ScriptedInputDevice* keys_ = nullptr;
  RecordingHost host_;
  ScreenResources resources_;
  FrontendState frontend_;
  MenuList menu_;
  std::unique_ptr<HeadlessWorldServices> services_;
  AIController ai_;
  std::unique_ptr<GameContext> rules_;
};

inline constexpr int kFire = DIK_RCONTROL;

}  // namespace frontend_test
