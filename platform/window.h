#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct SDL_Window;

namespace platform {

// SDL must be started (and is stopped) by one SystemScope owned by main or a test.
class SystemScope {
 public:
  SystemScope();   // SDL_Init of video, events, timer, joystick, game controller, audio
  ~SystemScope();  // SDL_Quit
  SystemScope(const SystemScope&) = delete;
  SystemScope& operator=(const SystemScope&) = delete;
  bool Ok() const { return ok_; }
  static bool Running();

 private:
  bool ok_ = false;
};

struct WindowDesc {
  std::string title;
  std::string windowClass;  // names the single-instance lock
  int width = 800;
  int height = 600;
  bool fullscreen = true;   // desktop full screen
};

// The game window: centred, windowed or desktop full screen.
class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool Create(const WindowDesc& desc);
  void Destroy();
  bool IsOpen() const { return window_ != nullptr; }

  bool SetFullscreen(bool on);
  bool IsFullscreen() const { return fullscreen_; }
  void SetTitle(std::string_view title);
  // 32-bit ARGB pixels, top row first.
  void SetIcon(std::span<const uint32_t> argb, int width, int height);
  void Minimize();
  bool IsMinimized() const;
  bool HasFocus() const;
  void GetPosition(int& x, int& y) const;
  void GetClientSize(int& width, int& height) const;
  void WarpMouse(int x, int y);

  SDL_Window* Native() const { return window_; }  // for platform/ only

 private:
  SDL_Window* window_ = nullptr;
  bool fullscreen_ = false;
};

// The game's own window messages, made from SDL events by the message pump.
enum class MessageKind {
  kNone,
  kActivate,        // focus gained (and not minimised)
  kDeactivate,      // focus lost or minimised
  kPaint,           // exposed
  kEnterSizeMove,
  kExitSizeMove,
  kMouseWheel,      // wheelDelta in 120-per-notch units
  kAltEnter,
  kAltF4,
  kClose,           // window close button / SIGTERM
  kQuit,            // the posted quit message; exitCode holds its value
};

struct Message {
  MessageKind kind = MessageKind::kNone;
  int wheelDelta = 0;
  int exitCode = 0;
};

// Turns SDL events into Messages. Keyboard and mouse state is read by the
// input device, not here.
class MessagePump {
 public:
  bool Peek(Message& message);               // false when the queue is empty
  bool Wait(Message& message, int timeoutMs);// false on timeout
  void PostQuit(int exitCode);               // a kQuit message follows the queued ones
  bool QuitPosted() const { return quitPosted_; }

 private:
  bool quitPosted_ = false;
  int quitCode_ = 0;
  bool quitDelivered_ = false;
};

MessagePump& GetMessagePump();

}  // namespace platform
