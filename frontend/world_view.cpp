#include "frontend/world_view.h"

#include <cstdio>
#include <string>

#include "core/input.h"
#include "display/display.h"
#include "frontend/frontend_state.h"
#include "frontend/screen.h"
#include "frontend/screen_resources.h"
#include "world/game_context.h"
#include "world/game_rules.h"
#include "world/level.h"
#include "world/player_stats.h"
#include "world/unit.h"

namespace {

constexpr int32_t kHiddenGameTile = 5;  // drawn in the map editor only
constexpr int32_t kEditorMarkerTile = 6;
constexpr int32_t kBlinkPhaseMs = 80;
constexpr int32_t kErrorTextY = 40;
constexpr int32_t kEdgeMargin = 3;

// C division and remainder, so a negative view lines up too.
void FirstCell(int32_t view, int32_t tile, int32_t& first, int32_t& offset) {
  first = view / tile;
  offset = -(view % tile);
}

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
  if (context.rules != nullptr) return IsUnitOnScreen(*context.rules, unit, sx, sy);
  const Map& map = context.world.map;
  sx = ToPixel(unit.x) - ToPixel(map.viewX);
  if (sx + unit.type->tileWidth < 0 || sx >= context.display.GetWidth()) return false;
  sy = ToPixel(unit.y) - ToPixel(map.viewY);
  return !(sy + unit.type->tileHeight < 0 || sy >= context.display.GetHeight());
}

// The overlap of the last pixel-exact contact test, shown once when asked for.
void DrawCollisionDebugBox(Display& display, CollisionDebugBox& box) {
  if (!box.show) return;
  constexpr uint8_t kBoxColour[3] = {250, 250, 250};
  const PictureRect rect{box.left, box.top, box.right, box.bottom};
  display.FillRectUnclipped(&rect, kBoxColour);
  box.show = false;
}

}  // namespace

void DrawMap(ScreenContext& context, bool editor) {
  const Map& map = context.world.map;
  Display& display = context.display;
  const int32_t tw = map.TileWidth(), th = map.TileHeight();
  if (tw <= 0 || th <= 0) return;
  const int32_t picture = context.level.backgroundPicture;
  int32_t row0 = 0, y = 0, col0 = 0, x0 = 0;
  FirstCell(ToPixel(map.viewY), th, row0, y);
  FirstCell(ToPixel(map.viewX), tw, col0, x0);
  const bool skipFloor = editor && context.input.KeyDown(DIK_LCONTROL);
  const bool skipOverlays = editor && context.input.KeyDown(DIK_LSHIFT);
  const int32_t layers = editor ? kMapLayers : 2;
  for (int32_t r = 0; r <= map.ScreenRows(); ++r, y += th) {
    const int32_t row = row0 + r;
    int32_t x = x0;
    for (int32_t c = 0; c <= map.ScreenColumns(); ++c, x += tw) {
      const int32_t column = col0 + c;
      if (row < 0 || column < 0 || row >= map.MapHeight() || column >= map.MapWidth()) continue;
      const int32_t index = row * kMapCells + column;
      if (index > kCellCount - 1) continue;
      const MapCell& cell = map.Cell(index);
      for (int32_t layer = 0; layer < layers; ++layer) {
        const int32_t tile = cell.layer[static_cast<size_t>(layer)];
        // A cell outside the tile set ends the map for this frame.
        if (tile < 0 || tile >= map.TileCount()) return;
        if (tile == 0) continue;
        if ((layer == 0 && skipFloor) || (layer > 0 && skipOverlays)) continue;
        if (tile == kHiddenGameTile && !editor) continue;
        DrawTile(display, map, picture, tile, x, y);
        if (editor && layer > 0) DrawTile(display, map, picture, kEditorMarkerTile, x, y);
      }
    }
  }
}

bool DrawUnitFrame(Display& display, int32_t x, int32_t y, UnitState state, int32_t frame,
                   const ObjectType* type, bool hitFlash) {
  if (type == nullptr) return false;
  const Animation* animation = type->GetAnimation(state);
  if (animation == nullptr || frame < 0 || frame >= animation->numFrames ||
      frame >= static_cast<int32_t>(animation->frames.size())) {
    return false;
  }
  const int32_t tile = hitFlash ? animation->fireTile : animation->frames[static_cast<size_t>(frame)].tile;
  const TileRect* rect = type->GetTileRect(tile);
  if (rect == nullptr) return false;
  // Explosions keep their colours through a fade.
  return display.DrawPictureRect(x, y, PictureRect{rect->left, rect->top, rect->right, rect->bottom},
                                 type->picture, type->kind != ObjectKind::Explosion);
}

void DrawUnits(ScreenContext& context, bool editor) {
  Display& display = context.display;
  UnitManager& units = context.units;
  const Level& level = context.level;
  const int32_t playerSlot = level.SpecialUnitSlot(SpecialUnit::Player);
  const PlayerStats& player = context.rules != nullptr ? context.rules->Player() : GetPlayerStats(0);
  const bool blinkOff = player.invulnerableTimer != 0 && (player.invulnerableTimer / kBlinkPhaseMs) % 2 != 0;
  const bool quietFailures = level.gameMode == GameMode::CountDown || level.gameMode == GameMode::Destruction;
  std::string error;
  char text[96];
  int32_t sx = 0, sy = 0;
  for (int32_t kind = kObjectKindCount - 1; kind >= 0; --kind) {
    for (int32_t slot = 0; slot < kMaxUnits; ++slot) {
      const Unit* unit = units.GetUnit(slot);
      if (unit == nullptr) continue;
      if (unit->type == nullptr) {
        std::snprintf(text, sizeof text, "Unit's object doesnt exist:%d ", slot);
        error = text;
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
  if (!error.empty()) {
    display.DrawText(0, kErrorTextY, error, Display::kWhite, 0);
    display.DrawPicture(sx, sy, context.resources.Slot(kPicErrorImage), true, true);
  }
}

void UpdateMouseMapPosition(ScreenContext& context) {
  const Map& map = context.world.map;
  MouseMapPosition& mouse = context.frontend.mouse;
  mouse.x = static_cast<float>(context.input.MouseX()) + map.viewX;
  mouse.y = static_cast<float>(context.input.MouseY()) + map.viewY;
  if (map.TileWidth() > 0) mouse.cellX = mouse.x / static_cast<float>(map.TileWidth());
  if (map.TileHeight() > 0) mouse.cellY = mouse.y / static_cast<float>(map.TileHeight());
}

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
  if (pointer >= 0 && pointer < kPictureSlotCount) {
    const int32_t slot = context.resources.pictures[static_cast<size_t>(pointer)];
    if (slot > 0) context.display.DrawPicture(input.MouseX(), input.MouseY(), slot, true, true);
  }
}
