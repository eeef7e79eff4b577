#include "editors/editor_screens.h"

#include <memory>

#include "editors/debug_screens.h"
#include "editors/level_editor.h"
#include "editors/map_editor.h"
#include "frontend/screen_table.h"

void RegisterEditorScreens(ScreenTable& table) {
  table.Set(ScreenId::MapEdit, &table.Add(std::make_unique<MapEditScreen>()));
  table.Set(ScreenId::LevelEdit, &table.Add(std::make_unique<LevelEditScreen>()));
  table.Set(ScreenId::GameData, &table.Add(std::make_unique<GameDataScreen>()));
  Screen& lists = table.Add(std::make_unique<ListSelectScreen>());
  table.Set(ScreenId::LevelSelect, &lists);
  table.Set(ScreenId::ObjectSelect, &lists);
  table.Set(ScreenId::Cheats, &table.Add(std::make_unique<CheatsScreen>()));
}
