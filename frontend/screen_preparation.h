#pragma once
// What every screen registers when it is entered (fade, pictures, animated
// pictures, texts, music, loop sounds, menu items, timers) and releases when
// it is left. The game's screen switch runs these around the screens' own
// Enter and Leave, which only keep their handlers' state.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/screen_id.h"
#include "frontend/screen.h"

class Level;
class UnitManager;
class ToolsAndWeapons;
struct PlayerStats;

// Prepares `id`, which has just become the current screen. It may itself
// change the screen (the campaign list with too few campaigns starts the
// first level at once).
void PrepareScreen(ScreenContext& context, ScreenId id);
// Releases what `leaving` (still the current screen) registered.
void ReleaseScreen(ScreenContext& context, ScreenId leaving, ScreenId next);

// The terminal's energy word for a player unit's health against its type's
// default health.
std::string_view EnergyWord(int32_t health, int32_t maximum);
// The terminal's statistics page; `table` may be null (no weapon lines).
std::string BuildStatisticsText(const PlayerStats& player, const ToolsAndWeapons* table,
                                const Level& level, const UnitManager& units);
