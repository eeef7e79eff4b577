#include "frontend/frontend_screens.h"

#include "frontend/screen_table.h"

void RegisterFrontendScreens(ScreenTable& table) {
  // Each front-end screen adds one line here, for example:
  //   table.Set(ScreenId::Splash, &table.Add(std::make_unique<SplashScreen>()));
  // Until then every id runs the table's default screen.
  (void)table;
}
