#include "editors/editor_screens.h"

#include <memory>

#include "editors/debug_screens.h"
#include "editors/level_editor.h"
#include "editors/map_editor.h"
#include "frontend/screen_table.h"

void RegisterEditorScreens(ScreenTable& table) {
  // One state for all of them: the object list, the viewer and both editors
  // hand the current object type, the typed names and the tiles on.
  const auto state = std::make_shared<EditorState>();
  table.Set(ScreenId::MapEdit, &table.Add(std::make_unique<MapEditScreen>(state)));
  table.Set(ScreenId::LevelEdit, &table.Add(std::make_unique<LevelEditScreen>(state)));
  table.Set(ScreenId::GameData, &table.Add(std::make_unique<GameDataScreen>(state)));
  Screen& lists = table.Add(std::make_unique<ListSelectScreen>(state));
  table.Set(ScreenId::LevelSelect, &lists);
  table.Set(ScreenId::ObjectSelect, &lists);
  table.Set(ScreenId::Cheats, &table.Add(std::make_unique<CheatsScreen>()));
}
