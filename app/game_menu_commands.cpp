// What each menu command does.
#include <array>
#include <string>
#include <utility>

#include "app/game.h"
#include "core/menu_command.h"
#include "core/text_reader.h"
#include "display/display.h"
#include "platform/debug_output.h"
#include "platform/window.h"
#include "world/game_rules.h"
#include "world/player_stats.h"
#include "world/world.h"

namespace {

// Duration handed to StartFade when FadeoutSetMainMenu fades to black and marks the menu as
// closing.
constexpr int16_t kMainMenuFadeMs = 2000;

}  // namespace

// Returns false on every path, whether or not the line parsed. A command that needs an argument
// and arrives without one does nothing.
bool Game::ExecuteMenuCommand(std::string_view line) {
  MenuCommandLine parsed;
  if (!ParseMenuCommand(line, parsed)) return false;
  const std::string& argument = parsed.argument;
  switch (parsed.command) {
    case MenuCommand::StartGame:
      if (parsed.hasArgument) StartGameCommand(argument);
      break;
    case MenuCommand::DisplayCampaignScreen: SetScreen(ScreenId::Campaign); break;
    case MenuCommand::DisplayNetworkScreen:
      // The co-op screen exists only in builds where kHasCoopScreen is true; in other builds the
      // command does nothing.
      if constexpr (kHasCoopScreen) SetScreen(ScreenId::Coop);
      break;
    case MenuCommand::DisplayCredits: SetScreen(ScreenId::Credits); break;
    case MenuCommand::ContinueGame:
      // Clearing the items before the switch leaves the in-game screen with no menu open, and the
      // phase goes back to Playing.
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
      if (parsed.hasArgument) SetGameMenuCommand(argument);
      break;
    case MenuCommand::FadeoutSetMainMenu:
      GetDisplay().StartFade(kMainMenuFadeMs, kFadeToBlack);
      Menu().SetPhase(MenuPhase::Closing);
      break;
  }
  return false;
}

void Game::StartGameCommand(std::string_view path) {
  // Paths must be shorter than kLevelFileNameCapacity: with a capacity of 64, a 63-character path
  // passes and a 64-character one is refused with a debug message.
  if (path.size() >= kLevelFileNameCapacity) {
    platform::DebugOutput("startGame: the level path \"" + std::string(path) + "\" is longer than " +
                          std::to_string(kLevelFileNameCapacity - 1) + " characters; not started\n");
    return;
  }
  // Without game rules nothing changes, not even the phase.
  if (gameContext_ == nullptr) {
    platform::DebugOutput("startGame: the game rules are not set up yet\n");
    return;
  }
  // The phase is set first, then the level starts; the mode is forced to Normal and the stats pair
  // is reset only after StartLevel returns.
  GetWorld().gamePhase = GamePhase::NewGame;
  StartLevel(*gameContext_, path);
  level_.gameMode = GameMode::Normal;
  ResetAllPlayerStats(GetPlayerStatsPair());
}

void Game::GameMenuCommand() {
  GetWorld().gamePhase = GamePhase::GameMenu;
  // The items come before the screen switch: leaving the game-saved screen
  // keeps them, so its "Back" opens the menu, while leaving the save screen
  // empties them, so its "Back" returns to play with no menu open.
  MenuList& menu = Menu();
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
  // The cursor starts on "continue" each time the menu is built.
  menu.SetCursor(0);
  SetScreen(ScreenId::InGame);
}

void Game::QueryQuitCommand() {
  GetWorld().gamePhase = GamePhase::QueryQuit;
  MenuList& menu = Menu();
  menu.Resize(2);
  // "Yes" fades out to the main menu; "No" rebuilds the game menu through displayGameMenu.
  menu.SetItem(0, "Yes", "fadeoutsetMainMenu");
  menu.SetItem(1, "No", "displayGameMenu");
  menu.SetCursor(0);
  SetScreen(ScreenId::InGame);
}

void Game::SetGameMenuCommand(std::string_view page) {
  // A name not found in kTerminalPageNames leaves the page and the screen as they were.
  const int32_t index = FindNameInTable(page, kTerminalPageNames);
  if (index < 0) return;
  frontend_.terminal.page = index;
  SetScreen(ScreenId::Terminal);
}
