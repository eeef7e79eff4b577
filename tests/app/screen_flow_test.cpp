// The screen switch with every screen's preparation and release, and the
// menu command language.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/sound_manager.h"
#include "audio/sound_test_files.h"
#include "core/app_error.h"
#include "core/byte_order.h"
#include "core/data_files.h"
#include "app/game.h"
#include "core/variant.h"
#include "core/input.h"
#include "display/display.h"
#include "display/test_support.h"
#include "frontend/frontend_state.h"
#include "platform/clock.h"
#include "platform/scripted_input_device.h"
#include "platform/window.h"
#include "support/scratch_dir.h"
#include "world/player_stats.h"
#include "world/tools_and_weapons.h"

namespace {

// What a screen has registered, as the switch leaves it behind.
struct Registrations {
  // Current fills this with each slot whose ScreenResources entry is not -1, in ascending order,
  // so the expected lists in the cases must be written sorted as well.
  std::vector<int32_t> pictures;  // picture slots that are set
  std::vector<int32_t> anims;     // animated pictures that are set up
  // Taken from the menu list's Count, so a screen that leaves rows behind shows up here even when
  // it registers no pictures.
  int32_t menuRows = 0;
  bool pageText = false;
  bool backgroundLoop = false;
  // The defaulted comparison compares the vectors element by element, so order and duplicates both
  // count; EXPECT_EQ uses it and the operator<< below prints both sides of a mismatch.
  bool operator==(const Registrations&) const = default;
};

// Prints a snapshot on one line, for example "pictures { 8 20 } anims { 3 6 } menu 0 text 1 loop
// 0", so a failed comparison shows which part differs.
std::ostream& operator<<(std::ostream& out, const Registrations& r) {
  out << "pictures {";
  for (int32_t p : r.pictures) out << " " << p;
  out << " } anims {";
  for (int32_t a : r.anims) out << " " << a;
  return out << " } menu " << r.menuRows << " text " << r.pageText << " loop " << r.backgroundLoop;
}

// Both ends are included: Range(11, 19) gives the nine slots 11 through 19, and a first value
// above the last gives an empty list.
std::vector<int32_t> Range(int32_t first, int32_t last) {
  std::vector<int32_t> slots;
  for (int32_t i = first; i <= last; ++i) slots.push_back(i);
  return slots;
}

// Builds a scratch data directory with the small files every screen loads, then drives
// Game::SetScreen and ExecuteMenuCommand and compares the snapshot from Current against what each
// screen should leave registered.
class ScreenFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Input gets a scripted device and an 800 by 600 area, sound the manual backend, and the game
    // the fake clock, so nothing here depends on real devices or real time.
    ASSERT_TRUE(input_->Init(std::make_unique<platform::ScriptedInputDevice>(), 0, 0, 800, 600));
    ASSERT_TRUE(sound_->Init(nullptr, SoundManager::kPriorityLevel, platform::SoundBackend::kManual));
    game_->SetClock(&clock_);
    // Slot 0 is the error image, as after start-up: animations on it never count as set up.
    WriteBytes(Data("errorimage.bmp"), testsupport::MakeBmp24(2, 2, testsupport::Solid(2, 2, {255, 0, 0})));
    // The ASSERT requires Add to return index 0, which holds only because the error image is the
    // first picture added.
    ASSERT_EQ(display_->Pictures().Add("errorImage", "errorimage.bmp"), 0);
    WriteBytes(Data("sheet.bmp"), testsupport::MakeBmp24(8, 8, testsupport::Solid(8, 8, {1, 2, 3})));
    // Each animation has one tile from "sheet" and four frames, so frame indices 0 to 3 are valid;
    // the weapon shop checks rely on tile image 3 being a frame and 9 not.
    for (const char* aff : {"menucursor.aff", "allweaps.aff", "bigmenuselector.aff", "deckman.aff",
                            "mapbits.aff"}) {
      WriteText(Data(aff), "ANIMATION numtiles=1 numframes=4 time=100 file=sheet\r\nTILE tile=0\r\n"
                           "FRAME tile=0\r\nFRAME tile=0\r\nFRAME tile=0\r\nFRAME tile=0\r\n");
    }
    for (const char* text : {"gamemenuintro.txt", "gamemenuinfo.txt", "gamemenuentertainment.txt",
                             "gamemenuoutro.txt", "GameEndText.txt"}) {
      // Two short CRLF lines per page; the GameEnd tests overwrite or remove GameEndText.txt to
      // control the screen timer.
      WriteText(Data(text), "line one\r\nline two\r\n");
    }
    WriteText(Data("a.lev"), "x");
    // deck01.lev supplies the campaign row labelled "deck", and removing it leaves the campaign
    // list empty.
    WriteText(Data("deck01.lev"), "x");
    WriteText(Data("thing.uni"), "x");
    std::vector<uint8_t> pcm;
    // 2000 little-endian 16-bit samples of value 1000, written as mono 22050 Hz files, so each
    // sound lasts about 0.09 s.
    for (int i = 0; i < 2000; ++i) AppendLe16(pcm, 1000);
    for (const char* wav : {"background.wav", "siren.wav", "welcome.wav"}) {
      WriteBytes(sound_test::SoundPath(scratch_, wav), sound_test::SimpleWave(1, 22050, 16, pcm));
    }
    // Two weapons and five tools: the tools page later shows these five rows plus an exit row, and
    // the weapons' tileimage values 3 and 9 drive the shop frame checks.
    WriteText(Data("toolsandweapons.wep"),
              "WEAPONS total=2\nWEAPON name=Pistol cost=0 tileimage=3\nWEAPON name=Gun cost=5 tileimage=9\n"
              "TOOLS total=5\nTOOL name=scanner cost=1\nTOOL name=clip cost=1\nTOOL name=aid cost=1\n"
              "TOOL name=keys cost=1\nTOOL name=life cost=1\n");
    ASSERT_TRUE(weapons_->Load("toolsandweapons.wep"));
    // The weapon shop test relies on weapon 0 counting as owned once the players' weapons are
    // allocated here.
    ASSERT_TRUE(AllocPlayerWeapons(*stats_, *weapons_));
  }

  std::filesystem::path Data(const std::string& name) { return scratch_.Path() / "data" / name; }

  // Scans every picture slot and animation index, then reads the menu row count, the terminal's
  // text flag and whether loop channel 0 is playing.
  Registrations Current() {
    Registrations r;
    ScreenResources& res = game_->Resources();
    for (int32_t slot = 0; slot < kPictureSlotCount; ++slot) {
      if (res.pictures[static_cast<size_t>(slot)] != -1) r.pictures.push_back(slot);
    }
    for (int32_t anim = 0; anim < kAnimPictureCount; ++anim) {
      if (res.anims[static_cast<size_t>(anim)].IsLoaded()) r.anims.push_back(anim);
    }
    r.menuRows = menu_->Count();
    r.pageText = game_->Frontend().terminal.hasText;
    r.backgroundLoop = sound_->LoopChannel(0).IsPlaying();
    return r;
  }

  // Creates data, data/sound and saves; Data() builds paths under data.
  ScratchDir scratch_{"data", "data/sound", "saves"};
  platform::FakeClock clock_{1'000'000};
  ScopedGlobal<World> world_;
  ScopedGlobal<Display> display_;
  ScopedGlobal<Game> game_;
  ScopedGlobal<MenuList> menu_;
  ScopedGlobal<PlayerStatsPair> stats_;
  ScopedGlobal<ToolsAndWeapons> weapons_;
  ScopedGlobal<AppError> appError_;
  ScopedGlobal<DataFiles> dataFiles_;
  ScopedGlobal<Input> input_;
  ScopedGlobal<SoundManager> sound_;
};

// Every screen, entered from and left for the map editor (which registers nothing).
TEST_F(ScreenFlowTest, EachScreensRegistrationsLiveExactlyWhileItIsCurrent) {
  struct Case {
    ScreenId id;
    Registrations whileCurrent;
    Registrations afterLeaving;  // the exceptions; otherwise nothing
    // Set as the world's phase before the screen is entered, because Story registers animation 5
    // only in the Playing phase.
    GamePhase phase = GamePhase::None;
  };
  // All fields empty or false, the state MapEdit leaves.
  const Registrations none;
  const Case cases[] = {
      {ScreenId::Splash, {{6}, {}, 0, false, false}, none},
      {ScreenId::LevelSelect, {{}, {}, 2, false, false}, none},
      {ScreenId::ObjectSelect, {{}, {}, 2, false, false}, none},
      {ScreenId::InGame, {{20}, {}, 0, false, true}, {{20}, {}, 0, false, false}},
      {ScreenId::LevelEdit, none, none},
      {ScreenId::GameData, none, none},
      {ScreenId::MainMenu, {{}, {}, kHasCoopScreen ? 5 : 4, false, false}, none},  // no co-op item in the second program
      {ScreenId::Terminal, {{8}, {3}, 0, true, false}, none},
      {ScreenId::SaveGame, {{}, {2}, 11, false, false}, none},
      {ScreenId::LoadGame, {{}, {2}, 11, false, false}, none},
      {ScreenId::Campaign, {{}, {2}, 3, false, false}, none},
      {ScreenId::Coop, {{}, {2}, 4, false, false}, none},
      {ScreenId::GameOver, {Range(11, 19), {}, 0, false, false}, none},
      {ScreenId::GameSaved, {{7}, {}, 1, false, false}, {{}, {}, 1, false, false}},
      {ScreenId::Credits, {{6}, {}, 0, false, false}, none},
      {ScreenId::Quit, {{}, {}, 2, false, false}, none},
      {ScreenId::Story, {{10}, {}, 1, false, false}, none, GamePhase::NewGame},
      {ScreenId::Story, {{10}, {5}, 1, false, false}, none, GamePhase::Playing},
      {ScreenId::Cheats, {{}, {}, 9, false, false}, none},
      {ScreenId::GameEnd, {{26}, {}, 0, true, false}, none},
      {ScreenId::Demo, {{6, 21, 22, 23, 24, 25}, {}, 0, false, false}, none},
  };
  // Each case starts from MapEdit with an emptied menu, enters its screen, compares, then leaves
  // for MapEdit and compares again.
  for (const Case& c : cases) {
    // The second program has no co-op screen (and no command that opens it).
    if (!kHasCoopScreen && c.id == ScreenId::Coop) continue;
    SCOPED_TRACE(ToInt(c.id));
    game_->SetScreen(ScreenId::MapEdit);
    menu_->Clear();
    GetWorld().gamePhase = c.phase;
    // An ASSERT here stops the loop when the previous case left something behind, so such a leak
    // is reported under the next case's trace.
    ASSERT_EQ(Current(), none);
    game_->SetScreen(c.id);
    EXPECT_EQ(game_->CurrentScreen(), c.id);
    EXPECT_EQ(Current(), c.whileCurrent);
    game_->SetScreen(ScreenId::MapEdit);
    EXPECT_EQ(Current(), c.afterLeaving);
    // The countdown picture lives until the game-over screen is left.
    game_->SetScreen(ScreenId::GameOver);
    game_->SetScreen(ScreenId::MapEdit);
  }
}

TEST_F(ScreenFlowTest, TheCursorRowsAndTimersEachListOpensWith) {
  struct Case {
    ScreenId id;
    int32_t cursor;
    int32_t timer;
    const char* firstLabel;
  };
  // Every case but Campaign expects the 500 set before entering, so only the campaign list resets
  // the timer, to 100.
  const Case cases[] = {
      {ScreenId::SaveGame, 10, 500, " 1 EMPTY"}, {ScreenId::LoadGame, 10, 500, " 1 EMPTY"},
      {ScreenId::Coop, 1, 500, "Your IP"},       {ScreenId::Cheats, 3, 500, "Give me 1 life"},
      {ScreenId::Campaign, 0, 100, "deep space outpost VR8-T3K"},
  };
  for (const Case& c : cases) {
    // The second program has no co-op screen (and no command that opens it).
    if (!kHasCoopScreen && c.id == ScreenId::Coop) continue;
    SCOPED_TRACE(ToInt(c.id));
    game_->ScreenTimer() = 500;
    game_->SetScreen(c.id);
    EXPECT_EQ(menu_->Cursor(), c.cursor);
    EXPECT_EQ(game_->ScreenTimer(), c.timer);
    EXPECT_EQ(menu_->Label(0), c.firstLabel);
  }
  // The campaign list was the last one entered, so its later rows are checked here.
  EXPECT_EQ(menu_->Label(1), "deck") << "the campaign row of \"deck01.lev\"";
  EXPECT_EQ(menu_->Label(2), "Main Menu");
  // Save and load lists both have 11 rows, and only their last row's label differs.
  game_->SetScreen(ScreenId::SaveGame);
  EXPECT_EQ(menu_->Label(10), "Back");
  game_->SetScreen(ScreenId::LoadGame);
  EXPECT_EQ(menu_->Label(10), "Main Menu");
}

TEST_F(ScreenFlowTest, TerminalPagesKeepTheBackgroundAndRadarAcrossPageChanges) {
  game_->SetScreen(ScreenId::InGame);
  // The command reports false yet switches to the terminal, with InGame kept as the previous
  // screen.
  ASSERT_TRUE(game_->ExecuteMenuCommand("setGameMenu menu=gmsRadar") == false);
  EXPECT_EQ(game_->CurrentScreen(), ScreenId::Terminal);
  EXPECT_EQ(game_->PreviousScreen(), ScreenId::InGame);
  EXPECT_FALSE(sound_->LoopChannel(0).IsPlaying()) << "the terminal stops the loop sounds";
  // Entered from InGame the terminal keeps slot 20 and adds animation 6 next to its own slot 8 and
  // animation 3.
  EXPECT_EQ(Current(), (Registrations{{8, 20}, {3, 6}, 0, true, false}));
  // Kept to show that a page change reuses the background slot instead of loading it again.
  const int32_t background = game_->Resources().Slot(kPicTerminalBackground);

  game_->ExecuteMenuCommand("setGameMenu menu=gmsInfo");
  EXPECT_EQ(game_->PreviousScreen(), ScreenId::Terminal);
  EXPECT_EQ(game_->Resources().Slot(kPicTerminalBackground), background);
  EXPECT_EQ(Current(), (Registrations{{8, 20}, {3, 6}, 0, true, false}));
  // The info page sets a 50 ms key repeat and the scroll flag; the weapons page below restores the
  // default repeat.
  EXPECT_EQ(input_->RepeatInterval(), 50u);
  EXPECT_EQ(game_->Frontend().terminal.scrollFlag, 1);

  game_->ExecuteMenuCommand("setGameMenu menu=gmsWeapons");
  EXPECT_EQ(input_->RepeatInterval(), kDefaultRepeatIntervalMs);
  // The weapon shop adds animation 4 and a two-row menu and clears the page text flag.
  EXPECT_EQ(Current(), (Registrations{{8, 20}, {3, 4, 6}, 2, false, false}));
  EXPECT_EQ(game_->Resources().Anim(kAnimWeaponShop).CurrentFrame(), 3) << "weapon 0's tile image";
  EXPECT_EQ(menu_->Label(0), "Already Purchased") << "weapon 0 is owned from the start";
  EXPECT_EQ(menu_->Command(0), "");

  // Entry 1 is Gun with tileimage 9, beyond the four frames, so the shop animation stays on frame
  // 0 and the unowned weapon offers a purchase.
  game_->Frontend().terminal.shownShopEntry = 1;
  game_->ExecuteMenuCommand("setGameMenu menu=gmsWeapons");
  EXPECT_EQ(game_->Resources().Anim(kAnimWeaponShop).CurrentFrame(), 0)
      << "a tile image beyond the frames leaves the first frame";
  EXPECT_EQ(menu_->Label(0), "Purchase");
  EXPECT_EQ(menu_->Command(0), "buyWeapon");

  game_->ExecuteMenuCommand("setGameMenu menu=gmsTools");
  // Five tools plus the exit row make 6; row 4's command is the fifth tool's name.
  EXPECT_EQ(menu_->Count(), 6);
  EXPECT_EQ(menu_->Command(4), "life");
  EXPECT_EQ(menu_->Label(5), "                 exit");

  game_->ExecuteMenuCommand("setGameMenu menu=gmsMission");
  EXPECT_EQ(game_->Frontend().terminal.pageText, "No Mission Information Available");
  EXPECT_EQ(game_->Frontend().terminal.textLength, 0);

  // With the file gone the page still counts as having text, with an empty string.
  std::filesystem::remove(Data("gamemenuentertainment.txt"));
  game_->ExecuteMenuCommand("setGameMenu menu=gmsEntertainment");
  EXPECT_TRUE(game_->Frontend().terminal.hasText) << "a missing text is an empty page, which Fire leaves";
  EXPECT_EQ(game_->Frontend().terminal.pageText, "");

  game_->SetScreen(ScreenId::MapEdit);
  // Leaving the terminal for MapEdit still keeps slot 20, as after InGame alone.
  EXPECT_EQ(Current(), (Registrations{{20}, {}, 0, false, false}));
}

TEST_F(ScreenFlowTest, WithoutTheCursorAnimationTheTerminalPreparesNothingMore) {
  std::filesystem::remove(Data("menucursor.aff"));
  menu_->Resize(3);
  game_->Frontend().terminal.page = gmsMain;
  game_->SetScreen(ScreenId::Terminal);
  // Without the cursor animation the terminal registers nothing, and the three rows from Resize
  // remain.
  EXPECT_EQ(Current(), (Registrations{{}, {}, 3, false, false})) << "the list is not even emptied";
}

TEST_F(ScreenFlowTest, LoopSoundsGoOnIntoTheBriefingAndFollowTheGameMode) {
  game_->SetScreen(ScreenId::InGame);
  EXPECT_TRUE(sound_->LoopChannel(0).IsPlaying());
  game_->SetScreen(ScreenId::Story);
  EXPECT_TRUE(sound_->LoopChannel(0).IsPlaying()) << "a level change keeps the loop";
  // CountDown replaces loop channel 0 with the siren on channel 1; Boss plays neither.
  game_->GetLevel().gameMode = GameMode::CountDown;
  game_->SetScreen(ScreenId::InGame);
  EXPECT_FALSE(sound_->LoopChannel(0).IsPlaying());
  EXPECT_TRUE(sound_->LoopChannel(1).IsPlaying()) << "the siren";
  game_->GetLevel().gameMode = GameMode::Boss;
  game_->SetScreen(ScreenId::InGame);
  EXPECT_FALSE(sound_->LoopChannel(0).IsPlaying());
  EXPECT_FALSE(sound_->LoopChannel(1).IsPlaying());
}

TEST_F(ScreenFlowTest, GameEndTimesItsTextAndInGameTurnsANewGameIntoPlay) {
  WriteText(Data("GameEndText.txt"), std::string(100, 'e'));
  // 100 letters at 60 ms each give 6000; a missing text gives a timer of 0.
  game_->SetScreen(ScreenId::GameEnd);
  EXPECT_EQ(game_->ScreenTimer(), 6000);
  std::filesystem::remove(Data("GameEndText.txt"));
  game_->SetScreen(ScreenId::GameEnd);
  EXPECT_EQ(game_->ScreenTimer(), 0);

  // Only NewGame becomes Playing on entering InGame; GameMenu and QueryQuit stay as they are.
  for (GamePhase phase : {GamePhase::NewGame, GamePhase::GameMenu, GamePhase::QueryQuit}) {
    GetWorld().gamePhase = phase;
    game_->SetScreen(ScreenId::InGame);
    EXPECT_EQ(GetWorld().gamePhase, phase == GamePhase::NewGame ? GamePhase::Playing : phase);
  }
}

TEST_F(ScreenFlowTest, GameEndRefusesATextTooLongForItsTimer) {
  // 60 ms a letter: a text past the limit would take the timer past 32 bits.
  const struct {
    size_t length;
    int32_t timer;
  } cases[] = {{kMaxPageTextLength, static_cast<int32_t>(60 * kMaxPageTextLength)}, {kMaxPageTextLength + 1, 0},
               {size_t{40} << 20, 0}};
  for (const auto& c : cases) {
    WriteText(Data("GameEndText.txt"), std::string(c.length, 'e'));
    game_->SetScreen(ScreenId::GameEnd);
    EXPECT_EQ(game_->ScreenTimer(), c.timer) << c.length << " letters";
  }
}

class MenuCommandTest : public ScreenFlowTest {
 protected:
  // Rules are built with both arguments null, and each test starts on MapEdit.
  void SetUp() override {
    ScreenFlowTest::SetUp();
    game_->BuildRules(nullptr, nullptr);
    game_->SetScreen(ScreenId::MapEdit);
  }
};

TEST_F(MenuCommandTest, EachKeywordChangesToItsScreen) {
  struct Case {
    const char* line;
    ScreenId screen;
  };
  // Keywords match without regard to case ("DISPLAYMAINMENU", "GMSRADAR"); "displayMainMenuNow"
  // still opens the main menu, while "Continue", "gmsRadarX" and a startGame with no level change
  // nothing.
  const Case cases[] = {
      {"displayCampaignScreen", ScreenId::Campaign}, {"displayNetworkScreen", ScreenId::Coop},
      {"displayCredits", ScreenId::Credits},         {"continueGame", ScreenId::InGame},
      {"displayLoadMenu", ScreenId::LoadGame},       {"displaySaveMenu", ScreenId::SaveGame},
      {"DISPLAYMAINMENU", ScreenId::MainMenu},       {"displayMainMenuNow", ScreenId::MainMenu},
      {"displayQuitScreen", ScreenId::Quit},         {"displayGameMenu", ScreenId::InGame},
      {"displayQueryQuit", ScreenId::InGame},        {"setGameMenu menu=GMSRADAR", ScreenId::Terminal},
      // Nothing happens:
      {"", ScreenId::MapEdit},                       {"Continue", ScreenId::MapEdit},
      {"unknownThing", ScreenId::MapEdit},           {"setGameMenu", ScreenId::MapEdit},
      {"setGameMenu menu=gmsRadarX", ScreenId::MapEdit}, {"startGame", ScreenId::MapEdit},
      {"fadeoutsetMainMenu", ScreenId::MapEdit},
  };
  for (const Case& c : cases) {
    // The second program has no co-op screen (and no command that opens it).
    if (!kHasCoopScreen && c.screen == ScreenId::Coop) continue;
    SCOPED_TRACE(c.line);
    game_->SetScreen(ScreenId::MapEdit);
    // Every line here reports false, whether or not it changed the screen.
    EXPECT_FALSE(game_->ExecuteMenuCommand(c.line));
    EXPECT_EQ(game_->CurrentScreen(), c.screen);
  }
}

TEST_F(MenuCommandTest, TheInGameMenuAndTheQuitQuery) {
  // Sets the GameMenu phase and fills three rows, with saving at row 1.
  game_->ExecuteMenuCommand("displayGameMenu");
  EXPECT_EQ(GetWorld().gamePhase, GamePhase::GameMenu);
  EXPECT_EQ(menu_->Count(), 3);
  EXPECT_EQ(menu_->Command(1), "displaySaveMenu");

  // The save screen's way back returns to play with no menu open, the phase
  // still that of the menu; the game-saved screen's opens the menu again.
  game_->ExecuteMenuCommand("displaySaveMenu");
  // Row 10 of the save list is its way back.
  game_->ExecuteMenuCommand(std::string(menu_->Command(10)));
  EXPECT_EQ(game_->CurrentScreen(), ScreenId::InGame);
  EXPECT_FALSE(menu_->IsActive());
  EXPECT_EQ(GetWorld().gamePhase, GamePhase::GameMenu);

  game_->SetScreen(ScreenId::GameSaved);
  game_->ExecuteMenuCommand(std::string(menu_->Command(0)));
  EXPECT_EQ(game_->CurrentScreen(), ScreenId::InGame);
  EXPECT_EQ(menu_->Count(), 3);
  EXPECT_EQ(menu_->Cursor(), 0);

  // In a boss fight the game menu has two rows, the quit query taking row 1.
  game_->GetLevel().gameMode = GameMode::Boss;
  game_->ExecuteMenuCommand("displayGameMenu");
  EXPECT_EQ(menu_->Count(), 2) << "no saving in a boss fight";
  EXPECT_EQ(menu_->Command(1), "displayQueryQuit");

  game_->ExecuteMenuCommand("displayQueryQuit");
  EXPECT_EQ(GetWorld().gamePhase, GamePhase::QueryQuit);
  EXPECT_EQ(menu_->Label(0), "Yes");
  EXPECT_EQ(menu_->Command(0), "fadeoutsetMainMenu");
  // Starts closing the menu and a fade while the screen is still InGame.
  game_->ExecuteMenuCommand("fadeoutsetMainMenu");
  EXPECT_EQ(menu_->Phase(), MenuPhase::Closing);
  // The second program's gamma fade needs a display that has started.
  if (!kSoftwareSurfaceDisplay) {
    EXPECT_EQ(display_->Fade().Kind(), kFadeToBlack);
  }
  EXPECT_EQ(game_->CurrentScreen(), ScreenId::InGame);

  game_->ExecuteMenuCommand("continueGame");
  EXPECT_EQ(GetWorld().gamePhase, GamePhase::Playing);
  EXPECT_FALSE(menu_->IsActive());
}

TEST_F(MenuCommandTest, StartGameGoesToTheBriefingWithFreshStatistics) {
  (*stats_)[0].money = 99;
  game_->GetLevel().gameMode = GameMode::Boss;
  // With no level the command changes nothing, not even the money or the Boss mode.
  game_->ExecuteMenuCommand("startGame");
  EXPECT_EQ((*stats_)[0].money, 99) << "no level: nothing changes";
  EXPECT_EQ(GetWorld().gamePhase, GamePhase::None);

  testing::internal::CaptureStderr();
  // "data\" plus 40 letters plus ".lev" is 49 characters, refused with a message naming startGame
  // on standard error.
  game_->ExecuteMenuCommand("startGame level=data\\" + std::string(40, 'x') + ".lev");
  const std::string output = testing::internal::GetCapturedStderr();
  EXPECT_NE(output.find("startGame"), std::string::npos) << output;
  EXPECT_EQ(game_->CurrentScreen(), ScreenId::MapEdit) << "a path too long for the level name is refused";
  EXPECT_EQ((*stats_)[0].money, 99);

  // Lowercase "startgame" is accepted: it opens the briefing, sets the NewGame phase and Normal
  // mode, and resets the money to 0.
  game_->ExecuteMenuCommand("startgame level=data\\deck01.lev");
  EXPECT_EQ(game_->CurrentScreen(), ScreenId::Story);
  EXPECT_EQ(GetWorld().LevelFileName(), "data\\deck01.lev");
  EXPECT_EQ(GetWorld().gamePhase, GamePhase::NewGame);
  EXPECT_EQ(game_->GetLevel().gameMode, GameMode::Normal);
  EXPECT_EQ((*stats_)[0].money, 0);
}

TEST_F(MenuCommandTest, ACampaignListWithoutCampaignsStartsTheFirstLevelAtOnce) {
  // With no campaign files the list is empty, so entering it goes straight to the briefing for
  // data\level1.lev.
  std::filesystem::remove(Data("deck01.lev"));
  game_->SetScreen(ScreenId::Campaign);
  EXPECT_EQ(game_->CurrentScreen(), ScreenId::Story);
  EXPECT_EQ(game_->PreviousScreen(), ScreenId::Campaign);
  EXPECT_EQ(GetWorld().LevelFileName(), "data\\level1.lev");
  EXPECT_EQ(Current(), (Registrations{{10}, {}, 1, false, false})) << "the campaign's selector is gone";
}

TEST_F(MenuCommandTest, QuitGamePostsTheQuitMessage) {
  // Reset before and after so a posted quit neither comes from nor reaches another test.
  platform::GetMessagePump().Reset();
  game_->ExecuteMenuCommand("quitGame");
  EXPECT_TRUE(platform::GetMessagePump().QuitPosted());
  platform::GetMessagePump().Reset();
}

}  // namespace
