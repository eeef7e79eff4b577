#pragma once
// The globals a Game runs over, made in the order the program makes them and
// removed in reverse; a fixture derives from it (or holds it) for its own game.
#include "app/game.h"
#include "core/app_error.h"
#include "core/data_files.h"
#include "core/global.h"
#include "core/input.h"
#include "display/display.h"
#include "frontend/menu_list.h"
#include "world/world.h"

struct GameGlobals {
  ScopedGlobal<World> world_;
  ScopedGlobal<Display> display_;
  ScopedGlobal<Game> game_;
  ScopedGlobal<MenuList> menuList_;
  ScopedGlobal<AppError> appError_;
  ScopedGlobal<DataFiles> dataFiles_;
  ScopedGlobal<Input> input_;
};
