/*
 * Turns raw device readings into per-key states. Each Update reads the mouse, then the joystick,
 * then the keyboard, stepping every key through pressed, held and repeating states driven by the
 * elapsed milliseconds. An action is answered by two keyboard bindings plus a joystick virtual key
 * whose index equals the action's, so ActionBits checks all three. The keyboard read also feeds
 * typed characters into a caller's buffer while text entry is active. SetActive acquires or
 * releases the device and clears all keyboard key state, so nothing held across a focus change
 * fires afterwards.
 */
#include "core/input.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Key code 0 means unbound; ActionBits never tests it.
constexpr int kNoKey = 0;
// Characters that may not appear in a typed file name.
constexpr std::string_view kRefusedCharacters = "\"*/:<>?\\|";

// The two keyboard alternatives of one action; either one being held answers for the action.
struct Binding {
  int primary;
  int secondary;
};

// Joystick virtual key = the action's own index.
constexpr std::array<Binding, kInputActionCount> kDefaultBindings = {{
    {DIK_RIGHT, kNoKey},
    {DIK_LEFT, kNoKey},
    {DIK_DOWN, kNoKey},
    {DIK_UP, kNoKey},
    {DIK_ESCAPE, DIK_ESCAPE},
    {DIK_RSHIFT, DIK_LSHIFT},
    {DIK_SPACE, DIK_SPACE},
    {DIK_RCONTROL, DIK_LCONTROL},
    {kNoKey, DIK_RIGHT},
    {kNoKey, DIK_LEFT},
    {kNoKey, DIK_DOWN},
    {kNoKey, DIK_UP},
    {kNoKey, kNoKey},
    {kNoKey, kNoKey},
    {kNoKey, kNoKey},
    {kNoKey, kNoKey},
}};

constexpr int JoyKey(InputAction action) { return static_cast<int>(action); }

struct PovDirections {
  bool up, right, down, left;
};

// The eight hat positions; anything else (centred, in between) is no direction.
bool PovToDirections(uint32_t pov, PovDirections& out) {
  // Values are hundredths of a degree clockwise from up, so 9000 is right and 4500 is up and right
  // together.
  switch (pov) {
    case 0: out = {true, false, false, false}; return true;
    case 4500: out = {true, true, false, false}; return true;
    case 9000: out = {false, true, false, false}; return true;
    case 13500: out = {false, true, true, false}; return true;
    case 18000: out = {false, false, true, false}; return true;
    case 22500: out = {false, false, true, true}; return true;
    case 27000: out = {false, false, false, true}; return true;
    case 31500: out = {true, false, false, true}; return true;
    default: return false;
  }
}

uint32_t SaturatingAdd(uint32_t a, uint32_t b) {
  // Unsigned addition wraps to a value below a, which is how overflow is detected; the timer then
  // stays at the maximum instead of restarting small.
  const uint32_t sum = a + b;
  return sum < a ? 0xFFFFFFFFu : sum;
}

}  // namespace

Input::Input() {
  for (int i = 0; i < kInputActionCount; ++i) {
    primaryKey_[i] = kDefaultBindings[i].primary;
    secondaryKey_[i] = kDefaultBindings[i].secondary;
  }
}

Input::~Input() { Release(); }

bool Input::Init(int left, int top, int width, int height) {
  return Init(platform::CreateSystemInputDevice(), left, top, width, height);
}

bool Input::Init(std::unique_ptr<platform::InputDevice> device, int left, int top, int width,
                 int height) {
  if (!device) return false;
  // Any earlier device is released first, so Init can be called again to replace the device.
  Release();
  device_ = std::move(device);
  // A joystick the device could not open or describe is simply absent.
  joystickPresent_ = device_->HasJoystick();
  joystickCaps_ = joystickPresent_ ? device_->JoystickCapabilities() : platform::JoystickCaps{};
  joystick_ = {};
  // Setting the area last also clamps the current mouse position into it.
  SetMouseArea(left, top, width, height);
  return true;
}

void Input::Release() {
  if (device_) device_->SetAcquired(false);
  device_.reset();
  joystickPresent_ = false;
  joystickCaps_ = {};
}

void Input::SetActive(bool active, bool exclusive) {
  if (device_) device_->SetAcquired(active);
  active_ = active;
  exclusive_ = exclusive;
  keys_.fill(KeySlot{});
  keyboardRaw_.fill(0);
}

void Input::SetMouseArea(int left, int top, int width, int height) {
  areaLeft_ = left;
  areaTop_ = top;
  areaWidth_ = width;
  areaHeight_ = height;
  ClampMousePosition();
}

void Input::SetMousePosition(int32_t x, int32_t y) {
  mouseX_ = x;
  mouseY_ = y;
  ClampMousePosition();
}

void Input::ClampMousePosition() {
  // Both bounds are included, so the mouse reaches the area's width and height.
  mouseX_ = std::clamp(mouseX_, 0, std::max(areaWidth_, 0));
  mouseY_ = std::clamp(mouseY_, 0, std::max(areaHeight_, 0));
}

bool Input::Update(bool* changed, uint32_t elapsedMs) {
  // Only the mouse sets changed; joystick and keyboard changes never do.
  if (changed) *changed = false;
  UpdateMouse(changed);
  UpdateJoystick(elapsedMs);
  UpdateKeyboard(elapsedMs);
  return true;
}

bool Input::UpdateMouse(bool* changed) {
  if (!active_ || !device_) return false;
  platform::MouseState mouse;
  if (!device_->ReadMouse(mouse)) return false;

  int32_t dx = mouse.dx;
  int32_t dy = mouse.dy;
  // For example, at 0.5 a delta of 3 becomes 1 and a delta of -3 becomes -1.
  if (mouseMode_ == kMouseModeScaled) {
    // Truncated toward zero: at 0.5 a motion of one count is lost.
    dx = static_cast<int32_t>(static_cast<float>(dx) * sensitivity_);
    dy = static_cast<int32_t>(static_cast<float>(dy) * sensitivity_);
  }
  const int32_t oldX = mouseX_, oldY = mouseY_, oldWheel = wheel_;
  const uint8_t oldLeft = leftButton_, oldRight = rightButton_, oldMiddle = middleButton_;

  // The sum is formed in 64 bits and clamped to the int32 range before the area clamp, so a huge
  // delta cannot overflow.
  mouseX_ = static_cast<int32_t>(std::clamp<int64_t>(int64_t{mouseX_} + dx, INT32_MIN, INT32_MAX));
  mouseY_ = static_cast<int32_t>(std::clamp<int64_t>(int64_t{mouseY_} + dy, INT32_MIN, INT32_MAX));
  ClampMousePosition();
  wheel_ = mouse.wheel;
  leftButton_ = (mouse.buttons[0] & platform::kDownBit) ? 1 : 0;
  rightButton_ = (mouse.buttons[1] & platform::kDownBit) ? 1 : 0;
  middleButton_ = (mouse.buttons[2] & platform::kDownBit) ? 1 : 0;

  if (changed && (mouseX_ != oldX || mouseY_ != oldY || wheel_ != oldWheel ||
                  leftButton_ != oldLeft || rightButton_ != oldRight ||
                  middleButton_ != oldMiddle)) {
    *changed = true;
  }
  return true;
}

bool Input::UpdateJoystick(uint32_t elapsedMs) {
  if (!joystickPresent_ || !device_ || !active_) return false;
  // The virtual keys are rebuilt from nothing on each update, so a key stays down only while this
  // read reports it.
  joyRaw_.fill(false);
  const bool read = device_->ReadJoystick(joystick_);
  if (read) {
    const auto axis = [this](int32_t value, InputAction plus, InputAction minus) {
      // The threshold is exclusive: a value equal to it presses nothing.
      if (value > kJoyAxisThreshold) joyRaw_[JoyKey(plus)] = true;
      if (value < -kJoyAxisThreshold) joyRaw_[JoyKey(minus)] = true;
    };
    axis(joystick_.x, InputAction::kRight, InputAction::kLeft);
    axis(joystick_.y, InputAction::kDown, InputAction::kUp);
    axis(joystick_.z, InputAction::kZPlus, InputAction::kZMinus);
    axis(joystick_.rz, InputAction::kRzPlus, InputAction::kRzMinus);

    PovDirections pov{};
    if (joystickCaps_.povs > 0 && PovToDirections(joystick_.pov[0], pov)) {
      // The hat moves the player as the stick does: it sets the direction
      // keys 0..3 as well as its own keys 8..11.
      const auto press = [this](bool on, InputAction own, InputAction move) {
        if (!on) return;
        joyRaw_[JoyKey(own)] = true;
        joyRaw_[JoyKey(move)] = true;
      };
      press(pov.right, InputAction::kPovRight, InputAction::kRight);
      press(pov.left, InputAction::kPovLeft, InputAction::kLeft);
      press(pov.down, InputAction::kPovDown, InputAction::kDown);
      press(pov.up, InputAction::kPovUp, InputAction::kUp);
    }
    // Device buttons 1..4 are Fire, Use, NextWeapon and Menu.
    constexpr InputAction kButtonActions[] = {InputAction::kFire, InputAction::kUse,
                                              InputAction::kNextWeapon, InputAction::kMenu};
    // Only the first four device buttons are read; any others are never seen.
    for (int b = 0; b < 4; ++b) {
      if (joystick_.buttons[b] & platform::kDownBit) joyRaw_[JoyKey(kButtonActions[b])] = true;
    }
  }
  // Deliberate: a failed read (device unplugged) releases every virtual key, so the player does not run on.
  for (int k = 0; k < kJoyKeyCount; ++k) StepKey(joyKeys_[k], joyRaw_[k], elapsedMs);
  return read;
}

bool Input::UpdateKeyboard(uint32_t elapsedMs) {
  if (!active_ || !device_) return false;
  if (!device_->ReadKeyboard(keyboardRaw_)) return false;
  for (int k = 0; k < platform::kKeyCodeCount; ++k) {
    StepKey(keys_[k], (keyboardRaw_[k] & platform::kDownBit) != 0, elapsedMs);
  }
  const std::string typed = device_->TakeTypedText();
  for (char c : typed) {
    if (!TextEntryActive()) break;
    TypeCharacter(c);
  }
  return true;
}

// A fresh press sets held, pressed, event and delay at once, with the timers at zero. On each
// later timed update, pressed and event clear and the timer grows. Event fires once when the timer
// passes kKeyInitialDelayMs, then again each time it passes repeatInterval_, and lastPeriod
// records the time that elapsed. Release clears every bit.
void Input::StepKey(KeySlot& key, bool down, uint32_t elapsedMs) const {
  if (!down) {
    key.state = 0;
    return;
  }
  if (!(key.state & kKeyHeld)) {
    key.state = kKeyHeld | kKeyPressed | kKeyEventBit | kKeyDelay;
    key.timer = 0;
    key.lastPeriod = 0;
    return;
  }
  // An update with kNoElapsedTime changes nothing, so a fresh press keeps its pressed and event
  // bits until the next timed update.
  if (elapsedMs == kNoElapsedTime) return;
  key.state &= static_cast<uint8_t>(~(kKeyPressed | kKeyEventBit));
  key.timer = SaturatingAdd(key.timer, elapsedMs);
  // At most one repeat per update: the threshold must be passed, not met.
  if (key.state & kKeyDelay) {
    if (key.timer > kKeyInitialDelayMs) {
      key.state = static_cast<uint8_t>((key.state & ~kKeyDelay) | kKeyEventBit);
      key.lastPeriod = key.timer;
      key.timer = 0;
    }
  } else if (key.timer > repeatInterval_) {
    key.state |= kKeyEventBit | kKeyRepeating;
    key.lastPeriod = key.timer;
    key.timer = 0;
  }
}

uint8_t Input::KeyState(int keyCode) const {
  // Out-of-range codes read as 0, so a query never touches memory past the table.
  if (keyCode < 0 || keyCode >= platform::kKeyCodeCount) return 0;
  return keys_[keyCode].state;
}

uint8_t Input::JoyKeyState(int key) const {
  if (key < 0 || key >= kJoyKeyCount) return 0;
  return joyKeys_[key].state;
}

bool Input::KeyBits(int keyCode, uint8_t bits) const { return (KeyState(keyCode) & bits) != 0; }

bool Input::JoyBits(int key, uint8_t bits) const { return (JoyKeyState(key) & bits) != 0; }

bool Input::ActionBits(InputAction action, uint8_t bits) const {
  const int index = static_cast<int>(action);
  if (index < 0 || index >= kInputActionCount) return false;
  // Code 0 is no key, so an unbound slot never answers.
  const auto bound = [&](int32_t key) { return key != kNoKey && KeyBits(key, bits); };
  // Joystick virtual keys share the action's index, so the index goes straight to JoyBits.
  return bound(primaryKey_[index]) || bound(secondaryKey_[index]) || JoyBits(index, bits);
}

int Input::PrimaryKey(InputAction action) const {
  const int index = static_cast<int>(action);
  return (index >= 0 && index < kInputActionCount) ? primaryKey_[index] : kNoKey;
}

int Input::SecondaryKey(InputAction action) const {
  const int index = static_cast<int>(action);
  return (index >= 0 && index < kInputActionCount) ? secondaryKey_[index] : kNoKey;
}

bool Input::StartTextEntry(std::span<char> buffer, bool clear) {
  // Only one buffer can receive typing at a time; a second start is refused.
  if (TextEntryActive() || buffer.empty()) return false;
  textTarget_ = buffer;
  const size_t length = strnlen(buffer.data(), buffer.size());
  // A buffer without a terminator keeps its first size - 1 characters.
  if (length >= buffer.size()) buffer[buffer.size() - 1] = '\0';
  // With clear the old text stays and typing overwrites it from the start.
  textCursor_ = clear ? 0 : static_cast<int32_t>(std::min(length, buffer.size() - 1));
  return true;
}

bool Input::StopTextEntry(std::span<const char> buffer) {
  // Entry stops only for the buffer that started it, compared by address.
  if (!TextEntryActive() || buffer.data() != textTarget_.data()) return false;
  textTarget_ = {};
  textCursor_ = 0;
  return true;
}

void Input::TypeCharacter(char c) {
  if (c == '\b') {
    // Backspace steps back one and terminates there, cutting off any text after the cursor.
    if (textCursor_ > 0) --textCursor_;
    textTarget_[textCursor_] = '\0';
    return;
  }
  if (c == '\r' || c == '\n') {
    StopTextEntry(textTarget_);
    return;
  }
  if (kRefusedCharacters.find(c) != std::string_view::npos) return;
  const unsigned char u = static_cast<unsigned char>(c);
  // Only printable ASCII, 32 to 126, is stored.
  if (u < 32 || u > 126) return;
  const int32_t maxLength = static_cast<int32_t>(textTarget_.size());
  // With an 8-byte buffer, 7 characters fill it; the next printable key ends the entry and is not
  // stored.
  if (textCursor_ >= maxLength - 1) {
    StopTextEntry(textTarget_);  // the buffer is full: the key ends the entry
    return;
  }
  // Overwriting old text leaves the rest of it; typing past its end moves the terminator along.
  const bool atEnd = textTarget_[textCursor_] == '\0';
  textTarget_[textCursor_++] = c;
  // For example, overwriting "abc" from the start with "x" leaves "xbc", while typing at the end
  // of "ab" gives "abx" followed by a new terminator.
  if (atEnd) textTarget_[textCursor_] = '\0';
}
