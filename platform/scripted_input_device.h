#pragma once
#include <string>
#include <string_view>

#include "platform/input_device.h"

namespace platform {

// An input device driven by the test or demo that owns it: what it is told
// is what the next poll reads. Motion, wheel and text are consumed by a read.
class ScriptedInputDevice final : public InputDevice {
 public:
  void SetAcquired(bool acquired) override;
  bool ReadKeyboard(KeyboardState& keys) override;
  bool ReadMouse(MouseState& mouse) override;
  bool HasJoystick() const override { return joystickConnected_; }
  JoystickCaps JoystickCapabilities() const override { return caps_; }
  bool ReadJoystick(JoystickState& joystick) override;
  std::string TakeTypedText() override;

  // Scripting.
  void SetKey(int keyCode, bool down);
  void ReleaseAllKeys() { keys_.fill(0); }
  void MoveMouse(int32_t dx, int32_t dy);
  void TurnWheel(int32_t delta);  // 120 per notch
  void SetMouseButton(int button, bool down);  // 0 left, 1 right, 2 middle, 3 fourth
  void Type(std::string_view text);
  void ConnectJoystick(const JoystickCaps& caps);
  void DisconnectJoystick() { joystickConnected_ = false; }
  JoystickState& Joystick() { return joystick_; }  // set axes, POV and buttons
  void SetJoystickButton(int button, bool down);  // 0-based device button
  void FailReads(bool fail) { failReads_ = fail; }

  bool Acquired() const { return acquired_; }
  int AcquireCount() const { return acquireCount_; }

 private:
  KeyboardState keys_{};
  MouseState mouse_{};
  JoystickState joystick_{};
  JoystickCaps caps_{};
  std::string text_;
  bool joystickConnected_ = false;
  bool acquired_ = false;
  bool failReads_ = false;
  int acquireCount_ = 0;
};

}  // namespace platform
