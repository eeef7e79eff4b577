// The front-end screens frame by frame: the main menu's opening and its idle
// switch, the slideshow, the briefing, game over, the ending and the credits.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/variant.h"
#include "frontend/campaign_screen.h"
#include "frontend/credits_screen.h"
#include "frontend/demo_screen.h"
#include "frontend/ending_screen.h"
#include "frontend/game_over_screen.h"
#include "frontend/ingame_screen.h"
#include "frontend/main_menu_screen.h"
#include "frontend/screen_drawing.h"
#include "frontend/story_screen.h"
#include "platform/surface.h"
#include "screen_fixture.h"

namespace {

using frontend_test::kFire;
using frontend_test::ScreenFixture;

class FrontEndScreens : public ScreenFixture {
 protected:
  void MainMenuItems() {
    menu_.Resize(2);
    menu_.SetItem(0, "Start", "displayCampaignScreen");
    menu_.SetItem(1, "Quit", "displayQuitScreen");
    menu_.SetPhase(MenuPhase::Active);
  }
};

TEST(GameOverPictures, FollowTheTimeLeft) {
  const struct {
    int32_t t;
    int32_t picture;
  } cases[] = {{3250, -1}, {3001, -1}, {3000, 0}, {2901, 0}, {2900, 1}, {2701, 2}, {2700, 3}, {2621, 3},
               {2620, 4}, {2550, 5}, {2501, 5}, {2500, 6}, {2451, 6}, {2450, 7}, {2401, 7}, {2400, 8}, {0, 8}};
  for (const auto& c : cases) EXPECT_EQ(GameOverScreen::PictureFor(c.t), c.picture) << c.t;
}

TEST(EndingText, IsTypedAtSixtyMillisecondsALetter) {
  const int32_t n = 100;  // the screen timer starts at 60 x 100
  EXPECT_EQ(EndingScreen::LettersShown(6000, n), 0);
  EXPECT_EQ(EndingScreen::LettersShown(5941, n), 0) << "none before the first 60 ms";
  EXPECT_EQ(EndingScreen::LettersShown(5940, n), 1);
  EXPECT_EQ(EndingScreen::LettersShown(3000, n), 50);
  EXPECT_EQ(EndingScreen::LettersShown(11, n), 99);
  EXPECT_EQ(EndingScreen::LettersShown(10, n), n) << "the whole text at the end";
  EXPECT_EQ(EndingScreen::LettersShown(-5, n), n);
}

TEST(SlideshowCaption, TypesALetterEveryTenthOfASecondAfterOneSecond) {
  EXPECT_EQ(DemoScreen::CaptionLetters(1000, false, 25), 0);
  EXPECT_EQ(DemoScreen::CaptionLetters(1400, false, 25), 4);
  EXPECT_EQ(DemoScreen::CaptionLetters(9000, false, 25), 25);
  EXPECT_EQ(DemoScreen::CaptionLetters(0, true, 25), 25) << "whole during a page change";
}

TEST(BriefingTypewriter, FirstLetterAtOnceThenOneEveryIntervalAndStopsAtTheEnd) {
  Typewriter typewriter{1, 1, 40};  // as the briefing starts it
  const std::string text = "ab c";
  std::vector<int32_t> shownAt;
  int32_t sounds = 0;
  for (int32_t t = 16; t <= 400 && typewriter.timer != 0; t += 16) {
    const int32_t before = typewriter.shown;
    if (StoryScreen::Type(typewriter, 16, text)) ++sounds;
    if (typewriter.shown != before) shownAt.push_back(t);
  }
  // Letters 2, 3 and 4 after 48, 96 and 128 ms (at least 40 ms apart, at most one a frame).
  ASSERT_EQ(shownAt.size(), 3u);
  EXPECT_EQ(shownAt[0], 48);
  for (size_t i = 1; i < shownAt.size(); ++i) EXPECT_GE(shownAt[i] - shownAt[i - 1], 32);
  EXPECT_EQ(sounds, 2) << "the space is silent";
  EXPECT_EQ(typewriter.shown, 0) << "typing ends at the text's end, all shown";
  EXPECT_EQ(typewriter.timer, 0);
  // A long step still types one letter a frame.
  Typewriter slow{1, 1, 40};
  StoryScreen::Type(slow, 30, "abcdef");
  StoryScreen::Type(slow, 30, "abcdef");
  EXPECT_EQ(slow.shown, 2);
}

TEST_F(FrontEndScreens, MainMenuOpensInStepsAndFallsIntoTheSlideshowWhenLeftAlone) {
  MainMenuScreen screen;
  MainMenuItems();
  frontend_.menuBackground.phase = 0;
  frontend_.menuBackground.timer = 500;
  std::vector<std::pair<int32_t, int32_t>> stages;  // (time, stage)
  int32_t t = 0;
  while (t < 2000) {
    const int32_t before = frontend_.menuBackground.phase;
    Run(screen, 20);
    t += 20;
    if (frontend_.menuBackground.phase != before) stages.emplace_back(t, frontend_.menuBackground.phase);
  }
  ASSERT_EQ(stages.size(), 3u);
  EXPECT_EQ(stages[0], std::make_pair(520, 1)) << "the logo waits 500 ms";
  EXPECT_EQ(stages[1], std::make_pair(1540, 2)) << "and rises for one second";
  EXPECT_EQ(stages[2], std::make_pair(1660, 3));

  // Idle counts from the items' stage; Up at 4999 ms starts it again.
  frontend_.demo.pageTime = 4980;
  Run(screen, 20, {DIK_UP});
  EXPECT_EQ(frontend_.demo.pageTime, 0);
  EXPECT_EQ(menu_.Cursor(), 1);
  RunFor(screen, 20, 5000);
  EXPECT_EQ(menu_.Phase(), MenuPhase::Active);
  Run(screen, 20);
  Run(screen, 20);
  EXPECT_EQ(menu_.Phase(), MenuPhase::Closing) << "idle over 5000 ms starts the fade";
  EXPECT_TRUE(host_.screens.empty());
  RunFor(screen, 20, 2100);
  ASSERT_EQ(host_.screens.size(), 1u);
  EXPECT_EQ(host_.screens[0], ScreenId::Demo);
  EXPECT_TRUE(host_.commands.empty());
}

// The main menu's stars read back frame by frame: one lit pixel at each
// star of the field, in the program's colours, moving from frame to frame.
// The main program draws (b, b, 255 - b) points; the second writes the
// brightness b into every byte of the pixel, so its stars are grey at 32 bits
// and at 16 bits take the colour those two equal bytes make in 5-6-5.
TEST_F(FrontEndScreens, MainMenuStarsDriftInTheProgramsColours) {
  MainMenuScreen screen;
  for (const int32_t depth : kDirectDrawProgram ? std::vector<int32_t>{16, 32} : std::vector<int32_t>{32}) {
    SCOPED_TRACE(depth);
    ASSERT_TRUE(frontend_test::UseGameMode(Screen(), depth));
    OpenFirstScene();
    const int width = Screen().GetWidth(), height = Screen().GetHeight();
    frontend_.menuBackground = MenuBackground{};
    frontend_.menuBackground.InitStarField(height, width);
    // The colours a star may have, for each brightness from the dimmest.
    std::set<uint32_t> colours;
    for (uint32_t b = 120; b < 256; ++b) {
      if (!kStarsWrittenIntoBackBuffer) {
        colours.insert(b << 16 | b << 8 | (255 - b));
      } else if (depth == 32) {
        colours.insert(b << 16 | b << 8 | b);
      } else {
        uint8_t r = 0, g = 0, bl = 0;
        platform::Surface::UnmapRgb(platform::SurfaceFormat::kRgb565, b << 8 | b, r, g, bl);
        colours.insert(uint32_t(r) << 16 | uint32_t(g) << 8 | bl);
      }
    }
    std::set<std::pair<int, int>> before;
    int moved = 0;
    for (int frame = 0; frame < 10; ++frame) {
      const std::vector<uint32_t> shown = Shown([&] { Run(screen, 20); });
      std::set<std::pair<int, int>> lit, stars;
      for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == 0) continue;
        lit.emplace(int(i % size_t(width)), int(i / size_t(width)));
        EXPECT_EQ(colours.count(shown[i]), 1u) << std::hex << shown[i] << " at " << std::dec << i % size_t(width)
                                                << "," << i / size_t(width);
      }
      for (const StarPoint& star : frontend_.menuBackground.stars) stars.emplace(int(star.x), int(star.y));
      stars.erase({0, 0});  // the second program's first byte takes no star
      EXPECT_EQ(lit, stars) << "frame " << frame;
      EXPECT_GE(lit.size(), size_t(kStarPoints) - 4) << "frame " << frame;
      if (frame > 0 && lit != before) ++moved;
      before = lit;
    }
    EXPECT_EQ(moved, 9) << "the field moves every frame";
  }
}

TEST_F(FrontEndScreens, MainMenuFireRunsTheItemAfterItsFade) {
  MainMenuScreen screen;
  MainMenuItems();
  frontend_.menuBackground.phase = 3;
  Run(screen, 20, {kFire});
  EXPECT_EQ(menu_.Phase(), MenuPhase::Closing);
  RunFor(screen, 20, 400);
  ASSERT_EQ(host_.commands.size(), 1u);
  EXPECT_EQ(host_.commands[0], "displayCampaignScreen");
  EXPECT_EQ(menu_.Phase(), MenuPhase::Active);
}

// Select Campaign with a campaign file named too long to load beside one
// that fits: only the one that fits is offered, and Fire on every row of the
// list either starts a campaign or leads back, none does nothing.
TEST_F(FrontEndScreens, SelectCampaignOffersOnlyCampaignsThatLoad) {
  Data("outerringpatrolmissionsx01.lev", "NAME name=Long\n");
  Data("patrol01.lev", "NAME name=Patrol\n");
  CampaignScreen screen(false);
  host_.current = ScreenId::Campaign;
  ScreenContext context = Context();
  screen.Enter(context, ScreenId::Campaign);
  ASSERT_EQ(menu_.Count(), 3);
  EXPECT_EQ(menu_.Label(1), "patrol");
  RunFor(screen, 20, 200);
  for (int32_t row = 0; row < menu_.Count(); ++row) {
    SCOPED_TRACE(row);
    menu_.SetCursor(row);
    host_.commands.clear();
    Run(screen, 20, {kFire});
    EXPECT_EQ(host_.commands.size() + host_.screens.size(), 1u) << "Fire on an offered row acts";
    host_.screens.clear();
    host_.current = ScreenId::Campaign;
  }
  EXPECT_EQ(host_.status, "");
}

TEST_F(FrontEndScreens, SlideshowShowsItsPagesThenReturns) {
  DemoScreen screen;
  frontend_.demo = DemoState{0, 0, true};  // as entering it leaves it
  std::vector<std::pair<int32_t, int32_t>> pages;
  int32_t t = 0;
  while (host_.screens.empty() && t < 40000) {
    const int32_t before = frontend_.demo.page;
    Run(screen, 20);
    t += 20;
    if (frontend_.demo.page != before) pages.emplace_back(frontend_.demo.page, t);
  }
  ASSERT_EQ(pages.size(), 7u);
  EXPECT_EQ(pages[0], std::make_pair(1, 20)) << "the first change runs at once";
  // Page 1 lasts its 4000 ms of page time, then a second of fade.
  EXPECT_EQ(pages[1].second - pages[0].second, 4000 + 1000);
  EXPECT_EQ(pages[6].first, 7);
  ASSERT_EQ(host_.screens.size(), 1u);
  EXPECT_EQ(host_.screens[0], ScreenId::MainMenu);

  // Any key goes back at once.
  host_.screens.clear();
  frontend_.demo = DemoState{0, 3, false};
  Run(screen, 20);
  EXPECT_TRUE(host_.screens.empty());
  Run(screen, 20, {DIK_LEFT});
  ASSERT_EQ(host_.screens.size(), 1u);
  EXPECT_EQ(host_.screens[0], ScreenId::MainMenu);
}

TEST_F(FrontEndScreens, BriefingWaitsLongerBetweenLevelsAndLoadsOnItsSecondFrame) {
  for (const GamePhase phase : {GamePhase::NewGame, GamePhase::Playing}) {
    StoryScreen screen;
    world_->Get().gamePhase = phase;
    ASSERT_TRUE(world_->Get().SetLevelFileName("data\\test.lev"));
    world_->Get().levelLoaded = false;
    host_.timer = 2000;
    frontend_.typewriter = Typewriter{1, 1, 40};
    menu_.Resize(1);
    menu_.SetPhase(MenuPhase::Appearing);
    Run(screen, 16);
    EXPECT_EQ(host_.timer, phase == GamePhase::NewGame ? 10 : 700);
    EXPECT_FALSE(world_->Get().levelLoaded);
    Run(screen, 16);
    EXPECT_TRUE(world_->Get().levelLoaded);
    EXPECT_TRUE(level_->IsMapLoaded());
    EXPECT_EQ(level_->missionText, "Clear the deck");
    const int32_t wait = host_.timer;
    int32_t frames = 0;
    while (frontend_.typewriter.shown == 1 && frames < 100) {
      Run(screen, 16);
      ++frames;
    }
    EXPECT_GE(frames * 16, wait) << "typing starts once the wait is over";
    EXPECT_LE(frames * 16, wait + 80);
  }
}

TEST_F(FrontEndScreens, ContinueFromTheBriefingStaysInTheGameOnceItsFadeIsOver) {
  StoryScreen story;
  world_->Get().gamePhase = GamePhase::NewGame;
  ASSERT_TRUE(world_->Get().SetLevelFileName("data\\test.lev"));
  world_->Get().levelLoaded = false;
  host_.timer = 2000;
  menu_.Resize(1);
  menu_.SetItem(0, "Continue", "Continue");
  menu_.SetPhase(MenuPhase::Active);
  RunFor(story, 20, 100);
  Run(story, 20, {kFire});
  ASSERT_EQ(menu_.Phase(), MenuPhase::Closing);
  for (int32_t t = 0; t < 2000 && host_.screens.empty(); t += 20) Run(story, 20);
  ASSERT_EQ(host_.screens, std::vector<ScreenId>{ScreenId::InGame});
  menu_.Resize(0);  // as leaving the briefing does
  InGameScreen game;
  RunFor(game, 20, 3000);
  EXPECT_TRUE(host_.commands.empty()) << host_.commands.front();
  EXPECT_EQ(host_.screens.size(), 1u);
}

TEST_F(FrontEndScreens, BriefingOfALevelThatFailedLeavesByEscape) {
  StoryScreen screen;
  world_->Get().gamePhase = GamePhase::NewGame;
  ASSERT_TRUE(world_->Get().SetLevelFileName("data\\missing.lev"));
  world_->Get().levelLoaded = false;
  host_.timer = 2000;
  menu_.Resize(1);
  menu_.SetPhase(MenuPhase::Active);
  Run(screen, 16);
  EXPECT_TRUE(frontend_.briefingError.empty());
  Run(screen, 16);
  // The failure shows on the briefing in place of the mission text, with its reason.
  EXPECT_NE(frontend_.briefingError.find("The mission could not be loaded: "), std::string::npos);
  EXPECT_NE(frontend_.briefingError.find(level_->LastError()), std::string::npos);
  EXPECT_FALSE(level_->LastError().empty());
  Run(screen, 16, {kFire});
  EXPECT_EQ(menu_.Phase(), MenuPhase::Active) << "Continue does nothing without a map";
  EXPECT_TRUE(host_.screens.empty());
  Run(screen, 16, {DIK_ESCAPE});
  ASSERT_EQ(host_.screens.size(), 1u);
  EXPECT_EQ(host_.screens[0], ScreenId::MainMenu);

  // A file it reads without finding a map says so too.
  Data("junk.lev", "junk\r\n");
  ASSERT_TRUE(world_->Get().SetLevelFileName("data\\junk.lev"));
  world_->Get().levelLoaded = false;
  frontend_.briefingError.clear();
  host_.timer = 2000;
  Run(screen, 16);
  Run(screen, 16);
  ASSERT_FALSE(level_->IsMapLoaded());
  EXPECT_EQ(frontend_.briefingError, "The mission could not be loaded: it holds no map. Press Escape for the main menu.");
}

TEST(CreditsLines, RolesKeepTheirTextsTrailingSpacesAndRows) {
  struct Role {
    int32_t row;
    std::string_view text;
  };
  const Role roles[] = {{0, "all code+data+levels,test"},
                        {1, "additional gfx+audio+design+story"},
                        {3, "additional design,test,docs               "},
                        {4, "gfx rework & new player gfx           "}};
  std::vector<Role> drawn;
  std::set<int32_t> nameRows;
  for (const CreditsScreen::Line& line : CreditsScreen::Lines()) {
    if (line.font == kMenuFont) drawn.push_back({line.row, line.text});
    if (line.font == kTerminalFont) nameRows.insert(line.row);
  }
  ASSERT_EQ(drawn.size(), std::size(roles));
  for (size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_EQ(drawn[i].row, roles[i].row) << i;
    EXPECT_EQ(drawn[i].text, roles[i].text) << i;
  }
  EXPECT_EQ(nameRows, (std::set<int32_t>{2, 3, 4}));
  // Rows are truncate(1.4 x L) apart from screen height / 2 + L / 2.
  EXPECT_EQ(CreditsScreen::RowY(0, 300, 12), 156);
  EXPECT_EQ(CreditsScreen::RowY(3, 300, 12), 156 + 3 * 16);
  EXPECT_EQ(CreditsScreen::RowY(4, 600, 25), 312 + 4 * 35);
}

TEST_F(FrontEndScreens, CreditsIgnoreFireUntilTheirTimerRanOut) {
  CreditsScreen screen;
  host_.timer = 500;
  menu_.SetPhase(MenuPhase::Active);
  Run(screen, 20, {kFire});
  EXPECT_EQ(menu_.Phase(), MenuPhase::Active);
  RunFor(screen, 20, 500);
  Run(screen, 20, {kFire});
  EXPECT_EQ(menu_.Phase(), MenuPhase::Closing);
  EXPECT_TRUE(menu_.Closing());
  RunFor(screen, 20, 240);
  EXPECT_TRUE(host_.screens.empty()) << "the fade runs first";
  RunFor(screen, 20, 40);
  ASSERT_FALSE(host_.screens.empty());
  EXPECT_EQ(host_.screens[0], ScreenId::MainMenu);
}

}  // namespace
