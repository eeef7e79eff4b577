#pragma once
// Window-message handling shared by both programs' application objects.
#include <functional>

class FramePacer;
namespace platform {
struct Message;
}

// The end of a window move or resize: reads the window position again (in a
// window), gives the input its new mouse area and active state. Returns the
// active flag: false when the window was minimised away.
bool UpdateMouseAreaAfterMove();

// The message loop of both programs, until the quit message (its exit code is
// returned): while `active`, a waiting message is handled, else one frame runs;
// while not, it waits for the next message.
int RunMessageLoop(const bool& active, const std::function<void(const platform::Message&)>& handle,
                   const std::function<void()>& frame);

// The end of a frame: once the display is up, sleeps what the pacer asks (no
// vsync holding the loop back), then marks the frame's end.
void PaceAfterFrame(FramePacer& pacer);
