#pragma once
// The main program's application object: the message loop, the active and
// ready flags, activation, frame pacing and the full-screen toggle. It drives
// the Game, which keeps the screens and the frame. The second program has an
// application object of its own (accelerators, the tick clock).
#include "core/frame_pacer.h"

class Game;
struct StartupOptions;
namespace platform {
struct Message;
}

class Application {
 public:
  explicit Application(Game& game);
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Start-up; on success the game is active and ready for messages.
  bool Start(const StartupOptions& options);
  // Until the quit message; its exit code.
  int RunMessageLoop();
  void HandleMessage(const platform::Message& message);
  // Activation: nothing before start-up has finished.
  void SetActive(bool active);

  bool IsActive() const { return active_; }
  bool IsReady() const { return ready_; }
  const FramePacer& Pacer() const { return pacer_; }

 private:
  void ToggleFullscreen(bool reportFailure);

  Game& game_;
  bool active_ = false;
  bool ready_ = false;
  FramePacer pacer_;
};
