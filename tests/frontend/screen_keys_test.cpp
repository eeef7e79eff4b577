// The keys of the front-end screens as a player meets them: each screen is
// entered through the screen table, run until its items show, and a key is
// pressed; the screen it leads to, or the command it gives, is what counts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/variant.h"
#include "editors/editor_screens.h"
#include "frontend/frontend_screens.h"
#include "frontend/placeholder_screen.h"
#include "frontend/screen_table.h"
#include "screen_fixture.h"

namespace {

using frontend_test::kFire;
using frontend_test::ScreenFixture;

constexpr uint32_t kFrameMs = 20;
constexpr int32_t kItemsWithinMs = 20000;
constexpr int32_t kAfterKeyMs = 3000;

// A fade of no time leaves no fade running: its colour is set at once, on
// the tinted pictures or, in the second program, the whole screen's gamma.
template <class Fade>
void ExpectTintedAtOnce(const Fade& fade, bool red) {
  EXPECT_TRUE(fade.IsIdle());
  if constexpr (kSoftwareSurfaceDisplay) {
    const platform::GammaRamp& shown = fade.Working();
    EXPECT_EQ(shown.red, fade.Saved().red);
    EXPECT_EQ(shown.green[255] == 0, red) << shown.green[255];
    EXPECT_EQ(shown.blue[255] == 0, red) << shown.blue[255];
  } else {
    EXPECT_EQ(fade.tint, red ? 0xffff0000u : 0xffffffffu) << std::hex << fade.tint;
  }
}

struct KeyRow {
  const char* name;
  ScreenId screen;
  std::function<void()> before;      // before the screen is entered (may be empty)
  std::function<bool()> itemsShown;  // the screen's items are there to choose
  std::vector<int> keys;             // pressed one frame apart once they are
  ScreenId next;                     // the screen it leads to (its own: it stays)
  std::string command;               // the command it gives ("": none)
  std::function<void()> expect;      // what else holds afterwards (may be empty)
};

class ScreenKeys : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    if (HasFatalFailure()) return;
    Data("GameEndText.txt", "The deck is clear.\r\n");
    Data("training01.lev", "NAME name=Training\r\n");
    RegisterFrontendScreens(table_);
    RegisterEditorScreens(table_);
    host_.current = host_.previous = ScreenId::MapEdit;  // a screen that registers nothing
  }

  // Frames of the host's current screen until `done` holds or `limitMs` passed.
  bool RunUntil(const std::function<bool()>& done, int32_t limitMs) {
    for (int32_t t = 0; t < limitMs; t += static_cast<int32_t>(kFrameMs)) {
      if (done()) return true;
      Run(*table_.Get(host_.current), kFrameMs);
    }
    return done();
  }
  void Press(int key) { Run(*table_.Get(host_.current), kFrameMs, {key}); }

  void RedCountdown() {
    level_->gameMode = GameMode::CountDown;
    level_->countdownRedFade = 1;
  }
  void BriefingOfTheTestDeck() {
    world_->Get().gamePhase = GamePhase::NewGame;
    ASSERT_TRUE(world_->Get().SetLevelFileName("data\\test.lev"));
    world_->Get().levelLoaded = false;
  }

  ScreenTable table_{std::make_unique<PlaceholderScreen>()};
};

TEST_F(ScreenKeys, EachScreensKeyLeadsWhereThePlayerExpects) {
  ScreenContext context = Context();
  host_.Attach(table_, context);
  const auto timerRanOut = [&] { return host_.timer < 0; };
  const auto timerAtZero = [&] { return host_.timer == 0; };
  const auto mainMenuItems = [&] { return frontend_.menuBackground.phase >= 3; };
  const auto briefingContinue = [&] { return level_->IsMapLoaded() && menu_.Phase() == MenuPhase::Active; };
  const auto fadeKind = [&](int32_t kind) {
    return [this, kind] { EXPECT_EQ(Screen().Fade().Kind(), kind); };
  };
  const auto tintedAtOnce = [&](bool red) {
    return [this, red] { ExpectTintedAtOnce(Screen().Fade(), red); };
  };
  const auto statusEmpty = [&] { EXPECT_EQ(host_.status, ""); };
  const auto saidSomething = [&] { host_.status = "Game saved"; };
  const KeyRow rows[] = {
      {"ending Main Menu", ScreenId::GameEnd, {}, timerRanOut, {kFire}, ScreenId::MainMenu, "", {}},
      {"campaign Main Menu", ScreenId::Campaign, {}, timerAtZero, {DIK_UP, kFire}, ScreenId::MainMenu, "", {}},
      {"campaign training", ScreenId::Campaign, {}, timerAtZero, {DIK_DOWN, kFire}, ScreenId::Campaign,
       "startGame level=data\\training01.lev", {}},
      {"campaign first deck", ScreenId::Campaign, {}, timerAtZero, {kFire}, ScreenId::Campaign,
       "startGame level=data\\level1.lev", {}},
      {"slideshow Fire", ScreenId::Demo, {}, [&] { return frontend_.demo.page >= 1; }, {kFire}, ScreenId::MainMenu,
       "", {}},
      {"quit Fire at once", ScreenId::Quit, {}, [] { return true; }, {kFire}, ScreenId::Quit, "",
       [&] { EXPECT_EQ(menu_.Phase(), MenuPhase::Active) << "Fire in the first 500 ms is not taken"; }},
      {"quit Fire after 500 ms", ScreenId::Quit, {}, timerRanOut, {kFire}, ScreenId::Quit, "quitGame", {}},
      {"quit No", ScreenId::Quit, {}, timerRanOut, {DIK_DOWN, kFire}, ScreenId::Quit, "displayMainMenu", {}},
      {"game saved in a red countdown", ScreenId::GameSaved, [&] { RedCountdown(); }, timerAtZero, {kFire},
       ScreenId::GameSaved, "displayGameMenu", tintedAtOnce(true)},
      {"game saved in a plain countdown", ScreenId::GameSaved, [&] { level_->gameMode = GameMode::CountDown; },
       timerAtZero, {kFire}, ScreenId::GameSaved, "displayGameMenu", tintedAtOnce(false)},
      {"briefing in a red countdown", ScreenId::Story, [&] { BriefingOfTheTestDeck(); },
       [&] { return briefingContinue() && (RedCountdown(), true); }, {kFire}, ScreenId::InGame, "",
       fadeKind(kFadeToRed)},
      {"briefing in a plain game", ScreenId::Story, [&] { BriefingOfTheTestDeck(); }, briefingContinue, {kFire},
       ScreenId::InGame, "", fadeKind(kFadeToNormal)},
      {"main menu Down", ScreenId::MainMenu, {}, [&] { return mainMenuItems() && (saidSomething(), true); },
       {DIK_DOWN}, ScreenId::MainMenu, "", statusEmpty},
      {"main menu Up", ScreenId::MainMenu, {}, [&] { return mainMenuItems() && (saidSomething(), true); },
       {DIK_UP}, ScreenId::MainMenu, "", statusEmpty},
  };
  for (const KeyRow& row : rows) {
    SCOPED_TRACE(row.name);
    host_.SetScreen(ScreenId::MapEdit);
    menu_.SetPhase(MenuPhase::Active);  // as the main menu leaves it when it runs an item
    level_->gameMode = GameMode::Normal;
    level_->countdownRedFade = 0;
    Screen().StartFade(0, kFadeToNormal);
    host_.status.clear();
    if (row.before) row.before();
    host_.SetScreen(row.screen);
    ASSERT_EQ(host_.current, row.screen);
    ASSERT_TRUE(RunUntil(row.itemsShown, kItemsWithinMs)) << "the items never showed";
    host_.screens.clear();
    host_.commands.clear();
    for (const int key : row.keys) Press(key);
    RunUntil([&] { return host_.current != row.screen || !host_.commands.empty(); }, kAfterKeyMs);
    EXPECT_EQ(host_.current, row.next);
    EXPECT_EQ(host_.commands.empty() ? std::string() : host_.commands.back(), row.command);
    if (row.expect) row.expect();
  }
}

}  // namespace
