/*
 * The second program's application object, built like the main program's around the game's
 * start-up and the shared message loop. Each frame is timed by its own tick clock. Alt+Enter and
 * Alt+F4 become accelerator commands. The clock is restarted at start-up and on each activation.
 * SetActive suspends and restores the sound effects itself instead of going through the game.
 */
#include "app/dd_application.h"

#include "audio/sound_manager.h"
#include "app/app_messages.h"
#include "app/game.h"
#include "core/input.h"
#include "display/display.h"
#include "platform/window.h"

DdApplication::DdApplication(Game& game) : game_(game) {}

bool DdApplication::Start(const StartupOptions& options) {
  active_ = false;
  ready_ = false;
  if (!game_.Init(options)) return false;
  clock_.Restart();
  active_ = true;
  ready_ = true;
  return true;
}

int DdApplication::RunMessageLoop() {
  return ::RunMessageLoop(
      active_, [this](const platform::Message& message) { HandleMessage(message); },
      [this] {
        RunFrame(false);
        PaceAfterFrame(pacer_);
      });
}

void DdApplication::RunFrame(bool paint) {
  // The ticks since the last frame or clock restart, narrowed to 32 bits for the game's frame.
  game_.RunFrame(static_cast<uint32_t>(clock_.Advance()), paint);
}

void DdApplication::HandleMessage(const platform::Message& message) {
  HandleAppMessage(message, active_, ready_,
                   {[this](bool active) { SetActive(active); }, [this] { RunFrame(true); },
                    [this] { HandleCommand(kCommandToggleFullscreen); }, [this] { HandleCommand(kCommandQuit); },
                    [this](int32_t delta) { game_.MouseWheel(delta); }});
}

// Any command other than these two does nothing.
void DdApplication::HandleCommand(int32_t command) {
  if (command == kCommandQuit) {
    platform::GetMessagePump().PostQuit(0);
  } else if (command == kCommandToggleFullscreen) {
    Display& display = GetDisplay();
    if (display.ToggleFullscreen()) {
      GetInput().SetActive(active_, display.IsFullscreen());
    } else {
      platform::GetMessagePump().PostQuit(0);  // no message box here
    }
  }
}

void DdApplication::SetActive(bool active) {
  if (!ready_) return;
  active_ = active;
  GetInput().SetActive(active, GetDisplay().IsFullscreen());
  // Sound may not exist, so the manager is looked up as a possible null and skipped when absent.
  SoundManager* sound = GlobalOrNull<SoundManager>();
  if (active) {
    clock_.Restart();
    if (sound) sound->RestoreAll();
  } else if (sound) {
    sound->SuspendAll();
  }
}
