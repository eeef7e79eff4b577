#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/key_codes.h"

namespace platform {

inline constexpr int kMouseButtonCount = 4;
inline constexpr int kJoystickButtonCount = 32;
inline constexpr int kJoystickPovCount = 4;
inline constexpr int32_t kJoystickAxisMax = 1000;  // axes read -1000..1000
inline constexpr uint32_t kPovCentred = 0xFFFFFFFF;
inline constexpr uint8_t kDownBit = 0x80;  // the "down" bit of keys and buttons
inline constexpr size_t kMaxPendingText = 256;  // characters kept between polls

// The 256 keys by key code (DIK_*), kDownBit set while down.
using KeyboardState = std::array<uint8_t, kKeyCodeCount>;

// Relative motion and wheel since the previous read; buttons 1..4 (left,
// right, middle, fourth) with kDownBit set while down.
struct MouseState {
  int32_t dx = 0;
  int32_t dy = 0;
  int32_t wheel = 0;  // 120 per notch, positive away from the user
  std::array<uint8_t, kMouseButtonCount> buttons{};
};

// The first joystick or game controller, axes -1000..1000, points of view in
// hundredths of degrees clockwise from up (kPovCentred when centred).
struct JoystickState {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
  int32_t rx = 0;
  int32_t ry = 0;
  int32_t rz = 0;
  std::array<int32_t, 2> sliders{};
  std::array<uint32_t, kJoystickPovCount> pov{kPovCentred, kPovCentred, kPovCentred, kPovCentred};
  std::array<uint8_t, kJoystickButtonCount> buttons{};
};

struct JoystickCaps {
  int axes = 0;
  int buttons = 0;
  int povs = 0;
};

// What the game's Input polls: keyboard, mouse, joystick and the characters
// typed. The system back-end reads SDL; ScriptedInputDevice feeds tests.
class InputDevice {
 public:
  virtual ~InputDevice() = default;

  // Acquired while the game is active: the mouse is captured (relative
  // motion, no system pointer) and pending motion, wheel and text are dropped.
  virtual void SetAcquired(bool acquired) = 0;
  virtual bool ReadKeyboard(KeyboardState& keys) = 0;
  virtual bool ReadMouse(MouseState& mouse) = 0;
  virtual bool HasJoystick() const = 0;
  virtual JoystickCaps JoystickCapabilities() const = 0;
  virtual bool ReadJoystick(JoystickState& joystick) = 0;
  // Characters typed since the previous call, in order: ASCII as typed, '\b'
  // for Backspace, '\r' for Enter; characters beyond ASCII are left out.
  virtual std::string TakeTypedText() = 0;
};

// The keyboard and wheel events the message pump takes from SDL's queue,
// handed on to the input device so that it knows each poll's wheel motion
// and typed text.
class InputEventSink {
 public:
  virtual void OnWheel(int32_t delta) = 0;            // 120 per notch
  virtual void OnKeyDown(int keyCode, bool repeat) = 0;  // DIK code (0 when none)
  virtual void OnText(std::string_view utf8) = 0;

 protected:
  ~InputEventSink() = default;
};

// The SDL back-end (keyboard, mouse, the first game controller or joystick).
// Null when SDL is not running. A controller that cannot be opened means no
// joystick.
std::unique_ptr<InputDevice> CreateSystemInputDevice();

// The fixed table from SDL scancodes to key codes; 0 where a scancode has
// no key code.
int KeyCodeFromScancode(int scancode);
// The first SDL scancode of a key code; 0 (unknown) where none.
int ScancodeFromKeyCode(int keyCode);
// SDL's scancode name ("Left", "Keypad +", "F1") to a key code; 0 if none.
int KeyCodeFromScancodeName(std::string_view name);

}  // namespace platform
