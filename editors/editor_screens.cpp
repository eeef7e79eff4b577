#include "editors/editor_screens.h"

#include "frontend/screen_table.h"

void RegisterEditorScreens(ScreenTable& table) {
  // Each editor screen adds one line here, for example:
  //   table.Set(ScreenId::MapEdit, &table.Add(std::make_unique<MapEditScreen>()));
  // Until then every editor id runs the table's default screen.
  (void)table;
}
