// Parsing a line of the menu command language.
#include "core/menu_command.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MenuCommand, ParsesTheKeywordByItsStartAndOnlyTheArgumentsThatCount) {
  // Keywords match by their start in any letter case, so "STARTGAMENOW" parses as StartGame while
  // "start" is too short. Only the argument a command uses counts: setGameMenu keeps menu= and
  // ignores level=, and displayGameMenu takes none. An empty quoted value gives an argument that
  // is present but empty.
  const struct {
    std::string line;
    bool parsed;
    MenuCommand command;
    bool hasArgument;
    std::string argument;
  } cases[] = {
      {"startGame level=data\\level1.lev", true, MenuCommand::StartGame, true, "data\\level1.lev"},
      {"STARTGAMENOW level=x.lev", true, MenuCommand::StartGame, true, "x.lev"},
      {"startGame", true, MenuCommand::StartGame, false, ""},
      {"startGame level=\"\"", true, MenuCommand::StartGame, true, ""},
      {"setGameMenu menu=gmsRadar level=x", true, MenuCommand::SetGameMenu, true, "gmsRadar"},
      {"displayGameMenu menu=gmsRadar", true, MenuCommand::DisplayGameMenu, false, ""},
      {"fadeoutsetMainMenu", true, MenuCommand::FadeoutSetMainMenu, false, ""},
      {"start", false, MenuCommand::StartGame, false, ""},
      {"nothing at all", false, MenuCommand::StartGame, false, ""},
      {"", false, MenuCommand::StartGame, false, ""},
  };
  for (const auto& c : cases) {
    MenuCommandLine parsed;
    // The preset text shows that a failed parse leaves the output untouched.
    parsed.argument = "untouched";
    ASSERT_EQ(ParseMenuCommand(c.line, parsed), c.parsed) << c.line;
    if (!c.parsed) {
      EXPECT_EQ(parsed.argument, "untouched") << c.line;
      continue;
    }
    EXPECT_EQ(parsed.command, c.command) << c.line;
    EXPECT_EQ(parsed.hasArgument, c.hasArgument) << c.line;
    EXPECT_EQ(parsed.argument, c.argument) << c.line;
  }
}

}  // namespace
