// The process: the long-lived objects in their fixed order, start-up, the
// message loop and shut-down.
#include <memory>

#include "audio/sound_manager.h"
#include "audio/stream_output.h"
#include "audio/xm_player.h"
#include "core/app_error.h"
#include "core/application.h"
#include "core/chat_connection.h"
#include "core/data_files.h"
#include "core/game.h"
#include "core/global.h"
#include "core/input.h"
#include "display/display.h"
#include "frontend/menu_list.h"
#include "platform/window.h"
#include "world/world.h"
#include "world/player_stats.h"
#include "world/tools_and_weapons.h"

namespace {

// Constructed in this order and destroyed in reverse; no constructor uses
// another of them. SDL is started before all of them and stopped after.
struct ProcessGlobals {
  ScopedGlobal<World> world;
  ScopedGlobal<Display> display;
  ScopedGlobal<Game> game;
  ScopedGlobal<MenuList> menuList;
  ScopedGlobal<PlayerStatsPair> playerStats;
  ScopedGlobal<ToolsAndWeapons> toolsAndWeapons;
  ScopedGlobal<SocketHolder> socketHolder;
  ScopedGlobal<AppError> appError;
  ScopedGlobal<DataFiles> dataFiles;
  ScopedGlobal<Input> input;
  ScopedGlobal<StreamOutput> streamOutput;
  ScopedGlobal<XmPlayer> xmPlayer;
  ScopedGlobal<SoundManager> soundManager;
  ScopedGlobal<ChatConnection> chatConnection;
};

}  // namespace

int RunProgram(int argc, char** argv) {
  (void)argc;
  (void)argv;
  platform::SystemScope system;
  auto globals = std::make_unique<ProcessGlobals>();
  Game& game = globals->game.Get();
  int exitCode = 0;
  {
    Application application(game);
    if (application.Start(StartupOptions{})) exitCode = application.RunMessageLoop();
  }
  game.Shutdown();
  globals.reset();
  return exitCode;
}
