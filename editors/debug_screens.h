#pragma once
// The developer's small screens: the object and animation viewer, the level
// list (and the level editor's object list, which shares its frame) and the
// cheats screen. The lists are put into the menu list when a screen is entered.
#include <cstdint>

#include "editors/editor_screen.h"
#include "frontend/screen.h"

inline constexpr int32_t kListWindowRows = 25;  // list items shown at once
inline constexpr int32_t kGameDataRows = 3;
inline constexpr float kMinGameSpeed = 0.1f;
inline constexpr float kMaxGameSpeed = 2.0f;

// The first item and the number of items a list window shows: the item under
// the cursor is always the top line.
struct ListWindow {
  int32_t first = 0;
  int32_t count = 0;
};
ListWindow VisibleListWindow(int32_t itemCount, int32_t cursor);

// The game speed one tenth up (+1) or down (-1), counted in whole tenths so
// that the ends are met exactly.
float StepGameSpeed(float speed, int32_t step);

class GameDataScreen final : public EditorScreen {
 public:
  using EditorScreen::EditorScreen;
  void Enter(ScreenContext& context, ScreenId id) override;
  void Frame(ScreenContext& context, uint32_t elapsedMs, bool paint) override;
};

// LevelSelect and ObjectSelect.
class ListSelectScreen final : public EditorScreen {
 public:
  using EditorScreen::EditorScreen;
  void Enter(ScreenContext& context, ScreenId id) override;
  void Frame(ScreenContext& context, uint32_t elapsedMs, bool paint) override;
  void Leave(ScreenContext& context, ScreenId next) override;
  static void ChooseLevel(EditorContext& context, std::string_view path);
  static void ChooseObject(EditorContext& context, std::string_view file);
};

// The cheat items by row (their commands do not decide).
enum CheatRow : int32_t {
  kCheatLife = 0, kCheatMoney, kCheatKeys, kCheatAmmo, kCheatWeapons, kCheatWalls, kCheatAIDebug,
  kCheatGameSpeed, kCheatCamera,
};

class CheatsScreen final : public Screen {
 public:
  void Enter(ScreenContext& context, ScreenId id) override;
  void Frame(ScreenContext& context, uint32_t elapsedMs, bool paint) override;
  void Leave(ScreenContext& context, ScreenId next) override;
  static void RunRow(ScreenContext& context, int32_t row);
  // The read-out drawn on a cheat row (not always its own item's); empty when none.
  static std::string Readout(ScreenContext& context, int32_t row);
};
