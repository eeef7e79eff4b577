#pragma once
// The menu command language: one record per line, its name a keyword
// (matched by its start, case ignored), its items the arguments.
#include <string>
#include <string_view>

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

struct MenuCommandLine {
  MenuCommand command = MenuCommand::DisplayMainMenu;
  // startGame's "level" and setGameMenu's "menu"; hasArgument is false when
  // the line has none (an empty value is an argument).
  bool hasArgument = false;
  std::string argument;
};

// The command of one line; false when it names none.
bool ParseMenuCommand(std::string_view line, MenuCommandLine& parsed);
