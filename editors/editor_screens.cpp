#include "editors/editor_screens.h"

#include <memory>

#include "editors/map_editor.h"
#include "frontend/screen_table.h"

void RegisterEditorScreens(ScreenTable& table) {
  table.Set(ScreenId::MapEdit, &table.Add(std::make_unique<MapEditScreen>()));
}
