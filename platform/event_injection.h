#pragma once
#include <string_view>

namespace platform {

class Window;

// Synthetic system events put on SDL's queue, so that tests and scripted runs
// can drive the message pump without a real display. False when SDL is not
// running or its queue is full.
enum class InjectedWindowEvent {
  kFocusGained,
  kFocusLost,
  kMinimized,
  kRestored,
  kExposed,
  kClose,
};

bool InjectWindowEvent(const Window* window, InjectedWindowEvent kind);
bool InjectKeyDown(int keyCode, bool altHeld, bool repeat = false);
bool InjectWheel(int notches, bool flipped = false);
bool InjectText(std::string_view utf8);
bool InjectQuitRequest();  // what SIGTERM or a session end sends
bool InjectRenderReset(bool deviceReset);

}  // namespace platform
