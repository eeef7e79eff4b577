/*
 * Message handling shared by both application objects. HandleAppMessage turns each platform
 * message into one of the caller's AppMessageActions callbacks or a direct call on the display,
 * input or message pump. RunMessageLoop switches between handling messages and running frames
 * according to the caller's active flag. PaceAfterFrame sleeps after each frame as the pacer asks.
 * The active flag is shared by reference: HandleAppMessage clears it when a move or resize starts
 * and sets it from UpdateMouseAreaAfterMove's result when it ends, and RunMessageLoop rereads it
 * on every pass.
 */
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
  // The window counts as active unless it is both unfocused and minimised. Only in a window, not
  // full screen, is the stored position read again, so the mouse area below starts at the new
  // origin.
  if (window.HasFocus() || !window.IsMinimized()) {
    active = true;
    if (!display.IsFullscreen() && window.IsOpen()) {
      int left = 0, top = 0;
      window.GetPosition(left, top);
      display.SetWindowPosition(left, top);
    }
  }
  // With no open window the mouse area keeps the fixed window size.
  int width = kWindowWidth, height = kWindowHeight;
  if (window.IsOpen()) window.GetClientSize(width, height);
  Input& input = GetInput();
  input.SetMouseArea(display.GetWindowLeft(), display.GetWindowTop(), width, height);
  input.SetActive(active, display.IsFullscreen());
  return active;
}

void HandleAppMessage(const platform::Message& message, bool& active, bool ready,
                      const AppMessageActions& actions) {
  using platform::MessageKind;
  switch (message.kind) {
    case MessageKind::kActivate:
      actions.setActive(true);
      break;
    case MessageKind::kDeactivate:
      actions.setActive(false);
      break;
    case MessageKind::kPaint:
      // A paint during start-up or during a move draws nothing.
      if (ready && active) actions.paintFrame();
      break;
    case MessageKind::kEnterSizeMove:
      // A move stops the frames but does not suspend the effects.
      active = false;
      GetInput().SetActive(false, GetDisplay().IsFullscreen());
      break;
    case MessageKind::kExitSizeMove:
      active = UpdateMouseAreaAfterMove();
      break;
    case MessageKind::kMouseWheel:
      // The map editor scrolls its tile palette with the wheel.
      if (actions.mouseWheel) actions.mouseWheel(message.wheelDelta);
      break;
    case MessageKind::kAltEnter:
      actions.altEnter();
      break;
    case MessageKind::kAltF4:
      actions.altF4();
      break;
    case MessageKind::kClose:
      // In full screen the close message is ignored unless kCloseQuitsInFullscreen is set.
      if (kCloseQuitsInFullscreen || !GetDisplay().IsFullscreen()) {
        platform::GetMessagePump().PostQuit(0);
      }
      break;
    case MessageKind::kEndSession:
      // A signal or the end of the session ends either program in any mode.
      platform::GetMessagePump().PostQuit(0);
      break;
    case MessageKind::kRenderReset:
      GetDisplay().HandleRenderReset(message.deviceReset);
      break;
    case MessageKind::kNone:
    case MessageKind::kQuit:
      break;
  }
}

int RunMessageLoop(const bool& active, const std::function<void(const platform::Message&)>& handle,
                   const std::function<void()>& frame) {
  platform::MessagePump& pump = platform::GetMessagePump();
  platform::Message message;
  for (;;) {
    // While active the loop never waits: an empty queue runs one frame at once. While inactive
    // only messages are handled and no frame runs.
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
  // Before the display is initialised no sleep is taken, but the frame's end is still marked for
  // the pacer.
  if (display.IsInitialised()) {
    const uint32_t sleep = pacer.SleepAfterFrame(clock.Milliseconds(), display.IsVsyncPaced());
    if (sleep > 0) platform::SleepMs(sleep);
  }
  pacer.FrameEnded(clock.Milliseconds());
}
