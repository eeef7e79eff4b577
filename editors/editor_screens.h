#pragma once
class ScreenTable;

// Puts the editors' screens (level and object select, map and level editors,
// game data, cheats) into the table.
void RegisterEditorScreens(ScreenTable& table);
