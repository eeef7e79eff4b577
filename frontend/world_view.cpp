/*
 * Draws the world view each frame: the map's visible cells, the units over them, the AI's debug
 * marks, and in the editor the edge scrolling and mouse pointer. DrawMap turns the map's view
 * position into a MapViewBlock. It draws that block from a cached layer picture when
 * kCachesMapLayers and the display allow it, and otherwise tile by tile. The layer picture's state
 * lives in context.frontend.mapLayers across frames: it is rebuilt when its key no longer matches
 * the view, and patched cell by cell when cells change. DrawUnits draws units kind by kind and
 * shows the last error it met on screen.
 */
#include "frontend/world_view.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/input.h"
#include "core/variant.h"
#include "display/display.h"
#include "frontend/frontend_state.h"
#include "frontend/screen.h"
#include "frontend/screen_resources.h"
#include "world/ai_controller.h"
#include "world/game_context.h"
#include "world/game_rules.h"
#include "world/level.h"
#include "world/player_stats.h"
#include "world/unit.h"

namespace {

constexpr int32_t kHiddenGameTile = 5;  // drawn in the map editor only
// In the editor this tile is drawn after every non-empty overlay tile (layer above 0), so overlays
// stay visible over each other.
constexpr int32_t kEditorMarkerTile = 6;
// The player is hidden in odd 80 ms phases of its invulnerability timer: a timer of 170 gives
// phase 2 and is drawn, a timer of 100 gives phase 1 and is hidden.
constexpr int32_t kBlinkPhaseMs = 80;
constexpr int32_t kErrorTextY = 40;
// Pixels from the input area's edge inside which the mouse scrolls the editor's map.
constexpr int32_t kEdgeMargin = 3;

// C division and remainder, so a negative view lines up too.
void FirstCell(int32_t view, int32_t tile, int32_t& first, int32_t& offset) {
  // Truncating division: for view 70 and tile 32, first is 2 and offset is -6, so cell 2 starts 6
  // pixels off the left edge; for view -10, first is 0 and offset is +10.
  first = view / tile;
  offset = -(view % tile);
}

// False when the tile has no definition; otherwise the display's own result.
bool DrawTile(Display& display, const Map& map, int32_t picture, int32_t tile, int32_t x,
              int32_t y) {
  const TileDef* def = map.GetTileDef(tile);
  if (def == nullptr) return false;
  return display.DrawPictureRect(x, y, PictureRect{def->left, def->top, def->right, def->bottom},
                                 picture, true);
}

// The screen position the world's rule gives; without a rules context the
// display's size decides.
bool OnScreen(ScreenContext& context, const Unit& unit, int32_t& sx, int32_t& sy) {
  // The fallback rejects a unit wholly left of or above the screen, or starting at or past its
  // right or bottom edge; for example sx -40 with a 32-wide tile is off screen.
  if (context.rules != nullptr) return IsUnitOnScreen(*context.rules, unit, sx, sy);
  const Map& map = context.world.map;
  sx = ToPixel(unit.x) - ToPixel(map.viewX);
  if (sx + unit.type->tileWidth < 0 || sx >= context.display.GetWidth()) return false;
  sy = ToPixel(unit.y) - ToPixel(map.viewY);
  return !(sy + unit.type->tileHeight < 0 || sy >= context.display.GetHeight());
}

// The overlap of the last pixel-exact contact test, shown once when asked for.
void DrawCollisionDebugBox(Display& display, CollisionDebugBox& box) {
  // Clearing show after drawing means each box that is set is drawn for one frame only.
  if (!box.show) return;
  constexpr uint8_t kBoxColour[3] = {250, 250, 250};
  const PictureRect rect{box.left, box.top, box.right, box.bottom};
  display.FillRectUnclipped(&rect, kBoxColour);
  box.show = false;
}

}  // namespace

namespace {

// What one frame of the map view draws: the block of cells from (col0, row0)
// with its top-left corner at screen (x0, y0), and how.
struct MapViewBlock {
  // x0/y0 are the non-positive pixel offsets of the first cell; columns/rows include one spare
  // cell for the part-shown cell at the right and bottom edges.
  int32_t tw = 0, th = 0, picture = -1;
  int32_t col0 = 0, row0 = 0, x0 = 0, y0 = 0, columns = 0, rows = 0;
  int32_t layers = 2;
  bool editor = false, skipFloor = false, skipOverlays = false;
};

MapViewBlock ViewBlock(ScreenContext& context, bool editor) {
  const Map& map = context.world.map;
  MapViewBlock b;
  b.tw = map.TileWidth();
  b.th = map.TileHeight();
  b.picture = context.level.backgroundPicture;
  // The guards avoid a division by zero; DrawMap draws nothing when either size is not positive.
  if (b.tw > 0) FirstCell(ToPixel(map.viewX), b.tw, b.col0, b.x0);
  if (b.th > 0) FirstCell(ToPixel(map.viewY), b.th, b.row0, b.y0);
  // One extra cell because the first cell may be cut off: an offset of -6 with 10 visible columns
  // needs 11 cells.
  b.columns = map.ScreenColumns() + 1;
  b.rows = map.ScreenRows() + 1;
  b.editor = editor;
  // In the editor, holding left control hides the floor layer and holding left shift hides the
  // overlay layers.
  b.skipFloor = editor && context.input.KeyDown(DIK_LCONTROL);
  b.skipOverlays = editor && context.input.KeyDown(DIK_LSHIFT);
  // The game view draws only the first two layers; the editor draws all kMapLayers.
  b.layers = editor ? kMapLayers : 2;
  return b;
}

// Cells are addressed as row * kMapCells + column, so besides the map's own size the flat index
// must also stay below kCellCount.
bool InsideMap(const Map& map, int32_t column, int32_t row) {
  return row >= 0 && column >= 0 && row < map.MapHeight() && column < map.MapWidth() &&
         row * kMapCells + column <= kCellCount - 1;
}

// Calls draw(tile) for each tile the view draws of the cell, in order;
// false at a tile outside the tile set (which ends the map for the frame).
template <class F>
bool ForEachDrawnTile(const Map& map, const MapCell& cell, const MapViewBlock& b, F&& draw) {
  // Tile 0 is empty and is skipped. A tile outside the tile set stops the walk and returns false,
  // so callers can stop drawing.
  for (int32_t layer = 0; layer < b.layers; ++layer) {
    const int32_t tile = cell.layer[static_cast<size_t>(layer)];
    if (tile < 0 || tile >= map.TileCount()) return false;
    if (tile == 0) continue;
    if ((layer == 0 && b.skipFloor) || (layer > 0 && b.skipOverlays)) continue;
    if (tile == kHiddenGameTile && !b.editor) continue;
    draw(tile);
    if (b.editor && layer > 0) draw(kEditorMarkerTile);
  }
  return true;
}

void DrawMapTileByTile(ScreenContext& context, const MapViewBlock& b) {
  const Map& map = context.world.map;
  Display& display = context.display;
  int32_t y = b.y0;
  for (int32_t r = 0; r < b.rows; ++r, y += b.th) {
    const int32_t row = b.row0 + r;
    int32_t x = b.x0;
    for (int32_t c = 0; c < b.columns; ++c, x += b.tw) {
      const int32_t column = b.col0 + c;
      if (!InsideMap(map, column, row)) continue;
      const MapCell& cell = map.Cell(row * kMapCells + column);
      auto draw = [&](int32_t tile) { DrawTile(display, map, b.picture, tile, x, y); };
      // A bad tile stops the rest of this frame's map, not just this cell.
      if (!ForEachDrawnTile(map, cell, b, draw)) return;
    }
  }
}

// ---- the layer picture (main program)

constexpr int32_t kCacheMarginCells = 8;  // cells kept beyond each side of the view
constexpr int32_t kMaxLayerPictureSize = 4096;  // texels across or down, within every renderer's limit

// A tile the picture can hold exactly as the screen shows it: inside the
// picture and no larger than its cell, so cells never overlap.
bool FitsCell(const TileDef* def, const MapViewBlock& b, int32_t pictureW, int32_t pictureH) {
  // A tile larger than a cell would spill into neighbouring cells that are cleared and redrawn on
  // their own, so such cells are marked undrawable instead.
  return def != nullptr && def->left >= 0 && def->top >= 0 && def->left < def->right &&
         def->top < def->bottom && def->right <= pictureW && def->bottom <= pictureH &&
         def->right - def->left <= b.tw && def->bottom - def->top <= b.th;
}

bool SameRect(const TileDef& a, const TileDef& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Only the layers the view draws are compared, so changes in the editor-only layers do not force a
// redraw in the game.
bool SameCell(const MapCell& a, const MapCell& b, int32_t layers) {
  for (int32_t i = 0; i < layers; ++i) {
    if (a.layer[static_cast<size_t>(i)] != b.layer[static_cast<size_t>(i)]) return false;
  }
  return true;
}

// Wraps one frame's drawing. It only holds references to the context's map, the display, the cache
// and the block, so it must not outlive them. D is the display type.
template <class D>
class LayerPicture {
 public:
  LayerPicture(ScreenContext& context, D& display, MapLayerCache& cache, const MapViewBlock& b)
      : map_(context.world.map), display_(display), cache_(cache), b_(b) {}

  // Draws the view's block from the picture; false when it must be drawn tile by tile.
  bool Draw() {
    const Picture* picture = display_.Pictures().Get(b_.picture);
    if (picture == nullptr || !picture->HasTexture()) return false;
    // Order matters: the cache must match before refreshing. When a tile rectangle changed, the
    // picture is rebuilt once and refreshed again before giving up.
    if (!Matches(*picture) && !Rebuild(*picture)) return false;
    Refreshed refreshed = Refresh(*picture);
    // A tile's rectangle changed: every cell showing that tile is stale.
    if (refreshed == Refreshed::kStale) refreshed = Rebuild(*picture) ? Refresh(*picture) : Refreshed::kTileByTile;
    if (refreshed != Refreshed::kDrawn) return false;
    // The view block's pixel rectangle inside the cached block: with cache column0 12, col0 20, tw
    // 32 and 11 columns, x runs from 256 to 608.
    const PictureRect source{(b_.col0 - cache_.column0) * b_.tw, (b_.row0 - cache_.row0) * b_.th,
                             (b_.col0 - cache_.column0 + b_.columns) * b_.tw,
                             (b_.row0 - cache_.row0 + b_.rows) * b_.th};
    display_.DrawLayerPicture(b_.x0, b_.y0, source);
    return true;
  }

 private:
  // kStale means a tile's rectangle differs from the snapshot, and only a rebuild can fix it.
  enum class Refreshed { kDrawn, kTileByTile, kStale };

  // The key covers everything that changes how cells are drawn; the cached block must also fully
  // contain the view's block.
  bool Matches(const Picture& picture) const {
    const MapLayerCache& c = cache_;
    return display_.HasLayerPicture(c.stamp) && c.picture == b_.picture &&
           c.textureSerial == picture.Texture()->Serial() && c.tileWidth == b_.tw && c.tileHeight == b_.th &&
           c.tileCount == map_.TileCount() && c.layers == b_.layers && c.editor == b_.editor &&
           c.skipFloor == b_.skipFloor && c.skipOverlays == b_.skipOverlays &&
           b_.col0 >= c.column0 && b_.row0 >= c.row0 &&
           b_.col0 + b_.columns <= c.column0 + c.columns && b_.row0 + b_.rows <= c.row0 + c.rows;
  }

  bool Rebuild(const Picture& picture) {
    MapLayerCache& c = cache_;
    // Large tiles keep a smaller margin; a view too large for one texture is drawn tile by tile.
    int32_t margin = kCacheMarginCells;
    auto fits = [&](int32_t m) {
      return int64_t{b_.columns + 2 * m} * b_.tw <= kMaxLayerPictureSize &&
             int64_t{b_.rows + 2 * m} * b_.th <= kMaxLayerPictureSize;
    };
    while (margin > 0 && !fits(margin)) --margin;
    if (b_.columns <= 0 || b_.rows <= 0 || !fits(margin)) return false;
    c.columns = b_.columns + 2 * margin;
    c.rows = b_.rows + 2 * margin;
    // A stamp of 0 means no picture was made; HasLayerPicture(stamp) is how Matches knows the
    // picture still exists.
    c.stamp = display_.CreateLayerPicture(c.columns * b_.tw, c.rows * b_.th);
    if (c.stamp == 0) return false;
    c.picture = b_.picture;
    c.textureSerial = picture.Texture()->Serial();
    c.tileWidth = b_.tw;
    c.tileHeight = b_.th;
    c.tileCount = map_.TileCount();
    c.layers = b_.layers;
    c.editor = b_.editor;
    c.skipFloor = b_.skipFloor;
    c.skipOverlays = b_.skipOverlays;
    c.column0 = b_.col0 - margin;
    c.row0 = b_.row0 - margin;
    // A snapshot of every tile's rectangle, which SameRects compares against to detect changed
    // tile definitions.
    c.tileRects.assign(static_cast<size_t>(std::max(map_.TileCount(), 0)), TileDef{});
    for (int32_t t = 0; t < map_.TileCount(); ++t) {
      if (const TileDef* def = map_.GetTileDef(t)) c.tileRects[static_cast<size_t>(t)] = *def;
    }
    c.cells.assign(static_cast<size_t>(c.columns) * static_cast<size_t>(c.rows), MapCell{});
    c.drawable.assign(c.cells.size(), 1);
    ++c.rebuilds;
    // Resetting the stamp makes Matches fail next frame, so the rebuild is tried again.
    if (!display_.BeginLayerDrawing(c.stamp)) {
      c.stamp = 0;
      return false;
    }
    for (int32_t r = 0; r < c.rows; ++r) {
      // A new picture needs no clearing, so every cell is drawn with clear off.
      for (int32_t col = 0; col < c.columns; ++col) DrawCell(picture, col, r, false);
    }
    display_.EndLayerDrawing();
    return true;
  }

  // Draws again the cells of the view that changed since they were drawn;
  // tile by tile when one of them cannot be drawn from the picture.
  Refreshed Refresh(const Picture& picture) {
    MapLayerCache& c = cache_;
    bool drawing = false;
    Refreshed result = Refreshed::kDrawn;
    for (int32_t r = b_.row0 - c.row0; result == Refreshed::kDrawn && r < b_.row0 - c.row0 + b_.rows; ++r) {
      for (int32_t col = b_.col0 - c.column0; col < b_.col0 - c.column0 + b_.columns; ++col) {
        const int32_t column = c.column0 + col, row = c.row0 + r;
        if (!InsideMap(map_, column, row)) continue;
        // The same row-major index into cells and drawable that DrawCell uses.
        const size_t at = static_cast<size_t>(r) * static_cast<size_t>(c.columns) + static_cast<size_t>(col);
        const MapCell& now = map_.Cell(row * kMapCells + column);
        if (!SameRects(now)) {
          result = Refreshed::kStale;
          break;
        }
        if (!SameCell(now, c.cells[at], b_.layers)) {
          // If drawing cannot begin, nothing was started, so the early return needs no
          // EndLayerDrawing.
          if (!drawing && !(drawing = display_.BeginLayerDrawing(c.stamp))) return Refreshed::kTileByTile;
          DrawCell(picture, col, r, true);
          ++c.cellRedraws;
        }
        // This is checked after any redraw, so a cell that just became undrawable sends this frame
        // tile by tile.
        if (c.drawable[at] == 0) {
          result = Refreshed::kTileByTile;
          break;
        }
      }
    }
    if (drawing) display_.EndLayerDrawing();
    return result;
  }

  // The cell's tiles' rectangles are the ones the picture was drawn with.
  bool SameRects(const MapCell& cell) const {
    // Only tiles the view draws are checked; tile numbers past the snapshot are ignored, since a
    // changed tile count already fails Matches.
    bool same = true;
    ForEachDrawnTile(map_, cell, b_, [&](int32_t tile) {
      const TileDef* def = map_.GetTileDef(tile);
      const size_t t = static_cast<size_t>(tile);
      if (def != nullptr && t < cache_.tileRects.size()) same = same && SameRect(*def, cache_.tileRects[t]);
    });
    return same;
  }

  // The clear is only needed when redrawing into an existing picture. Cells outside the map stay
  // drawable and empty.
  void DrawCell(const Picture& picture, int32_t col, int32_t r, bool clear) {
    MapLayerCache& c = cache_;
    const size_t at = static_cast<size_t>(r) * static_cast<size_t>(c.columns) + static_cast<size_t>(col);
    const int32_t column = c.column0 + col, row = c.row0 + r;
    const int32_t x = col * b_.tw, y = r * b_.th;
    if (clear) display_.ClearLayerRect(x, y, b_.tw, b_.th);
    c.drawable[at] = 1;
    if (!InsideMap(map_, column, row)) return;
    const MapCell& cell = map_.Cell(row * kMapCells + column);
    c.cells[at] = cell;
    // All tiles are checked first so a cell is never half drawn. An out-of-range tile or a tile
    // that doesn't fit marks the cell undrawable.
    bool fits = true;
    auto fit = [&](int32_t tile) { fits = fits && FitsCell(map_.GetTileDef(tile), b_, picture.Width(), picture.Height()); };
    if (!ForEachDrawnTile(map_, cell, b_, fit) || !fits) {
      c.drawable[at] = 0;
      return;
    }
    ForEachDrawnTile(map_, cell, b_, [&](int32_t tile) {
      const TileDef* def = map_.GetTileDef(tile);
      display_.DrawIntoLayerPicture(x, y, PictureRect{def->left, def->top, def->right, def->bottom}, b_.picture);
    });
  }

  const Map& map_;
  D& display_;
  MapLayerCache& cache_;
  const MapViewBlock& b_;
};

template <class D>
bool DrawMapFromLayerPicture(ScreenContext& context, D& display, const MapViewBlock& b) {
  // Without layer picture support the caller falls back to drawing tile by tile.
  if (!display.LayerPictureEnabled()) return false;
  return LayerPicture<D>(context, display, context.frontend.mapLayers, b).Draw();
}

// With "AI Debug Info" on, the AI's path marks as the tiles they name, over
// the cells of the view; they live beside the map, never in its layers.
void DrawAIDebugMarks(ScreenContext& context, const MapViewBlock& b) {
  // Marks are shown only with a rules context whose AI is an AIController with debugging on. Each
  // mark value is drawn as that tile number.
  if (context.rules == nullptr) return;
  const auto* controller = dynamic_cast<const AIController*>(&context.rules->ai);
  if (controller == nullptr || !controller->debugEnabled) return;
  const Map& map = context.world.map;
  const AIDebugMarks& marks = controller->DebugMarks();
  for (int32_t r = 0; r < b.rows; ++r) {
    for (int32_t c = 0; c < b.columns; ++c) {
      const uint8_t mark = marks.At(b.col0 + c, b.row0 + r);
      if (mark == AIDebugMarks::kNone || !InsideMap(map, b.col0 + c, b.row0 + r)) continue;
      DrawTile(context.display, map, b.picture, mark, b.x0 + c * b.tw, b.y0 + r * b.th);
    }
  }
}

}  // namespace

// Draws nothing when either tile size is not positive. AI marks are drawn over the map, in the
// game view only.
void DrawMap(ScreenContext& context, bool editor) {
  const MapViewBlock b = ViewBlock(context, editor);
  if (b.tw <= 0 || b.th <= 0) return;
  bool drawn = false;
  if constexpr (kCachesMapLayers) drawn = DrawMapFromLayerPicture(context, context.display, b);
  if (!drawn) DrawMapTileByTile(context, b);
  if (!editor) DrawAIDebugMarks(context, b);
}

// False when the type, its animation for the state, the frame or the tile rectangle is missing. A
// hit flash shows the animation's fireTile instead of the frame's tile.
bool DrawUnitFrame(Display& display, int32_t x, int32_t y, UnitState state, int32_t frame,
                   const ObjectType* type, bool hitFlash) {
  if (type == nullptr) return false;
  const Animation* animation = type->GetAnimation(state);
  const AnimFrame* shown = animation != nullptr ? animation->Frame(frame) : nullptr;
  if (shown == nullptr) return false;
  const int32_t tile = hitFlash ? animation->fireTile : shown->tile;
  const TileRect* rect = type->GetTileRect(tile);
  if (rect == nullptr) return false;
  // Explosions keep their colours through a fade.
  return display.DrawPictureRect(x, y, PictureRect{rect->left, rect->top, rect->right, rect->bottom},
                                 type->picture, type->kind != ObjectKind::Explosion);
}

// Kinds are drawn from the highest index down to 0, each pass walking all slots, so units of lower
// kinds are drawn over higher ones.
void DrawUnits(ScreenContext& context, bool editor) {
  Display& display = context.display;
  UnitManager& units = context.units;
  const Level& level = context.level;
  const int32_t playerSlot = level.SpecialUnitSlot(SpecialUnit::Player);
  const PlayerStats& player = context.rules != nullptr ? context.rules->Player() : GetPlayerStats(0);
  const bool blinkOff = player.invulnerableTimer != 0 && (player.invulnerableTimer / kBlinkPhaseMs) % 2 != 0;
  // In CountDown and Destruction modes a unit that fails to draw is skipped without recording an
  // error.
  const bool quietFailures = level.gameMode == GameMode::CountDown || level.gameMode == GameMode::Destruction;
  std::string error;
  char text[96];
  // sx and sy keep the last position OnScreen computed; the error picture is drawn there.
  int32_t sx = 0, sy = 0;
  for (int32_t kind = kObjectKindCount - 1; kind >= 0; --kind) {
    for (int32_t slot = 0; slot < kMaxUnits; ++slot) {
      const Unit* unit = units.GetUnit(slot);
      if (unit == nullptr) continue;
      if (unit->type == nullptr) {
        std::snprintf(text, sizeof text, "Unit's object doesnt exist:%d ", slot);
        error = text;
        // The break ends only this kind's pass over the slots; the next kind starts again from
        // slot 0.
        break;
      }
      if (static_cast<int32_t>(unit->type->kind) != kind) continue;
      if (!editor && unit->Stat(UnitStat::Invisible) != 0) continue;
      if (!OnScreen(context, *unit, sx, sy)) continue;
      if (!unit->type->HasAnimation(unit->state)) {
        if (unit->state != UnitState::Remove) {
          std::snprintf(text, sizeof text, "Error unit's %s state doesnt exist:%d",
                        std::string(UnitStateName(unit->state)).c_str(), slot);
          error = text;
        }
        continue;
      }
      if (sx + unit->type->tileWidth <= 0 || sy + unit->type->tileHeight <= 0) continue;
      // Deliberate: a unit the shake takes past a screen edge is skipped, not a drawing fault that ends the pass.
      const int32_t shakenX = sx + display.Shake().offset;
      // The shake offset can carry a unit past an edge it was inside, so the check is repeated
      // with the shaken x.
      if (shakenX > display.GetWidth() || shakenX + unit->type->tileWidth <= 0) continue;
      if (slot == playerSlot && blinkOff) continue;
      if (!DrawUnitFrame(display, sx, sy, unit->state, unit->currentFrame, unit->type,
                         unit->Stat(UnitStat::FireFlash) != 0)) {
        if (quietFailures) continue;
        std::snprintf(text, sizeof text, "Error drawing unit's object %d", slot);
        error = text;
        break;
      }
    }
  }
  if (context.rules != nullptr) DrawCollisionDebugBox(display, context.rules->rules.debugBox);
  // Each new error overwrites the last, so only the last one recorded is shown.
  if (!error.empty()) {
    display.DrawText(0, kErrorTextY, error, Display::kWhite, 0);
    display.DrawPicture(sx, sy, context.resources.Slot(kPicErrorImage), true, true);
  }
}

void UpdateMouseMapPosition(ScreenContext& context) {
  const Map& map = context.world.map;
  MouseMapPosition& mouse = context.frontend.mouse;
  // The mouse's world position is the screen position plus the view's offset. Cell positions are
  // fractional, not truncated, and are left unchanged when the tile size is 0.
  mouse.x = static_cast<float>(context.input.MouseX()) + map.viewX;
  mouse.y = static_cast<float>(context.input.MouseY()) + map.viewY;
  if (map.TileWidth() > 0) mouse.cellX = mouse.x / static_cast<float>(map.TileWidth());
  if (map.TileHeight() > 0) mouse.cellY = mouse.y / static_cast<float>(map.TileHeight());
}

// The pointer picture is reset on every call. Scrolling moves elapsedMs * editorScrollSpeed
// pixels, truncated: 16 ms at 0.5 gives 8. It happens only when scroll is true and the mouse is
// within kEdgeMargin of an edge.
void UpdateEditorView(ScreenContext& context, int32_t elapsedMs, bool scroll) {
  MouseMapPosition& mouse = context.frontend.mouse;
  mouse.pointerPicture = kPicMousePointer;
  Map& map = context.world.map;
  const Input& input = context.input;
  if (map.IsReady()) {
    const auto distance = static_cast<int32_t>(static_cast<float>(elapsedMs) * map.editorScrollSpeed);
    auto step = [distance](int32_t at, int32_t size) {
      if (at < kEdgeMargin) return -distance;
      if (at > size - kEdgeMargin) return distance;
      return 0;
    };
    const int32_t dx = step(input.MouseX(), input.AreaWidth());
    const int32_t dy = step(input.MouseY(), input.AreaHeight());
    if (scroll && (dx != 0 || dy != 0)) map.Scroll(dx, dy);
  }
  const int32_t pointer = mouse.pointerPicture;
  // The pointer is drawn only for a valid slot index whose loaded picture is above 0.
  if (pointer >= 0 && pointer < kPictureSlotCount) {
    const int32_t slot = context.resources.pictures[static_cast<size_t>(pointer)];
    if (slot > 0) context.display.DrawPicture(input.MouseX(), input.MouseY(), slot, true, true);
  }
}
