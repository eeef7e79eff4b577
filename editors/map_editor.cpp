/*
 * Runs the map editor screen: each frame clears the display, then either shows the tile palette
 * (while the right button is held, the level has a background picture, a map is loaded and no text
 * is being typed) or draws the map view, lets the mouse paint cells and select or paste blocks,
 * and runs the command row under the cursor. State that lasts across frames lives in the
 * EditorState (selection box, pasteDone, typing buffers, tileToReplace) and in the Map
 * (selectedTile, view position, fillNoneTiles). Frame calls the parts in a fixed order: palette or
 * map view, then command rows, then EndOfFrame, which moves the view, draws the status line and
 * readouts, and flips the display. Rows that read or write files first check the name with
 * IsSafeDataName and report any failure on the status line.
 */
#include "editors/map_editor.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string>

#include "core/input.h"
#include "core/variant.h"
#include "display/display.h"
#include "editors/editor_common.h"
#include "frontend/frontend_state.h"
#include "frontend/world_view.h"
#include "platform/files.h"
#include "world/game_context.h"
#include "world/level.h"
#include "world/map_edit.h"
#include "world/world.h"
#include "frontend/screen_steps.h"

using editor::DrawLine;

namespace {

// Command rows start here and are spaced by RowStep; the "->" marker in CommandRows uses the same
// y formula, so the two stay aligned.
constexpr int32_t kRowsX = 10;
constexpr int32_t kRowsY = 10;
constexpr int32_t kArrowX = 2;
// A wheel scroll moves the palette by this many rows per call, however many notches the delta
// holds.
constexpr int32_t kPaletteRowPage = 16;
constexpr int32_t kReadoutX = 250;
constexpr int32_t kTileBoxX = 290;
constexpr int32_t kTileBoxMargin = 10;

// Maps a key to the tile type that PaletteKeys gives the selected tile; if several of these keys
// fire in one frame, each is applied in table order, so the last one wins.
struct TileKey {
  int key;
  TileType type;
};
constexpr TileKey kTypeKeys[] = {
    {DIK_O, TileType::Obstruction}, {DIK_C, TileType::Computer}, {DIK_N, TileType::None},
    {DIK_F, TileType::Floor},       {DIK_M, TileType::ShadeMid}, {DIK_J, TileType::ShadeLB},
    {DIK_K, TileType::ShadeRB},     {DIK_I, TileType::ShadeRT},
};
struct FrequencyKey {
  int key;
  TileFrequency frequency;
};
constexpr FrequencyKey kFrequencyKeys[] = {
    {DIK_1, TileFrequency::None}, {DIK_2, TileFrequency::Often}, {DIK_3, TileFrequency::Irregular}};

Map& GetMapOf(EditorContext& context) { return context.world.map; }

bool MapLoaded(EditorContext& context) { return context.level.IsMapLoaded(); }

// Returns "No Tile" when the map has no tile definitions or the tile number has none, so the rows
// and palette can always print a name.
std::string_view TypeName(const Map& map, int32_t tile) {
  const TileDef* def = map.GetTileDef(tile);
  if (!map.HasTileDefs() || def == nullptr) return "No Tile";
  return TileTypeName(def->type);
}

std::string_view FrequencyName(const Map& map, int32_t tile) {
  const TileDef* def = map.GetTileDef(tile);
  if (!map.HasTileDefs() || def == nullptr) return "No Tile";
  return TileFrequencyName(def->frequency);
}

// Copies the tile's rectangle out of the level's background picture; false when the tile has no
// definition, which lets the palette loop stop at the end of the sheet.
bool DrawTile(EditorContext& context, int32_t tile, int32_t x, int32_t y) {
  const TileDef* def = GetMapOf(context).GetTileDef(tile);
  if (def == nullptr) return false;
  return context.display.DrawPictureRect(x, y, PictureRect{def->left, def->top, def->right, def->bottom},
                                         context.level.backgroundPicture, true);
}

// The palette keys change the selected tile's type or frequency.
void PaletteKeys(EditorContext& context) {
  Map& map = GetMapOf(context);
  const TileDef* def = map.GetTileDef(map.selectedTile);
  if (map.HasTileDefs() && def != nullptr) {
    for (const TileKey& entry : kTypeKeys) {
      if (context.input.KeyEvent(entry.key)) map.SetTileType(map.selectedTile, entry.type, def->frequency);
    }
    // Fetched again after the type keys, so the frequency keys pass on the type just set rather
    // than the type from before this frame.
    def = map.GetTileDef(map.selectedTile);
    for (const FrequencyKey& entry : kFrequencyKeys) {
      if (context.input.KeyEvent(entry.key)) map.SetTileType(map.selectedTile, def->type, entry.frequency);
    }
  }
  // Page keys go through the non-wheel path of ScrollTilePalette, which divides the delta by
  // kWheelNotch and adds the result to the palette row.
  if (context.input.KeyEvent(DIK_NEXT)) MapEditScreen::ScrollTilePalette(context, kPalettePageDelta, false);
  if (context.input.KeyEvent(DIK_PRIOR)) MapEditScreen::ScrollTilePalette(context, -kPalettePageDelta, false);
}

// The middle button selects a block; with the left button it pastes the brush.
void SelectAndPaste(EditorContext& context, int32_t cx, int32_t cy) {
  Map& map = GetMapOf(context);
  EditorState& state = context.editor;
  const Input& input = context.input;
  const auto tw = static_cast<float>(map.TileWidth());
  const auto th = static_cast<float>(map.TileHeight());
  // Mouse pixel plus view offset, truncated: the map pixel under the mouse.
  const float mapX = std::trunc(static_cast<float>(input.MouseX()) + map.viewX);
  const float mapY = std::trunc(static_cast<float>(input.MouseY()) + map.viewY);
  const bool dragging = input.MiddleButton() && !input.LeftButton();
  if (dragging) {
    // The first frame of a middle drag anchors the box's top-left corner on the tile grid; e.g.
    // tile width 32 and mapX 70 give selectX 64.
    if (!state.selecting) {
      state.selecting = true;
      state.selectX = std::floor(mapX / tw) * tw;
      state.selectY = std::floor(mapY / th) * th;
    }
    // The far edge is the right edge of the tile under the mouse, so the box always includes that
    // tile: mapX 70 gives floor(102/32)*32 = 96, a width of 32, one tile. A mouse left of or above
    // the anchor leaves the last size unchanged.
    const float farX = std::floor((mapX + tw) / tw) * tw;
    const float farY = std::floor((mapY + th) / th) * th;
    if (farX > state.selectX && farY > state.selectY) {
      state.selectWidth = farX - state.selectX;
      state.selectHeight = farY - state.selectY;
      // The outline is drawn for real here (the display's fills draw nothing).
      const int32_t sx = static_cast<int32_t>(state.selectX - std::trunc(map.viewX));
      const int32_t sy = static_cast<int32_t>(state.selectY - std::trunc(map.viewY));
      const int32_t left = std::max(sx, 0), top = std::max(sy, 0);
      const int32_t right = std::min(sx + static_cast<int32_t>(state.selectWidth), context.display.GetWidth());
      const int32_t bottom = std::min(sy + static_cast<int32_t>(state.selectHeight), context.display.GetHeight());
      context.display.DrawOutline(left, top, right - left, bottom - top, editor::kGreen);
    }
    // Nothing is copied or pasted while the drag lasts.
    return;
  }
  const bool bothDown = input.MiddleButton() && input.LeftButton();
  // Past this point either a drag has just ended, or both buttons are down and no paste has been
  // made since the left button was last released.
  if (!state.selecting && !(bothDown && !state.pasteDone)) return;
  state.selecting = false;
  const auto column = static_cast<int32_t>(state.selectX / tw);
  const auto row = static_cast<int32_t>(state.selectY / th);
  const auto width = static_cast<int32_t>(state.selectWidth / tw);
  const auto height = static_cast<int32_t>(state.selectHeight / th);
  // A zero-sized box or one starting left of or above the map is neither copied nor pasted.
  const bool block = width > 0 && height > 0 && column >= 0 && row >= 0;
  // Left held with the middle button pastes the brush at the mouse cell; pasteDone is set even
  // when nothing is pasted, so Paint skips this press and the paste is not repeated until the left
  // button is released. A plain middle release copies the box into the brush.
  if (input.LeftButton()) {
    state.pasteDone = true;
    if (block) PasteBrush(map, cx, cy);
  } else if (block) {
    CopyToBrush(map, column, row, width, height);
  }
}

void Paint(EditorContext& context, int32_t cx, int32_t cy) {
  Map& map = GetMapOf(context);
  EditorState& state = context.editor;
  const Input& input = context.input;
  // Left click writes the selected tile into the mouse cell, which must lie in [0, kMapCells) on
  // both axes; left Control or Shift picks layer 1, otherwise layer 0, and left Alt writes 0
  // instead of the tile.
  if (input.LeftButton() && !state.pasteDone && cx >= 0 && cy >= 0 && cx < kMapCells && cy < kMapCells) {
    const int32_t layer = (input.KeyDown(DIK_LCONTROL) || input.KeyDown(DIK_LSHIFT)) ? 1 : 0;
    const bool erase = input.KeyDown(DIK_LMENU);
    map.SetCellLayer(layer, cx, cy, erase ? 0 : map.selectedTile);
  }
  // Releasing the left button re-arms both painting and pasting.
  if (!input.LeftButton()) state.pasteDone = false;
}

// Typing a name into a row's buffer: Return starts it, the next Return ends it.
// True when the entry has just ended (the row may then use the name).
bool ToggleTyping(EditorContext& context, TextTarget target) {
  EditorState& state = context.editor;
  // With no entry active, a Return starts one for this target and the call still returns false; an
  // entry belonging to another target is left alone.
  if (!state.TextEntryActive()) {
    if (editor::BeginTextEntry(context.input, state, target, false)) {
      context.host.SetStatusLine("Enter file name then press return when done");
    }
    return false;
  }
  if (state.textTarget != target) return false;
  context.host.SetStatusLine("");
  editor::EndTextEntry(context.input, state);
  return true;
}

// Why a map write failed: the name, the writer's errno, or nothing to write.
std::string MapSaveReason(bool nameSafe) {
  if (!nameSafe) return "a file name that cannot be typed";
  // errno is read after the save attempt, and SaveMap zeroes it first, so a failure that sets no
  // errno reads as "no map to save" instead of an older error.
  return errno != 0 ? platform::FileErrorText(errno) : "no map to save";
}

void SaveMap(EditorContext& context) {
  Map& map = GetMapOf(context);
  // The success message is set first and each failing step overwrites it; both parts are always
  // attempted, so if both fail the tile definitions message is the one left showing.
  context.host.SetStatusLine("map saved");
  // The names may come from a level file: they are held to what may be typed.
  // Deliberate: each failure also says why.
  bool safe = editor::IsSafeDataName(map.CellFile(), editor::kMapFileNameReadable);
  errno = 0;
  if (!safe || !map.SaveCells()) {
    context.host.SetStatusLine("Err. tile data not saved - " + MapSaveReason(safe));
  }
  safe = editor::IsSafeDataName(map.TileDefinitionsFile(), editor::kMapFileNameReadable);
  errno = 0;
  if (!safe || !map.SaveTileDefinitions()) {
    context.host.SetStatusLine("Err. map not saved - " + MapSaveReason(safe));
  }
}

void LoadMap(EditorContext& context) {
  Map& map = GetMapOf(context);
  // Loads from the map's own cell file name; a name that fails the check leaves the map untouched.
  const std::string file = map.CellFile();
  context.host.SetStatusLine("map loaded");
  if (!editor::IsSafeDataName(file, editor::kMapFileNameReadable)) {
    context.host.SetStatusLine("Err. map not loaded");
    return;
  }
  // A missing file keeps its name, so [Save Map] can write the new map under it.
  if (!map.LoadCells(file)) context.host.SetStatusLine("Err. map not loaded");
}

void EndMapFileName(EditorContext& context) {
  Map& map = GetMapOf(context);
  const std::string_view typed = editor::BufferText(context.editor.mapFileName);
  // An empty name is accepted and clears the stored name; a refused name leaves the old one in
  // place.
  if (typed.empty() || editor::IsSafeDataName(typed, editor::kMapFileNameReadable)) {
    map.SetTileDefinitionsFile(typed);
  } else {
    context.host.SetStatusLine("Err. file name refused");
  }
}

void RunOperation(EditorContext& context, int32_t row) {
  Map& map = GetMapOf(context);
  EditorState& state = context.editor;
  // The first Return only starts typing into the row's buffer; the conversion or remap runs on the
  // Return that ends the entry, after the name is checked against the buffer capacity less one.
  const TextTarget target = row == kRowConvertBmp ? TextTarget::BmpMapFile : TextTarget::MatchFile;
  if (!ToggleTyping(context, target)) return;
  const std::string_view name =
      editor::BufferText(row == kRowConvertBmp ? std::span<const char>(state.bmpMapFile)
                                               : std::span<const char>(state.matchFile));
  const bool done = editor::IsSafeDataName(name, kEditorFileNameCapacity - 1) &&
                    (row == kRowConvertBmp ? ConvertBmpMap(map, name) : RemapTiles(map, name));
  if (!done) {
    context.host.SetStatusLine(row == kRowConvertBmp ? "Err. BMP map not converted"
                                                     : "Err. match file not loaded");
  }
}

void SelectedTileRows(EditorContext& context, int32_t row, int32_t step) {
  Map& map = GetMapOf(context);
  EditorState& state = context.editor;
  // With no tiles, last is -1 and every stepping branch is skipped.
  const int32_t last = map.TileCount() - 1;
  if (row == kRowSelectedTile) {
    if (step != 0 && last >= 0) map.selectedTile = editor::StepClamped(map.selectedTile, step, 0, last);
    return;
  }
  const TileDef* def = map.GetTileDef(map.selectedTile);
  if (!map.HasTileDefs() || def == nullptr) return;
  if (row == kRowTileType && step != 0) {
    // Steps the type's enum value clamped to its range; e.g. type 0 with a left step stays 0.
    const int32_t type = editor::StepClamped(static_cast<int32_t>(def->type), step, 0, kTileTypeCount - 1);
    map.SetTileType(map.selectedTile, static_cast<TileType>(type), def->frequency);
  } else if (row == kRowTileFrequency && step != 0) {
    const int32_t frequency =
        editor::StepClamped(static_cast<int32_t>(def->frequency), step, 0, kTileFrequencyCount - 1);
    map.SetTileType(map.selectedTile, def->type, static_cast<TileFrequency>(frequency));
  } else if (row == kRowReplaceTile) {
    if (step != 0) state.tileToReplace = editor::StepClamped(state.tileToReplace, step, 0, last);
    // Return replaces tile tileToReplace with the selected tile, only when that number names a
    // valid tile.
    if (context.input.KeyEvent(DIK_RETURN) && map.IsValidTile(state.tileToReplace)) {
      map.ReplaceTile(state.tileToReplace, map.selectedTile);
    }
  }
}

void DrawRows(EditorContext& context) {
  Display& display = context.display;
  const Map& map = GetMapOf(context);
  const EditorState& state = context.editor;
  const int32_t step = editor::RowStep(display);
  auto y = [&](int32_t row) { return kRowsY + row * step; };
  const bool typingName = state.textTarget == TextTarget::MapFileName;
  // While the map file name is being typed, the row shows the buffer rather than the stored name.
  const std::string fileName =
      typingName ? std::string(editor::BufferText(state.mapFileName)) : map.TileDefinitionsFile();
  DrawLine(display, kRowsX, y(kRowMapWidth), "Map width:%d", map.MapWidth());
  DrawLine(display, kRowsX, y(kRowMapHeight), "Map height:%d", map.MapHeight());
  DrawLine(display, kRowsX, y(kRowMapFileName), "Map file name:%s", fileName.c_str());
  DrawLine(display, kRowsX, y(kRowSaveMap), "[Save Map]");
  DrawLine(display, kRowsX, y(kRowLoadMap), "[Load Map]");
  DrawLine(display, kRowsX, y(kRowClearMap), "[Clear Map]");
  DrawLine(display, kRowsX, y(kRowSelectedTile), "Selected Tile Number:%d of %d", map.selectedTile,
           map.TileCount());
  DrawLine(display, kRowsX, y(kRowTileType), "Tile Type:%s",
           std::string(TypeName(map, map.selectedTile)).c_str());
  DrawLine(display, kRowsX, y(kRowTileFrequency), "Tile Frequency:%s",
           std::string(FrequencyName(map, map.selectedTile)).c_str());
  DrawLine(display, kRowsX, y(kRowReplaceTile), "Change tile no.%d to current tile", state.tileToReplace);
  DrawLine(display, kRowsX, y(kRowMirror), "[Mirror Selection]");
  DrawLine(display, kRowsX, y(kRowFlip), "[Flip Selection]");
  DrawLine(display, kRowsX, y(kRowGenerateFloor), "[AutoGenerate Floor]");
  DrawLine(display, kRowsX, y(kRowFillNoneTiles), "[AutoGenerate Floor None Tiles]:%s",
           map.fillNoneTiles ? "yes" : "no");
  DrawLine(display, kRowsX, y(kRowDecorate), "[AutoGenerate Jewlery]");
  DrawLine(display, kRowsX, y(kRowClearTileTypes), "[ClearAllTileTypes]");
  DrawLine(display, kRowsX, y(kRowConvertBmp), "[Convert BMP Map] %s",
           std::string(editor::BufferText(state.bmpMapFile)).c_str());
  DrawLine(display, kRowsX, y(kRowMatchFile), "[Load Match File] %s",
           std::string(editor::BufferText(state.matchFile)).c_str());
  DrawLine(display, kRowsX, y(kRowGenerateWalls), "[Generate Walls]");
}

void EndOfFrame(EditorContext& context, uint32_t elapsedMs, bool scroll) {
  Display& display = context.display;
  const Map& map = GetMapOf(context);
  // In palette mode scroll is false, so the view does not scroll while tiles are being picked.
  UpdateEditorView(context, static_cast<int32_t>(elapsedMs), scroll);
  if (!context.host.StatusLine().empty()) {
    display.DrawText(0, 0, context.host.StatusLine(), editor::kWhite, editor::kTextFont);
  }
  DrawLine(display, kReadoutX, 128, "Screen Tile Width/Height:%d %d", map.ScreenColumns(), map.ScreenRows());
  const int32_t tw = map.TileWidth(), th = map.TileHeight();
  // Skipped for a zero tile size, which would divide by zero; e.g. viewX 100 with width 32 shows
  // tile 3 and pixel offset 4.
  if (tw != 0 && th != 0) {
    const auto vx = static_cast<int32_t>(map.viewX), vy = static_cast<int32_t>(map.viewY);
    DrawLine(display, kReadoutX, 80, "Map Tile Pixel Coordinates XY:%d %d", vx % tw, vy % th);
    DrawLine(display, kReadoutX, 64, "Map Coordinates XY:%d %d", vx / tw, vy / th);
  }
  const TileDef* def = map.GetTileDef(map.selectedTile);
  if (map.HasTileDefs() && def != nullptr) {
    // The grey box is drawn for real here (the display's fills draw nothing).
    display.DrawSolidRect(kTileBoxX, 0, def->right - def->left + 2 * kTileBoxMargin,
                          def->bottom - def->top + 2 * kTileBoxMargin, editor::kGrey);
    DrawTile(context, map.selectedTile, kTileBoxX + kTileBoxMargin, kTileBoxMargin);
  }
  // The text layer locked at the start of Frame is flushed before the flip so this frame's lines
  // appear.
  display.FlushTextLayer();
  display.Flip(true);
}

}  // namespace

int32_t& MapEditScreen::PaletteRow(EditorContext& context) {
  // Returns a reference so callers change the row in place: the rules' palette row when rules are
  // present, otherwise the editor's own fallback.
  return context.rules != nullptr ? context.rules->rules.paletteRow : context.editor.paletteRowFallback;
}

bool MapEditScreen::PaletteShown(EditorContext& context) {
  return context.input.RightButton() && context.level.HasBackground() &&
         !context.editor.TextEntryActive() && MapLoaded(context);
}

void MapEditScreen::ScrollTilePalette(EditorContext& context, int32_t delta, bool wheel) {
  // Ignored unless the map editor is the current screen and the palette is shown, so wheel
  // messages elsewhere move nothing.
  if (context.host.CurrentScreen() != ScreenId::MapEdit || delta == 0 || !PaletteShown(context)) return;
  const Map& map = GetMapOf(context);
  // A delta smaller than kWheelNotch gives zero notches; on the key path that moves nothing, and
  // on the wheel path only the sign of notches matters.
  const int32_t notches = delta / kWheelNotch;
  int32_t& row = PaletteRow(context);
  if (wheel) {
    if (notches < 0) row += kPaletteRowPage;
    if (notches > 0) row -= kPaletteRowPage;
  } else {
    row += notches;
  }
  // Clamped so the last screen still shows the bottom of the sheet; max is applied last, so a
  // sheet shorter than the screen keeps row 0.
  row = std::min(row, map.TileRows() - map.ScreenRows());
  row = std::max(row, 0);
}

void MapEditScreen::MouseWheel(ScreenContext& screenContext, int32_t delta) {
  EditorContext context = Editing(screenContext);
  ScrollTilePalette(context, delta, true);
}

void MapEditScreen::PaletteFrame(EditorContext& context) {
  Map& map = GetMapOf(context);
  Display& display = context.display;
  // Deliberate: no wheel poll here in full screen, SDL sends the wheel messages there too.
  const int32_t tw = map.TileWidth(), th = map.TileHeight(), columns = map.TileColumns();
  if (tw <= 0 || th <= 0 || columns <= 0) return;
  const int32_t mouseColumn = context.input.MouseX() / tw;
  const int32_t mouseRow = context.input.MouseY() / th;
  // The palette shows the tile sheet from row PaletteRow in a grid of TileColumns columns; e.g. 10
  // columns with palette row 2 make screen tile 0 tile 20.
  const int32_t first = PaletteRow(context) * columns;
  const int32_t count = std::min(map.ScreenRows() * columns, map.TileCount());
  for (int32_t i = 0; i < count; ++i) {
    const int32_t x = (i % columns) * tw, y = (i / columns) * th;
    if (x > display.GetWidth()) continue;
    // Tiles past the right edge are skipped, and the loop ends below the display or past the last
    // tile. A failed draw ends it only on an initialised display.
    if (y > display.GetHeight() || first + i >= map.TileCount()) break;
    if (!DrawTile(context, first + i, x, y) && display.IsInitialised()) break;
  }
  // Hovering a tile outlines it and makes it the selected tile; e.g. mouse column 3 and row 1 with
  // 10 columns and first 20 select tile 33.
  if (mouseColumn < columns && mouseRow < map.TileRows()) {
    display.DrawOutline(mouseColumn * tw - 1, mouseRow * th - 1, tw + 2, th + 2, editor::kGreen);
    const int32_t tile = first + mouseRow * columns + mouseColumn;
    if (map.IsValidTile(tile)) map.selectedTile = tile;
  }
  PaletteKeys(context);
  DrawLine(display, 10, 48, "Current Mouse Tile XY:%d %d", mouseColumn, mouseRow);
  DrawLine(display, 10, 96, "Current Tile Number:%d", map.selectedTile);
  DrawLine(display, 10, 112, "Tile Row Position:%d", PaletteRow(context));
  DrawLine(display, 250, 140, "Tile Type:%s", std::string(TypeName(map, map.selectedTile)).c_str());
  DrawLine(display, 250, 153, "Tile Frequency:%s", std::string(FrequencyName(map, map.selectedTile)).c_str());
}

void MapEditScreen::MapViewFrame(EditorContext& context) {
  // The mouse map position is updated before drawing and before the cells are taken from it.
  UpdateMouseMapPosition(context);
  DrawMap(context, true);
  // Floored, so a mouse left of or above the map never names a cell.
  const auto cx = static_cast<int32_t>(std::floor(context.frontend.mouse.cellX));
  const auto cy = static_cast<int32_t>(std::floor(context.frontend.mouse.cellY));
  // SelectAndPaste runs before Paint, so a paste started this frame sets pasteDone before Paint
  // checks it.
  SelectAndPaste(context, cx, cy);
  Paint(context, cx, cy);
}

void MapEditScreen::RunRow(EditorContext& context, int32_t row) {
  Map& map = GetMapOf(context);
  EditorState& state = context.editor;
  const Input& input = context.input;
  // Left/right step and Return are read once here and shared by every row case below.
  const int32_t step = editor::LeftRightStep(input);
  const bool enter = input.KeyEvent(DIK_RETURN);
  const bool loaded = MapLoaded(context);
  // The tile type, frequency and replace rows need tile definitions, a loaded map and a valid
  // selected tile.
  const bool tileRowsOn = map.HasTileDefs() && loaded && map.IsValidTile(map.selectedTile);
  switch (row) {
    case kRowMapWidth:
      // Width and height change only while no map is loaded, clamped to [0, kMapCells].
      if (!loaded && step != 0) map.SetMapWidth(editor::StepClamped(map.MapWidth(), step, 0, kMapCells));
      break;
    case kRowMapHeight:
      if (!loaded && step != 0) map.SetMapHeight(editor::StepClamped(map.MapHeight(), step, 0, kMapCells));
      break;
    case kRowMapFileName:
      if (enter) {
        // The buffer is seeded with the current name just before typing starts, so it can be
        // edited rather than retyped; the Return that ends the entry applies it.
        if (!state.TextEntryActive()) editor::SetBuffer(state.mapFileName, map.TileDefinitionsFile());
        if (ToggleTyping(context, TextTarget::MapFileName)) EndMapFileName(context);
      } else if (!state.TextEntryActive() && input.KeyEvent(DIK_DELETE)) {
        map.SetTileDefinitionsFile("");
      }
      break;
    case kRowSaveMap:
      if (enter) SaveMap(context);
      break;
    case kRowLoadMap:
      if (enter) LoadMap(context);
      break;
    case kRowClearMap:
      if (enter) {
        context.host.SetStatusLine("map cleared");
        map.ClearLayers();
      }
      break;
    case kRowSelectedTile:
      if (loaded) SelectedTileRows(context, row, step);
      break;
    case kRowTileType:
    case kRowTileFrequency:
    case kRowReplaceTile:
      if (tileRowsOn) SelectedTileRows(context, row, step);
      break;
    case kRowMirror:
      if (enter) MirrorBrush(map);
      break;
    case kRowFlip:
      if (enter) FlipBrush(map);
      break;
    case kRowGenerateFloor:
      if (enter) AutoGenerateFloor(map);
      break;
    case kRowFillNoneTiles:
      if (enter) map.fillNoneTiles = !map.fillNoneTiles;
      break;
    case kRowDecorate:
      if (enter) AutoDecorate(map);
      break;
    case kRowClearTileTypes:
      if (enter) ClearTileTypes(map);
      break;
    case kRowConvertBmp:
    case kRowMatchFile:
      // These rows and Generate Walls act only when the map reports itself ready.
      if (enter && map.IsReady()) RunOperation(context, row);
      break;
    case kRowGenerateWalls:
      if (enter && map.IsReady()) GenerateWalls(map);
      break;
    default:
      break;
  }
}

void MapEditScreen::CommandRows(EditorContext& context) {
  Display& display = context.display;
  DrawRows(context);
  const Input& input = context.input;
  DrawLine(display, kReadoutX, 48, "Mouse Tile:X%2.0f Y%2.0f", static_cast<double>(context.frontend.mouse.cellX),
           static_cast<double>(context.frontend.mouse.cellY));
  DrawLine(display, kReadoutX, 144, "Mouse Pixel:X%d Y%d", input.MouseX(), input.MouseY());
  // The cursor does not move while text is being typed, so the entry cannot be left on another
  // row; a move wraps across kMapEditorRowCount rows and clears the status line.
  if (!context.editor.TextEntryActive()) {
    const int32_t move = editor::UpDownStep(input);
    if (move != 0) {
      context.host.SetCursorRow(editor::WrapRow(context.host.CursorRow(), move, kMapEditorRowCount));
      context.host.SetStatusLine("");
    }
  }
  const int32_t row = context.host.CursorRow();
  DrawLine(display, kArrowX, kRowsY + row * editor::RowStep(display), "->");
  // The row under the cursor is run every frame, so its keys act without further selection.
  RunRow(context, row);
}

void MapEditScreen::Frame(ScreenContext& screenContext, uint32_t elapsedMs, bool) {
  EditorContext context = Editing(screenContext);
  Display& display = context.display;
  display.Clear(0, 0, 0);
  display.LockTextLayer();
  if (!context.level.HasBackground()) DrawLine(display, 0, 10, kNoTileBitmapLine);
  // The palette takes the whole frame: no map view, painting or command rows while it is shown.
  if (PaletteShown(context)) {
    PaletteFrame(context);
    EndOfFrame(context, elapsedMs, false);
    return;
  }
  if (MapLoaded(context)) MapViewFrame(context);
  CommandRows(context);
  EndOfFrame(context, elapsedMs, true);
}

void MapEditScreen::Enter(ScreenContext& context, ScreenId) { StopMusic(context); }

void MapEditScreen::Leave(ScreenContext& context, ScreenId) {
  // A name being typed is dropped with the screen.
  editor::EndTextEntry(context.input, State());
}
