/*
 * Implements the debug screens for viewing object types, choosing a level or object from a list,
 * and applying cheats. Each screen's Frame starts with BeginFrame, which clears the screen and
 * locks the text layer. It then draws its rows and reads the arrow keys and Enter, and it ends
 * with EndFrame, which draws the status line and flips. Enter builds the menu a screen needs and
 * Leave clears it; the level and object lists share ListSelectScreen and tell themselves apart by
 * the current screen id. Rules may be absent, and each screen then shows or does less.
 */
#include "editors/debug_screens.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/data_files.h"
#include "core/global.h"
#include "core/input.h"
#include "core/strings.h"
#include "display/display.h"
#include "editors/editor_common.h"
#include "editors/level_editor.h"
#include "editors/map_editor.h"
#include "frontend/frontend_state.h"
#include "frontend/menu_list.h"
#include "frontend/screen_resources.h"
#include "frontend/world_view.h"
#include "world/ai_controller.h"
#include "world/game_context.h"
#include "world/game_rules.h"
#include "world/level.h"
#include "world/player_stats.h"
#include "world/tools_and_weapons.h"
#include "world/unit.h"
#include "world/unit_update.h"
#include "world/world.h"
#include "frontend/screen_steps.h"

using editor::DrawLine;

namespace {

// Game speed moves in tenths, from 0.1 up to 2.0.
constexpr int32_t kGameSpeedTenthsMin = 1;
constexpr int32_t kGameSpeedTenthsMax = 20;
constexpr float kTenth = 10.0f;

// The status line is drawn last, so it lies over the frame; the text layer is then flushed and the
// frame shown.
void EndFrame(ScreenContext& context) {
  Display& display = context.display;
  if (!context.host.StatusLine().empty()) {
    display.DrawText(0, 0, context.host.StatusLine(), editor::kWhite, editor::kTextFont);
  }
  display.FlushTextLayer();
  display.Flip(true);
}

void BeginFrame(ScreenContext& context) {
  // Text drawn during the frame goes into the text layer locked here, which EndFrame flushes, so
  // every Frame pairs the two calls in this order.
  context.display.Clear(0, 0, 0);
  context.display.LockTextLayer();
}

// The error picture with the message for a type or state the viewer cannot show.
void ShowMissing(ScreenContext& context, const std::string& message, int32_t pictureY) {
  DrawLine(context.display, 0, 10, "%s", message.c_str());
  context.display.DrawPicture(0, pictureY, context.resources.Slot(kPicErrorImage), true, true);
}

}  // namespace

// Rows start at the cursor, so the cursor row is always the top one. The count is capped by
// kListWindowRows and by the items from the cursor to the end, so 30 items with the cursor at 25
// show at most 5 rows. An empty list or an out-of-range cursor gives the default window.
ListWindow VisibleListWindow(int32_t itemCount, int32_t cursor) {
  if (itemCount <= 0 || cursor < 0 || cursor >= itemCount) return {};
  return {cursor, std::min({kListWindowRows, itemCount, itemCount - cursor})};
}

float StepGameSpeed(float speed, int32_t step) {
  // Rounding to whole tenths first keeps float error from piling up: 1.0 plus one step gives 1.1,
  // 2.0 plus one stays 2.0, and 0.1 minus one stays 0.1.
  const auto tenths = static_cast<int32_t>(std::lround(speed * kTenth)) + step;
  return static_cast<float>(std::clamp(tenths, kGameSpeedTenthsMin, kGameSpeedTenthsMax)) / kTenth;
}

// ---- object viewer

// The F4 status line names Page Up/Down, yet the viewer has no other data screen to turn to.
void GameDataScreen::Enter(ScreenContext& context, ScreenId) {
  StopMusic(context);
  // Deliberate: a type picked before a level loaded through its briefing went with that level's types.
  editor::DropTypeOfALevelGone(State(), context.units.Types());
}

void GameDataScreen::Frame(ScreenContext& screenContext, uint32_t elapsedMs, bool) {
  EditorContext context = Editing(screenContext);
  BeginFrame(context);
  Display& display = context.display;
  EditorState& state = context.editor;
  // Without a loaded map, only the notice is drawn and no input is read.
  if (!context.level.IsMapLoaded()) {
    DrawLine(display, 0, 300, "No game present");
    EndFrame(context);
    return;
  }
  const int32_t step = editor::RowStep(display);
  const ObjectType* type = state.currentType;
  DrawLine(display, 100, 100, "Object:%s", type != nullptr ? type->file.c_str() : "");
  DrawLine(display, 100, 100 + step, "Animation State:%s", std::string(UnitStateName(state.viewerState)).c_str());
  DrawLine(display, 100, 100 + 2 * step, "Firing State:%s", state.firing ? "On" : "Off");
  // Up and down wrap around the kGameDataRows rows and clear the status line.
  const int32_t move = editor::UpDownStep(context.input);
  if (move != 0) {
    context.host.SetCursorRow(editor::WrapRow(context.host.CursorRow(), move, kGameDataRows));
    context.host.SetStatusLine("");
  }
  const int32_t row = std::clamp(context.host.CursorRow(), 0, kGameDataRows - 1);
  DrawLine(display, 80, 100 + row * step, "->");
  const int32_t side = editor::LeftRightStep(context.input);
  ObjectTypeList& types = context.units.Types();
  // Left and right act on the cursor row. Row 0 steps the type back or forward, row 1 steps the
  // animation state with StepClamped between 0 and kUnitStateCount - 1, and row 2 turns firing on
  // with right and off with left. Changing the type or the state restarts the frame at 0.
  if (side != 0 && row == 0) {
    state.currentType = side < 0 ? types.PrevType(state.currentType) : types.NextType(state.currentType);
    state.viewerFrame = 0;
  } else if (side != 0 && row == 1) {
    state.viewerState = static_cast<UnitState>(
        editor::StepClamped(static_cast<int32_t>(state.viewerState), side, 0, kUnitStateCount - 1));
    state.viewerFrame = 0;
  } else if (side != 0 && row == 2) {
    state.firing = side > 0;
  }

  // Read again, since the input above may have changed the type.
  type = state.currentType;
  if (type == nullptr) {
    ShowMissing(context, "Object doesnt exist, select a valid object", 100);
    EndFrame(context);
    return;
  }
  DrawLine(display, 100, 3 * step + 103, "File:%s", type->file.c_str());
  const Animation* animation = type->GetAnimation(state.viewerState);
  if (animation == nullptr) {
    ShowMissing(context,
                editor::Format("objects %s state doesnt exist , select valid state",
                               std::string(UnitStateName(state.viewerState)).c_str()),
                100);
    EndFrame(context);
    return;
  }
  DrawLine(display, 100, 4 * step + 103, "On animation finsh state chages to:%s",
           std::string(UnitStateName(animation->finishState)).c_str());
  // A copy of the state, so the viewer stays on the chosen one.
  UnitState shown = state.viewerState;
  // Advances the frame and frame time of the chosen state by this frame's elapsed milliseconds.
  AnimateUnit(shown, state.viewerFrame, type, state.viewerFrameTime, static_cast<int32_t>(elapsedMs), nullptr);
  bool firingPhase = false;
  // With rules, the fire logic is stepped on the player's current weapon and fire fields, using
  // the viewer's firing switch and whether ammo remains. The unit is then drawn in its firing
  // phase while isFiring is set; without rules it never is.
  if (context.rules != nullptr) {
    PlayerStats& player = context.rules->Player();
    context.rules->weapons.StepFire(player.currentWeapon, player.hasFired, player.isFiring, player.fireTimer,
                                    state.firing, player.ammo > 0, static_cast<int32_t>(elapsedMs));
    firingPhase = player.isFiring != 0;
  }
  DrawUnitFrame(display, 0, 100, state.viewerState, state.viewerFrame, type, firingPhase);
  EndFrame(context);
}

// ---- level and object lists

namespace {

// What a level choice resets before its load reads the new level over it.
struct ChoiceUndo {
  std::string levelFileName;
  GameMode gameMode = GameMode::Normal;
  PlayerStatsPair players;
  // Every AI slot is copied, so a failed load can put each one back.
  std::array<AIData, kMaxAISlots> aiSlots;
};

}  // namespace

void ListSelectScreen::ChooseLevel(EditorContext& context, std::string_view path) {
  EditorState& state = context.editor;
  // Without rules there are no players to reset and no level to load, so the choice is refused.
  if (context.rules == nullptr) {
    context.host.SetStatusLine("Error: Level not loaded");
    return;
  }
  GameContext& rules = *context.rules;
  // The snapshot is taken before anything changes, because the path, mode, players and AI slots
  // are all written before the load's outcome is known.
  const ChoiceUndo undo{context.world.LevelFileName(), context.level.gameMode, rules.stats,
                        context.units.AISlots()};
  // The world's level file name has a fixed size: a longer path is refused.
  if (!context.world.SetLevelFileName(path)) {
    context.host.SetStatusLine("Error: Level not loaded");
    return;
  }
  context.host.SetStatusLine("Level Loaded, F2 game mode, F3 map edit, F10 level edit");
  context.level.gameMode = GameMode::Normal;
  // Players start fresh, with the weapons in hand, before the load reads the new level.
  for (PlayerStats& player : rules.stats.players) player.Reset(&rules.weapons);
  if (!LoadCurrentLevel(rules)) {
    // Deliberate: a failed choice keeps the level before it whole, its mode, players and AI slots too.
    context.world.SetLevelFileName(undo.levelFileName);
    context.level.gameMode = undo.gameMode;
    rules.stats = undo.players;
    context.units.AISlots() = undo.aiSlots;
    context.host.SetStatusLine("Error: Level not loaded");
    return;
  }
  // Picks tied to the old level are cleared: no current type, no selected or moving unit, and the
  // palette back at its first row.
  context.world.gamePhase = GamePhase::Playing;
  state.currentType = nullptr;
  state.viewerFrame = 0;
  context.frontend.selectedUnit = -1;
  state.movingUnit = -1;
  MapEditScreen::PaletteRow(context) = 0;
}

void ListSelectScreen::ChooseObject(EditorContext& context, std::string_view file) {
  EditorState& state = context.editor;
  const int32_t slot = context.frontend.selectedUnit;
  // Exit, in any letter case, removes the unit at the selected slot and returns to the level
  // editor without loading anything.
  if (StrEqualNoCase(file, "Exit")) {
    if (slot != -1) RemoveUnitFromGame(context.units, context.level, slot);
    context.host.SetScreen(ScreenId::LevelEdit);
    return;
  }
  // The place the right click chose outlives a file that fails to load, so
  // the next choice from the list still lands there.
  if (const Unit* unit = IsUnitSlotInRange(slot) ? context.units.GetUnit(slot) : nullptr) {
    state.objectListX = unit->x;
    state.objectListY = unit->y;
  }
  // The old unit in the slot is freed, and a unit of the chosen file is made in the same slot.
  context.units.FreeUnit(slot);
  if (!IsUnitSlotInRange(slot) || !context.units.CreateUnitAt(file, slot)) {
    context.host.SetStatusLine("Error: Object not loaded");
    return;
  }
  Unit& made = *context.units.GetUnit(slot);
  state.currentType = made.type;
  // The new unit is placed at the remembered spot, with its last position set to the same place.
  made.x = made.lastX = state.objectListX;
  made.y = made.lastY = state.objectListY;
  context.host.SetScreen(ScreenId::LevelEdit);
}

void ListSelectScreen::Frame(ScreenContext& screenContext, uint32_t, bool) {
  EditorContext context = Editing(screenContext);
  BeginFrame(context);
  Display& display = context.display;
  MenuList& menu = context.menu;
  if (menu.IsActive()) {
    // The visible rows begin at the cursor, which is why the arrow is drawn at the first row's y.
    const ListWindow window = VisibleListWindow(menu.Count(), menu.Cursor());
    const int32_t height = editor::LineHeight(display);
    for (int32_t i = 0; i < window.count; ++i) {
      display.DrawText(100, 20 + i * height, menu.Label(window.first + i), editor::kWhite, editor::kTextFont);
    }
    const int32_t move = editor::UpDownStep(context.input);
    if (move < 0) menu.Prev();
    if (move > 0) menu.Next();
    if (move != 0) context.host.SetStatusLine("");
    DrawLine(display, 80, 20, "->");
    const std::string command(menu.CurrentCommand());
    // Enter with a non-empty command picks it; the current screen decides whether it is a level
    // path or an object file.
    if (context.input.KeyEvent(DIK_RETURN) && !command.empty()) {
      if (context.host.CurrentScreen() == ScreenId::LevelSelect) {
        ChooseLevel(context, command);
      } else {
        ChooseObject(context, command);
      }
    }
  }
  EndFrame(context);
}

void ListSelectScreen::Enter(ScreenContext& context, ScreenId id) {
  StopMusic(context);
  if (id == ScreenId::LevelSelect) {
    context.menu.BuildFileMenu(FileMenuMode::Levels);
  } else {
    // The object list is built from whatever GlobalOrNull returns for the data files.
    context.menu.BuildObjectList(GlobalOrNull<DataFiles>());
  }
}

void ListSelectScreen::Leave(ScreenContext& context, ScreenId) {
  if (context.host.CurrentScreen() == ScreenId::ObjectSelect) {
    // However the object list is left, the empty unit the level editor made for
    // it goes (a unit without a type breaks the unit drawing and saving).
    const int32_t slot = context.frontend.selectedUnit;
    const Unit* unit = IsUnitSlotInRange(slot) ? context.units.GetUnit(slot) : nullptr;
    if (unit != nullptr && unit->type == nullptr) RemoveUnitFromGame(context.units, context.level, slot);
    context.level.RefreshDoorTiles();
  }
  // Both lists clear the menu on the way out, so the next screen builds its own.
  context.menu.Clear();
}

// ---- cheats

std::string CheatsScreen::Readout(ScreenContext& context, int32_t row) {
  // Without rules every row gives an empty readout, so Frame draws only the labels.
  if (context.rules == nullptr) return {};
  const PlayerStats& player = context.rules->Player();
  const GameViewState& view = context.frontend.view;
  // The four counters stand one row below the first item, in
  // their own order (lives, ammo, money, keys), not beside their own cheats;
  // each carries its own label.
  switch (row) {
    case kCheatMoney: return editor::Format("%s %d", "lives", player.lives);
    case kCheatKeys: return editor::Format("%s %d", "ammo", player.ammo);
    case kCheatAmmo: return editor::Format("%s %d", "money", player.money);
    case kCheatWeapons: return editor::Format("%s %d", "keys", player.keys);
    case kCheatWalls: return context.rules->rules.walkThroughWalls ? "on" : "off";
    case kCheatAIDebug: return view.aiDebug ? "on" : "off";
    // %3f prints six decimals, e.g. 1.100000.
    case kCheatGameSpeed: return editor::Format("%3f", static_cast<double>(context.rules->rules.gameSpeed));
    case kCheatCamera:
      if (view.cameraTarget == kCameraNothing) return "Nothing";
      return view.cameraTarget == kCameraPlayer ? "Player" : "DebugUnit";
    default: return {};
  }
}

void CheatsScreen::RunRow(ScreenContext& context, int32_t row) {
  if (context.rules == nullptr) return;
  GameContext& rules = *context.rules;
  PlayerStats& player = rules.Player();
  GameViewState& view = context.frontend.view;
  // Enter runs the one-shot cheat of the cursor row; rows without one ignore it.
  if (context.input.KeyEvent(DIK_RETURN)) {
    switch (row) {
      case kCheatLife: player.lives += 1; break;
      case kCheatMoney: player.money += 100000; break;
      case kCheatKeys: player.keys += 10; break;
      case kCheatAmmo: player.ammo += 50; break;
      case kCheatWeapons:
        player.hasScanner = 1;
        // Sizes the owned-weapons list to the weapon count, then marks every entry as owned.
        player.ownedWeapons.resize(static_cast<size_t>(rules.weapons.WeaponCount()), 0);
        std::fill(player.ownedWeapons.begin(), player.ownedWeapons.end(), 1);
        break;
      case kCheatWalls: rules.rules.walkThroughWalls = !rules.rules.walkThroughWalls; break;
      default: break;
    }
  }
  // Left and right drive the switch rows. AI debug turns on with right and off with left, game
  // speed moves by one tenth, and the camera target steps between kCameraNothing and
  // kCameraDebugUnit.
  const int32_t side = editor::LeftRightStep(context.input);
  if (side == 0) return;
  if (row == kCheatAIDebug) {
    view.aiDebug = side > 0;
    // The controller's own debug marks follow the same switch.
    if (auto* controller = dynamic_cast<AIController*>(&rules.ai)) controller->debugEnabled = view.aiDebug;
  } else if (row == kCheatGameSpeed) {
    rules.rules.gameSpeed = StepGameSpeed(rules.rules.gameSpeed, side);
  } else if (row == kCheatCamera) {
    view.cameraTarget = editor::StepClamped(view.cameraTarget, side, kCameraNothing, kCameraDebugUnit);
  }
}

void CheatsScreen::Enter(ScreenContext& context, ScreenId) {
  StopMusic(context);
  // The cheats screen acts by row, so two rows may share a command.
  SetItems(context.menu, {{"Give me 1 life", "givelife"},
                          {"Give me 100000 credits", "givemoney"},
                          {"Give me 10 keys", "givemoney"},
                          {"Give me 1 ammo clip", "giveammo"},
                          {"Give all weaps and tools", "givewepandtools"},
                          {"Toggle Walk through walls", "walkthroughwalls"},
                          {"AI Debug Info", "ai debug info"},
                          {"Game Speed", "gamespeed"},
                          {"Camera On", "cameraon"}});
  // The cursor starts on the fourth item.
  context.menu.SetCursor(3);
}

void CheatsScreen::Leave(ScreenContext& context, ScreenId) { context.menu.Clear(); }

void CheatsScreen::Frame(ScreenContext& context, uint32_t, bool) {
  BeginFrame(context);
  Display& display = context.display;
  MenuList& menu = context.menu;
  const int32_t step = editor::RowStep(display);
  if (menu.IsActive()) {
    // Every item is drawn, not a window of them, with its readout at x 200 beside the label.
    for (int32_t i = 0; i < menu.Count(); ++i) {
      display.DrawText(20, 10 + i * step, menu.Label(i), editor::kWhite, editor::kTextFont);
      const std::string value = Readout(context, i);
      if (!value.empty()) display.DrawText(200, 10 + i * step, value, editor::kWhite, editor::kTextFont);
    }
    const int32_t move = editor::UpDownStep(context.input);
    if (move < 0) menu.Prev();
    if (move > 0) menu.Next();
    if (move != 0) context.host.SetStatusLine("");
    DrawLine(display, 2, 10 + menu.Cursor() * step, "->");
    // Runs after the cursor has moved, so a move and Enter in the same frame act on the new row.
    RunRow(context, menu.Cursor());
  }
  EndFrame(context);
}
