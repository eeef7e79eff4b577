// The process: the long-lived objects in their fixed order, start-up, the
// message loop and shut-down.
#include "app/app_main.h"

#include <ctime>

#include "platform/files.h"
#include "platform/random.h"
#include "platform/window.h"

void SeedRandomAtStartup() {
  if (!kSeedRandomAtStartup) return;
  const auto seed = static_cast<uint32_t>(std::time(nullptr));
  platform::Srand(seed);
}

void ShutDownAfterLoop(Game& game, bool started) {
  // The second program runs no shut-down after a failed start-up; the
  // objects release what they hold when they are destroyed.
  if (started || !kDirectDrawProgram) game.Shutdown();
}

int RunProgram(int argc, char** argv) {
  (void)argc;
  (void)argv;
  platform::IgnoreFileSizeSignal();
  platform::SystemScope system;
  SeedRandomAtStartup();
  auto globals = std::make_unique<ProcessGlobals>();
  Game& game = globals->game.Get();
  int exitCode = kStartFailureExitCode;
  bool started = false;
  {
    ProgramApplication application(game);
    started = application.Start(StartupOptions{});
    if (started) exitCode = application.RunMessageLoop();
  }
  ShutDownAfterLoop(game, started);
  globals.reset();
  return exitCode;
}
