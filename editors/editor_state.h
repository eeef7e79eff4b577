#pragma once
// What the editor screens keep between frames.
#include <cstdint>

struct EditorState {
  // Level editor: the unit under edit, the one being dragged (-1 none) and the
  // role the next placed unit takes.
  int32_t selectedUnit = 0;
  int32_t movingUnit = -1;
  int32_t selectedSpecialUnit = 0;
  // Map editor: the tile a fill replaces.
  int32_t tileToReplace = 0;
};
