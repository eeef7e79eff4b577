#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace platform {

class InputEventSink;

// SDL must be started (and is stopped) by one SystemScope owned by main or a test.
class SystemScope {
 public:
  SystemScope();   // SDL_Init of the event queue; the rest waits for StartVideoAndDevices
  ~SystemScope();  // SDL_Quit
  SystemScope(const SystemScope&) = delete;
  SystemScope& operator=(const SystemScope&) = delete;
  bool Ok() const { return ok_; }
  static bool Running();

 private:
  bool ok_ = false;
};

// Starts SDL's video, timer, joystick, game controller and sound, once, after
// asking which kind of OpenGL the display has (the first window calls it).
// False when SDL is not running or its video cannot start.
bool StartVideoAndDevices();

// SDL's video drivers that show nothing (offscreen, dummy and its evdev form).
bool IsHeadlessVideoDriver(std::string_view driver);
// Whether the game runs on the video driver SDL chose. With no display
// reachable SDL falls back to a headless driver and the game would run unseen,
// so those serve only when SDL_VIDEODRIVER (requested; empty when unset) names
// a driver, as tests and headless runs do.
bool VideoDriverAccepted(std::string_view driver, std::string_view requested);

struct WindowDesc {
  std::string title;
  std::string windowClass;  // names the single-instance lock
  int width = 800;
  int height = 600;
  bool fullscreen = true;   // desktop full screen
};

// The game window: centred, windowed or desktop full screen. Leaving full
// screen puts the window back where and as large as it was before.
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
  // The pixels of the icon last set on the window (empty when none), as given.
  const std::vector<uint32_t>& IconPixels() const { return icon_; }
  int IconWidth() const { return iconWidth_; }
  void Minimize();
  bool IsMinimized() const;
  bool HasFocus() const;
  void GetPosition(int& x, int& y) const;
  void SetPosition(int x, int y);  // windowed only
  void GetClientSize(int& width, int& height) const;
  void WarpMouse(int x, int y);

  SDL_Window* Native() const { return window_; }  // for platform/ only

 private:
  struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool centred = true;  // no windowed position known yet
  };

  bool Open(const WindowDesc& desc);
  void RememberPlacement();
  void RestorePlacement();

  SDL_Window* window_ = nullptr;
  bool fullscreen_ = false;
  std::vector<uint32_t> icon_;
  int iconWidth_ = 0;
  Placement windowed_;  // where the window goes when it leaves full screen
};

// The game's own window messages, made from SDL events by the message pump.
enum class MessageKind {
  kNone,
  kActivate,        // focus gained (and not minimised)
  kDeactivate,      // focus lost or minimised
  kPaint,           // exposed
  kEnterSizeMove,   // not sent: SDL tells no start or end of a move or resize
  kExitSizeMove,    // not sent
  kMouseWheel,      // wheelDelta in 120-per-notch units
  kAltEnter,
  kAltF4,
  kClose,           // the window's close button
  kEndSession,      // a signal or the session ending: SDL's quit request
  kQuit,            // the posted quit message; exitCode holds its value
  kRenderReset,     // render targets lost (deviceReset: the whole device)
};

struct Message {
  MessageKind kind = MessageKind::kNone;
  int wheelDelta = 0;
  int exitCode = 0;
  bool deviceReset = false;  // kRenderReset: textures must be made again too
};

// Turns SDL events into Messages. Keyboard and mouse state is read by the
// input device, not here; the wheel, key-down and text events go on to the
// input event sink as well, so the device knows what each poll typed.
class MessagePump {
 public:
  bool Peek(Message& message);               // false when the queue is empty
  bool Wait(Message& message, int timeoutMs);// false on timeout (timeoutMs < 0: no timeout)
  void PostQuit(int exitCode);               // a kQuit message follows the queued ones
  bool QuitPosted() const { return quitPosted_; }

  void SetInputSink(InputEventSink* sink) { sink_ = sink; }
  InputEventSink* GetInputSink() const { return sink_; }
  // Forgets the posted quit and the window's focus state (SDL start and stop).
  void Reset();

 private:
  enum class Activation { kUnknown, kActive, kInactive };

  bool TakeQuit(Message& message);
  bool Translate(const SDL_Event& event, Message& message);
  bool TranslateWindowEvent(const SDL_Event& event, Message& message);
  bool SetActivation(bool active, Message& message);

  bool quitPosted_ = false;
  int quitCode_ = 0;
  bool quitDelivered_ = false;
  bool quitMarkerQueued_ = false;
  InputEventSink* sink_ = nullptr;
  bool focused_ = false;
  bool minimized_ = false;
  Activation activation_ = Activation::kUnknown;
};

MessagePump& GetMessagePump();

}  // namespace platform
