/*
 * Holds the two players' records: one owned flag per weapon, eighteen int counters reachable by
 * index, and two name tables that index into the same order. Counter(index) is the only mapping
 * from an index to a field, so Reset, the name lookups and any indexed reader all share one order.
 * Reset marks weapon 0 owned only when the flag list is not empty, so AllocPlayerWeapons must size
 * the lists from the weapon table first. ResetAllPlayerStats later resets using the global table.
 */
#include "world/player_stats.h"

#include "core/enum_names.h"
#include "world/tools_and_weapons.h"

namespace {
// Twenty-one script names. The first 18 pair by index with Counter, so index 9,
// "InvunerableTimer", reads and writes invulnerableTimer.
constexpr EnumNames<int32_t, kPlayerVariableCount> kPlayerVariableNames({
    "Ammo",           "Keys",           "Money",
    "Lives",          "Score",          "Kills",
    "Shots",          "Doors",          "HasScanner",
    "CountDownDelay", "CountDownTimer", "LevelState",
    "InvunerableTimer", "PlayerWarnedToGetFirstAid", "PlayerWarnedToGetKeys",
    "IsFiring",       "HasFired",       "CurrentWeapon",
    "FireTimer",      "Passes",         "RetreatFiring",
});
// The counters' own names, in exactly the order of the pointer table in Counter.
constexpr EnumNames<int32_t, kPlayerCounterCount> kPlayerCounterNames({
    "Ammo",  "Keys",  "Money",  "Lives",  "Score",  "Kills",
    "Shots", "Doors", "HasScanner", "InvulnerableTimer", "FirstAidWarningGiven", "KeysWarningGiven",
    "IsFiring", "HasFired", "CurrentWeapon", "FireTimer", "Passes", "RetreatFiring",
});
}  // namespace

std::string_view PlayerCounterName(int32_t index) { return kPlayerCounterNames.Name(index); }

std::string_view PlayerVariableName(int32_t index) { return kPlayerVariableNames.Name(index); }

void PlayerStats::Reset(const ToolsAndWeapons* table) {
  for (int32_t& flag : ownedWeapons) flag = 0;
  if (!ownedWeapons.empty()) ownedWeapons[0] = 1;
  // This loop also zeroes fireTimer, because Counter covers all 18 fields. The next lines then
  // overwrite it.
  for (int32_t i = 0; i < kPlayerCounterCount; ++i) *Counter(i) = 0;
  const Weapon* first = table != nullptr ? table->GetWeapon(0) : nullptr;
  fireTimer = first != nullptr ? first->repeatTime : 0;  // so the first shot comes at once
}

void PlayerStats::Reset() { Reset(GlobalOrNull<ToolsAndWeapons>()); }

int32_t* PlayerStats::Counter(int32_t index) {
  // This table is rebuilt on each call, and its order defines what each index means. For example,
  // index 14 is currentWeapon, which matches kCounterCurrentWeapon.
  int32_t* const counters[kPlayerCounterCount] = {
      &ammo,  &keys,       &money,      &lives,       &score,
      &kills, &shots,      &doors,      &hasScanner,  &invulnerableTimer,
      &firstAidWarningGiven, &keysWarningGiven, &isFiring, &hasFired, &currentWeapon,
      &fireTimer, &passes, &retreatFiring,
  };
  return (index >= 0 && index < kPlayerCounterCount) ? counters[index] : nullptr;
}

const int32_t* PlayerStats::Counter(int32_t index) const {
  // Reuses the non-const table. The record is only read through the returned const pointer.
  return const_cast<PlayerStats*>(this)->Counter(index);
}

bool PlayerStats::OwnsWeapon(int32_t weapon) const {
  return weapon >= 0 && weapon < static_cast<int32_t>(ownedWeapons.size()) &&
         ownedWeapons[static_cast<size_t>(weapon)] != 0;
}

bool AllocPlayerWeapons(PlayerStatsPair& stats, const ToolsAndWeapons& table) {
  for (PlayerStats& player : stats.players) {
    // Every player gets one zeroed flag per weapon before Reset marks weapon 0 owned. The function
    // always returns true.
    player.ownedWeapons.assign(static_cast<size_t>(table.WeaponCount()), 0);
    player.Reset(&table);
  }
  return true;
}

void ResetAllPlayerStats(PlayerStatsPair& stats) {
  for (PlayerStats& player : stats.players) player.Reset();
}

bool HasBluePass(const PlayerStatsPair& stats, int32_t player) {
  // Only 0 and 1 name a record; any other index reads as no pass.
  if (player < 0 || player > 1) return false;
  // Bit 0 of passes is the blue pass; ApplyAction's GiveBluePass sets it.
  return (stats[static_cast<size_t>(player)].passes & 1) != 0;
}
