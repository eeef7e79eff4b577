// The second program's frame: the tick clock's elapsed time, the display
// upkeep on the time limited to 30 ms, nothing for a frame of 0 ms.
#include <gtest/gtest.h>

#include "core/variant.h"

// The second program's own application object: built in its test program only.
#if SKARNWAR_DD

#include <memory>

#include "core/app_error.h"
#include "core/data_files.h"
#include "app/dd_application.h"
#include "app/game.h"
#include "app/game_globals.h"
#include "frontend/menu_list.h"
#include "core/input.h"
#include "display/display.h"
#include "platform/clock.h"
#include "platform/scripted_input_device.h"

namespace {

class DdApplicationTest : public ::testing::Test, protected GameGlobals {
 protected:
  void SetUp() override {
    clock_.SetMilliseconds(0x3fff0);  // the tick count is 0xfff0
    ASSERT_TRUE(input_->Init(std::make_unique<platform::ScriptedInputDevice>(), 0, 0, 400, 300));
    ASSERT_TRUE(display_->InitSurfaces(400, 300, 16));
    game_->SetScreen(ScreenId::MainMenu);
    application_.RunFrame(false);  // the clock's baseline
  }

  platform::FakeClock clock_;
  platform::ScopedClock scopedClock_{clock_};
  DdApplication application_{game_.Get()};
};

TEST_F(DdApplicationTest, FramesTakeTheTicksAcrossTheWrapAndTheUpkeepAtMostThirty) {
  ASSERT_TRUE(display_->Fade().Start(1000, kFadeToBlack));
  clock_.AdvanceMs(0x20);  // 0xfff0 to 0x10010: the count wrapped
  application_.RunFrame(false);
  EXPECT_EQ(application_.Clock().PreviousTick(), 0x10u);
  EXPECT_EQ(application_.Clock().LastElapsed(), 32);
  EXPECT_EQ(display_->Fade().Remaining(), 970) << "the upkeep gets 30 ms";

  application_.RunFrame(false);  // the same millisecond
  EXPECT_EQ(application_.Clock().LastElapsed(), 0);
  EXPECT_EQ(display_->Fade().Remaining(), 970);

  clock_.AdvanceMs(20);
  application_.RunFrame(false);
  EXPECT_EQ(display_->Fade().Remaining(), 950);
}

TEST_F(DdApplicationTest, AcceleratorCommandsQuitOrDoNothing) {
  application_.HandleCommand(40004);  // Ctrl+Alt+Up: nothing
  platform::Message message;
  EXPECT_FALSE(platform::GetMessagePump().Peek(message) && message.kind == platform::MessageKind::kQuit);
  application_.HandleCommand(DdApplication::kCommandQuit);
  bool quit = false;
  while (platform::GetMessagePump().Peek(message)) quit = quit || message.kind == platform::MessageKind::kQuit;
  EXPECT_TRUE(quit);
}

}  // namespace

#endif  // SKARNWAR_DD
