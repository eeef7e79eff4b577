#pragma once
// The world view that the gameplay screen draws and the editors reuse: the map
// under the camera, the units by kind, one unit frame, and the mouse's place
// on the map with the editors' edge scrolling.
#include <cstdint>

#include "world/object_type.h"

class Display;
struct ScreenContext;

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
