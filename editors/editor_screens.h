#pragma once
class ScreenTable;

// Puts the editors' screens (level and object select, map and level editors,
// game data, cheats) into the table; they share one editor state, which they
// own.
void RegisterEditorScreens(ScreenTable& table);
