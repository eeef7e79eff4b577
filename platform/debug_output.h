#pragma once
#include <string_view>

namespace platform {

// The debugger output of the game: diagnostics go to standard error.
void DebugOutput(std::string_view text);

}  // namespace platform
