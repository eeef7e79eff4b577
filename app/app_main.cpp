// The process: the long-lived objects in their fixed order, start-up, the
// message loop and shut-down.
#include <ctime>
#include <memory>
#include <type_traits>
#include <variant>

#include "audio/sound_manager.h"
#include "audio/stream_output.h"
#include "audio/xm_player.h"
#include "core/app_error.h"
#include "app/application.h"
#include "core/chat_connection.h"
#include "core/data_files.h"
#include "app/dd_application.h"
#include "app/game.h"
#include "core/global.h"
#include "core/input.h"
#include "core/variant.h"
#include "display/display.h"
#include "frontend/menu_list.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/window.h"
#include "world/world.h"
#include "world/player_stats.h"
#include "world/tools_and_weapons.h"

namespace {

// Each program's application object: the main one, or the second program's
// with its accelerators and tick clock.
using ProgramApplication = std::conditional_t<kDirectDrawProgram, DdApplication, Application>;

// Constructed in this order and destroyed in reverse; no constructor uses
// another of them. SDL is started before all of them and stopped after.
struct ProcessGlobals {
  ScopedGlobal<World> world;
  ScopedGlobal<Display> display;
  ScopedGlobal<Game> game;
  ScopedGlobal<MenuList> menuList;
  ScopedGlobal<PlayerStatsPair> playerStats;
  // The second program's game owns the table (made and freed with it).
  OptionalGlobal<!kGameOwnsWeaponTable, ToolsAndWeapons> toolsAndWeapons;
  OptionalGlobal<kHasChatConnection, SocketHolder> socketHolder;
  ScopedGlobal<AppError> appError;
  ScopedGlobal<DataFiles> dataFiles;
  ScopedGlobal<Input> input;
  ScopedGlobal<StreamOutput> streamOutput;
  ScopedGlobal<XmPlayer> xmPlayer;
  ScopedGlobal<SoundManager> soundManager;
  OptionalGlobal<kHasChatConnection, ChatConnection> chatConnection;
};

}  // namespace

int RunProgram(int argc, char** argv) {
  (void)argc;
  (void)argv;
  platform::IgnoreFileSizeSignal();
  platform::SystemScope system;
  if (kSeedRandomAtStartup) {
    const auto seed = static_cast<uint32_t>(std::time(nullptr));
    platform::Srand(seed);
  }
  auto globals = std::make_unique<ProcessGlobals>();
  Game& game = globals->game.Get();
  int exitCode = kStartFailureExitCode;
  bool started = false;
  {
    ProgramApplication application(game);
    started = application.Start(StartupOptions{});
    if (started) exitCode = application.RunMessageLoop();
  }
  // The second program runs no shut-down after a failed start-up; the
  // objects release what they hold when they are destroyed.
  if (started || !kDirectDrawProgram) game.Shutdown();
  globals.reset();
  return exitCode;
}
