/*
 * Implements a scripted input device whose reads return whatever was last scripted into it.
 * Setters write into held keyboard, mouse, joystick and text state, and the Read and Take calls
 * copy that state out. Relative mouse motion, wheel and typed text are cleared as they are read,
 * while keys and buttons persist. FailReads makes every read fail.
 */
#include "platform/scripted_input_device.h"

#include <utility>

namespace platform {

void ScriptedInputDevice::SetAcquired(bool acquired) {
  // Counts only false-to-true transitions, so repeated acquires without a release count once.
  if (acquired && !acquired_) ++acquireCount_;
  acquired_ = acquired;
}

bool ScriptedInputDevice::ReadKeyboard(KeyboardState& keys) {
  if (failReads_) return false;
  keys = keys_;
  return true;
}

bool ScriptedInputDevice::ReadMouse(MouseState& mouse) {
  if (failReads_) return false;
  mouse = mouse_;
  // Motion and wheel are deltas since the last read, so they are zeroed once copied out; buttons
  // stay as scripted.
  mouse_.dx = 0;
  mouse_.dy = 0;
  mouse_.wheel = 0;
  return true;
}

bool ScriptedInputDevice::ReadJoystick(JoystickState& joystick) {
  if (failReads_ || !joystickConnected_) return false;
  joystick = joystick_;
  return true;
}

std::string ScriptedInputDevice::TakeTypedText() { return std::exchange(text_, {}); }

void ScriptedInputDevice::SetKey(int keyCode, bool down) {
  // Out-of-range codes are ignored rather than indexing past the array.
  if (keyCode < 0 || keyCode >= kKeyCodeCount) return;
  keys_[keyCode] = down ? kDownBit : 0;
}

void ScriptedInputDevice::MoveMouse(int32_t dx, int32_t dy) {
  // Moves accumulate until the next ReadMouse, e.g. (3,0) then (2,-1) reads as (5,-1).
  mouse_.dx += dx;
  mouse_.dy += dy;
}

void ScriptedInputDevice::TurnWheel(int32_t delta) { mouse_.wheel += delta; }

void ScriptedInputDevice::SetMouseButton(int button, bool down) {
  if (button < 0 || button >= kMouseButtonCount) return;
  mouse_.buttons[button] = down ? kDownBit : 0;
}

void ScriptedInputDevice::Type(std::string_view text) { text_.append(text); }

void ScriptedInputDevice::ConnectJoystick(const JoystickCaps& caps) {
  caps_ = caps;
  joystickConnected_ = true;
}

void ScriptedInputDevice::SetJoystickButton(int button, bool down) {
  if (button < 0 || button >= kJoystickButtonCount) return;
  joystick_.buttons[button] = down ? kDownBit : 0;
}

}  // namespace platform
