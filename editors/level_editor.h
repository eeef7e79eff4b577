#pragma once
// The level editor: places, picks, drags, names and deletes the level's units
// with the mouse, assigns the level's special units, sets a unit's state and
// triggerable stat and the level's state, and saves the level file.
#include <cstdint>

#include "editors/editor_screen.h"

inline constexpr int32_t kMaxEditorUnits = 480;  // live units the editor places up to
inline constexpr int32_t kLevelEditorRows = 6;
inline constexpr int32_t kLevelEditorUnitRows = 10;  // with a selected unit

enum LevelEditorRow : int32_t {
  kRowObject = 0, kRowSaveLevel, kRowSpecialUnit, kRowViewUnit, kRowClearUnits, kRowLevelState,
  kRowName, kRowDelete, kRowAnimationState, kRowTriggerable,
};

class Unit;

class LevelEditScreen final : public EditorScreen {
 public:
  using EditorScreen::EditorScreen;
  void Enter(ScreenContext& context, ScreenId id) override;
  void Frame(ScreenContext& context, uint32_t elapsedMs, bool paint) override;
  void Leave(ScreenContext& context, ScreenId next) override;

  // The parts of a frame, each usable on its own. RightClick is false when
  // the frame ends there (the object list was opened).
  static bool RightClick(EditorContext& context);
  static void PickAndDrag(EditorContext& context);
  static void RunRow(EditorContext& context, int32_t row);
  static void AssignSpecial(EditorContext& context);
  static void ToggleNaming(EditorContext& context);
  // The slot of the first unit with a type whose box holds the map position, or -1.
  static int32_t UnitAt(EditorContext& context, float x, float y);
  // A unit name typed for a slot that is no longer the selected unit is dropped.
  static void CheckNaming(EditorContext& context);
};
