/*
 * The main program's application object. Start runs the game's start-up and then raises the active
 * and ready flags. RunMessageLoop gives the shared loop the game's own timed frame followed by
 * pacing. HandleMessage passes each message to the shared handler with this program's actions.
 */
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
  // Both flags stay false when the game's start-up fails.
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
  HandleAppMessage(message, active_, ready_,
                   {[this](bool active) { SetActive(active); }, [this] { game_.Frame(true); },
                    [this] { ToggleFullscreen(true); }, [] { platform::GetMessagePump().PostQuit(0); },
                    [this](int32_t delta) { game_.MouseWheel(delta); }});
}

void Application::SetActive(bool active) {
  // Before start-up has finished, activation reaches neither the input nor the game's timer and
  // sound.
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
  // A failed toggle always posts the quit message; reportFailure only decides whether a message
  // box comes first. Alt+Enter passes true.
  if (reportFailure) GetAppError().Report("unable to switch screen, quitting", true);
  platform::GetMessagePump().PostQuit(0);
}
