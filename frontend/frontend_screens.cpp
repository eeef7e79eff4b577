#include "frontend/frontend_screens.h"

#include <memory>

#include "frontend/ingame_screen.h"
#include "frontend/screen_table.h"

void RegisterFrontendScreens(ScreenTable& table) {
  // Each front-end screen adds one line here; an id without one runs the
  // table's default screen.
  table.Set(ScreenId::InGame, &table.Add(std::make_unique<InGameScreen>()));
}
