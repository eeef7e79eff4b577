// The menu command language: one line parsed into its command and argument.
#include "core/menu_command.h"

#include <utility>

#include "core/strings.h"
#include "core/text_reader.h"

namespace {

// Every keyword is far shorter than 63 characters, and matching compares only the keyword's
// length, so cutting the name never changes which command matches.
constexpr size_t kCommandNameMax = 63;  // a longer record name is cut to this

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

// Only the first record of the line is read.
bool ParseMenuCommand(std::string_view line, MenuCommandLine& parsed) {
  if (line.empty()) return false;
  TextReader reader;
  std::string name;
  if (!reader.ReadFromBuffer(line) || !reader.NextRecord() || !reader.GetRecordName(name)) return false;
  if (name.size() > kCommandNameMax) name.resize(kCommandNameMax);

  const MenuKeyword* found = nullptr;
  // The first keyword that is a prefix of the name, with case ignored, stops the search.
  for (const MenuKeyword& entry : kMenuKeywords) {
    if (KeywordMatches(name, entry.keyword)) {
      found = &entry;
      break;
    }
  }
  if (found == nullptr) return false;
  // The result is built aside and moved into parsed only on success, so parsed keeps its old
  // contents on every false return.
  MenuCommandLine result;
  result.command = found->command;
  // Only these two commands read an argument; every other command returns with hasArgument false
  // and an empty argument.
  if (found->command == MenuCommand::StartGame) {
    result.hasArgument = reader.GetString("level", result.argument);
  } else if (found->command == MenuCommand::SetGameMenu) {
    result.hasArgument = reader.GetString("menu", result.argument);
  }
  parsed = std::move(result);
  return true;
}

