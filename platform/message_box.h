#pragma once
#include <signal.h>

#include <string_view>

struct SDL_Window;

namespace platform {

class Window;

// While one lives, SIGTERM and SIGINT end the process at once. A modal box
// pumps no events, so SDL's handlers (which turn them into a quit event) would
// swallow them and leave the box, and the process, up for ever.
class DefaultTerminationScope {
 public:
  DefaultTerminationScope();
  ~DefaultTerminationScope();
  DefaultTerminationScope(const DefaultTerminationScope&) = delete;
  DefaultTerminationScope& operator=(const DefaultTerminationScope&) = delete;

 private:
  struct sigaction savedTerm_ {};
  struct sigaction savedInt_ {};
};

// An error message box (owner may be null); falls back to standard error
// where no message box can be shown (no display, SDL's dummy video driver).
void ShowErrorBox(const Window* owner, std::string_view caption, std::string_view text);

// A Yes/No question; false (No) where no message box can be shown.
bool AskYesNo(const Window* owner, std::string_view caption, std::string_view text);

}  // namespace platform
