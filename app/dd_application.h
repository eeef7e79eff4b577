#pragma once
// The second program's application object: its message loop with the
// accelerator commands, the active and ready flags, and the tick clock that
// times its frames. Each frame takes the elapsed ticks, updates the input and
// runs the Game's frame, whose display upkeep (fade, shake, frame rate) gets
// the time limited to 30 ms.
#include <cstdint>

#include "core/frame_pacer.h"
#include "display/ddraw/frame_clock.h"

class Game;
struct StartupOptions;
namespace platform {
struct Message;
}

class DdApplication {
 public:
  // The accelerator table's commands.
  static constexpr int32_t kCommandQuit = 40001;              // Alt+F4
  static constexpr int32_t kCommandToggleFullscreen = 40002;  // Alt+Enter

  explicit DdApplication(Game& game);
  DdApplication(const DdApplication&) = delete;
  DdApplication& operator=(const DdApplication&) = delete;

  // Start-up; on success the program is active and ready for messages.
  bool Start(const StartupOptions& options);
  // Until the quit message; its exit code.
  int RunMessageLoop();
  void HandleMessage(const platform::Message& message);
  // One accelerator command; the Ctrl+Alt+arrow commands do nothing.
  void HandleCommand(int32_t command);
  // Activation: nothing before start-up has finished. Activating restarts the
  // clock, so the time spent inactive never reaches a frame.
  void SetActive(bool active);
  // One frame on the ticks since the last one.
  void RunFrame(bool paint);

  bool IsActive() const { return active_; }
  bool IsReady() const { return ready_; }
  const FrameClock& Clock() const { return clock_; }

 private:
  Game& game_;
  bool active_ = false;
  bool ready_ = false;
  FrameClock clock_;
  FramePacer pacer_;
};
