#include "app/application.h"

#include "core/app_error.h"
#include "app/app_messages.h"
#include "app/game.h"
#include "core/input.h"
#include "core/variant.h"
#include "display/display.h"
#include "platform/window.h"

Application::Application(Game& game) : game_(game) {}

bool Application::Start(const StartupOptions& options) {
  active_ = false;
  ready_ = false;
  if (!game_.Init(options)) return false;
  // Failures after the archive were reported and posted the quit message;
  // the loop then ends before the first frame.
  active_ = true;
  ready_ = true;
  return true;
}

int Application::RunMessageLoop() {
  return ::RunMessageLoop(
      active_, [this](const platform::Message& message) { HandleMessage(message); },
      [this] {
        game_.Frame(false);
        PaceAfterFrame(pacer_);
      });
}

void Application::HandleMessage(const platform::Message& message) {
  using platform::MessageKind;
  switch (message.kind) {
    case MessageKind::kActivate:
      SetActive(true);
      break;
    case MessageKind::kDeactivate:
      SetActive(false);
      break;
    case MessageKind::kPaint:
      if (ready_ && active_) game_.Frame(true);
      break;
    case MessageKind::kEnterSizeMove:
      // Deliberate: a move stops the frames but does not suspend the effects.
      active_ = false;
      GetInput().SetActive(false, GetDisplay().IsFullscreen());
      break;
    case MessageKind::kExitSizeMove:
      ExitSizeMove();
      break;
    case MessageKind::kMouseWheel:
      // The map editor scrolls its tile palette with the wheel.
      break;
    case MessageKind::kAltEnter:
      ToggleFullscreen(true);
      break;
    case MessageKind::kAltF4:
    case MessageKind::kClose:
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

void Application::SetActive(bool active) {
  if (!ready_) return;
  active_ = active;
  GetInput().SetActive(active, GetDisplay().IsFullscreen());
  game_.SetActive(active);
}

void Application::ToggleFullscreen(bool reportFailure) {
  Display& display = GetDisplay();
  if (display.ToggleFullscreen()) {
    GetInput().SetActive(active_, display.IsFullscreen());
    return;
  }
  if (reportFailure) GetAppError().Report("unable to switch screen, quitting", true);
  platform::GetMessagePump().PostQuit(0);
}

void Application::ExitSizeMove() { active_ = UpdateMouseAreaAfterMove(); }
