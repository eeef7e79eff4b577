#pragma once
// Window-message handling shared by both programs' application objects.
#include <cstdint>
#include <functional>

class FramePacer;
namespace platform {
struct Message;
}

// The end of a window move or resize: reads the window position again (in a
// window), gives the input its new mouse area and active state. Returns the
// active flag: false when the window was minimised away.
bool UpdateMouseAreaAfterMove();

// What the two programs' application objects do each in their own way with
// a message; everything else about the messages they handle alike.
struct AppMessageActions {
  std::function<void(bool)> setActive;  // activation and deactivation
  std::function<void()> paintFrame;     // a paint message's frame, once ready and active
  std::function<void()> altEnter;
  std::function<void()> altF4;
  std::function<void(int32_t)> mouseWheel;  // each wheel message, in 120-per-notch units
};

// One window message of either program. `active` is the application's active
// flag (a move or resize clears it until its end), `ready` its start-up flag.
void HandleAppMessage(const platform::Message& message, bool& active, bool ready,
                      const AppMessageActions& actions);

// The message loop of both programs, until the quit message (its exit code is
// returned): while `active`, a waiting message is handled, else one frame runs;
// while not, it waits for the next message.
int RunMessageLoop(const bool& active, const std::function<void(const platform::Message&)>& handle,
                   const std::function<void()>& frame);

// The end of a frame: once the display is up, sleeps what the pacer asks (no
// vsync holding the loop back), then marks the frame's end.
void PaceAfterFrame(FramePacer& pacer);
