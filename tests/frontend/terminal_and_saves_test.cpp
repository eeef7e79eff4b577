// The terminal's shops, scrolling, page timers, radar and redraw, and the
// save and load slots.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/variant.h"
#include "display/font_set.h"
#include "frontend/save_load_screen.h"
#include "frontend/terminal_screen.h"
#include "platform/files.h"
#include "screen_fixture.h"
#include "support/special_files.h"
#include "world/player_stats.h"

namespace {

using frontend_test::kFire;
using frontend_test::ScreenFixture;

class TerminalTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    Data("toolsandweapons.wep",
         "WEAPONS total=2\nWEAPON name=Blaster cost=0\nWEAPON name=Spreader cost=500\n"
         "TOOLS total=5\nTOOL name=scanner cost=300\nTOOL name=ammo cost=10\nTOOL name=aid cost=10\n"
         "TOOL name=keys cost=10\nTOOL name=life cost=10\n");
    ASSERT_TRUE(table_->Get().Load("toolsandweapons.wep"));
    ASSERT_TRUE(AllocPlayerWeapons(stats_->Get(), table_->Get()));
    ResetAllPlayerStats(stats_->Get());
    ASSERT_TRUE(level_->Load("data\\test.lev")) << level_->LastError();
    host_.current = ScreenId::Terminal;
    host_.previous = ScreenId::Terminal;
    frontend_.terminal.redraw = false;
  }
  PlayerStats& Player() { return stats_->Get()[0]; }
  void WeaponPage(int32_t weapon, bool owned) {
    frontend_.terminal.page = gmsWeapons;
    frontend_.terminal.shownShopEntry = weapon;
    menu_.Resize(2);
    if (owned) {
      menu_.SetItem(0, "Already Purchased", std::nullopt);
    } else {
      menu_.SetItem(0, "Purchase", "buyWeapon");
    }
    menu_.SetItem(1, "exit", "setGameMenu menu=gmsMain");
  }
  void ToolPage() {
    frontend_.terminal.page = gmsTools;
    menu_.Resize(6);
    for (int32_t i = 0; i < 5; ++i) menu_.SetItem(i, "tool", "tool");
    menu_.SetItem(5, "exit", "setGameMenu menu=gmsMain");
  }
  void TextPage(int32_t page, std::string text) {
    frontend_.terminal.page = page;
    frontend_.terminal.pageText = text;
    frontend_.terminal.textLength = static_cast<int32_t>(text.size());
    frontend_.terminal.hasText = true;
    frontend_.terminal.textScroll = 0;
  }
  TerminalScreen screen_;
};

TEST_F(TerminalTest, WeaponPurchases) {
  // Money equal to the cost buys it and leaves nothing.
  WeaponPage(1, false);
  Player().money = 500;
  Run(screen_, 16, {kFire});
  EXPECT_EQ(Player().money, 0);
  EXPECT_TRUE(Player().OwnsWeapon(1));
  EXPECT_EQ(menu_.Label(0), "Weapon Purchased");
  EXPECT_TRUE(menu_.Command(0).empty());
  EXPECT_TRUE(frontend_.terminal.redraw);

  // Too few credits change only the label, and may be tried again.
  Player().ownedWeapons[1] = 0;
  WeaponPage(1, false);
  Player().money = 499;
  Run(screen_, 16, {kFire});
  EXPECT_EQ(Player().money, 499);
  EXPECT_FALSE(Player().OwnsWeapon(1));
  EXPECT_EQ(menu_.Label(0), "Not Enough Credits");
  Player().money = 600;
  Run(screen_, 200);
  Run(screen_, 16, {kFire});
  EXPECT_EQ(Player().money, 100);

  // An owned weapon's item has no command: Fire does nothing.
  WeaponPage(1, true);
  Run(screen_, 16, {kFire});
  EXPECT_EQ(Player().money, 100);
  EXPECT_TRUE(host_.commands.empty());

  // A shown weapon outside the table sells nothing.
  WeaponPage(7, false);
  Run(screen_, 16, {kFire});
  EXPECT_EQ(Player().money, 100);
}

TEST_F(TerminalTest, ToolPurchasesAndTheScannerOnlyOnce) {
  ToolPage();
  Player().money = 1000;
  Run(screen_, 16, {kFire});
  EXPECT_EQ(Player().hasScanner, 1);
  EXPECT_EQ(Player().money, 700);
  Run(screen_, 200);
  Run(screen_, 16, {kFire});
  EXPECT_EQ(Player().money, 700) << "the second scanner is refused and costs nothing";

  Run(screen_, 16, {DIK_DOWN});  // the ammunition clip, bought while money lasts
  const int32_t ammo = Player().ammo;
  for (int i = 0; i < 3; ++i) {
    Run(screen_, 200);
    Run(screen_, 16, {kFire});
  }
  EXPECT_EQ(Player().money, 670);
  EXPECT_GT(Player().ammo, ammo);

  Player().money = 5;
  Run(screen_, 200);
  Run(screen_, 16, {kFire});
  EXPECT_EQ(Player().money, 5) << "too few credits buy nothing";
  EXPECT_TRUE(host_.commands.empty());
}

// Without a player unit the main program sells no tool; the second program
// credits the first player record all the same.
TEST_F(TerminalTest, ToolPurchaseWithoutAPlayerUnit) {
  level_->ClearSpecialUnits();
  ToolPage();
  Player().money = 1000;
  Run(screen_, 16, {kFire});
  EXPECT_EQ(Player().hasScanner, kCreditsWithoutPlayerUnit ? 1 : 0);
  EXPECT_EQ(Player().money, kCreditsWithoutPlayerUnit ? 700 : 1000);
}

TEST_F(TerminalTest, InformationPageScrollsLineByLineAndStopsAtBothEnds) {
  TextPage(gmsInfo, "one\r\ntwo\r\nthree\r\n");
  frontend_.terminal.scrollFlag = 1;
  TerminalState& t = frontend_.terminal;
  EXPECT_FALSE(TerminalScreen::ScrollBack(t)) << "at the start";
  EXPECT_EQ(t.textScroll, 0);
  ASSERT_TRUE(TerminalScreen::ScrollForward(t));
  EXPECT_EQ(t.textScroll, 4);
  ASSERT_TRUE(TerminalScreen::ScrollForward(t));
  EXPECT_EQ(t.textScroll, 9);
  ASSERT_TRUE(TerminalScreen::ScrollForward(t));
  EXPECT_EQ(t.textScroll, 16) << "after the last carriage return, still inside the text";
  EXPECT_FALSE(TerminalScreen::ScrollForward(t)) << "at the end";
  EXPECT_EQ(t.textScroll, 16);
  ASSERT_TRUE(TerminalScreen::ScrollBack(t));
  EXPECT_EQ(t.textScroll, 9);
  ASSERT_TRUE(TerminalScreen::ScrollBack(t));
  EXPECT_EQ(t.textScroll, 4);
  ASSERT_TRUE(TerminalScreen::ScrollBack(t));
  EXPECT_EQ(t.textScroll, 0);

  // Held Down repeats every 50 ms after the first delay.
  input_.SetRepeatInterval(50);
  TextPage(gmsInfo, std::string(40, 'x') + "\r\na\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\n");
  keys_->SetKey(DIK_DOWN, true);
  int32_t moves = 0;
  for (int i = 0; i < 40; ++i) {  // 400 ms held, 10 ms a frame
    const int32_t before = t.textScroll;
    input_.Update(nullptr, 10);
    ScreenContext context = Context();
    screen_.Frame(context, 10, false);
    if (t.textScroll != before) ++moves;
  }
  keys_->SetKey(DIK_DOWN, false);
  EXPECT_EQ(moves, 1 + 1 + (400 - 256) / 50) << "the press, the end of the first delay, then every 50 ms";
}

TEST_F(TerminalTest, IntroLeadsToTheMainPageAndOutroBackToPlayEvenWhileRedrawing) {
  TextPage(gmsIntro, "welcome");
  host_.timer = 4000;
  int32_t t = 0;
  while (host_.commands.empty() && t < 6000) {
    frontend_.terminal.redraw = true;  // as an animated cursor would on every frame
    Run(screen_, 20, {kFire});  // Fire cannot skip it
    t += 20;
  }
  ASSERT_EQ(host_.commands.size(), 1u);
  EXPECT_EQ(host_.commands[0], "setGameMenu menu=gmsMain");
  EXPECT_EQ(t, 4000);

  TextPage(gmsOutro, "bye");
  host_.timer = 2000;
  t = 0;
  while (host_.screens.empty() && t < 4000) {
    frontend_.terminal.redraw = true;
    Run(screen_, 20);
    t += 20;
  }
  ASSERT_EQ(host_.screens.size(), 1u);
  EXPECT_EQ(host_.screens[0], ScreenId::InGame);
  EXPECT_EQ(t, 2000);
}

TEST_F(TerminalTest, TextPagesReturnToMainOrToTheGame) {
  TextPage(gmsMission, "");  // a page whose text is missing still leads off
  Run(screen_, 16, {kFire});
  ASSERT_EQ(host_.commands.size(), 1u);
  EXPECT_EQ(host_.commands[0], "setGameMenu menu=gmsMain");
  TextPage(gmsRadar, "        HALCOR MAPSYSTEMS V1.01");
  Run(screen_, 200);
  Run(screen_, 16, {DIK_M});
  EXPECT_TRUE(host_.screens.empty()) << "M does nothing on a radar page opened from the main page";
  host_.previous = ScreenId::InGame;
  Run(screen_, 16, {DIK_M});
  ASSERT_EQ(host_.screens.size(), 1u);
  EXPECT_EQ(host_.screens[0], ScreenId::InGame);
}

TEST_F(TerminalTest, RadarDotsOfAThreeByThreeCorner) {
  Map& map = GameMap();
  ASSERT_TRUE(map.SetTileType(3, TileType::Lift, TileFrequency::None));
  ASSERT_TRUE(map.SetTileType(4, TileType::Computer, TileFrequency::None));
  // Layer 0 values and the layer-2 door marks of cells (0..2, 0..2).
  const int32_t floor[3][3] = {{1, 2, 3}, {4, 0, 999}, {2, 5, 2}};
  const int32_t doors[3][3] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}};
  const int32_t expected[3][3] = {{0, -1, 1}, {3, 2, -1}, {-1, 0, -1}};
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 3; ++x) {
      int32_t dot = TerminalScreen::RadarDot(map, 0, floor[y][x]);
      const int32_t door = TerminalScreen::RadarDot(map, 2, doors[y][x]);
      if (door >= 0) dot = door;
      EXPECT_EQ(dot, expected[y][x]) << x << "," << y;
    }
  }
  EXPECT_EQ(TerminalScreen::RadarDot(map, 0, 1), 0) << "value 1 is a wall tile on the floor layer";
  EXPECT_EQ(TerminalScreen::RadarDot(map, 2, 1), 2) << "and a closed door on the door layer";
}

TEST_F(TerminalTest, LeftAndRightBrowseTheWeaponsRoundTheTable) {
  // Three weapons, so a step to the left is not also a step to the right.
  Data("three.wep", "WEAPONS total=3\nWEAPON name=Blaster\nWEAPON name=Spreader\nWEAPON name=Laser\n");
  ASSERT_TRUE(table_->Get().Load("three.wep"));
  ASSERT_TRUE(AllocPlayerWeapons(stats_->Get(), table_->Get()));
  WeaponPage(0, true);
  struct Step {
    int key;
    int32_t shown;
  };
  for (const Step step : {Step{DIK_RIGHT, 1}, Step{DIK_RIGHT, 2}, Step{DIK_RIGHT, 0}, Step{DIK_LEFT, 2},
                          Step{DIK_LEFT, 1}, Step{DIK_LEFT, 0}}) {
    SCOPED_TRACE(step.shown);
    host_.commands.clear();
    Run(screen_, 16, {step.key});
    EXPECT_EQ(frontend_.terminal.shownShopEntry, step.shown);
    ASSERT_EQ(host_.commands.size(), 1u) << "the page is entered again for the weapon";
    EXPECT_EQ(host_.commands[0], "setGameMenu menu=gmsWeapons");
  }
}

TEST_F(TerminalTest, LeavingForTheGameFadesRedOnlyDuringARedCountdown) {
  struct Case {
    GameMode mode;
    int32_t redFade;
    int32_t fade;
  };
  const Case cases[] = {{GameMode::CountDown, 1, kFadeToRed},
                        {GameMode::CountDown, 0, kFadeToNormal},
                        {GameMode::Normal, 1, kFadeToNormal}};
  for (const Case& c : cases) {
    level_->gameMode = c.mode;
    level_->countdownRedFade = c.redFade;
    host_.screens.clear();
    host_.previous = ScreenId::InGame;
    TextPage(gmsMission, "Clear the deck");
    Run(screen_, 16, {kFire});
    ASSERT_EQ(host_.screens, std::vector<ScreenId>{ScreenId::InGame});
    EXPECT_EQ(Screen().Fade().Kind(), c.fade) << static_cast<int>(c.mode) << " " << c.redFade;
    Screen().StartFade(0, kFadeToNormal);
  }
}

TEST(TerminalText, PagesWrapAtSevenEighthsOfTheWidthFromTheMargin) {
  for (const int32_t width : {800, 400}) {
    EXPECT_EQ(TerminalScreen::TextLeft(width), width / 8);
    EXPECT_EQ(TerminalScreen::TextWrapWidth(width), width / 8 * 7) << width;
    EXPECT_EQ(TerminalScreen::TextLeft(width) + TerminalScreen::TextWrapWidth(width), width) << "up to the edge, never past it";
  }
}

TEST_F(TerminalTest, DrawsNothingWhenNothingChanged) {
  frontend_.terminal.page = gmsMain;
  menu_.Resize(2);
  menu_.SetItem(0, "a", "setGameMenu menu=gmsWeapons");
  menu_.SetItem(1, "b", "setGameMenu menu=gmsTools");
  frontend_.terminal.redraw = true;
  const int32_t before = Presented();
  Run(screen_, 16);
  EXPECT_EQ(Presented(), before + 1);
  for (int i = 0; i < 10; ++i) Run(screen_, 16);
  Run(screen_, 16, {DIK_DOWN});
  EXPECT_EQ(Presented(), before + 1) << "a cursor move waits for the next change";
  EXPECT_EQ(menu_.Cursor(), 1);
}

class SaveSlots : public ScreenFixture {};

TEST_F(SaveSlots, SaveNamesKeepOnlySafeCharactersAndFitALevelFileName) {
  EXPECT_EQ(SaveLoadScreen::SavePath(0, "Deck"), "saves\\ 1 Deck.sav");
  EXPECT_EQ(SaveLoadScreen::SavePath(9, "Deck_2-b"), "saves\\10 Deck_2-b.sav");
  EXPECT_EQ(SaveLoadScreen::SavePath(2, "..\\..\\evil/name"), "saves\\ 3 evilname.sav");
  EXPECT_EQ(SaveLoadScreen::SavePath(0, "../"), "saves\\ 1 save.sav");
  EXPECT_EQ(SaveLoadScreen::SavePath(0, "Deck ..  "), "saves\\ 1 Deck.sav") << "every trailing space goes";
  const std::string longPath = SaveLoadScreen::SavePath(0, std::string(200, 'a'));
  EXPECT_LT(longPath.size(), kLevelFileNameCapacity);
  EXPECT_TRUE(world_->Get().SetLevelFileName(longPath));
}

TEST_F(SaveSlots, ASaveReplacesTheSlotsFileOnlyOnceItIsWritten) {
  ASSERT_TRUE(level_->Load("data\\test.lev"));
  std::filesystem::create_directories(root_ / "saves");
  WriteText(root_ / "saves" / " 1 Older.sav", "old");
  menu_.Resize(11);
  ASSERT_TRUE(menu_.BuildFileMenu(FileMenuMode::SavedGames));
  ASSERT_EQ(menu_.Command(0), "saves\\ 1 Older.sav");

  // A read-only folder: the save fails and the old file stays.
  ::chmod((root_ / "saves").c_str(), 0555);
  if (::access((root_ / "saves").c_str(), W_OK) != 0) {  // root ignores the mode
    ScreenContext readOnly = Context();
    EXPECT_FALSE(SaveLoadScreen::SaveIntoSlot(readOnly, 0));
    EXPECT_TRUE(std::filesystem::exists(root_ / "saves" / " 1 Older.sav"));
  }
  ::chmod((root_ / "saves").c_str(), 0755);

  ScreenContext context = Context();
  WriteText(root_ / "saves" / "01 Hidden.sav", "a second file for slot 1");
  ASSERT_TRUE(SaveLoadScreen::SaveIntoSlot(context, 0));
  EXPECT_TRUE(std::filesystem::exists(root_ / "saves" / " 1 Test deck.sav"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "saves" / " 1 Older.sav"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "saves" / "01 Hidden.sav")) << "every other file of the slot goes";
}

TEST_F(SaveSlots, SavingFailureShowsOnTheSlotAndLoadingAnEmptySlotDoesNothing) {
  SaveLoadScreen screen;
  menu_.Resize(11);
  for (int32_t i = 0; i < 10; ++i) menu_.SetItem(i, " x EMPTY", std::nullopt);
  menu_.SetItem(10, "Back", "displayGameMenu");
  menu_.SetPhase(MenuPhase::Active);
  // A saves "folder" that is a file makes every save fail.
  WriteText(root_ / "saves", "not a folder");
  host_.current = ScreenId::SaveGame;
  Run(screen, 16, {kFire});  // on slot 1
  EXPECT_TRUE(host_.screens.empty());
  EXPECT_EQ(menu_.Label(0), " 1 Save Failed");

  host_.current = ScreenId::LoadGame;
  Run(screen, 200);
  Run(screen, 16, {DIK_DOWN});
  Run(screen, 16, {kFire});  // slot 2 holds no save
  EXPECT_FALSE(menu_.Closing());
  EXPECT_EQ(menu_.Phase(), MenuPhase::Active);
  EXPECT_TRUE(host_.screens.empty());
}

// A save that fails says why, on the status line the save screen shows and
// on standard error: a FIFO where the slot's file goes, a saves "folder" that
// is a file, no game. The next save that works takes the reason away.
TEST_F(SaveSlots, AFailedSaveSaysWhyOnTheStatusLineAndStandardError) {
  SaveLoadScreen screen;
  const auto choose = [&] {
    menu_.Resize(11);
    for (int32_t i = 0; i < 10; ++i) menu_.SetItem(i, " x EMPTY", std::nullopt);
    menu_.SetItem(10, "Back", "displayGameMenu");
    menu_.SetCursor(0);
    menu_.SetPhase(MenuPhase::Active);
    host_.current = ScreenId::SaveGame;
    host_.timer = 0;
    host_.screens.clear();
    testing::internal::CaptureStderr();
    Run(screen, 16, {kFire});  // on slot 1
    return testing::internal::GetCapturedStderr();
  };
  std::string told = choose();
  EXPECT_EQ(host_.status, "Save failed: no game to save");
  EXPECT_NE(told.find("Save failed: no game to save\n"), std::string::npos) << told;

  ASSERT_TRUE(level_->Load("data\\test.lev"));
  WriteText(root_ / "saves", "not a folder");
  told = choose();
  EXPECT_TRUE(host_.screens.empty());
  EXPECT_EQ(menu_.Label(0), " 1 Save Failed");
  const std::string prefix = "Save failed: cannot write saves\\ 1 Test deck.sav: ";
  EXPECT_EQ(host_.status.rfind(prefix, 0), 0u) << host_.status;
  EXPECT_GT(host_.status.size(), prefix.size()) << "a reason follows";
  EXPECT_NE(told.find(host_.status + "\n"), std::string::npos) << told;

  std::filesystem::remove(root_ / "saves");
  std::filesystem::create_directories(root_ / "saves");
  ASSERT_TRUE(MakeFifo(root_ / "saves" / " 1 Test deck.sav"));
  told = choose();
  EXPECT_EQ(host_.status, prefix + "not a regular file");
  EXPECT_NE(told.find(prefix + "not a regular file\n"), std::string::npos) << told;
  EXPECT_EQ(KindAt(root_ / "saves" / " 1 Test deck.sav"), FileKind::kFifo);

  std::filesystem::remove(root_ / "saves" / " 1 Test deck.sav");
  told = choose();
  EXPECT_EQ(host_.screens, std::vector<ScreenId>{ScreenId::GameSaved});
  EXPECT_EQ(host_.status, "") << "the failure told before is over";
}

TEST(SaveSlotLabels, ALabelStaysOnTheScreen) {
  FontSet fonts;
  for (int32_t slot = 0; slot < FontSet::kFontCount; ++slot) {
    Font& font = *fonts.GetMutable(slot);
    font.loaded = true;
    for (Glyph& glyph : font.glyphs) glyph = Glyph{0, 0, slot == FontSet::kMenuFont ? 10 : 5, 8};
  }
  struct Case {
    int32_t room;
    std::string_view label, name, date;
  };
  const Case cases[] = {
      {200, " 1 Deck 12-01 10:00", " 1 Deck 12-01 10:00", ""},       // fits whole
      {150, " 1 Deck 12-01 10:00", " 1 Deck", "12-01 10:00"},        // date in the small font
      {120, " 1 Deck 12-01 10:00", " 1 De", "12-01 10:00"},          // and the name cut
      {50, " 1 Deckname", " 1 De", ""},                              // no date to move
  };
  const std::string wide(70, 'a');  // longer than the font set measures at once
  const SaveLoadScreen::SlotLabelParts cut = SaveLoadScreen::FitSlotLabel(fonts, 650, wide);
  EXPECT_EQ(cut.name.size(), 65u);
  for (const Case& c : cases) {
    const SaveLoadScreen::SlotLabelParts parts = SaveLoadScreen::FitSlotLabel(fonts, c.room, c.label);
    EXPECT_EQ(parts.name, c.name) << c.label << " in " << c.room;
    EXPECT_EQ(parts.date, c.date) << c.label << " in " << c.room;
  }
}

TEST_F(SaveSlots, TheLoadListsWayBackWaitsForItsFadeWhileTheSaveListsActsAtOnce) {
  SaveLoadScreen screen;
  for (const ScreenId id : {ScreenId::SaveGame, ScreenId::LoadGame}) {
    const bool loading = id == ScreenId::LoadGame;
    menu_.Resize(11);
    menu_.SetItem(10, loading ? "Main Menu" : "Back", loading ? "displayMainMenu" : "displayGameMenu");
    menu_.SetCursor(10);
    menu_.SetPhase(MenuPhase::Active);
    menu_.SetClosing(false);
    host_.current = id;
    host_.commands.clear();
    host_.timer = 0;
    Run(screen, 20, {kFire});
    if (!loading) {
      ASSERT_EQ(host_.commands, std::vector<std::string>{"displayGameMenu"}) << "at once";
      continue;
    }
    RunFor(screen, 20, 960);
    EXPECT_TRUE(host_.commands.empty()) << "the load list's fade runs first";
    RunFor(screen, 20, 60);
    ASSERT_FALSE(host_.commands.empty()) << "once the fade is over";
    EXPECT_EQ(host_.commands.front(), "displayMainMenu");
  }
}

// Both lists open on their way back and take no Fire for their first half second.
TEST_F(SaveSlots, TheListsOpenOnTheWayBackAndTakeNoFireForHalfASecond) {
  SaveLoadScreen screen;
  for (const ScreenId id : {ScreenId::SaveGame, ScreenId::LoadGame}) {
    const bool loading = id == ScreenId::LoadGame;
    SCOPED_TRACE(loading ? "load" : "save");
    host_.current = id;
    host_.commands.clear();
    ScreenContext context = Context();
    screen.Enter(context, id);
    EXPECT_EQ(menu_.Cursor(), 10);
    EXPECT_EQ(menu_.Label(10), loading ? "Main Menu" : "Back");
    EXPECT_EQ(menu_.Command(10), loading ? "displayMainMenu" : "displayGameMenu");
    Run(screen, 20, {kFire});
    EXPECT_FALSE(menu_.Closing()) << "too early";
    RunFor(screen, 20, 480);
    Run(screen, 20, {kFire});
    EXPECT_TRUE(menu_.Closing());
    screen.Leave(context, ScreenId::MainMenu);
  }
}

// The map editor's palette scrolled far down a deck of many tile rows, then
// a save loaded from the load list: the save starts its level as a new game
// or the next deck does, so the palette shows the new tile picture from its
// top, not rows past its end.
TEST_F(SaveSlots, LoadingASaveShowsTheMapEditorsPaletteFromItsTop) {
  std::filesystem::create_directories(root_ / "saves");
  WriteText(root_ / "saves" / " 2 Deck.sav", "a save");
  rules_->rules.paletteRow = 140;
  SaveLoadScreen screen;
  host_.current = ScreenId::LoadGame;
  ScreenContext context = Context();
  screen.Enter(context, ScreenId::LoadGame);
  Run(screen, 600);
  menu_.SetCursor(0);  // an empty slot starts nothing and keeps the palette
  Run(screen, 16, {kFire});
  EXPECT_EQ(rules_->rules.paletteRow, 140);
  menu_.SetCursor(1);
  Run(screen, 16, {kFire});
  ASSERT_TRUE(menu_.Closing());
  EXPECT_EQ(world_->Get().LevelFileName(), "saves\\ 2 Deck.sav");
  EXPECT_EQ(rules_->rules.paletteRow, 0);
}

// A save named too long to load back (" 3 A Very Long Name Of A Deck.sav",
// 38 characters with "saves\\") is not on the load list: its slot is empty,
// Fire there starts nothing and leaves no text to follow the player into
// the game. A path too long that reaches the list all the same starts nothing.
TEST_F(SaveSlots, ASaveWhosePathIsTooLongToLoadIsNotOnTheList) {
  SaveLoadScreen screen;
  std::filesystem::create_directories(root_ / "saves");
  WriteText(root_ / "saves" / " 3 A Very Long Name Of A Deck.sav", "a save");
  host_.current = ScreenId::LoadGame;
  ScreenContext context = Context();
  screen.Enter(context, ScreenId::LoadGame);
  EXPECT_EQ(menu_.Label(2), " 3 EMPTY");
  EXPECT_EQ(menu_.Command(2), "");
  Run(screen, 600);
  menu_.SetCursor(2);
  Run(screen, 16, {kFire});
  EXPECT_EQ(host_.status, "");
  EXPECT_FALSE(menu_.Closing());
  EXPECT_TRUE(host_.screens.empty());

  menu_.SetItem(0, " 1 Long", "saves\\" + std::string(300, 'a') + ".sav");
  menu_.SetCursor(0);
  Run(screen, 16, {kFire});
  EXPECT_EQ(host_.status, "");
  EXPECT_FALSE(menu_.Closing());
  EXPECT_NE(menu_.Phase(), MenuPhase::Closing);
  EXPECT_TRUE(host_.screens.empty());
}

}  // namespace
