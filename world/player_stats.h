#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/global.h"

class ToolsAndWeapons;

inline constexpr int32_t kPlayerCounterCount = 18;
inline constexpr int32_t kPlayerVariableCount = 21;

// The script variable names; the first 18 are the PLAYERSTATS keys, paired in
// order with the counters of PlayerStats (from the tenth on the key is not the
// counter's own name: stored games depend on this pairing).
std::string_view PlayerVariableName(int32_t index);  // empty outside 0..20
// The counter's own name, for summaries people read; empty outside 0..17.
std::string_view PlayerCounterName(int32_t index);

struct PlayerStats {
  std::vector<int32_t> ownedWeapons;  // one flag per weapon of the table
  int32_t ammo = 0;
  int32_t keys = 0;
  int32_t money = 0;
  int32_t lives = 0;
  int32_t score = 0;
  int32_t kills = 0;
  int32_t shots = 0;
  int32_t doors = 0;
  int32_t hasScanner = 0;
  int32_t invulnerableTimer = 0;
  int32_t firstAidWarningGiven = 0;
  int32_t keysWarningGiven = 0;
  int32_t isFiring = 0;
  int32_t hasFired = 0;
  int32_t currentWeapon = 0;
  int32_t fireTimer = 0;
  int32_t passes = 0;
  int32_t retreatFiring = 0;

  // Weapon 0 owned, every counter 0, FireTimer = weapon 0's repeattime.
  void Reset(const ToolsAndWeapons* table);
  void Reset();  // with the global table when there is one
  // Counter 0..17 in record order (Ammo .. RetreatFiring); null outside.
  int32_t* Counter(int32_t index);
  const int32_t* Counter(int32_t index) const;
  bool OwnsWeapon(int32_t weapon) const;
};

inline constexpr int32_t kCounterCurrentWeapon = 14;

// The two player records; all play uses the first.
struct PlayerStatsPair {
  std::array<PlayerStats, 2> players;
  PlayerStats& operator[](size_t i) { return players[i]; }
  const PlayerStats& operator[](size_t i) const { return players[i]; }
};

inline PlayerStatsPair& GetPlayerStatsPair() { return Global<PlayerStatsPair>(); }
inline PlayerStats& GetPlayerStats(size_t player) { return Global<PlayerStatsPair>()[player]; }

bool AllocPlayerWeapons(PlayerStatsPair& stats, const ToolsAndWeapons& table);
void ResetAllPlayerStats(PlayerStatsPair& stats);
bool HasBluePass(const PlayerStatsPair& stats, int32_t player);
