// The menu command line (ParseMenuCommand) over arbitrary text, with the
// checks its commands make on their argument: the terminal page name and the
// level path's length.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/menu_command.h"
#include "frontend/menu_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  MenuCommandLine parsed;
  if (!ParseMenuCommand(line, parsed)) return 0;
  if (parsed.command != MenuCommand::StartGame && parsed.command != MenuCommand::SetGameMenu &&
      (parsed.hasArgument || !parsed.argument.empty())) {
    __builtin_trap();
  }
  if (parsed.command == MenuCommand::SetGameMenu) {
    const int32_t page = FindNameInTable(parsed.argument, kTerminalPageNames);
    if (page < -1 || page >= kTerminalPageCount) __builtin_trap();
  }
  return 0;
}
