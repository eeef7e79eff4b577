// The gameplay screen's keys: the cheat keys, the radar key, the in-game
// menu's keys, and the world standing still while the menu is open; and its
// frames read back: the line shown without a level, the menu over the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

#include "core/variant.h"
#include "frontend/ingame_screen.h"
#include "frontend/screen_drawing.h"
#include "screen_fixture.h"
#include "display/test_support.h"
#include "world/level.h"
#include "world/player_stats.h"
#include "world/unit.h"

namespace {

using frontend_test::kFire;
using frontend_test::ScreenFixture;

// Each test starts with the test level loaded, a player unit in the player slot, freshly reset
// stats, the host on the InGame screen, and Normal game mode.
class InGameTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    // The reset gives the counters known starting values, so the tests can compare against them.
    ResetAllPlayerStats(stats_->Get());
    ASSERT_TRUE(level_->Load("data\\test.lev")) << level_->LastError();
    ASSERT_TRUE(level_->IsMapLoaded());
    ASSERT_NE(units_->GetUnit(rules_->PlayerSlot()), nullptr);
    host_.current = ScreenId::InGame;
    level_->gameMode = GameMode::Normal;
  }
  // Record 0 is the one the cheat and weapon keys change.
  PlayerStats& Player() { return stats_->Get()[0]; }
  // Three items, each with a command. The cursor starts on row 0, which the wrap checks below rely
  // on.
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
  // With the host's cheats switch off, neither key changes any counter.
  Run(screen_, 10, {DIK_L, DIK_A});
  EXPECT_EQ(Player().lives, lives) << "the cheats switch is off";
  EXPECT_EQ(Player().ammo, ammo);

  host_.cheats = true;
  Run(screen_, 10, {DIK_K});
  EXPECT_EQ(Player().keys, keys + 1);
  const int32_t money = Player().money;
  Run(screen_, 10, {DIK_C});
  // One C press adds 10000 money.
  EXPECT_EQ(Player().money, money + 10000);
  Run(screen_, 10, {DIK_L, DIK_A});
  EXPECT_GT(Player().ammo, ammo);
  // L and A held in the same frame: both builds give the ammo, but only the build flagged
  // kDirectDrawProgram also gives the life.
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

  // With the player slot's unit freed, the two builds again differ.
  units_->FreeUnit(rules_->PlayerSlot());
  const int32_t livesBefore = Player().lives;
  Run(screen_, 10, {DIK_L});
  if (kDirectDrawProgram) {
    EXPECT_EQ(Player().lives, livesBefore + 1) << "the second program credits the first record all the same";
  } else {
    EXPECT_EQ(Player().lives, livesBefore) << "no player unit, no cheat";
  }
}

// The next-weapon key steps on through the weapons he owns, round the table.
TEST_F(InGameTest, TheNextWeaponKeyStepsOnThroughTheOwnedWeapons) {
  // A three-weapon table. AllocPlayerWeapons sizes each player's weapon arrays to match it.
  Data("three.wep", "WEAPONS total=3\nWEAPON name=Blaster\nWEAPON name=Spreader\nWEAPON name=Laser\n");
  ASSERT_TRUE(table_->Get().Load("three.wep"));
  ASSERT_TRUE(AllocPlayerWeapons(stats_->Get(), table_->Get()));
  Player().ownedWeapons = {1, 1, 1};
  Player().currentWeapon = 0;
  const int next = input_.PrimaryKey(InputAction::kNextWeapon);
  // From weapon 0 the key steps to 1, then 2, then wraps round to 0.
  for (const int32_t expected : {1, 2, 0}) {
    Run(screen_, 10, {next});
    EXPECT_EQ(Player().currentWeapon, expected);
  }
  Player().ownedWeapons = {1, 0, 1};
  Run(screen_, 10, {next});
  EXPECT_EQ(Player().currentWeapon, 2) << "one he lacks is passed over";
  // A frame with no key held leaves the weapon where it is.
  Run(screen_, 10);
  EXPECT_EQ(Player().currentWeapon, 2) << "only on a press";
}

TEST_F(InGameTest, RadarKeyNeedsTheScannerAndEndsTheFrameUndrawn) {
  Player().hasScanner = 0;
  Run(screen_, 10, {DIK_M});
  // Without a scanner the M key sends no command.
  EXPECT_TRUE(host_.commands.empty());

  Player().hasScanner = 1;
  const int32_t presented = Presented();
  Run(screen_, 10, {DIK_M});
  ASSERT_EQ(host_.commands.size(), 1u);
  EXPECT_EQ(host_.commands[0], "setGameMenu menu=gmsRadar");
  EXPECT_EQ(Presented(), presented) << "the frame ends without drawing";
  // The radar switch starts a fade, checked here.
  EXPECT_EQ(Screen().Fade().Kind(), kFadeToNormal) << "from black back to normal";
}

// Use opens the terminal only where the player stands at a computer.
TEST_F(InGameTest, UseOpensTheTerminalOnlyAtAComputer) {
  const int use = input_.PrimaryKey(InputAction::kUse);
  Run(screen_, 10, {use});
  // gtest streams the message only on failure, when commands is not empty, so front() is never
  // read from an empty list.
  EXPECT_TRUE(host_.commands.empty()) << "on plain floor: " << host_.commands.front();

  // The floor tile the whole deck is laid with, now a computer's.
  ASSERT_TRUE(GameMap().SetTileType(2, TileType::Computer, TileFrequency::Often));
  // Standing on the computer tile alone sends nothing.
  Run(screen_, 10);
  EXPECT_TRUE(host_.commands.empty()) << "not without the key";
  Run(screen_, 10, {use});
  ASSERT_EQ(host_.commands.size(), 1u);
  EXPECT_EQ(host_.commands[0], "setGameMenu menu=gmsIntro");
}

TEST_F(InGameTest, TheMenuKeysMoveWithWrapAndRunTheChosenCommand) {
  Run(screen_, 10, {DIK_ESCAPE});
  ASSERT_EQ(host_.commands.size(), 1u);
  // With no menu open, Escape asks the host for the game menu.
  EXPECT_EQ(host_.commands[0], "displayGameMenu");
  EXPECT_EQ(menu_.Phase(), MenuPhase::Active);

  OpenMenu();
  host_.commands.clear();
  // Each Run gives one press, so one keypress moves the cursor one row.
  Run(screen_, 10, {DIK_UP});
  EXPECT_EQ(menu_.Cursor(), 2) << "up from the first item wraps to the last";
  Run(screen_, 10, {DIK_DOWN});
  EXPECT_EQ(menu_.Cursor(), 0);
  Run(screen_, 10, {DIK_DOWN});
  // Down once puts the cursor on row 1, and fire runs that row's command.
  Run(screen_, 10, {kFire});
  ASSERT_EQ(host_.commands.size(), 1u);
  EXPECT_EQ(host_.commands[0], "displaySaveMenu");
  // Escape in the open menu sends the first row's command.
  Run(screen_, 10, {DIK_ESCAPE});
  EXPECT_EQ(host_.commands.back(), "continueGame");

  menu_.SetPhase(MenuPhase::Closing);
  host_.commands.clear();
  // The fade in progress, together with the Closing phase, is the state in which fire must be
  // ignored.
  Screen().StartFade(500, kFadeToBlack);
  Run(screen_, 10, {kFire});
  EXPECT_TRUE(host_.commands.empty()) << "keys are ignored while the menu closes";
}

TEST_F(InGameTest, TheWorldStandsStillWhileTheMenuIsOpen) {
  level_->gameMode = GameMode::CountDown;
  level_->countdownTime = 15000;
  OpenMenu();
  // Frames run with the menu open leave the timer untouched.
  RunFor(screen_, 10, 200);
  EXPECT_EQ(level_->countdownTime, 15000);

  menu_.Clear();
  Run(screen_, 10);
  // A 10 ms frame takes 10 ms off the timer.
  EXPECT_EQ(level_->countdownTime, 14990);
  // At half speed each 1 ms frame is worth half a game millisecond. The remainder must carry over,
  // or two frames would take off nothing.
  rules_->rules.gameSpeed = 0.5f;
  Run(screen_, 1);
  Run(screen_, 1);
  EXPECT_EQ(level_->countdownTime, 14989) << "half speed: one game millisecond in two frames";
}

// Frames of the screen as they are shown: the fade at rest, the first scene
// open, and the tiny and menu fonts with their pictures. A font's glyphs
// alone draw nothing: its picture is registered apart, in a slot above 0.
class InGameFramesTest : public ScreenFixture {
 protected:
  // These ink colours differ from black and from the red error image, so each font's pixels can be
  // matched exactly in a frame.
  static constexpr testsupport::Rgb kTinyInk{255, 255, 0}, kMenuInk{0, 255, 255};
  void SetUp() override {
    ScreenFixture::SetUp();
    ASSERT_TRUE(frontend_test::UseGameMode(Screen()));
    const auto data = root_ / "data";
    // The error image is solid red and takes picture slot 0.
    WriteBytes(data / "errorimage.bmp", testsupport::MakeBmp24(4, 4, testsupport::Solid(4, 4, {255, 0, 0})));
    testsupport::WriteShapedFont(data, "tinyfont", 4, 6, kTinyInk);
    testsupport::WriteShapedFont(data, "skarnfont", 8, 12, kMenuInk);
    PictureList& pictures = Screen().Pictures();
    ASSERT_EQ(pictures.Add("errorImage", "errorimage.bmp"), 0);
    ASSERT_TRUE(Screen().Fonts().LoadFont(kTinyFont, "tinyfont"));
    ASSERT_TRUE(Screen().Fonts().LoadFont(kMenuFont, "skarnfont"));
    Screen().Fonts().SetPicture(kTinyFont, pictures.Add("tinyfont", "tinyfont.bmp"));
    Screen().Fonts().SetPicture(kMenuFont, pictures.Add("skarnfont", "skarnfont.bmp"));
    ASSERT_GT(Screen().Fonts().GetPicture(kTinyFont), 0);
    ASSERT_GT(Screen().Fonts().GetPicture(kMenuFont), 0);
    // The frames below are taken with the first scene open.
    OpenFirstScene();
  }
  // Packs a colour as 0xRRGGBB, the form the frame pixels are compared in; kTinyInk becomes
  // 0xFFFF00.
  static uint32_t Value(testsupport::Rgb c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }
  // The bounding box of the pixels where `want` holds; their count.
  size_t Box(const std::vector<uint32_t>& frame, const std::function<bool(size_t)>& want, int& left, int& top,
             int& right, int& bottom) {
    const int width = Screen().GetWidth();
    size_t n = 0;
    // If no pixel matches, these out-of-range starting values are left as they are. Callers then
    // look only at the returned count.
    left = top = 1 << 20;
    right = bottom = -1;
    for (size_t i = 0; i < frame.size(); ++i) {
      if (!want(i)) continue;
      ++n;
      // The frame is stored row by row, each row Screen().GetWidth() pixels long.
      const int x = int(i % size_t(width)), y = int(i / size_t(width));
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
    return n;
  }
  InGameScreen screen_;
};

// Without a level the screen presents one line in the tiny font at (100, 100).
TEST_F(InGameFramesTest, WithoutALevelTheScreenSaysNoLevelLoaded) {
  ASSERT_FALSE(level_->IsMapLoaded());
  // The frame the screen shows is compared, pixel for pixel, with one drawn directly with the
  // expected call.
  const std::vector<uint32_t> shown = Shown([&] { Run(screen_, 10); });
  constexpr std::string_view kLine = "No Level Loaded - press F1";
  const std::vector<uint32_t> line = Shown([&] {
    Screen().Clear(0, 0, 0);
    Screen().DrawText(100, 100, kLine, Display::kWhite, kTinyFont);
    Screen().Flip(false);
  });
  EXPECT_EQ(shown, line);
  int left = 0, top = 0, right = 0, bottom = 0;
  const size_t ink = Box(shown, [&](size_t i) { return shown[i] == Value(kTinyInk); }, left, top, right, bottom);
  EXPECT_GT(ink, 100u);
  EXPECT_EQ(Box(shown, [&](size_t i) { return shown[i] != 0 && shown[i] != Value(kTinyInk); }, left, top, right,
                bottom),
            0u)
      << "ink on black, nothing else";
  // The box of every non-black pixel pins where the line starts and how far it reaches.
  Box(shown, [&](size_t i) { return shown[i] != 0; }, left, top, right, bottom);
  EXPECT_EQ(left, 100);
  EXPECT_EQ(top, 100);
  EXPECT_LT(bottom, 106) << "one line of the 6-pixel font";
  // The tiny font is 4 pixels wide, so the line stays within 4 pixels per character.
  EXPECT_LT(right, 100 + int(kLine.size()) * 4);
}

// The in-game menu over the world view: its labels in the menu font centred
// from the middle of the screen, the map showing all round and under them.
TEST_F(InGameFramesTest, TheMenuIsDrawnOverTheWorldView) {
  ASSERT_TRUE(LoadLevelForTheView()) << level_->LastError();
  ASSERT_GT(level_->backgroundPicture, 0);
  host_.current = ScreenId::InGame;
  level_->gameMode = GameMode::Normal;
  // The 320 x 160 map held centred on the screen, under the menu's rows.
  frontend_.view.cameraTarget = kCameraNothing;
  GameMap().viewX = -40.0f;
  GameMap().viewY = -70.0f;
  // The same open menu (the world stands still) without and with labels.
  ASSERT_TRUE(menu_.Resize(2));
  menu_.SetPhase(MenuPhase::Active);
  const std::vector<uint32_t> plain = Shown([&] { Run(screen_, 10); });
  menu_.SetItem(0, "continue", "continueGame");
  menu_.SetItem(1, "exit", "displayQueryQuit");
  const std::vector<uint32_t> withMenu = Shown([&] { Run(screen_, 10); });
  ASSERT_EQ(plain.size(), withMenu.size());
  const size_t lit = size_t(std::count_if(plain.begin(), plain.end(), [](uint32_t p) { return p != 0; }));
  // More than half of the 320x160 map's area must be lit.
  EXPECT_GT(lit, 320u * 160u / 2u) << "the view shows the map";
  int left = 0, top = 0, right = 0, bottom = 0;
  const size_t changed = Box(withMenu, [&](size_t i) { return withMenu[i] != plain[i]; }, left, top, right, bottom);
  EXPECT_GT(changed, 100u);
  // Two rows, each the menu font's 12 pixels plus 4, counted from the middle of the screen down.
  const int middle = Screen().GetHeight() / 2, rows = 2 * (12 + 4);
  EXPECT_GE(top, middle);
  EXPECT_LT(bottom, middle + rows);
  EXPECT_LT(left, Screen().GetWidth() / 2);
  EXPECT_GT(right, Screen().GetWidth() / 2);
  // Every pixel that changed must be menu ink.
  EXPECT_EQ(Box(withMenu, [&](size_t i) { return withMenu[i] != plain[i] && withMenu[i] != Value(kMenuInk); },
                left, top, right, bottom),
            0u)
      << "only the labels' ink changed";
  // No label pixel may fall on black, so the map must lie under every letter.
  EXPECT_EQ(Box(withMenu, [&](size_t i) { return withMenu[i] != plain[i] && plain[i] == 0; }, left, top, right,
                bottom),
            0u)
      << "the map lies under every letter";
}

}  // namespace
