#include "frontend/frontend_screens.h"

#include <memory>

#include "frontend/demo_screen.h"
#include "frontend/ending_screen.h"
#include "frontend/game_over_screen.h"
#include "frontend/loading_screen.h"
#include "frontend/screen_table.h"
#include "frontend/splash_screen.h"

namespace {

template <typename T>
Screen& Add(ScreenTable& table) {
  return table.Add(std::make_unique<T>());
}

}  // namespace

void RegisterFrontendScreens(ScreenTable& table) {
  table.Set(ScreenId::Splash, &Add<SplashScreen>(table));
  table.Set(ScreenId::Demo, &Add<DemoScreen>(table));
  table.Set(ScreenId::Loading, &Add<LoadingScreen>(table));
  table.Set(ScreenId::GameOver, &Add<GameOverScreen>(table));
  table.Set(ScreenId::GameEnd, &Add<EndingScreen>(table));
}
