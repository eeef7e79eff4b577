#pragma once
// Everything the game rules (scripts, unit update, contacts, modes, spawners,
// kills, explosions) work on, handed in as one context. The game builds it
// once from its own parts; tools and tests build it over their own objects.
#include <array>
#include <cstdint>
#include <string_view>

#include "core/screen_id.h"

class AIHooks;
class Level;
class Map;
class ToolsAndWeapons;
class UnitManager;
class World;
class WorldServices;
struct PlayerStats;
struct PlayerStatsPair;

// The input actions the rules ask for (the game's own numbering).
inline constexpr int32_t kActionRight = 0;
inline constexpr int32_t kActionLeft = 1;
inline constexpr int32_t kActionDown = 2;
inline constexpr int32_t kActionUp = 3;
inline constexpr int32_t kActionUse = 6;
inline constexpr int32_t kActionFire = 7;

// Screen fade kinds.
inline constexpr int32_t kFadeBlack = 1;
inline constexpr int32_t kFadeWhite = 2;
inline constexpr int32_t kFadeNormal = 3;
inline constexpr int32_t kFadeRed = 4;

// The direction release timers, in this order.
enum class ReleaseTimer : int32_t { Up = 0, Down, Left, Right };
inline constexpr int32_t kReleaseTimerStart = 1000;

// The overlap of the last pixel-exact contact test, in screen pixels (right
// and bottom exclusive), for the collision debug box.
struct CollisionDebugBox {
  bool show = false;  // nothing turns it on in play
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The game's own fields that the rules keep between steps.
struct RulesState {
  std::array<int32_t, 4> releaseTimers{kReleaseTimerStart, kReleaseTimerStart, kReleaseTimerStart,
                                       kReleaseTimerStart};
  int32_t retreatStyle = 0;       // "retreatstyle"; 1 lets a second press end a retreat
  bool editorSwitch = false;      // EDITOR: Use held boosts the player
  bool walkThroughWalls = false;  // cheats screen
  float gameSpeed = 1.0f;         // 0.1 .. 2.0, cheats screen
  float timeFraction = 0.0f;      // game time carried to the next frame

  int32_t countdownVoiceTimer = 0;
  int32_t countdownBurstTimer = 0;
  int32_t countdownBurstInterval = 0;
  int32_t lastCountdownSecond = 0;
  int32_t paletteRow = 0;  // the map editor's first palette row

  bool screenLeftInGame = false;   // the rules switched the screen away in this step
  CollisionDebugBox debugBox;
};

struct GameContext {
  UnitManager& units;
  Map& map;
  Level& level;
  World& world;  // the level file name and its loaded flag
  PlayerStatsPair& stats;
  const ToolsAndWeapons& weapons;
  WorldServices& services;
  AIHooks& ai;
  RulesState rules{};

  // All play counts on the first player record.
  PlayerStats& Player();
  int32_t PlayerSlot() const;
  int32_t BossSlot() const;
  int32_t GunFireSlot() const;

  // Sounds without loop; the screen switch and fades that the rules remember.
  void PlaySound(std::string_view name, bool pitchVary = false);
  void SetScreen(ScreenId id);
  void Fade(int32_t durationMs, int32_t kind);
};
