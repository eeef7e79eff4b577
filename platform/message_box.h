#pragma once
#include <string_view>

struct SDL_Window;

namespace platform {

class Window;

// An error message box (owner may be null); falls back to standard error
// where no message box can be shown (no display, SDL's dummy video driver).
void ShowErrorBox(const Window* owner, std::string_view caption, std::string_view text);

// A Yes/No question; false (No) where no message box can be shown.
bool AskYesNo(const Window* owner, std::string_view caption, std::string_view text);

}  // namespace platform
