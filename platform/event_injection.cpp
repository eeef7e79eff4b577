/*
 * Builds SDL events by hand and puts them on SDL's queue. Each Inject function zero-fills an
 * SDL_Event and sets only the fields its event type reads. It then returns Push's result. Push
 * refuses while the SDL system scope is not running, and it stamps every event with the current
 * tick count.
 */
#include "platform/event_injection.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/input_device.h"
#include "platform/window.h"

namespace platform {
namespace {

bool Push(SDL_Event& event) {
  if (!SystemScope::Running()) return false;
  event.common.timestamp = SDL_GetTicks();
  // SDL_PushEvent returns 1 when queued, 0 when a filter dropped the event and a negative value on
  // error.
  return SDL_PushEvent(&event) == 1;
}

Uint8 WindowEventId(InjectedWindowEvent kind) {
  switch (kind) {
    case InjectedWindowEvent::kFocusGained: return SDL_WINDOWEVENT_FOCUS_GAINED;
    case InjectedWindowEvent::kFocusLost: return SDL_WINDOWEVENT_FOCUS_LOST;
    case InjectedWindowEvent::kMinimized: return SDL_WINDOWEVENT_MINIMIZED;
    case InjectedWindowEvent::kRestored: return SDL_WINDOWEVENT_RESTORED;
    case InjectedWindowEvent::kExposed: return SDL_WINDOWEVENT_EXPOSED;
    case InjectedWindowEvent::kClose: return SDL_WINDOWEVENT_CLOSE;
  }
  return SDL_WINDOWEVENT_NONE;
}

}  // namespace

bool InjectWindowEvent(const Window* window, InjectedWindowEvent kind) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = WindowEventId(kind);
  // With no window, or one without a native handle, the event carries window ID 0.
  event.window.windowID = (window && window->Native()) ? SDL_GetWindowID(window->Native()) : 0;
  return Push(event);
}

bool InjectKeyDown(int keyCode, bool altHeld, bool repeat) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.repeat = repeat ? 1 : 0;
  // The game's key code becomes a scancode. The key symbol is then derived from that scancode
  // through the current keyboard layout.
  event.key.keysym.scancode = static_cast<SDL_Scancode>(ScancodeFromKeyCode(keyCode));
  event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
  event.key.keysym.mod = altHeld ? KMOD_LALT : KMOD_NONE;
  return Push(event);
}

bool InjectWheel(int notches, bool flipped) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.y = notches;
  event.wheel.preciseY = static_cast<float>(notches);
  event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  return Push(event);
}

bool InjectText(std::string_view utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  // Longer text is cut to the event's fixed buffer, less one byte for the terminating NUL.
  const size_t length = std::min(utf8.size(), sizeof(event.text.text) - 1);
  std::memcpy(event.text.text, utf8.data(), length);
  event.text.text[length] = '\0';
  return Push(event);
}

bool InjectQuitRequest() {
  SDL_Event event{};
  event.type = SDL_QUIT;
  return Push(event);
}

bool InjectRenderReset(bool deviceReset) {
  SDL_Event event{};
  event.type = deviceReset ? SDL_RENDER_DEVICE_RESET : SDL_RENDER_TARGETS_RESET;
  return Push(event);
}

}  // namespace platform
