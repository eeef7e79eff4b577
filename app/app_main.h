#pragma once
// The process's long-lived objects in their fixed order and its start-up and
// shut-down steps around the message loop, shared by main and the whole-game test.
#include <memory>
#include <type_traits>
#include <variant>

#include "app/application.h"
#include "app/dd_application.h"
#include "app/game.h"
#include "audio/sound_manager.h"
#include "audio/stream_output.h"
#include "audio/xm_player.h"
#include "core/app_error.h"
#include "core/chat_connection.h"
#include "core/data_files.h"
#include "core/global.h"
#include "core/input.h"
#include "core/variant.h"
#include "display/display.h"
#include "frontend/menu_list.h"
#include "world/player_stats.h"
#include "world/tools_and_weapons.h"
#include "world/world.h"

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

// Before the long-lived objects: the random numbers seeded from the time,
// where the program seeds them this early.
void SeedRandomAtStartup();
// After the message loop, with the application object gone: the game's
// shut-down (the second program runs none after a failed start-up).
void ShutDownAfterLoop(Game& game, bool started);
