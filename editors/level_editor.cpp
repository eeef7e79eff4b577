/*
 * Implements the level editor screen. Each frame handles right clicks that remove or place a unit,
 * left and middle drags that pick and move units, and a cursor over rows that act on Left, Right
 * and Return. The selected unit is frontend.selectedUnit. The drag, the right-button latch, the
 * current object type and any unit-name entry are kept in the shared EditorState. Anything that
 * changes the selection or frees a slot calls CheckNaming, so a name entry ends as soon as its
 * unit is no longer the selected one or no longer exists.
 */
#include "editors/level_editor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/input.h"
#include "core/hash.h"
#include "core/strings.h"
#include "core/text_reader.h"
#include "display/display.h"
#include "editors/editor_common.h"
#include "frontend/frontend_state.h"
#include "frontend/screen_resources.h"
#include "frontend/world_view.h"
#include "world/ai_hooks.h"
#include "world/game_context.h"
#include "world/game_step.h"
#include "world/level.h"
#include "world/unit.h"
#include "world/world.h"
#include "frontend/screen_steps.h"

using editor::DrawLine;

namespace {

// The view centred on a unit, as the level editor opens on its selected unit.
void CentreCameraOnUnit(EditorContext& context, int32_t slot) {
  // The view is placed so that the point halfW and halfH into the unit sits at the screen's
  // centre. With a 400-wide screen, halfW 16 and unit x 500, viewX is 316, and 316 + 200 = 516.
  const Unit* unit = context.units.GetUnit(slot);
  if (unit == nullptr || unit->type == nullptr) return;
  const int32_t halfScreenW = context.display.GetWidth() / 2;
  const int32_t halfScreenH = context.display.GetHeight() / 2;
  const int32_t halfW = CameraHalfSize(unit->type->tileWidth, context.world.map.TileWidth());
  const int32_t halfH = CameraHalfSize(unit->type->tileHeight, context.world.map.TileHeight());
  context.world.map.viewX = unit->x + static_cast<float>(halfW - halfScreenW);
  context.world.map.viewY = unit->y + static_cast<float>(halfH - halfScreenH);
}

constexpr int32_t kRowsX = 150;
constexpr int32_t kRowsY = 100;
constexpr int32_t kArrowX = 130;
constexpr int32_t kDetailsY = 200;
constexpr int32_t kDetailsFirstLine = 7;
constexpr int32_t kDetailsLines = 6;  // position, offset, AI state, health, file, action
constexpr int32_t kPreviewY = 200;
// Indexed by role; role 0 has no name, and AssignSpecial clears the unit's name for it.
constexpr std::string_view kRoleNames[kSpecialUnitCount] = {"", "Player", "GunFire", "Boss"};

Map& MapOf(EditorContext& context) { return context.world.map; }

Unit* SelectedUnit(EditorContext& context) {
  const int32_t slot = context.frontend.selectedUnit;
  // An out-of-range slot, such as -1 when no unit is selected, gives nullptr without asking the
  // unit manager.
  return IsUnitSlotInRange(slot) ? context.units.GetUnit(slot) : nullptr;
}

void ForgetRoles(Level& level, int32_t slot) {
  // Every role held by the slot is cleared, not just the first one found.
  for (int32_t& role : level.specialUnits) {
    if (role == slot) role = -1;
  }
}

void CentreOn(EditorContext& context, int32_t slot) {
  // Without game rules the view does not move.
  if (context.rules != nullptr) CentreCameraOnUnit(*context.rules, slot);
}

void RemoveUnit(EditorContext& context, int32_t slot) {
  // The AI forgets the slot before the unit is removed from the game. A drag of that unit stops,
  // and a name entry on it ends through CheckNaming.
  if (context.rules != nullptr) context.rules->ai.RemoveUnit(slot);
  RemoveUnitFromGame(context.units, context.level, slot);
  if (context.editor.movingUnit == slot) context.editor.movingUnit = -1;
  LevelEditScreen::CheckNaming(context);
}

void SnapToGrid(const Map& map, float x, float y, Unit& unit) {
  const auto tw = static_cast<float>(map.TileWidth()), th = static_cast<float>(map.TileHeight());
  // Floors to the tile grid: with 32-pixel tiles, x 70 becomes 64 and x -10 becomes -32. A zero
  // tile size leaves the coordinate as it is.
  unit.x = tw > 0.0f ? std::floor(x / tw) * tw : x;
  unit.y = th > 0.0f ? std::floor(y / th) * th : y;
}

// Where a right click places a new unit: the tile under the mouse, its
// column and row truncated, so less than a tile left of or above the map is
// column or row 0.
void PlacementOf(const Map& map, float x, float y, float& placedX, float& placedY) {
  const auto tw = static_cast<float>(map.TileWidth()), th = static_cast<float>(map.TileHeight());
  // Truncation, unlike SnapToGrid's floor: with 32-pixel tiles, x -10 gives -0, which becomes 0
  // below, while x -40 gives -32, which RightClick refuses.
  placedX = tw > 0.0f ? std::trunc(x / tw) * tw : x;
  placedY = th > 0.0f ? std::trunc(y / th) * th : y;
  // Less than a tile out truncates to -0: adding 0 makes it 0, as the level file writes it.
  placedX += 0.0f;
  placedY += 0.0f;
}

void SaveLevel(EditorContext& context) {
  Level& level = context.level;
  const Map& map = MapOf(context);
  // The map's names may have come from the level file: they are held to what may be typed.
  const bool namesSafe = editor::IsSafeDataName(map.TileDefinitionsFile(), editor::kMapFileNameReadable) &&
                         editor::IsSafeDataName(map.CellFile(), editor::kMapFileNameReadable);
  // Deliberate: the status line also says why the level was not saved.
  if (!namesSafe) {
    context.host.SetStatusLine("Err. level not saved - the map's file names cannot be typed");
    return;
  }
  // On failure the level's own error text goes on the status line.
  if (!level.Save(level.filePath, false)) {
    context.host.SetStatusLine("Err. level not saved - " + level.LastError());
    return;
  }
  // A level file keeps its state only beside player statistics.
  if (level.gameMode != GameMode::Normal && !level.playerStatsPresent) {
    // A normal save leaves the status line alone; this note is the only message on success.
    context.host.SetStatusLine(editor::Format("level saved - Level State %s is not kept in a level file",
                                              std::string(GameModeName(level.gameMode)).c_str()));
  }
}

void ClearAllUnits(EditorContext& context) {
  // Along with the units go every role, the AI's slots, the door tiles the units made, the current
  // type and any drag. A unit-name entry also ends, since its slot is now empty.
  context.units.Clear();
  context.level.ClearSpecialUnits();
  if (context.rules != nullptr) context.rules->ai.ClearSlots();
  context.level.RefreshDoorTiles();
  context.editor.currentType = nullptr;
  context.editor.movingUnit = -1;
  LevelEditScreen::CheckNaming(context);
}

// Why a typed name is not given to the unit, empty when it is: the saved
// level must read the name back as typed, and its load refuses a name that
// another unit has (names are told apart by their hash) and gives a role to
// a name that equals the role's without regard to case.
std::string RefusedName(const UnitManager& units, int32_t slot, const std::string& name) {
  // An empty name is always taken, which clears the unit's name.
  if (name.empty()) return "";
  std::string asRead;
  // The name must come back unchanged when the level file is read; otherwise it is refused with
  // the form the file would give back.
  if (!RecordValueAsRead(name, asRead)) {
    return editor::Format("Err. name not taken - a level file cannot hold \"%s\"", name.c_str());
  }
  if (asRead != name) {
    return editor::Format("Err. name not taken - a level file gives \"%s\" back as \"%s\"", name.c_str(),
                          asRead.c_str());
  }
  const uint32_t hash = HashName(name);
  SpecialUnit role = SpecialUnit::Nothing, otherRole = SpecialUnit::Nothing;
  const bool isRole = SpecialUnitFromName(name, role);
  // Every other slot is compared: either the same hash or two names the role lookup maps to the
  // same role means a clash.
  for (int32_t other = 0; other < kMaxUnits; ++other) {
    const Unit* named = other != slot ? units.GetUnit(other) : nullptr;
    if (named == nullptr || named->Name().empty()) continue;
    const bool sameRole = isRole && SpecialUnitFromName(named->Name(), otherRole) && otherRole == role;
    if (named->NameHash() == hash || sameRole) {
      return editor::Format("Err. name not taken - unit %d is named \"%s\"", other, named->Name().c_str());
    }
  }
  return "";
}

int32_t HighestUnit(const UnitManager& units) {
  // Scans down from the top slot, so the result is the highest used slot, or -1 when there are no
  // units.
  for (int32_t slot = kMaxUnits - 1; slot >= 0; --slot) {
    if (units.GetUnit(slot) != nullptr) return slot;
  }
  return -1;
}

void DrawRows(EditorContext& context, int32_t rowCount) {
  Display& display = context.display;
  const EditorState& state = context.editor;
  const Level& level = context.level;
  const int32_t step = editor::RowStep(display);
  // Row r sits at kRowsY + r * step; with a 10-pixel line height the step is 14, so row 3 is drawn
  // at 142.
  auto y = [&](int32_t row) { return kRowsY + row * step; };
  const Unit* unit = SelectedUnit(context);
  if (state.currentType != nullptr) {
    DrawLine(display, kRowsX, y(kRowObject), "Object:%s %s", state.currentType->file.c_str(),
             "RETURN for first free object");
  } else {
    DrawLine(display, kRowsX, y(kRowObject), "Object:%s %s", "", "- Doesnt Exist");
  }
  DrawLine(display, kRowsX, y(kRowSaveLevel), "[Save Level]");
  const int32_t special = state.selectedSpecialUnit;
  if (special < 0 || special >= kSpecialUnitCount) {
    DrawLine(display, kRowsX, y(kRowSpecialUnit), "Special Unit:InvalidNameNo.");
  } else {
    const std::string name(SpecialUnitName(static_cast<SpecialUnit>(special)));
    const bool holds = unit != nullptr && special != 0 &&
                       level.specialUnits[static_cast<size_t>(special)] == context.frontend.selectedUnit;
    // The brackets, which mark a row that acts, are dropped when the selected unit already holds
    // the shown role; Return then does nothing.
    DrawLine(display, kRowsX, y(kRowSpecialUnit), holds ? "Special Unit:%s" : "[Special Unit]:%s", name.c_str());
  }
  DrawLine(display, kRowsX, y(kRowViewUnit), "[View Unit]:%d %s ", context.frontend.selectedUnit,
           unit != nullptr ? "- RETURN for last unit" : "- Doesnt Exist");
  DrawLine(display, kRowsX, y(kRowClearUnits), "[Clear All Units]");
  DrawLine(display, kRowsX, y(kRowLevelState), "Level State:%s", std::string(GameModeName(level.gameMode)).c_str());
  // The unit rows are drawn only when a unit is selected and the caller asked for them.
  if (rowCount <= kRowName || unit == nullptr) return;
  const bool typing = state.textTarget == TextTarget::UnitName;
  // While a unit name is being typed, the buffer is shown instead of the unit's name, including
  // its padding spaces.
  const std::string name = typing ? std::string(editor::BufferText(state.unitName)) : unit->Name();
  DrawLine(display, kRowsX, y(kRowName), "[Name]:[%s]", name.c_str());
  DrawLine(display, kRowsX, y(kRowDelete), "[Delete]");
  DrawLine(display, kRowsX, y(kRowAnimationState), "Animation State:%s", std::string(UnitStateName(unit->state)).c_str());
  DrawLine(display, kRowsX, y(kRowTriggerable), "Triggerable:%d", unit->Stat(UnitStat::Triggerable));
}

void DrawDetails(EditorContext& context) {
  Display& display = context.display;
  const Unit* unit = SelectedUnit(context);
  const int32_t step = editor::RowStep(display);
  if (unit == nullptr) {
    // With no unit selected, only the count of units in use is shown.
    DrawLine(display, kRowsX, kRowsY + 6 + 8 * step, "Num Units in use:%d", context.units.CountUnits());
    return;
  }
  const Map& map = MapOf(context);
  // The tile sizes are kept at least 1 so that the division and remainder below never divide by
  // zero.
  const int32_t tw = std::max(map.TileWidth(), 1), th = std::max(map.TileHeight(), 1);
  const auto px = static_cast<int32_t>(unit->x), py = static_cast<int32_t>(unit->y);
  int32_t top = kDetailsY + kDetailsFirstLine * step;
  // Deliberate: where the details would run off the screen (400 x 300) they stand above the rows.
  if (top + kDetailsLines * step > display.GetHeight()) top = std::max(kRowsY - kDetailsLines * step, step);
  int32_t line = 0;
  auto y = [&]() { return top + (line++) * step; };
  // Tile column and row by integer division, offset by remainder: x 70 with 32-pixel tiles gives
  // column 2 and offset 6.
  DrawLine(display, kRowsX, y(), "Map postion X:%d Y:%d", px / tw, py / th);
  DrawLine(display, kRowsX, y(), "Tile offset X:%d Y:%d", px % tw, py % th);
  const AIState ai = context.rules != nullptr ? context.rules->ai.GetAIState(context.frontend.selectedUnit)
                                              : AIState::Error;
  DrawLine(display, kRowsX, y(), "AI state:%s", std::string(AIStateName(ai)).c_str());
  DrawLine(display, kRowsX, y(), "Health:%d", unit->Stat(UnitStat::Health));
  if (unit->type != nullptr) DrawLine(display, kRowsX, y(), "File:%s", unit->type->file.c_str());
  if (!unit->ActionText().empty()) DrawLine(display, kRowsX, y(), "Action:%s", unit->ActionText().c_str());
}

void DrawPreview(EditorContext& context) {
  Display& display = context.display;
  const EditorState& state = context.editor;
  const ObjectType* type = state.currentType;
  if (type == nullptr) return;  // no object type chosen: no preview
  const UnitState spawn = type->spawnState;
  // The preview shows the type's spawn state at the viewer's frame; a type without that animation
  // gets a message and the error picture instead.
  if (type->HasAnimation(spawn)) {
    DrawUnitFrame(display, 0, kPreviewY, spawn, state.viewerFrame, type, false);
    return;
  }
  DrawLine(display, 0, 10, "objects %s state doesnt exist , select valid state",
           std::string(UnitStateName(spawn)).c_str());
  display.DrawPicture(0, kPreviewY, context.resources.Slot(kPicErrorImage), true, true);
}

}  // namespace

int32_t LevelEditScreen::UnitAt(EditorContext& context, float x, float y) {
  // The lowest slot whose box holds the point wins. The edges are excluded, so a point exactly on
  // a unit's border misses it.
  for (int32_t slot = 0; slot < kMaxUnits; ++slot) {
    const Unit* unit = context.units.GetUnit(slot);
    // A unit without a type has no box (the object list's empty unit).
    if (unit == nullptr || unit->type == nullptr) continue;
    if (unit->x < x && x < unit->x + static_cast<float>(unit->type->tileWidth) && unit->y < y &&
        y < unit->y + static_cast<float>(unit->type->tileHeight)) {
      return slot;
    }
  }
  return -1;
}

void LevelEditScreen::CheckNaming(EditorContext& context) {
  EditorState& state = context.editor;
  if (state.textTarget != TextTarget::UnitName) return;
  // Only a unit-name entry is checked; an entry for another target is left running.
  if (state.namingSlot != context.frontend.selectedUnit || context.units.GetUnit(state.namingSlot) == nullptr) {
    editor::EndTextEntry(context.input, state);
  }
}

bool LevelEditScreen::RightClick(EditorContext& context) {
  EditorState& state = context.editor;
  const Input& input = context.input;
  // Releasing the button clears the latch, so each press acts once however many frames it is held.
  if (!input.RightButton()) {
    state.rightLatch = false;
    return true;
  }
  if (state.rightLatch) return true;
  state.rightLatch = true;
  const Map& map = MapOf(context);
  const MouseMapPosition& mouse = context.frontend.mouse;
  const auto cx = static_cast<int32_t>(mouse.cellX);
  const auto cy = static_cast<int32_t>(mouse.cellY);
  // A cell past the map's last one does nothing.
  if (cx >= kMapCells || cy >= kMapCells) return true;
  const int32_t hit = UnitAt(context, mouse.x, mouse.y);
  // Clicking on a unit removes it instead of placing one.
  if (hit != -1) {
    RemoveUnit(context, hit);
    return true;
  }
  if (context.units.CountUnits() >= kMaxEditorUnits) {
    context.host.SetStatusLine("Max num units used - 480\n");
    return true;
  }
  float placedX = 0.0f, placedY = 0.0f;
  PlacementOf(map, mouse.x, mouse.y, placedX, placedY);
  // Deliberate: a whole tile left of or above the map places nothing, since the saved level would not load.
  if (placedX < 0.0f || placedY < 0.0f) return true;
  const int32_t slot = context.units.FirstFreeSlot();
  if (!IsValidUnitSlot(slot)) return true;
  // The status line is cleared only once a unit is about to be made.
  context.host.SetStatusLine("");
  const bool made = state.currentType != nullptr ? context.units.InitUnit(slot, state.currentType)
                                                 : context.units.AllocUnit(slot);
  if (!made) return true;
  Unit& unit = *context.units.GetUnit(slot);
  // The last position is set to the same place as the current one.
  unit.x = unit.lastX = placedX;
  unit.y = unit.lastY = placedY;
  context.frontend.selectedUnit = slot;
  CheckNaming(context);
  if (state.currentType == nullptr) {
    context.host.SetScreen(ScreenId::ObjectSelect);
    // false tells Frame the screen has changed, so it draws nothing more this frame.
    return false;
  }
  context.level.RefreshDoorTiles();
  return true;
}

void LevelEditScreen::PickAndDrag(EditorContext& context) {
  EditorState& state = context.editor;
  const Input& input = context.input;
  const MouseMapPosition& mouse = context.frontend.mouse;
  // When neither button is down, any drag ends. Dropping a door refreshes the door tiles once, at
  // release.
  if (!input.LeftButton() && !input.MiddleButton()) {
    const Unit* held = IsUnitSlotInRange(state.movingUnit) ? context.units.GetUnit(state.movingUnit) : nullptr;
    if (held != nullptr && held->type != nullptr && held->type->kind == ObjectKind::Door) {
      context.level.RefreshDoorTiles();
    }
    state.movingUnit = -1;
    return;
  }
  Unit* held = IsUnitSlotInRange(state.movingUnit) ? context.units.GetUnit(state.movingUnit) : nullptr;
  if (held == nullptr) {
    // Every unit under the mouse is tried in slot order: the last one wins.
    for (int32_t slot = 0; slot < kMaxUnits; ++slot) {
      const Unit* unit = context.units.GetUnit(slot);
      if (unit == nullptr || unit->type == nullptr) continue;
      if (!(unit->x < mouse.x && mouse.x < unit->x + static_cast<float>(unit->type->tileWidth) &&
            unit->y < mouse.y && mouse.y < unit->y + static_cast<float>(unit->type->tileHeight))) {
        continue;
      }
      state.movingUnit = slot;
      context.frontend.selectedUnit = slot;
      state.currentType = unit->type;
      for (int32_t role = 0; role < kSpecialUnitCount; ++role) {
        // The role row shows the highest role the picked unit holds; a unit with no role leaves
        // the row as it was.
        if (context.level.specialUnits[static_cast<size_t>(role)] == slot) state.selectedSpecialUnit = role;
      }
    }
    CheckNaming(context);
    return;
  }
  // A left drag snaps to the tile grid; a middle drag follows the mouse freely.
  if (input.LeftButton()) {
    SnapToGrid(MapOf(context), mouse.x, mouse.y, *held);
  } else {
    held->x = held->lastX = mouse.x;
    held->y = held->lastY = mouse.y;
  }
}

void LevelEditScreen::AssignSpecial(EditorContext& context) {
  EditorState& state = context.editor;
  Level& level = context.level;
  Unit* unit = SelectedUnit(context);
  const int32_t role = state.selectedSpecialUnit;
  if (unit == nullptr || role < 0 || role >= kSpecialUnitCount) return;
  const int32_t slot = context.frontend.selectedUnit;
  // Role 0 takes the unit out of every role and clears its name.
  if (role == 0) {
    unit->SetName("");
    ForgetRoles(level, slot);
    return;
  }
  int32_t& holder = level.specialUnits[static_cast<size_t>(role)];
  // A unit that already holds the role keeps it as it is.
  if (holder == slot) return;
  // Deliberate: every other unit of the role's name loses it, not only the holder, so the saved level loads.
  for (int32_t other = 0; other < kMaxUnits; ++other) {
    Unit* named = other != slot ? context.units.GetUnit(other) : nullptr;
    if (named != nullptr && StrEqualNoCase(named->Name(), kRoleNames[role])) named->SetName("");
  }
  // The unit gives up its first other role before taking this one. Writing holder replaces the
  // role's previous holder.
  for (int32_t& r : level.specialUnits) {
    if (r == slot) {
      r = -1;
      break;
    }
  }
  holder = slot;
  unit->SetName(kRoleNames[role]);
}

void LevelEditScreen::ToggleNaming(EditorContext& context) {
  EditorState& state = context.editor;
  Unit* unit = SelectedUnit(context);
  if (!state.TextEntryActive()) {
    // The first Return drops the unit's roles, fills the buffer with 16 spaces, starts the entry
    // and remembers the slot it was started on.
    if (unit == nullptr) return;
    ForgetRoles(context.level, context.frontend.selectedUnit);
    editor::SetBuffer(state.unitName, std::string(kUnitNameLength, ' '));
    if (editor::BeginTextEntry(context.input, state, TextTarget::UnitName, true)) {
      state.namingSlot = context.frontend.selectedUnit;
    }
    return;
  }
  // The second Return takes the name only while typing a unit name for the same selected unit;
  // otherwise it does nothing.
  if (state.textTarget != TextTarget::UnitName || unit == nullptr || state.namingSlot != context.frontend.selectedUnit) {
    return;
  }
  std::string name(editor::BufferText(state.unitName));
  editor::EndTextEntry(context.input, state);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // Deliberate: a name the saved level would not load back as this unit's is refused, not taken.
  const std::string refused = RefusedName(context.units, context.frontend.selectedUnit, name);
  if (!refused.empty()) {
    context.host.SetStatusLine(refused);  // the unit keeps the name it had
    return;
  }
  unit->SetName(name);
}

void LevelEditScreen::RunRow(EditorContext& context, int32_t row) {
  EditorState& state = context.editor;
  Level& level = context.level;
  const Input& input = context.input;
  // Each row acts on this frame's Left/Right step and on a Return key event.
  const int32_t step = editor::LeftRightStep(input);
  const bool enter = input.KeyEvent(DIK_RETURN);
  ObjectTypeList& types = context.units.Types();
  Unit* unit = SelectedUnit(context);
  switch (row) {
    case kRowObject:
      if (step != 0) {
        state.currentType = step < 0 ? types.PrevType(state.currentType) : types.NextType(state.currentType);
        state.viewerFrame = 0;
      }
      if (enter) {
        // Return clears the type, so the next right click makes an empty unit and opens the object
        // list.
        state.currentType = nullptr;
        state.viewerFrame = 0;
      }
      break;
    case kRowSaveLevel:
      if (enter) SaveLevel(context);
      break;
    case kRowSpecialUnit:
      if (step != 0) state.selectedSpecialUnit = editor::StepClamped(state.selectedSpecialUnit, step, 0, kSpecialUnitCount - 1);
      if (enter) AssignSpecial(context);
      break;
    case kRowViewUnit:
      if (step != 0) {
        // The slot is clamped to 0..kMaxUnits-1 even when it is empty. An occupied slot also makes
        // its unit's type the current one.
        context.frontend.selectedUnit = editor::StepClamped(context.frontend.selectedUnit, step, 0, kMaxUnits - 1);
        if (Unit* shown = SelectedUnit(context); shown != nullptr) state.currentType = shown->type;
        CentreOn(context, context.frontend.selectedUnit);
      }
      if (enter) {
        // Return jumps to the highest used slot.
        context.frontend.selectedUnit = HighestUnit(context.units);
        CentreOn(context, context.frontend.selectedUnit);
      }
      // Both moves of the selection may leave a name entry behind, which CheckNaming ends.
      CheckNaming(context);
      break;
    case kRowClearUnits:
      if (enter) ClearAllUnits(context);
      break;
    case kRowLevelState:
      if (step != 0) {
        // The mode is clamped at both ends and does not wrap.
        level.gameMode = static_cast<GameMode>(
            editor::StepClamped(static_cast<int32_t>(level.gameMode), step, 0, kGameModeCount - 1));
      }
      break;
    case kRowName:
      if (enter) ToggleNaming(context);
      break;
    case kRowDelete:
      if (enter && unit != nullptr) RemoveUnit(context, context.frontend.selectedUnit);
      break;
    case kRowAnimationState:
      if (step != 0 && unit != nullptr) {
        // Changing the animation state restarts the unit's animation and refreshes the door tiles.
        unit->state = static_cast<UnitState>(
            editor::StepClamped(static_cast<int32_t>(unit->state), step, 0, kUnitStateCount - 1));
        unit->currentFrame = 0;
        unit->frameTime = 0;
        level.RefreshDoorTiles();
      }
      break;
    case kRowTriggerable:
      if (unit != nullptr) {
        int32_t& triggerable = unit->Stat(UnitStat::Triggerable);
        // Left sets triggerable to 0, Right sets it to 1, and Return toggles it.
        if (step != 0) triggerable = step < 0 ? 0 : 1;
        if (enter) triggerable = triggerable == 0 ? 1 : 0;
      }
      break;
    default:
      break;
  }
}

void LevelEditScreen::Enter(ScreenContext& screenContext, ScreenId) {
  EditorContext context = Editing(screenContext);
  // Music stops, and the view centres on the selected unit.
  StopMusic(context);
  CentreCameraOnUnit(context, context.frontend.selectedUnit);
  // Deliberate: a type picked before a level loaded through its briefing went with that level's types.
  editor::DropTypeOfALevelGone(context.editor, context.units.Types());
  context.editor.movingUnit = -1;
  // A right button already held on entry counts as latched, so it places or removes nothing until
  // it is released.
  context.editor.rightLatch = context.input.RightButton();
}

void LevelEditScreen::Frame(ScreenContext& screenContext, uint32_t elapsedMs, bool) {
  EditorContext context = Editing(screenContext);
  Display& display = context.display;
  display.Clear(0, 0, 0);
  // Without a map, only a prompt is shown.
  if (!context.level.IsMapLoaded()) {
    display.LockTextLayer();
    DrawLine(display, 100, 100, "No Level Loaded - press F1");
    display.FlushTextLayer();
    display.Flip(true);
    return;
  }
  // The mouse's map position is updated first, so the click and drag below use this frame's
  // position.
  UpdateMouseMapPosition(context);
  // This runs before the text layer is locked, so a switch to the object list returns with nothing
  // locked.
  if (!RightClick(context)) return;
  display.LockTextLayer();
  DrawMap(context, false);
  DrawUnits(context, true);
  PickAndDrag(context);
  UpdateEditorView(context, static_cast<int32_t>(elapsedMs), true);

  const int32_t rowCount = SelectedUnit(context) != nullptr ? kLevelEditorUnitRows : kLevelEditorRows;
  DrawRows(context, rowCount);
  // The cursor goes back to row 0 when the unit rows disappear under it.
  if (context.host.CursorRow() >= rowCount) context.host.SetCursorRow(0);
  // While text is being typed, Up and Down do not move the cursor.
  if (!context.editor.TextEntryActive()) {
    const int32_t move = editor::UpDownStep(context.input);
    if (move != 0) {
      context.host.SetCursorRow(editor::WrapRow(context.host.CursorRow(), move, rowCount));
      context.host.SetStatusLine("");
    }
  }
  DrawLine(display, kArrowX, kRowsY + context.host.CursorRow() * editor::RowStep(display), "->");
  // The row under the cursor is acted on every frame, after the rows are drawn.
  RunRow(context, context.host.CursorRow());
  DrawDetails(context);
  DrawPreview(context);
  if (!context.host.StatusLine().empty()) {
    display.DrawText(0, 0, context.host.StatusLine(), editor::kWhite, editor::kTextFont);
  }
  display.FlushTextLayer();
  display.Flip(true);
}

void LevelEditScreen::Leave(ScreenContext& context, ScreenId) {
  // Leaving the screen ends any text entry the editors started and drops the drag.
  editor::EndTextEntry(context.input, State());
  State().movingUnit = -1;
}
