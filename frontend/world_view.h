#pragma once
// The world view that the gameplay screen draws and the editors reuse: the map
// under the camera, the units by kind, one unit frame, and the mouse's place
// on the map with the editors' edge scrolling.
#include <cstdint>
#include <vector>

#include "world/map.h"
#include "world/object_type.h"

#include "display/display_fwd.h"
struct ScreenContext;

// What the map's layer picture holds (main program): the cells of a block
// around the view as they were drawn into it, and the drawing's conditions.
// A cell that changed is drawn again in place; a view that leaves the block,
// a changed tile rectangle or condition draws the whole block again.
struct MapLayerCache {
  uint64_t stamp = 0;  // the display's stamp of the picture
  int32_t picture = -1;
  uint64_t textureSerial = 0;  // the tile picture's texture
  int32_t tileWidth = 0, tileHeight = 0, tileCount = 0, layers = 0;
  bool editor = false, skipFloor = false, skipOverlays = false;
  int32_t column0 = 0, row0 = 0, columns = 0, rows = 0;
  std::vector<MapCell> cells;      // as drawn, row by row over the block
  std::vector<uint8_t> drawable;   // 0: the cell must be drawn tile by tile
  std::vector<TileDef> tileRects;  // every tile's rectangle when the block was drawn
  uint32_t rebuilds = 0;           // whole blocks drawn (tests, bench)
  uint32_t cellRedraws = 0;        // single cells drawn again
};

// The map's cells under the view; the editor also shows the door-mark layer,
// tile 5 and a marker over overlay tiles.
void DrawMap(ScreenContext& context, bool editor);
// Every unit by kind, triggers first so later kinds lie on top; problems are
// shown as a text and the error picture, never fatal.
void DrawUnits(ScreenContext& context, bool editor);
// One frame of a unit's animation at screen (x, y); false when the type, the
// state's animation, the frame or its tile does not exist.
bool DrawUnitFrame(Display& display, int32_t x, int32_t y, UnitState state, int32_t frame,
                   const ObjectType* type, bool hitFlash);
void UpdateMouseMapPosition(ScreenContext& context);
// The editors' view: scrolls at the screen edges and draws the mouse pointer.
void UpdateEditorView(ScreenContext& context, int32_t elapsedMs, bool scroll);
