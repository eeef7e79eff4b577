// The menu command language: one record per line, its name a keyword
// (matched by its start, case ignored), its items the arguments.
#include <array>
#include <string>

#include "core/game.h"
#include "core/text_reader.h"
#include "display/display.h"
#include "platform/debug_output.h"
#include "platform/window.h"
#include "world/game_rules.h"
#include "world/player_stats.h"
#include "world/world.h"

namespace {

// A longer name is cut to 63 characters before matching; since keywords match by their start, a
// cut name can still match.
constexpr size_t kCommandNameMax = 63;  // a longer record name is cut to this
constexpr int16_t kMainMenuFadeMs = 2000;

enum class MenuCommand {
  StartGame,
  DisplayCampaignScreen,
  DisplayNetworkScreen,
  DisplayCredits,
  ContinueGame,
  DisplayLoadMenu,
  DisplaySaveMenu,
  DisplayMainMenu,
  DisplayQuitScreen,
  QuitGame,
  DisplayGameMenu,
  DisplayQueryQuit,
  SetGameMenu,
  FadeoutSetMainMenu,
};

struct MenuKeyword {
  std::string_view keyword;
  MenuCommand command;
};

// Tested in this order; the first keyword the name begins with runs.
constexpr MenuKeyword kMenuKeywords[] = {
    {"startGame", MenuCommand::StartGame},
    {"displayCampaignScreen", MenuCommand::DisplayCampaignScreen},
    {"displayNetworkScreen", MenuCommand::DisplayNetworkScreen},
    {"displayCredits", MenuCommand::DisplayCredits},
    {"continueGame", MenuCommand::ContinueGame},
    {"displayLoadMenu", MenuCommand::DisplayLoadMenu},
    {"displaySaveMenu", MenuCommand::DisplaySaveMenu},
    {"displayMainMenu", MenuCommand::DisplayMainMenu},
    {"displayQuitScreen", MenuCommand::DisplayQuitScreen},
    {"quitGame", MenuCommand::QuitGame},
    {"displayGameMenu", MenuCommand::DisplayGameMenu},
    {"displayQueryQuit", MenuCommand::DisplayQueryQuit},
    {"setGameMenu", MenuCommand::SetGameMenu},
    {"fadeoutsetMainMenu", MenuCommand::FadeoutSetMainMenu},
};

}  // namespace

bool Game::ExecuteMenuCommand(std::string_view line) {
  if (line.empty()) return false;
  TextReader reader;
  std::string name;
  if (!reader.ReadFromBuffer(line) || !reader.NextRecord() || !reader.GetRecordName(name)) return false;
  if (name.size() > kCommandNameMax) name.resize(kCommandNameMax);

  const MenuKeyword* found = nullptr;
  for (const MenuKeyword& entry : kMenuKeywords) {
    // The first entry in table order whose keyword the name begins with wins, and the rest are not
    // tested.
    if (KeywordMatches(name, entry.keyword)) {
      found = &entry;
      break;
    }
  }
  if (found == nullptr) return false;

  std::string argument;
  switch (found->command) {
    case MenuCommand::StartGame:
      // A startGame record without a level item does nothing.
      if (reader.GetString("level", argument)) StartGameCommand(argument);
      break;
    case MenuCommand::DisplayCampaignScreen: SetScreen(ScreenId::Campaign); break;
    case MenuCommand::DisplayNetworkScreen:
      // Without the co-op screen compiled in, the command is recognised but changes nothing.
      if constexpr (kHasCoopScreen) SetScreen(ScreenId::Coop);
      break;
    case MenuCommand::DisplayCredits: SetScreen(ScreenId::Credits); break;
    case MenuCommand::ContinueGame:
      // Continuing clears the menu, returns the world to Playing and shows the in-game screen.
      Menu().Clear();
      GetWorld().gamePhase = GamePhase::Playing;
      SetScreen(ScreenId::InGame);
      break;
    case MenuCommand::DisplayLoadMenu: SetScreen(ScreenId::LoadGame); break;
    case MenuCommand::DisplaySaveMenu: SetScreen(ScreenId::SaveGame); break;
    case MenuCommand::DisplayMainMenu: SetScreen(ScreenId::MainMenu); break;
    case MenuCommand::DisplayQuitScreen: SetScreen(ScreenId::Quit); break;
    case MenuCommand::QuitGame: platform::GetMessagePump().PostQuit(0); break;
    case MenuCommand::DisplayGameMenu: GameMenuCommand(); break;
    case MenuCommand::DisplayQueryQuit: QueryQuitCommand(); break;
    case MenuCommand::SetGameMenu:
      if (reader.GetString("menu", argument)) SetGameMenuCommand(argument);
      break;
    case MenuCommand::FadeoutSetMainMenu:
      // Starts a 2000 ms fade to black and puts the menu in its closing phase; the screen itself
      // is not changed here.
      GetDisplay().StartFade(kMainMenuFadeMs, kFadeToBlack);
      Menu().SetPhase(MenuPhase::Closing);
      break;
  }
  return false;
}

void Game::StartGameCommand(std::string_view path) {
  // The path and its terminator must fit kLevelFileNameCapacity, so its length may be at most
  // capacity - 1. Longer paths are logged and not started.
  if (path.size() >= kLevelFileNameCapacity) {
    platform::DebugOutput("startGame: the level path \"" + std::string(path) + "\" is longer than " +
                          std::to_string(kLevelFileNameCapacity - 1) + " characters; not started\n");
    return;
  }
  if (gameContext_ == nullptr) {
    platform::DebugOutput("startGame: the game rules are not set up yet\n");
    return;
  }
  // The phase becomes NewGame before the level starts. After it, the mode is forced to Normal and
  // both players' stats are reset.
  GetWorld().gamePhase = GamePhase::NewGame;
  StartLevel(*gameContext_, path);
  level_.gameMode = GameMode::Normal;
  ResetAllPlayerStats(GetPlayerStatsPair());
}

void Game::GameMenuCommand() {
  GetWorld().gamePhase = GamePhase::GameMenu;
  MenuList& menu = Menu();
  // Each item pairs a label with a record name of this command language, so choosing an item names
  // the next command.
  if (level_.gameMode != GameMode::Boss) {
    menu.Resize(3);
    menu.SetItem(0, "continue", "continueGame");
    menu.SetItem(1, "save game", "displaySaveMenu");
    menu.SetItem(2, "exit", "displayQueryQuit");
  } else {
    // No saving during a boss fight.
    menu.Resize(2);
    menu.SetItem(0, "continue", "continueGame");
    menu.SetItem(1, "exit", "displayQueryQuit");
  }
  menu.SetCursor(0);
  SetScreen(ScreenId::InGame);
}

void Game::QueryQuitCommand() {
  // "Yes" names the fade back to the main menu and "No" names the rebuild of the game menu.
  GetWorld().gamePhase = GamePhase::QueryQuit;
  MenuList& menu = Menu();
  menu.Resize(2);
  menu.SetItem(0, "Yes", "fadeoutsetMainMenu");
  menu.SetItem(1, "No", "displayGameMenu");
  menu.SetCursor(0);
  SetScreen(ScreenId::InGame);
}

void Game::SetGameMenuCommand(std::string_view page) {
  // An unknown page name changes nothing. A known one sets the terminal page and shows the
  // terminal, which then redraws in full.
  const int32_t index = FindNameInTable(page, kTerminalPageNames);
  if (index < 0) return;
  frontend_.terminal.page = index;
  SetScreen(ScreenId::Terminal);
}
