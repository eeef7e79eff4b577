// One frame of the game: elapsed time, input, editor keys, fade and shake.
#include <gtest/gtest.h>

#include <memory>

#include "core/app_error.h"
#include "core/data_files.h"
#include "app/game.h"
#include "app/game_globals.h"
#include "app/game_services.h"
#include "core/input.h"
#include "display/display.h"
#include "platform/clock.h"
#include "platform/key_codes.h"
#include "platform/scripted_input_device.h"
#include "world/game_context.h"
#include "world/level.h"
#include "world/world_services.h"

namespace {

[[maybe_unused]] int32_t FadeRemaining(const ScreenFade& fade) { return fade.remaining; }
[[maybe_unused]] int32_t FadeRemaining(const GammaControl& fade) { return fade.Remaining(); }

// The second program's display fades only once it has a mode.
[[maybe_unused]] void GiveDisplayAMode(QuadDisplay&) {}
[[maybe_unused]] void GiveDisplayAMode(DdDisplay& display) { ASSERT_TRUE(display.InitSurfaces(400, 300, 16)); }

class GameFrameTest : public ::testing::Test, protected GameGlobals {
 protected:
  void SetUp() override {
    auto device = std::make_unique<platform::ScriptedInputDevice>();
    keys_ = device.get();
    ASSERT_TRUE(input_->Init(std::move(device), 0, 0, 800, 600));
    input_->SetActive(true, false);
    game_->SetClock(&clock_);
    game_->Timer().Init();
    Settings settings;
    settings.editor = true;
    game_->ApplySettings(settings);
    game_->SetScreen(ScreenId::MainMenu);
    GiveDisplayAMode(*display_);
  }

  void RunFrame(uint32_t ms) {
    clock_.AdvanceMs(ms);
    game_->Frame(false);
  }

  // A key held down for one frame, then let go for the next.
  void Tap(std::initializer_list<int> keys) {
    for (int key : keys) keys_->SetKey(key, true);
    RunFrame(16);
    keys_->ReleaseAllKeys();
    RunFrame(16);
  }

  platform::FakeClock clock_{1'000'000};
  platform::ScriptedInputDevice* keys_ = nullptr;
};

TEST_F(GameFrameTest, NoTimeMeansNoFadeOrShakeStep) {
  ASSERT_TRUE(display_->Fade().Start(100, kFadeToBlack));
  display_->Shake().Start(4, 1000, 10);
  const ScreenShake shakeBefore = display_->Shake();
  RunFrame(0);
  EXPECT_EQ(FadeRemaining(display_->Fade()), 100);
  EXPECT_EQ(display_->Shake().time, shakeBefore.time);
  EXPECT_EQ(display_->Shake().timer, shakeBefore.timer);
}

TEST_F(GameFrameTest, ScreenEffectsGetAtMostThirtyMilliseconds) {
  ASSERT_TRUE(display_->Fade().Start(100, kFadeToBlack));
  RunFrame(500);
  EXPECT_EQ(FadeRemaining(display_->Fade()), 70);
  RunFrame(20);
  EXPECT_EQ(FadeRemaining(display_->Fade()), 50);
}

// The rules' endings ask the display which fade ended last, so fades the
// screens start themselves (the radar key's, the terminal's way out) count.
TEST_F(GameFrameTest, TheRulesSeeTheFadeThatEndedLastWhoeverStartedIt) {
  GameWorldServices gameServices(*display_, *input_, nullptr, nullptr, clock_, [](ScreenId) {});
  WorldServices& services = gameServices;
  ASSERT_TRUE(services.StartFade(20, kFadeToWhite));
  for (int i = 0; i < 3; ++i) RunFrame(16);
  ASSERT_TRUE(services.FadeIdle());
  EXPECT_EQ(services.PreviousFadeKind(), kFadeToWhite);
  ASSERT_TRUE(display_->StartFade(0, kFadeToBlack));
  ASSERT_TRUE(display_->StartFade(20, kFadeToNormal));
  for (int i = 0; i < 3; ++i) RunFrame(16);
  ASSERT_TRUE(services.FadeIdle());
  EXPECT_EQ(services.PreviousFadeKind(), kFadeToNormal);
}

TEST_F(GameFrameTest, EditorKeysSwitchScreensOneAFrame) {
  Tap({DIK_F3});
  EXPECT_EQ(game_->CurrentScreen(), ScreenId::MapEdit);
  EXPECT_EQ(game_->PreviousScreen(), ScreenId::MainMenu);
  EXPECT_EQ(game_->StatusLine(),
            "Map Edit Mode - RMB for tiles - LMB to place current tile - F2 for game view");

  Tap({DIK_F3});  // already there: nothing changes
  EXPECT_EQ(game_->PreviousScreen(), ScreenId::MainMenu);

  Tap({DIK_F1});
  ASSERT_EQ(game_->CurrentScreen(), ScreenId::LevelSelect);
  // F1 is passed over on its own screen, so F3 in the same frame acts.
  Tap({DIK_F1, DIK_F3});
  EXPECT_EQ(game_->CurrentScreen(), ScreenId::MapEdit);

  Tap({DIK_F9});  // the load screen keeps the status line
  EXPECT_EQ(game_->CurrentScreen(), ScreenId::LoadGame);
  EXPECT_EQ(game_->StatusLine(),
            "Map Edit Mode - RMB for tiles - LMB to place current tile - F2 for game view");
  Tap({DIK_F5});
  Tap({DIK_F12});
  EXPECT_EQ(game_->CurrentScreen(), ScreenId::LoadGame);
}

TEST_F(GameFrameTest, StoryKeyTogglesTheGamePhaseOnTheStoryScreen) {
  world_->gamePhase = GamePhase::NewGame;
  Tap({DIK_F11});
  EXPECT_EQ(game_->CurrentScreen(), ScreenId::Story);
  EXPECT_EQ(world_->gamePhase, GamePhase::NewGame);  // entered, not toggled
  Tap({DIK_F11});
  EXPECT_EQ(world_->gamePhase, GamePhase::Playing);
  EXPECT_EQ(game_->PreviousScreen(), ScreenId::Story);
  Tap({DIK_F11});
  EXPECT_EQ(world_->gamePhase, GamePhase::NewGame);
}

// Each editor key from a screen none of them leads to: where it goes and the
// status line it leaves.
TEST_F(GameFrameTest, EveryEditorKeySetsItsScreenAndStatusText) {
  const struct {
    int key;
    ScreenId screen;
    const char* status;
  } cases[] = {
      {DIK_F1, ScreenId::LevelSelect, "Level Select Mode - use arrow keys to select level and press return"},
      {DIK_F2, ScreenId::InGame, kGameModeStatusLine},
      {DIK_F3, ScreenId::MapEdit, "Map Edit Mode - RMB for tiles - LMB to place current tile - F2 for game view"},
      {DIK_F4, ScreenId::GameData, "Game Data : press Page Up/Down keys for other data screens"},
      {DIK_F6, ScreenId::MainMenu, "updates: "},  // with the editor on the menu shows its read-outs
      {DIK_F7, ScreenId::Cheats, "Cheats Screen"},
      {DIK_F8, ScreenId::Terminal, "Game Menu"},
      {DIK_F9, ScreenId::LoadGame, "before"},  // the load screen keeps the status line
      {DIK_F10, ScreenId::LevelEdit, "Level Edit : add/free/move units"},
      {DIK_F11, ScreenId::Story, "Story Screen : Used Before Levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    game_->SetScreen(ScreenId::Credits);
    game_->SetStatusLine("before");
    Tap({c.key});
    EXPECT_EQ(game_->CurrentScreen(), c.screen);
    EXPECT_EQ(game_->PreviousScreen(), ScreenId::Credits);
    EXPECT_EQ(game_->StatusLine().substr(0, std::string_view(c.status).size()), c.status);
    if (c.screen != ScreenId::MainMenu) {
      EXPECT_EQ(game_->StatusLine(), c.status);
    }
  }
}

TEST_F(GameFrameTest, TheGameMenuKeyOpensTheTerminalAtItsIntroPage) {
  game_->Frontend().terminal.page = gmsRadar;
  Tap({DIK_F8});
  EXPECT_EQ(game_->CurrentScreen(), ScreenId::Terminal);
  EXPECT_EQ(game_->Frontend().terminal.page, gmsIntro);
  game_->Frontend().terminal.page = gmsRadar;
  Tap({DIK_F8});  // not while the terminal is current
  EXPECT_EQ(game_->Frontend().terminal.page, gmsRadar);
}

TEST_F(GameFrameTest, WithoutTheEditorSwitchFunctionKeysDoNothing) {
  game_->ApplySettings(Settings{});
  Tap({DIK_F3});
  EXPECT_EQ(game_->CurrentScreen(), ScreenId::MainMenu);
}

}  // namespace
