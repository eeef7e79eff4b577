#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "core/global.h"
#include "platform/input_device.h"
#include "platform/key_codes.h"

// The game's actions. Bindings 0..7 are what the game asks for (Fire also
// confirms in menus); 8..15 carry the joystick's hat and Z / Rz axes.
enum class InputAction : int {
  kRight = 0,
  kLeft,
  kDown,
  kUp,
  kMenu,
  kNextWeapon,
  kUse,
  kFire,
  kPovRight,
  kPovLeft,
  kPovDown,
  kPovUp,
  kZPlus,
  kZMinus,
  kRzPlus,
  kRzMinus,
};

inline constexpr int kInputActionCount = 16;
inline constexpr int kJoyKeyCount = 16;  // joystick virtual keys, one per action

// State byte of a keyboard key or joystick virtual key.
inline constexpr uint8_t kKeyHeld = 0x80;
inline constexpr uint8_t kKeyPressed = 0x40;    // went down in this update
inline constexpr uint8_t kKeyEventBit = 0x20;   // pressed or auto-repeated in this update
inline constexpr uint8_t kKeyDelay = 0x10;      // initial delay running
inline constexpr uint8_t kKeyRepeating = 0x08;

inline constexpr uint32_t kKeyInitialDelayMs = 256;
inline constexpr uint32_t kDefaultRepeatIntervalMs = 160;
// An elapsed time of this value leaves the repeat timers of held keys alone.
inline constexpr uint32_t kNoElapsedTime = 0xFFFFFFFF;
inline constexpr int32_t kJoyAxisThreshold = 500;

// Mouse modes: motion multiplied by the sensitivity, or taken as it is.
inline constexpr int32_t kMouseModeScaled = 0;
inline constexpr int32_t kMouseModeUnscaled = 2;

// Keyboard, mouse and joystick as the game sees them, polled once per frame.
class Input {
 public:
  Input();
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // With the system's devices; false when SDL is not running.
  bool Init(int left, int top, int width, int height);
  // With a given device (tests, scripted runs).
  bool Init(std::unique_ptr<platform::InputDevice> device, int left, int top, int width,
            int height);
  void Release();

  // Acquires (or gives up) the devices; the keyboard's key states are cleared
  // so no key counts as held across an activation change.
  void SetActive(bool active, bool exclusive);
  bool IsActive() const { return active_; }
  bool IsExclusive() const { return exclusive_; }

  void SetMouseArea(int left, int top, int width, int height);
  void SetMouseSensitivity(float factor) { sensitivity_ = factor; }
  void SetMouseMode(int32_t mode) { mouseMode_ = mode; }
  int32_t MouseMode() const { return mouseMode_; }
  void SetMousePosition(int32_t x, int32_t y);
  void SetRepeatInterval(uint32_t ms) { repeatInterval_ = ms; }
  uint32_t RepeatInterval() const { return repeatInterval_; }

  // Mouse, joystick, then keyboard. changed (may be null) tells whether the
  // mouse position, wheel or buttons changed. Always true.
  bool Update(bool* changed, uint32_t elapsedMs);

  bool KeyPressed(int keyCode) const { return KeyBits(keyCode, kKeyPressed); }
  bool KeyEvent(int keyCode) const { return KeyBits(keyCode, kKeyEventBit); }
  bool KeyDown(int keyCode) const { return KeyBits(keyCode, kKeyHeld); }
  uint8_t KeyState(int keyCode) const;

  bool JoyKeyPressed(int key) const { return JoyBits(key, kKeyPressed); }
  bool JoyKeyEvent(int key) const { return JoyBits(key, kKeyEventBit); }
  bool JoyKeyDown(int key) const { return JoyBits(key, kKeyHeld); }
  uint8_t JoyKeyState(int key) const;

  bool ActionPressed(InputAction action) const { return ActionBits(action, kKeyPressed); }
  bool ActionEvent(InputAction action) const { return ActionBits(action, kKeyEventBit); }
  bool ActionDown(InputAction action) const { return ActionBits(action, kKeyHeld); }
  int PrimaryKey(InputAction action) const;
  int SecondaryKey(InputAction action) const;

  // Typing into buffer: the cursor starts at 0 with clear (the old text stays
  // and is overwritten from the start) or at the end of its text. The buffer
  // must outlive the entry.
  // False when an entry is already active or the buffer is empty.
  bool StartTextEntry(std::span<char> buffer, bool clear);
  // False unless buffer is the active target.
  bool StopTextEntry(std::span<const char> buffer);
  bool TextEntryActive() const { return !textTarget_.empty(); }
  int32_t TextCursor() const { return textCursor_; }

  // Mouse position within the area (0..width, 0..height) and this poll's
  // wheel motion (120 per notch) and buttons.
  int32_t MouseX() const { return mouseX_; }
  int32_t MouseY() const { return mouseY_; }
  int32_t Wheel() const { return wheel_; }
  bool LeftButton() const { return leftButton_ != 0; }
  bool RightButton() const { return rightButton_ != 0; }
  bool MiddleButton() const { return middleButton_ != 0; }
  int32_t AreaLeft() const { return areaLeft_; }
  int32_t AreaTop() const { return areaTop_; }
  int32_t AreaWidth() const { return areaWidth_; }
  int32_t AreaHeight() const { return areaHeight_; }

  bool HasJoystick() const { return joystickPresent_; }
  const platform::JoystickState& Joystick() const { return joystick_; }

 private:
  struct KeySlot {
    uint8_t state = 0;
    uint32_t timer = 0;
    uint32_t lastPeriod = 0;
  };

  bool UpdateMouse(bool* changed);
  bool UpdateJoystick(uint32_t elapsedMs);
  bool UpdateKeyboard(uint32_t elapsedMs);
  void StepKey(KeySlot& key, bool down, uint32_t elapsedMs) const;
  void TypeCharacter(char c);
  void ClampMousePosition();
  bool KeyBits(int keyCode, uint8_t bits) const;
  bool JoyBits(int key, uint8_t bits) const;
  bool ActionBits(InputAction action, uint8_t bits) const;

  std::unique_ptr<platform::InputDevice> device_;
  platform::JoystickState joystick_;
  platform::JoystickCaps joystickCaps_;
  bool joystickPresent_ = false;

  int32_t mouseX_ = 0;
  int32_t mouseY_ = 0;
  int32_t wheel_ = 0;
  uint8_t rightButton_ = 0;
  uint8_t middleButton_ = 0;
  uint8_t leftButton_ = 0;
  int32_t mouseMode_ = kMouseModeScaled;

  std::array<bool, kJoyKeyCount> joyRaw_{};
  std::array<KeySlot, kJoyKeyCount> joyKeys_{};
  std::array<int32_t, kInputActionCount> primaryKey_{};
  std::array<int32_t, kInputActionCount> secondaryKey_{};
  platform::KeyboardState keyboardRaw_{};
  std::array<KeySlot, platform::kKeyCodeCount> keys_{};

  bool active_ = false;
  bool exclusive_ = false;
  int32_t areaTop_ = 0;
  int32_t areaLeft_ = 0;
  int32_t areaHeight_ = 0;
  int32_t areaWidth_ = 0;
  float sensitivity_ = 1.0f;

  std::span<char> textTarget_;
  int32_t textCursor_ = 0;
  uint32_t repeatInterval_ = kDefaultRepeatIntervalMs;
};

inline Input& GetInput() { return Global<Input>(); }
