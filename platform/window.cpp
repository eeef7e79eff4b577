/*
 * Starts SDL, owns the game window and turns SDL events into the program's Messages. SystemScope
 * counts nested scopes in globals: the first starts only SDL's event queue and the last quits SDL,
 * each resetting the one MessagePump. StartVideoAndDevices, run from Window::Open, starts video,
 * timer, joysticks and audio later. Window keeps its full-screen flag and the windowed placement
 * to return to. PostQuit records a quit and pushes a registered marker event; Peek and Wait drain
 * SDL's queue through Translate and give the quit once, at its marker or when the queue runs
 * empty.
 */
#include "platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <string>

#include "platform/debug_output.h"
#include "platform/input_device.h"
#include "platform/message_box.h"
#include "platform/render_device.h"

namespace platform {
namespace {

// Each wheel notch reports 120: two notches up give 240.
constexpr int kWheelDeltaPerNotch = 120;
// The value SDL_RegisterEvents returns when it has no event number left.
constexpr Uint32 kNoEventType = static_cast<Uint32>(-1);

// Live SystemScope objects, and whether SDL_Init succeeded and SDL_Quit has not run since.
int g_scopes = 0;
bool g_sdlRunning = false;

void ReportSdlError(const char* what) {
  DebugOutput(std::string(what) + ": " + SDL_GetError() + "\n");
}

// The event that stands for the posted quit message in SDL's queue.
Uint32 QuitMarkerType() {
  // Registered on the first call only; every later call returns the same type.
  static const Uint32 type = SDL_RegisterEvents(1);
  return type;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  // Strings of different lengths never match.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

std::string_view RequestedVideoDriver() {
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  // Empty when the variable is unset, which VideoDriverAccepted reads as nothing requested.
  return requested ? requested : "";
}

bool IsAltCombinationKey(SDL_Scancode scancode) {
  return scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER ||
         scancode == SDL_SCANCODE_F4 || scancode == SDL_SCANCODE_TAB;
}

}  // namespace

// ---------------------------------------------------------------- SystemScope

SystemScope::SystemScope() {
  // A nested scope is still counted, so its destructor balances; it only reports whether the first
  // scope started SDL.
  if (g_scopes++ > 0) {
    ok_ = g_sdlRunning;
    return;
  }
  // Closing the window is a message of its own; SDL_QUIT then means only a
  // signal or the session ending.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Only the event queue for now: video and the devices start with the first
  // window, once start-up has found it is the only instance and has its data.
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    // ok_ stays false and g_sdlRunning false; the count still rises, so the destructor still
    // balances.
    ReportSdlError("SDL start failed");
    return;
  }
  g_sdlRunning = true;
  ok_ = true;
  // Clears any quit left from an earlier run of SDL.
  GetMessagePump().Reset();
}

bool StartVideoAndDevices() {
  if (!g_sdlRunning) return false;
  // Runs once: later calls return true at once without touching the other subsystems.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  // Forked while this process runs no thread of SDL's yet.
  ProbeOpenGlBeforeVideoStarts();
  // Video and the timer are the only subsystems whose failure stops the start.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
    ReportSdlError("SDL video start failed");
    return false;
  }
  // Neither a missing joystick layer nor a missing sound card stops the game.
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
    ReportSdlError("SDL joystick start failed");
  }
  // Audio is started only if nothing has started it already.
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    ReportSdlError("SDL audio start failed");
  }
  return true;
}

SystemScope::~SystemScope() {
  // Only the last scope resets the pump and quits SDL.
  if (--g_scopes > 0) return;
  GetMessagePump().Reset();
  SDL_Quit();
  g_sdlRunning = false;
}

bool SystemScope::Running() { return g_sdlRunning; }

// ------------------------------------------------------------- Video drivers

bool IsHeadlessVideoDriver(std::string_view driver) {
  // Drivers that draw to no display: offscreen, dummy and evdev, whatever their letter case.
  return SameNameIgnoringCase(driver, "offscreen") || SameNameIgnoringCase(driver, "dummy") ||
         SameNameIgnoringCase(driver, "evdev");
}

bool VideoDriverAccepted(std::string_view driver, std::string_view requested) {
  if (driver.empty()) return false;  // video not started
  // With SDL_VIDEODRIVER unset, "dummy" is refused and "x11" accepted; with it set, any started
  // driver is accepted.
  return !requested.empty() || !IsHeadlessVideoDriver(driver);
}

// --------------------------------------------------------------------- Window

Window::~Window() { Destroy(); }

bool Window::Create(const WindowDesc& desc) {
  Destroy();
  if (!Open(desc)) {
    // The error box has no parent, as no window exists.
    ShowErrorBox(nullptr, desc.title, "Error Cant create window");
    return false;
  }
  fullscreen_ = desc.fullscreen;
  // The placement is reset to the requested size; its position and centring come from Placement's
  // defaults until RememberPlacement runs.
  windowed_ = Placement{};
  windowed_.width = desc.width;
  windowed_.height = desc.height;
  SDL_RaiseWindow(window_);
  return true;
}

bool Window::Open(const WindowDesc& desc) {
  if (!StartVideoAndDevices()) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  // The driver name is null when video has not started, and is passed as empty.
  if (!VideoDriverAccepted(driver ? driver : "", RequestedVideoDriver())) {
    DebugOutput(std::string("no display reachable (SDL video driver \"") + (driver ? driver : "") +
                "\"); set SDL_VIDEODRIVER to run without one\n");
    return false;
  }
  Uint32 flags = SDL_WINDOW_SHOWN;
  // Full screen on the desktop's own mode, so the display mode is not changed.
  if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             desc.width, desc.height, flags);
  if (!window_) {
    ReportSdlError("window creation failed");
    return false;
  }
  return true;
}

void Window::Destroy() {
  // After SDL_Quit the window is gone with SDL, so the pointer is only dropped.
  if (window_ && SystemScope::Running()) SDL_DestroyWindow(window_);
  window_ = nullptr;
}

bool Window::SetFullscreen(bool on) {
  if (!window_) {
    // Without a window only the flag is recorded, and Create sets it again from the desc.
    fullscreen_ = on;
    return true;
  }
  // The windowed placement is saved only when going from windowed to full screen.
  if (on && !fullscreen_) RememberPlacement();
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    ReportSdlError("full screen switch failed");
    return false;
  }
  // Worked out before fullscreen_ changes, so the placement is restored only when leaving full
  // screen.
  const bool left = fullscreen_ && !on;
  fullscreen_ = on;
  if (left) RestorePlacement();
  return true;
}

void Window::RememberPlacement() {
  SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
  // A remembered position is used as it is, not centred.
  windowed_.centred = false;
}

void Window::RestorePlacement() {
  // A size that is not positive is left to the window as it is.
  if (windowed_.width > 0 && windowed_.height > 0) {
    SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
  }
  if (windowed_.centred) {
    // Made in full screen: the first window goes to the centre.
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  } else {
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
}

void Window::SetTitle(std::string_view title) {
  // Copied into a std::string because a string_view need not end in a null character.
  if (window_) SDL_SetWindowTitle(window_, std::string(title).c_str());
}

void Window::SetIcon(std::span<const uint32_t> argb, int width, int height) {
  if (!window_ || width <= 0 || height <= 0) return;
  // Too few pixels for width x height leaves the icon unchanged.
  if (argb.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) return;
  // SDL only reads the pixels while the icon is set.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(argb.data()), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return;
  SDL_SetWindowIcon(window_, surface);
  SDL_FreeSurface(surface);
  // Keeps exactly width x height pixels, dropping any extra in argb.
  icon_.assign(argb.begin(), argb.begin() + static_cast<ptrdiff_t>(width) * height);
  iconWidth_ = width;
}

void Window::Minimize() {
  if (window_) SDL_MinimizeWindow(window_);
}

bool Window::IsMinimized() const {
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
}

bool Window::HasFocus() const {
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void Window::GetPosition(int& x, int& y) const {
  // Zero when there is no window.
  x = 0;
  y = 0;
  if (window_) SDL_GetWindowPosition(window_, &x, &y);
}

void Window::SetPosition(int x, int y) {
  // Ignored in full screen, where the window covers the display.
  if (window_ && !fullscreen_) SDL_SetWindowPosition(window_, x, y);
}

void Window::GetClientSize(int& width, int& height) const {
  width = 0;
  height = 0;
  if (window_) SDL_GetWindowSize(window_, &width, &height);
}

void Window::WarpMouse(int x, int y) {
  if (window_) SDL_WarpMouseInWindow(window_, x, y);
}

// --------------------------------------------------------------- MessagePump

MessagePump& GetMessagePump() {
  // One pump for the whole process, made on the first call.
  static MessagePump pump;
  return pump;
}

void MessagePump::Reset() {
  quitPosted_ = false;
  quitCode_ = 0;
  quitDelivered_ = false;
  quitMarkerQueued_ = false;
  focused_ = false;
  minimized_ = false;
  activation_ = Activation::kUnknown;
}

void MessagePump::PostQuit(int exitCode) {
  // PostQuit(1) then PostQuit(2) before delivery gives one quit with code 2; after delivery a new
  // post starts a new message.
  quitCode_ = exitCode;
  // Like the system's quit flag: one quit message at a time, the last code wins.
  if (quitPosted_ && !quitDelivered_) return;
  quitPosted_ = true;
  quitDelivered_ = false;
  quitMarkerQueued_ = false;
  // Without SDL no marker is queued; Peek and Wait hand out the quit through TakeQuit.
  if (!SystemScope::Running()) return;
  const Uint32 type = QuitMarkerType();
  if (type == kNoEventType) return;
  SDL_Event marker{};
  marker.type = type;
  // True only when the push succeeded; Translate accepts a marker only while this is set.
  quitMarkerQueued_ = SDL_PushEvent(&marker) == 1;
}

bool MessagePump::TakeQuit(Message& message) {
  // Each post is handed out once.
  if (!quitPosted_ || quitDelivered_) return false;
  quitDelivered_ = true;
  quitMarkerQueued_ = false;
  message = Message{};
  message.kind = MessageKind::kQuit;
  message.exitCode = quitCode_;
  return true;
}

bool MessagePump::Peek(Message& message) {
  if (!SystemScope::Running()) return TakeQuit(message);
  SDL_Event event;
  // Events that only feed the sink are consumed and the loop goes on.
  while (SDL_PollEvent(&event)) {
    if (Translate(event, message)) return true;
  }
  // Queue empty: the quit comes now, even if its marker was dropped.
  return TakeQuit(message);
}

bool MessagePump::Wait(Message& message, int timeoutMs) {
  // Without SDL only a quit can arrive; the timeout is slept through, and a negative one returns
  // at once.
  if (!SystemScope::Running()) {
    if (TakeQuit(message)) return true;
    if (timeoutMs > 0) SDL_Delay(static_cast<Uint32>(timeoutMs));
    return false;
  }
  const Uint64 start = SDL_GetTicks64();
  for (;;) {
    if (Peek(message)) return true;
    int waitMs = -1;
    if (timeoutMs >= 0) {
      const Uint64 spent = SDL_GetTicks64() - start;
      if (spent >= static_cast<Uint64>(timeoutMs)) return false;
      // The rest of the timeout: 100 ms with 30 spent waits 70.
      waitMs = static_cast<int>(static_cast<Uint64>(timeoutMs) - spent);
    }
    SDL_Event event;
    const int got = waitMs < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, waitMs);
    // A timed wait also returns 0 when time runs out, so the check above decides.
    if (!got) {
      if (waitMs < 0) return false;  // the queue itself failed
      continue;                      // the loop above ends the wait
    }
    // The waited-for event is already off the queue, so it is translated here and not lost.
    if (Translate(event, message)) return true;
  }
}

bool MessagePump::Translate(const SDL_Event& event, Message& message) {
  message = Message{};
  // The second test keeps an unregistered type from being taken as the marker.
  if (event.type == QuitMarkerType() && event.type != kNoEventType) {
    // A marker with no quit pending is left over from an earlier post.
    return quitMarkerQueued_ && TakeQuit(message);
  }
  switch (event.type) {
    case SDL_QUIT:
      // With closing the window its own message, SDL_QUIT comes only from a signal or the session
      // ending.
      message.kind = MessageKind::kEndSession;
      return true;
    case SDL_WINDOWEVENT:
      return TranslateWindowEvent(event, message);
    case SDL_MOUSEWHEEL: {
      // In 64 bits so neither the negation nor the multiply can overflow: 3 flipped notches give
      // -3 and a delta of -360.
      int64_t notches = event.wheel.y;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      // A sideways-only scroll brings neither a message nor a sink call.
      if (notches == 0) return false;  // sideways only
      const int32_t delta = static_cast<int32_t>(
          std::clamp<int64_t>(notches * kWheelDeltaPerNotch, INT32_MIN, INT32_MAX));
      // The sink hears the wheel and a message is returned as well.
      if (sink_) sink_->OnWheel(delta);
      message.kind = MessageKind::kMouseWheel;
      message.wheelDelta = delta;
      return true;
    }
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      if ((key.mod & KMOD_ALT) && IsAltCombinationKey(key.scancode)) {
        // Alt+Tab is the system's; a held Alt+Enter or Alt+F4 acts once.
        if (event.key.repeat) return false;
        if (key.scancode == SDL_SCANCODE_F4) {
          message.kind = MessageKind::kAltF4;
          return true;
        }
        // Alt+Tab is dropped here.
        if (key.scancode == SDL_SCANCODE_TAB) return false;
        message.kind = MessageKind::kAltEnter;
        return true;
      }
      // Other keys go only to the sink, with their repeat flag, and bring no message.
      if (sink_) sink_->OnKeyDown(KeyCodeFromScancode(key.scancode), event.key.repeat != 0);
      return false;
    }
    case SDL_TEXTINPUT:
      if (sink_) sink_->OnText(event.text.text);
      return false;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      message.kind = MessageKind::kRenderReset;
      // Tells a lost device apart from render targets that were only reset.
      message.deviceReset = event.type == SDL_RENDER_DEVICE_RESET;
      return true;
    default:
      return false;
  }
}

bool MessagePump::TranslateWindowEvent(const SDL_Event& event, Message& message) {
  switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      focused_ = true;
      // Focus that comes to a minimised window does not make the game active.
      return SetActivation(!minimized_, message);
    case SDL_WINDOWEVENT_FOCUS_LOST:
      focused_ = false;
      // Losing focus deactivates at once.
      return SetActivation(false, message);
    case SDL_WINDOWEVENT_MINIMIZED:
      minimized_ = true;
      // Minimising deactivates even while the window keeps focus.
      return SetActivation(false, message);
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      minimized_ = false;
      // A restore brings activation back only when the window has focus; otherwise it brings no
      // message.
      return focused_ && SetActivation(true, message);
    case SDL_WINDOWEVENT_EXPOSED:
      // Exposed and close become their own messages; close is not SDL_QUIT.
      message.kind = MessageKind::kPaint;
      return true;
    case SDL_WINDOWEVENT_CLOSE:
      message.kind = MessageKind::kClose;
      return true;
    default:
      return false;
  }
}

// Only a change is told: a repeated activation would clear the held keys.
bool MessagePump::SetActivation(bool active, Message& message) {
  const Activation next = active ? Activation::kActive : Activation::kInactive;
  // The state starts unknown, so the first focus or minimise event is always told; for example,
  // focus gained and then a restore while active gives one kActivate.
  if (activation_ == next) return false;
  activation_ = next;
  message.kind = active ? MessageKind::kActivate : MessageKind::kDeactivate;
  return true;
}

}  // namespace platform
