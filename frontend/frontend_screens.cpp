#include "frontend/frontend_screens.h"

#include <memory>
#include <utility>

#include "core/variant.h"
#include "frontend/campaign_screen.h"
#include "frontend/credits_screen.h"
#include "frontend/demo_screen.h"
#include "frontend/ending_screen.h"
#include "frontend/game_over_screen.h"
#include "frontend/game_saved_screen.h"
#include "frontend/ingame_screen.h"
#include "frontend/loading_screen.h"
#include "frontend/main_menu_screen.h"
#include "frontend/quit_screen.h"
#include "frontend/save_load_screen.h"
#include "frontend/screen_table.h"
#include "frontend/splash_screen.h"
#include "frontend/story_screen.h"
#include "frontend/terminal_screen.h"

namespace {

template <typename T, typename... Args>
Screen& Add(ScreenTable& table, Args&&... args) {
  return table.Add(std::make_unique<T>(std::forward<Args>(args)...));
}

}  // namespace

void RegisterFrontendScreens(ScreenTable& table) {
  table.Set(ScreenId::Splash, &Add<SplashScreen>(table));
  table.Set(ScreenId::MainMenu, &Add<MainMenuScreen>(table));
  table.Set(ScreenId::Demo, &Add<DemoScreen>(table));
  table.Set(ScreenId::Campaign, &Add<CampaignScreen>(table, false));
  if constexpr (kHasCoopScreen) table.Set(ScreenId::Coop, &Add<CampaignScreen>(table, true));
  Screen& saveLoad = Add<SaveLoadScreen>(table);
  table.Set(ScreenId::SaveGame, &saveLoad);
  table.Set(ScreenId::LoadGame, &saveLoad);
  table.Set(ScreenId::GameSaved, &Add<GameSavedScreen>(table));
  table.Set(ScreenId::Loading, &Add<LoadingScreen>(table));
  table.Set(ScreenId::Quit, &Add<QuitScreen>(table));
  table.Set(ScreenId::Terminal, &Add<TerminalScreen>(table));
  table.Set(ScreenId::Story, &Add<StoryScreen>(table));
  table.Set(ScreenId::GameOver, &Add<GameOverScreen>(table));
  table.Set(ScreenId::GameEnd, &Add<EndingScreen>(table));
  table.Set(ScreenId::Credits, &Add<CreditsScreen>(table));
  table.Set(ScreenId::InGame, &Add<InGameScreen>(table));
}
