#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "frontend/screen.h"

class Map;
struct TerminalState;

// The Halcor terminal: one page at a time over its background, the typed and
// scrolled page texts, the weapon and tool shops and the radar map. It draws
// a frame only when something on it changed.
class TerminalScreen final : public Screen {
 public:
  static constexpr int32_t kToolsForSale = 5;
  static constexpr int32_t kRadarCells = 100;
  static constexpr int32_t kLeaveFadeMs = 1000;

  // One line back or forward through a scrolling page text; true when the
  // page must be drawn again.
  static bool ScrollBack(TerminalState& terminal);
  static bool ScrollForward(TerminalState& terminal);
  // The radar dot (0 wall, 1 lift, 2 closed door, 3 computer) of a cell's
  // layer value, -1 for none.
  static int32_t RadarDot(const Map& map, int32_t layer, int32_t value);
  // The text pages' left margin and wrap width: seven eighths of the screen
  // from the margin, so a line may reach the right edge.
  static int32_t TextLeft(int32_t screenWidth) { return screenWidth / 8; }
  static int32_t TextWrapWidth(int32_t screenWidth) { return (screenWidth / 8) * 7; }

  void Enter(ScreenContext& context, ScreenId id) override;
  void Frame(ScreenContext& context, uint32_t elapsedMs, bool paint) override;
  void Leave(ScreenContext& context, ScreenId next) override;

 private:
  struct Cursor {
    int32_t x = 0, y = 0;
  };
  void Draw(ScreenContext& context);
  void DrawTextPage(ScreenContext& context, Cursor& cursor, int32_t top);
  void DrawItems(ScreenContext& context, Cursor& cursor, int32_t firstY, int32_t step, int32_t leftX);
  void DrawWeaponPage(ScreenContext& context, Cursor& cursor, int32_t top);
  void DrawToolPage(ScreenContext& context, Cursor& cursor, int32_t top);
  void DrawRadarPage(ScreenContext& context, Cursor& cursor);
  void DrawRadarMap(ScreenContext& context, Cursor& cursor);
  // True when the frame ended with a change of page or screen.
  bool RunPageTimer(ScreenContext& context, int32_t elapsedMs);
  bool HandleTextKeys(ScreenContext& context);
  bool HandleMenuKeys(ScreenContext& context);
  void BuyWeapon(ScreenContext& context);
  void BuyTool(ScreenContext& context, int32_t position);
  void LeaveForGame(ScreenContext& context);
  void AdvanceCursor(ScreenContext& context, int32_t elapsedMs);
};

class Level;
class UnitManager;
class ToolsAndWeapons;
struct PlayerStats;

// The terminal's energy word for a player unit's health against its type's
// default health.
std::string_view EnergyWord(int32_t health, int32_t maximum);
// The terminal's statistics page; `table` may be null (no weapon lines).
std::string BuildStatisticsText(const PlayerStats& player, const ToolsAndWeapons* table,
                                const Level& level, const UnitManager& units);
