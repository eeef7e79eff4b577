#pragma once
#include <cstdint>

#include "core/variant.h"

// The application states. The second program has no co-op screen, so its
// numbers from GameOver on are one lower.
namespace screen_detail {
inline constexpr int32_t kShift = kHasCoopScreen ? 0 : 1;
}

enum class ScreenId : int32_t {
  Init = 0,
  Splash = 1,
  LevelSelect = 2,
  ObjectSelect = 3,
  InGame = 4,
  MapEdit = 5,
  LevelEdit = 6,
  MainMenu = 7,
  Terminal = 8,
  SaveGame = 9,
  LoadGame = 10,
  Campaign = 11,
  Coop = kHasCoopScreen ? 12 : -2,  // not in the second program
  GameOver = 13 - screen_detail::kShift,
  Loading = 14 - screen_detail::kShift,
  GameSaved = 15 - screen_detail::kShift,
  Credits = 16 - screen_detail::kShift,
  GameData = 17 - screen_detail::kShift,
  Quit = 18 - screen_detail::kShift,
  Story = 19 - screen_detail::kShift,
  Cheats = 20 - screen_detail::kShift,
  NoScreen = 21 - screen_detail::kShift,  // nothing runs and nothing switches here
  GameEnd = 22 - screen_detail::kShift,
  Demo = 23 - screen_detail::kShift,
};

inline constexpr int32_t kScreenIdCount = 24 - screen_detail::kShift;

inline constexpr int32_t ToInt(ScreenId id) { return static_cast<int32_t>(id); }
