// The gameplay screen's keys: the cheat keys, the radar key, the in-game
// menu's keys, and the world standing still while the menu is open.
#include <gtest/gtest.h>

#include "core/variant.h"
#include "frontend/ingame_screen.h"
#include "screen_fixture.h"
#include "world/level.h"
#include "world/player_stats.h"
#include "world/unit.h"

namespace {

using frontend_test::kFire;
using frontend_test::ScreenFixture;

class InGameTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    ResetAllPlayerStats(stats_->Get());
    ASSERT_TRUE(level_->Load("data\\test.lev")) << level_->LastError();
    ASSERT_TRUE(level_->IsMapLoaded());
    ASSERT_NE(units_->GetUnit(rules_->PlayerSlot()), nullptr);
    host_.current = ScreenId::InGame;
    level_->gameMode = GameMode::Normal;
  }
  PlayerStats& Player() { return stats_->Get()[0]; }
  void OpenMenu() {
    menu_.Resize(3);
    menu_.SetItem(0, "continue", "continueGame");
    menu_.SetItem(1, "save game", "displaySaveMenu");
    menu_.SetItem(2, "exit", "displayQueryQuit");
    menu_.SetPhase(MenuPhase::Active);
    ASSERT_TRUE(menu_.IsActive());
  }
  InGameScreen screen_;
};

TEST_F(InGameTest, CheatKeysGiveOneThingAFrameAndOnlyToAPlayerUnit) {
  const int32_t lives = Player().lives, ammo = Player().ammo, keys = Player().keys;
  Run(screen_, 10, {DIK_L, DIK_A});
  EXPECT_EQ(Player().lives, lives) << "the cheats switch is off";
  EXPECT_EQ(Player().ammo, ammo);

  host_.cheats = true;
  Run(screen_, 10, {DIK_K});
  EXPECT_EQ(Player().keys, keys + 1);
  Run(screen_, 10, {DIK_L, DIK_A});
  EXPECT_GT(Player().ammo, ammo);
  if (kDirectDrawProgram) {
    EXPECT_EQ(Player().lives, lives + 1) << "the second program applies every key pressed";
  } else {
    EXPECT_EQ(Player().lives, lives) << "the last key found wins";
  }

  OpenMenu();
  const int32_t keysBefore = Player().keys;
  Run(screen_, 10, {DIK_K});
  EXPECT_EQ(Player().keys, keysBefore + 1) << "cheat keys act while the menu is open";
  menu_.Clear();

  units_->FreeUnit(rules_->PlayerSlot());
  const int32_t livesBefore = Player().lives;
  Run(screen_, 10, {DIK_L});
  if (kDirectDrawProgram) {
    EXPECT_EQ(Player().lives, livesBefore + 1) << "the second program credits the first record all the same";
  } else {
    EXPECT_EQ(Player().lives, livesBefore) << "no player unit, no cheat";
  }
}

TEST_F(InGameTest, RadarKeyNeedsTheScannerAndEndsTheFrameUndrawn) {
  Player().hasScanner = 0;
  Run(screen_, 10, {DIK_M});
  EXPECT_TRUE(host_.commands.empty());

  Player().hasScanner = 1;
  const int32_t presented = Presented();
  Run(screen_, 10, {DIK_M});
  ASSERT_EQ(host_.commands.size(), 1u);
  EXPECT_EQ(host_.commands[0], "setGameMenu menu=gmsRadar");
  EXPECT_EQ(Presented(), presented) << "the frame ends without drawing";
  EXPECT_EQ(Screen().Fade().Kind(), kFadeToNormal) << "from black back to normal";
}

TEST_F(InGameTest, TheMenuKeysMoveWithWrapAndRunTheChosenCommand) {
  Run(screen_, 10, {DIK_ESCAPE});
  ASSERT_EQ(host_.commands.size(), 1u);
  EXPECT_EQ(host_.commands[0], "displayGameMenu");
  EXPECT_EQ(menu_.Phase(), MenuPhase::Active);

  OpenMenu();
  host_.commands.clear();
  Run(screen_, 10, {DIK_UP});
  EXPECT_EQ(menu_.Cursor(), 2) << "up from the first item wraps to the last";
  Run(screen_, 10, {DIK_DOWN});
  EXPECT_EQ(menu_.Cursor(), 0);
  Run(screen_, 10, {DIK_DOWN});
  Run(screen_, 10, {kFire});
  ASSERT_EQ(host_.commands.size(), 1u);
  EXPECT_EQ(host_.commands[0], "displaySaveMenu");
  Run(screen_, 10, {DIK_ESCAPE});
  EXPECT_EQ(host_.commands.back(), "continueGame");

  menu_.SetPhase(MenuPhase::Closing);
  host_.commands.clear();
  Screen().StartFade(500, kFadeToBlack);
  Run(screen_, 10, {kFire});
  EXPECT_TRUE(host_.commands.empty()) << "keys are ignored while the menu closes";
}

TEST_F(InGameTest, TheWorldStandsStillWhileTheMenuIsOpen) {
  level_->gameMode = GameMode::CountDown;
  level_->countdownTime = 15000;
  OpenMenu();
  RunFor(screen_, 10, 200);
  EXPECT_EQ(level_->countdownTime, 15000);

  menu_.Clear();
  Run(screen_, 10);
  EXPECT_EQ(level_->countdownTime, 14990);
  rules_->rules.gameSpeed = 0.5f;
  Run(screen_, 1);
  Run(screen_, 1);
  EXPECT_EQ(level_->countdownTime, 14989) << "half speed: one game millisecond in two frames";
}

}  // namespace
