#include "app/app_messages.h"

#include "core/frame_pacer.h"
#include "core/input.h"
#include "core/variant.h"
#include "display/display.h"
#include "platform/clock.h"
#include "platform/window.h"

bool UpdateMouseAreaAfterMove() {
  Display& display = GetDisplay();
  platform::Window& window = display.GetWindow();
  bool active = false;
  if (window.HasFocus() || !window.IsMinimized()) {
    active = true;
    if (!display.IsFullscreen() && window.IsOpen()) {
      int left = 0, top = 0;
      window.GetPosition(left, top);
      display.SetWindowPosition(left, top);
    }
  }
  int width = kWindowWidth, height = kWindowHeight;
  if (window.IsOpen()) window.GetClientSize(width, height);
  Input& input = GetInput();
  input.SetMouseArea(display.GetWindowLeft(), display.GetWindowTop(), width, height);
  input.SetActive(active, display.IsFullscreen());
  return active;
}

int RunMessageLoop(const bool& active, const std::function<void(const platform::Message&)>& handle,
                   const std::function<void()>& frame) {
  platform::MessagePump& pump = platform::GetMessagePump();
  platform::Message message;
  for (;;) {
    if (active) {
      if (pump.Peek(message)) {
        if (message.kind == platform::MessageKind::kQuit) return message.exitCode;
        handle(message);
      } else {
        frame();
      }
    } else if (pump.Wait(message, -1)) {
      if (message.kind == platform::MessageKind::kQuit) return message.exitCode;
      handle(message);
    }
  }
}

void PaceAfterFrame(FramePacer& pacer) {
  const Display& display = GetDisplay();
  platform::Clock& clock = platform::GetClock();
  if (display.IsInitialised()) {
    const uint32_t sleep = pacer.SleepAfterFrame(clock.Milliseconds(), display.IsVsyncPaced());
    if (sleep > 0) platform::SleepMs(sleep);
  }
  pacer.FrameEnded(clock.Milliseconds());
}
