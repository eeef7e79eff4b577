/*
 * The SDL back-end of InputDevice, turning SDL scancodes into DIK key codes through a table built
 * once on first use. Keyboard, relative mouse and joystick state are polled from SDL on each read.
 * Wheel motion and typed text instead arrive as events through InputEventSink and collect in
 * members until the next ReadMouse or TakeTypedText takes them. The device registers itself as the
 * message pump's sink when built and unregisters when destroyed. Every read returns false once SDL
 * has stopped. A game controller at device index 0 is preferred over a plain joystick there.
 */
#include "platform/input_device.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>

#include "platform/debug_output.h"
#include "platform/window.h"

namespace platform {
namespace {

struct ScancodeKey {
  SDL_Scancode scancode;
  int keyCode;
};

// Every SDL scancode that has a key code. Where two scancodes share a key
// code (the backslash key of US and ISO layouts), the first is the one
// ScancodeFromKeyCode gives.
constexpr ScancodeKey kScancodeTable[] = {
    {SDL_SCANCODE_ESCAPE, DIK_ESCAPE},
    {SDL_SCANCODE_1, DIK_1},
    {SDL_SCANCODE_2, DIK_2},
    {SDL_SCANCODE_3, DIK_3},
    {SDL_SCANCODE_4, DIK_4},
    {SDL_SCANCODE_5, DIK_5},
    {SDL_SCANCODE_6, DIK_6},
    {SDL_SCANCODE_7, DIK_7},
    {SDL_SCANCODE_8, DIK_8},
    {SDL_SCANCODE_9, DIK_9},
    {SDL_SCANCODE_0, DIK_0},
    {SDL_SCANCODE_MINUS, DIK_MINUS},
    {SDL_SCANCODE_EQUALS, DIK_EQUALS},
    {SDL_SCANCODE_BACKSPACE, DIK_BACK},
    {SDL_SCANCODE_TAB, DIK_TAB},
    {SDL_SCANCODE_Q, DIK_Q},
    {SDL_SCANCODE_W, DIK_W},
    {SDL_SCANCODE_E, DIK_E},
    {SDL_SCANCODE_R, DIK_R},
    {SDL_SCANCODE_T, DIK_T},
    {SDL_SCANCODE_Y, DIK_Y},
    {SDL_SCANCODE_U, DIK_U},
    {SDL_SCANCODE_I, DIK_I},
    {SDL_SCANCODE_O, DIK_O},
    {SDL_SCANCODE_P, DIK_P},
    {SDL_SCANCODE_LEFTBRACKET, DIK_LBRACKET},
    {SDL_SCANCODE_RIGHTBRACKET, DIK_RBRACKET},
    {SDL_SCANCODE_RETURN, DIK_RETURN},
    {SDL_SCANCODE_LCTRL, DIK_LCONTROL},
    {SDL_SCANCODE_A, DIK_A},
    {SDL_SCANCODE_S, DIK_S},
    {SDL_SCANCODE_D, DIK_D},
    {SDL_SCANCODE_F, DIK_F},
    {SDL_SCANCODE_G, DIK_G},
    {SDL_SCANCODE_H, DIK_H},
    {SDL_SCANCODE_J, DIK_J},
    {SDL_SCANCODE_K, DIK_K},
    {SDL_SCANCODE_L, DIK_L},
    {SDL_SCANCODE_SEMICOLON, DIK_SEMICOLON},
    {SDL_SCANCODE_APOSTROPHE, DIK_APOSTROPHE},
    {SDL_SCANCODE_GRAVE, DIK_GRAVE},
    {SDL_SCANCODE_LSHIFT, DIK_LSHIFT},
    {SDL_SCANCODE_BACKSLASH, DIK_BACKSLASH},
    {SDL_SCANCODE_NONUSHASH, DIK_BACKSLASH},
    {SDL_SCANCODE_Z, DIK_Z},
    {SDL_SCANCODE_X, DIK_X},
    {SDL_SCANCODE_C, DIK_C},
    {SDL_SCANCODE_V, DIK_V},
    {SDL_SCANCODE_B, DIK_B},
    {SDL_SCANCODE_N, DIK_N},
    {SDL_SCANCODE_M, DIK_M},
    {SDL_SCANCODE_COMMA, DIK_COMMA},
    {SDL_SCANCODE_PERIOD, DIK_PERIOD},
    {SDL_SCANCODE_SLASH, DIK_SLASH},
    {SDL_SCANCODE_RSHIFT, DIK_RSHIFT},
    {SDL_SCANCODE_KP_MULTIPLY, DIK_MULTIPLY},
    {SDL_SCANCODE_LALT, DIK_LMENU},
    {SDL_SCANCODE_SPACE, DIK_SPACE},
    {SDL_SCANCODE_CAPSLOCK, DIK_CAPITAL},
    {SDL_SCANCODE_F1, DIK_F1},
    {SDL_SCANCODE_F2, DIK_F2},
    {SDL_SCANCODE_F3, DIK_F3},
    {SDL_SCANCODE_F4, DIK_F4},
    {SDL_SCANCODE_F5, DIK_F5},
    {SDL_SCANCODE_F6, DIK_F6},
    {SDL_SCANCODE_F7, DIK_F7},
    {SDL_SCANCODE_F8, DIK_F8},
    {SDL_SCANCODE_F9, DIK_F9},
    {SDL_SCANCODE_F10, DIK_F10},
    {SDL_SCANCODE_NUMLOCKCLEAR, DIK_NUMLOCK},
    {SDL_SCANCODE_SCROLLLOCK, DIK_SCROLL},
    {SDL_SCANCODE_KP_7, DIK_NUMPAD7},
    {SDL_SCANCODE_KP_8, DIK_NUMPAD8},
    {SDL_SCANCODE_KP_9, DIK_NUMPAD9},
    {SDL_SCANCODE_KP_MINUS, DIK_SUBTRACT},
    {SDL_SCANCODE_KP_4, DIK_NUMPAD4},
    {SDL_SCANCODE_KP_5, DIK_NUMPAD5},
    {SDL_SCANCODE_KP_6, DIK_NUMPAD6},
    {SDL_SCANCODE_KP_PLUS, DIK_ADD},
    {SDL_SCANCODE_KP_1, DIK_NUMPAD1},
    {SDL_SCANCODE_KP_2, DIK_NUMPAD2},
    {SDL_SCANCODE_KP_3, DIK_NUMPAD3},
    {SDL_SCANCODE_KP_0, DIK_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, DIK_DECIMAL},
    {SDL_SCANCODE_NONUSBACKSLASH, DIK_OEM_102},
    {SDL_SCANCODE_F11, DIK_F11},
    {SDL_SCANCODE_F12, DIK_F12},
    {SDL_SCANCODE_F13, DIK_F13},
    {SDL_SCANCODE_F14, DIK_F14},
    {SDL_SCANCODE_F15, DIK_F15},
    {SDL_SCANCODE_INTERNATIONAL2, DIK_KANA},
    {SDL_SCANCODE_INTERNATIONAL1, DIK_ABNT_C1},
    {SDL_SCANCODE_INTERNATIONAL4, DIK_CONVERT},
    {SDL_SCANCODE_INTERNATIONAL5, DIK_NOCONVERT},
    {SDL_SCANCODE_INTERNATIONAL3, DIK_YEN},
    {SDL_SCANCODE_KP_EQUALS, DIK_NUMPADEQUALS},
    {SDL_SCANCODE_AUDIOPREV, DIK_PREVTRACK},
    {SDL_SCANCODE_STOP, DIK_STOP},
    {SDL_SCANCODE_AUDIONEXT, DIK_NEXTTRACK},
    {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER},
    {SDL_SCANCODE_RCTRL, DIK_RCONTROL},
    {SDL_SCANCODE_AUDIOMUTE, DIK_MUTE},
    {SDL_SCANCODE_MUTE, DIK_MUTE},
    {SDL_SCANCODE_CALCULATOR, DIK_CALCULATOR},
    {SDL_SCANCODE_AUDIOPLAY, DIK_PLAYPAUSE},
    {SDL_SCANCODE_AUDIOSTOP, DIK_MEDIASTOP},
    {SDL_SCANCODE_VOLUMEDOWN, DIK_VOLUMEDOWN},
    {SDL_SCANCODE_VOLUMEUP, DIK_VOLUMEUP},
    {SDL_SCANCODE_AC_HOME, DIK_WEBHOME},
    {SDL_SCANCODE_KP_COMMA, DIK_NUMPADCOMMA},
    {SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE},
    {SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ},
    {SDL_SCANCODE_SYSREQ, DIK_SYSRQ},
    {SDL_SCANCODE_RALT, DIK_RMENU},
    {SDL_SCANCODE_PAUSE, DIK_PAUSE},
    {SDL_SCANCODE_HOME, DIK_HOME},
    {SDL_SCANCODE_UP, DIK_UP},
    {SDL_SCANCODE_PAGEUP, DIK_PRIOR},
    {SDL_SCANCODE_LEFT, DIK_LEFT},
    {SDL_SCANCODE_RIGHT, DIK_RIGHT},
    {SDL_SCANCODE_END, DIK_END},
    {SDL_SCANCODE_DOWN, DIK_DOWN},
    {SDL_SCANCODE_PAGEDOWN, DIK_NEXT},
    {SDL_SCANCODE_INSERT, DIK_INSERT},
    {SDL_SCANCODE_DELETE, DIK_DELETE},
    {SDL_SCANCODE_LGUI, DIK_LWIN},
    {SDL_SCANCODE_RGUI, DIK_RWIN},
    {SDL_SCANCODE_APPLICATION, DIK_APPS},
    {SDL_SCANCODE_POWER, DIK_POWER},
    {SDL_SCANCODE_SLEEP, DIK_SLEEP},
    {SDL_SCANCODE_AC_SEARCH, DIK_WEBSEARCH},
    {SDL_SCANCODE_AC_BOOKMARKS, DIK_WEBFAVORITES},
    {SDL_SCANCODE_AC_REFRESH, DIK_WEBREFRESH},
    {SDL_SCANCODE_AC_STOP, DIK_WEBSTOP},
    {SDL_SCANCODE_AC_FORWARD, DIK_WEBFORWARD},
    {SDL_SCANCODE_AC_BACK, DIK_WEBBACK},
    {SDL_SCANCODE_COMPUTER, DIK_MYCOMPUTER},
    {SDL_SCANCODE_MAIL, DIK_MAIL},
    {SDL_SCANCODE_MEDIASELECT, DIK_MEDIASELECT},
};

// keyOfScancode holds a key code per scancode, 0 for none; scancodeOfKey holds a scancode per key
// code, 0 (SDL_SCANCODE_UNKNOWN) for none.
struct KeyTables {
  std::array<uint8_t, SDL_NUM_SCANCODES> keyOfScancode{};
  std::array<uint16_t, kKeyCodeCount> scancodeOfKey{};
};

// Built once, on the first call, as a function-local static. keyOfScancode takes every entry, but
// scancodeOfKey keeps only the first scancode of a key code. For DIK_BACKSLASH that is
// SDL_SCANCODE_BACKSLASH, not NONUSHASH; for DIK_MUTE it is AUDIOMUTE; for DIK_SYSRQ it is
// PRINTSCREEN.
const KeyTables& Tables() {
  static const KeyTables tables = [] {
    KeyTables t;
    for (const ScancodeKey& entry : kScancodeTable) {
      t.keyOfScancode[entry.scancode] = static_cast<uint8_t>(entry.keyCode);
      // Zero means "not yet set": no entry in kScancodeTable uses scancode 0.
      if (t.scancodeOfKey[entry.keyCode] == 0) {
        t.scancodeOfKey[entry.keyCode] = static_cast<uint16_t>(entry.scancode);
      }
    }
    return t;
  }();
  return tables;
}

constexpr int32_t kSdlAxisMax = 32767;

// Multiplies before dividing, in 32 bits, which cannot overflow for any Sint16. For example, 16384
// * 1000 / 32767 gives 500, and -32768 gives -1000 after truncation toward zero.
int32_t ScaleAxis(Sint16 value) {
  return std::clamp<int32_t>(int32_t{value} * kJoystickAxisMax / kSdlAxisMax, -kJoystickAxisMax,
                             kJoystickAxisMax);
}

// Opposite directions cancel before the angle is chosen. Up with right gives 4500 (45 degrees);
// up, down and left together leave only left, giving 27000; nothing held gives kPovCentred.
uint32_t PovFromDirections(bool up, bool right, bool down, bool left) {
  if (up && down) up = down = false;
  if (left && right) left = right = false;
  if (up) return right ? 4500 : left ? 31500 : 0;
  if (down) return right ? 13500 : left ? 22500 : 18000;
  if (right) return 9000;
  if (left) return 27000;
  return kPovCentred;
}

// Each mask yields a nonzero int when that direction's bit is set, which converts to true.
uint32_t PovFromHat(Uint8 hat) {
  return PovFromDirections(hat & SDL_HAT_UP, hat & SDL_HAT_RIGHT, hat & SDL_HAT_DOWN,
                           hat & SDL_HAT_LEFT);
}

// Controller buttons in the order a pad reports them to the game: A is
// button 1 (Fire), B 2 (Use), X 3 (NextWeapon), Y 4 (Menu).
constexpr SDL_GameControllerButton kControllerButtons[] = {
    SDL_CONTROLLER_BUTTON_A,          SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,          SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,       SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,  SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_GUIDE,
};
// The count of controller buttons (11). It fills caps_.buttons and bounds the button loop in
// ReadController.
constexpr int kControllerButtonCount = static_cast<int>(std::size(kControllerButtons));

// Both halves share wheel_, text_ and skipRepeatText_. The sink callbacks add to them as the pump
// dispatches events, and ReadMouse and TakeTypedText consume them.
class SystemInputDevice final : public InputDevice, public InputEventSink {
 public:
  // Only CreateSystemInputDevice builds this, after checking that SDL is running. The joystick is
  // opened before the device starts receiving events.
  SystemInputDevice() {
    OpenJoystick();
    GetMessagePump().SetInputSink(this);
  }

  ~SystemInputDevice() override {
    // The sink is cleared only if it is still this device, so a sink registered later is left in
    // place. Capture is then released before the devices are closed.
    if (GetMessagePump().GetInputSink() == this) GetMessagePump().SetInputSink(nullptr);
    SetAcquired(false);
    // SDL_Quit has already closed the devices when SDL stopped first.
    if (!SystemScope::Running()) return;
    if (controller_) SDL_GameControllerClose(controller_);
    if (joystick_) SDL_JoystickClose(joystick_);
  }

  void SetAcquired(bool acquired) override {
    // A repeated call with the same value is a no-op, so pending wheel and text are dropped only
    // on a real change.
    if (acquired == acquired_) return;
    acquired_ = acquired;
    // The game draws its own pointer: while it runs the mouse is captured.
    // A driver that cannot capture (no display) still reports motion.
    if (SystemScope::Running()) {
      SDL_SetRelativeMouseMode(acquired ? SDL_TRUE : SDL_FALSE);
      if (acquired) SDL_StartTextInput();
      SDL_GetRelativeMouseState(nullptr, nullptr);  // drop old motion
    }
    // These are reset even when SDL has stopped, so no stale wheel or text survives a change of
    // acquisition.
    wheel_ = 0;
    text_.clear();
    skipRepeatText_ = false;
  }

  bool ReadKeyboard(KeyboardState& keys) override {
    if (!SystemScope::Running()) return false;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    // Cleared before the null check, so a failed read reports every key up.
    keys.fill(0);
    if (!state) return false;
    const KeyTables& tables = Tables();
    // Bounded by both SDL's count and the table size, so neither state nor keyOfScancode is read
    // past its end.
    for (int scancode = 0; scancode < std::min(count, int{SDL_NUM_SCANCODES}); ++scancode) {
      if (!state[scancode]) continue;
      const uint8_t key = tables.keyOfScancode[scancode];
      // Scancodes with no key code map to 0 and are skipped, so key 0 is never set.
      if (key != 0) keys[key] = kDownBit;
    }
    return true;
  }

  bool ReadMouse(MouseState& mouse) override {
    if (!SystemScope::Running()) return false;
    int dx = 0, dy = 0;
    // Each call returns the motion since the previous one, so every read consumes the motion it
    // reports.
    const Uint32 buttons = SDL_GetRelativeMouseState(&dx, &dy);
    mouse.dx = dx;
    mouse.dy = dy;
    // The wheel total is likewise handed out once and restarted at zero.
    mouse.wheel = wheel_;
    wheel_ = 0;
    // The order left, right, middle, X1 gives buttons 1..4 of MouseState.
    const Uint32 masks[kMouseButtonCount] = {SDL_BUTTON_LMASK, SDL_BUTTON_RMASK, SDL_BUTTON_MMASK,
                                             SDL_BUTTON_X1MASK};
    for (int b = 0; b < kMouseButtonCount; ++b) mouse.buttons[b] = (buttons & masks[b]) ? kDownBit : 0;
    return true;
  }

  // Stays true after the device is unplugged; ReadJoystick then returns false.
  bool HasJoystick() const override { return controller_ || joystick_; }
  JoystickCaps JoystickCapabilities() const override { return caps_; }

  bool ReadJoystick(JoystickState& state) override {
    if (!SystemScope::Running()) return false;
    if (controller_) return ReadController(state);
    if (joystick_) return ReadPlainJoystick(state);
    return false;
  }

  std::string TakeTypedText() override {
    std::string text;
    // Swapping hands out the pending text and leaves text_ empty for the next call.
    text.swap(text_);
    return text;
  }

  // InputEventSink
  void OnWheel(int32_t delta) override {
    // The sum is taken in 64 bits and saturated. For example, INT32_MAX - 60 plus a 120 notch
    // stays at INT32_MAX instead of wrapping.
    const int64_t sum = int64_t{wheel_} + delta;
    wheel_ = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
  }

  void OnKeyDown(int keyCode, bool repeat) override {
    // Held keys do not type: the text that follows a repeat is dropped too.
    skipRepeatText_ = repeat;
    if (repeat) return;
    // Backspace and Enter are typed from their key events here, not from OnText.
    if (keyCode == DIK_BACK) Append('\b');
    if (keyCode == DIK_RETURN || keyCode == DIK_NUMPADENTER) Append('\r');
  }

  void OnText(std::string_view utf8) override {
    // Only the single text event right after a repeat is skipped.
    if (skipRepeatText_) {
      skipRepeatText_ = false;
      return;
    }
    for (char c : utf8) {
      // Bytes of multi-byte characters have the high bit set: beyond ASCII.
      if (static_cast<unsigned char>(c) < 0x80) Append(c);
    }
  }

 private:
  void Append(char c) {
    // Past kMaxPendingText characters, further characters are dropped until TakeTypedText empties
    // the buffer.
    if (text_.size() < kMaxPendingText) text_.push_back(c);
  }

  void OpenJoystick() {
    // Only device index 0 is considered.
    if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return;
    const int count = SDL_NumJoysticks();
    if (count <= 0) return;
    // The first device; one that cannot be opened means no joystick.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_IsGameController(0)) {
      controller_ = SDL_GameControllerOpen(0);
      if (controller_) {
        // Six axes (both sticks and both triggers), the 11 mapped buttons and one point of view
        // (the d-pad).
        caps_ = {6, kControllerButtonCount, 1};
        return;
      }
    }
    // Also reached when a game controller failed to open; that device is then tried as a plain
    // joystick.
    joystick_ = SDL_JoystickOpen(0);
    if (!joystick_) {
      DebugOutput(std::string("joystick not opened: ") + SDL_GetError() + "\n");
      return;
    }
    // A negative (error) count becomes 0. Axes are limited to eight later, in ReadPlainJoystick;
    // buttons and hats are clamped here to the state arrays so the read loops stay in bounds.
    caps_.axes = std::max(0, SDL_JoystickNumAxes(joystick_));
    caps_.buttons = std::clamp(SDL_JoystickNumButtons(joystick_), 0, kJoystickButtonCount);
    caps_.povs = std::clamp(SDL_JoystickNumHats(joystick_), 0, kJoystickPovCount);
  }

  bool ReadController(JoystickState& state) {
    // A detached controller returns false and leaves state as it was.
    if (!SDL_GameControllerGetAttached(controller_)) return false;
    const auto axis = [this](SDL_GameControllerAxis a) {
      return ScaleAxis(SDL_GameControllerGetAxis(controller_, a));
    };
    // Reset first, so the sliders, points of view 1..3 and buttons beyond the mapped 11 read as
    // released or centred.
    state = JoystickState{};
    state.x = axis(SDL_CONTROLLER_AXIS_LEFTX);
    state.y = axis(SDL_CONTROLLER_AXIS_LEFTY);
    state.z = axis(SDL_CONTROLLER_AXIS_RIGHTX);
    state.rz = axis(SDL_CONTROLLER_AXIS_RIGHTY);
    // Triggers go to rx and ry; SDL reports them only from 0 up, so they read 0..1000.
    state.rx = axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    state.ry = axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    const auto held = [this](SDL_GameControllerButton b) {
      return SDL_GameControllerGetButton(controller_, b) != 0;
    };
    state.pov[0] = PovFromDirections(held(SDL_CONTROLLER_BUTTON_DPAD_UP),
                                     held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
                                     held(SDL_CONTROLLER_BUTTON_DPAD_DOWN),
                                     held(SDL_CONTROLLER_BUTTON_DPAD_LEFT));
    for (int b = 0; b < kControllerButtonCount; ++b) {
      state.buttons[b] = held(kControllerButtons[b]) ? kDownBit : 0;
    }
    return true;
  }

  bool ReadPlainJoystick(JoystickState& state) {
    if (!SDL_JoystickGetAttached(joystick_)) return false;
    // Reset so that axes, hats and buttons the device lacks keep their defaults.
    state = JoystickState{};
    // SDL numbers a joystick's axes in the order X, Y, Z, Rx, Ry, Rz, sliders.
    int32_t* axes[] = {&state.x,  &state.y,  &state.z,          &state.rx,
                       &state.ry, &state.rz, &state.sliders[0], &state.sliders[1]};
    // SDL axis index a fills the a-th field; a device with more than eight axes has the rest
    // ignored.
    const int axisCount = std::min(caps_.axes, static_cast<int>(std::size(axes)));
    for (int a = 0; a < axisCount; ++a) *axes[a] = ScaleAxis(SDL_JoystickGetAxis(joystick_, a));
    for (int h = 0; h < caps_.povs; ++h) state.pov[h] = PovFromHat(SDL_JoystickGetHat(joystick_, h));
    for (int b = 0; b < caps_.buttons; ++b) {
      state.buttons[b] = SDL_JoystickGetButton(joystick_, b) ? kDownBit : 0;
    }
    return true;
  }

  SDL_GameController* controller_ = nullptr;
  SDL_Joystick* joystick_ = nullptr;
  JoystickCaps caps_{};
  bool acquired_ = false;
  int32_t wheel_ = 0;
  std::string text_;
  bool skipRepeatText_ = false;
};

}  // namespace

std::unique_ptr<InputDevice> CreateSystemInputDevice() {
  // Without a running SDL no device is made, and the caller gets null.
  if (!SystemScope::Running()) return nullptr;
  return std::make_unique<SystemInputDevice>();
}

int KeyCodeFromScancode(int scancode) {
  // Out-of-range scancodes, negative ones included, give 0 rather than reading outside the table.
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return Tables().keyOfScancode[scancode];
}

int ScancodeFromKeyCode(int keyCode) {
  // Out-of-range key codes give SDL_SCANCODE_UNKNOWN.
  if (keyCode < 0 || keyCode >= kKeyCodeCount) return SDL_SCANCODE_UNKNOWN;
  return Tables().scancodeOfKey[keyCode];
}

int KeyCodeFromScancodeName(std::string_view name) {
  // The copy supplies the terminating null that SDL needs. An unknown name gives
  // SDL_SCANCODE_UNKNOWN, whose entry is 0.
  return KeyCodeFromScancode(SDL_GetScancodeFromName(std::string(name).c_str()));
}

}  // namespace platform
