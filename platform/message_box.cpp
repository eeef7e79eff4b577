#include "platform/message_box.h"

#include <SDL.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/window.h"

namespace platform {
namespace {

bool IsHeadlessDriver(const char* name) { return name && IsHeadlessVideoDriver(name); }

// A message box would block with nobody to close it, or cannot be shown.
bool CannotShowBox() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return IsHeadlessDriver(SDL_GetCurrentVideoDriver());
  if (IsHeadlessDriver(SDL_getenv("SDL_VIDEODRIVER"))) return true;
  const char* display = SDL_getenv("DISPLAY");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  return !(display && *display) && !(wayland && *wayland);
}

void WriteToStandardError(std::string_view caption, std::string_view text) {
  std::string line(caption);
  line += ": ";
  line += text;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

SDL_Window* OwnerWindow(const Window* owner) { return owner ? owner->Native() : nullptr; }

// SDL shows a box from a process of its own, forked, which the game waits
// for. Such a process ends with the game: on a display that never answers it
// would otherwise wait there for good once the game was killed.
pid_t g_forkingParent = 0;
void NoteForkingParent() { g_forkingParent = getpid(); }
void TieForkedChildToParent() {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != g_forkingParent) _exit(1);  // the game ended before the tie was made
}

void TieBoxProcessesToTheGame() {
  static const bool tied = pthread_atfork(NoteForkingParent, nullptr, TieForkedChildToParent) == 0;
  (void)tied;
}

}  // namespace

DefaultTerminationScope::DefaultTerminationScope() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGTERM, &action, &savedTerm_);
  ::sigaction(SIGINT, &action, &savedInt_);
}

DefaultTerminationScope::~DefaultTerminationScope() {
  ::sigaction(SIGTERM, &savedTerm_, nullptr);
  ::sigaction(SIGINT, &savedInt_, nullptr);
}

void ShowErrorBox(const Window* owner, std::string_view caption, std::string_view text) {
  if (!CannotShowBox()) {
    TieBoxProcessesToTheGame();
    const std::string c(caption), t(text);
    const DefaultTerminationScope endsOnTerm;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, c.c_str(), t.c_str(), OwnerWindow(owner)) ==
        0) {
      return;
    }
  }
  WriteToStandardError(caption, text);
}

bool AskYesNo(const Window* owner, std::string_view caption, std::string_view text) {
  if (!CannotShowBox()) {
    TieBoxProcessesToTheGame();
    const std::string c(caption), t(text);
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
    };
    const SDL_MessageBoxData data = {SDL_MESSAGEBOX_INFORMATION, OwnerWindow(owner), c.c_str(),
                                     t.c_str(), 2, buttons, nullptr};
    int chosen = 0;
    const DefaultTerminationScope endsOnTerm;
    if (SDL_ShowMessageBox(&data, &chosen) == 0) return chosen == 1;
  }
  WriteToStandardError(caption, std::string(text) + " (answered No)");
  return false;
}

}  // namespace platform
