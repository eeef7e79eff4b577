#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "world/object_type.h"
#include "world/path_finder.h"

inline constexpr int32_t kMaxUnits = 512;
inline constexpr int32_t kMaxAISlots = 8;

// -1 means none; only 0..511 name a slot.
inline bool IsUnitSlotInRange(int32_t slot) { return slot >= 0 && slot < kMaxUnits; }
// The slot test of the game's callers: not negative (range is checked where a slot is used).
inline bool IsValidUnitSlot(int32_t slot) { return slot >= 0; }

// One live object on the map. Position is the top-left corner of its frame.
class Unit {
 public:
  Unit();
  ~Unit();
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;

  bool Reset();
  void SetAction(std::string_view text);
  bool SetName(std::string_view name);
  const std::string& Name() const { return name_; }
  const std::string& ActionText() const { return action_; }
  uint32_t NameHash() const { return nameHash_; }

  static int32_t UnitsInUse();

  float x = 0.0f;
  float y = 0.0f;
  float lastX = 0.0f;
  float lastY = 0.0f;
  ObjectType* type = nullptr;  // owned by the unit manager's type list
  int32_t ownerUnit = -1;
  int32_t currentFrame = 0;
  int32_t frameTime = 0;
  UnitState state = UnitState::None;
  UnitStats stats{};
  uint8_t touched = 0;

  int32_t Stat(UnitStat stat) const { return stats[static_cast<size_t>(stat)]; }
  int32_t& Stat(UnitStat stat) { return stats[static_cast<size_t>(stat)]; }
  // A state change keeps the frame only where the new state's animation has
  // it; past its end the animation restarts.
  void EnterState(UnitState next);

 private:
  std::string action_;
  std::string name_;
  uint32_t nameHash_ = 0;
};

enum class AIState : int32_t {
  Error = 0, None, Thinking, SmartTraveling, DumbTraveling, DumbWondering, LookingAround, Firing,
};
inline constexpr int32_t kAIStateCount = 8;
std::string_view AIStateName(AIState state);

enum class AIHighState : int32_t { Dormant = 0, Retreat, Charge, Standoff, Fire };
inline constexpr int32_t kAIHighStateCount = 5;
std::string_view AIHighStateName(AIHighState state);

// One of the eight AI slots. The path search state joins it with the AI.
struct AIData {
  int32_t unitIndex = -1;  // -1 free
  AIState aiState = AIState::None;
  int32_t desisionElapse = 0;
  int32_t pathFindElapse = 0;
  int32_t isStuckTimer = 0;
  int32_t isStuckCount = 0;
  int32_t isStuckNotify = 0;
  AIHighState aiHighState = AIHighState::Dormant;
  int32_t timeInState = 0;
  PathFinder pathFinder;  // not saved

  // Frees the slot: unit -1, state None, dormant, timers and counts 0, path emptied.
  void Free();
};

class UnitManager {
 public:
  UnitManager() = default;
  ~UnitManager();
  UnitManager(UnitManager&&) noexcept = default;
  UnitManager& operator=(UnitManager&&) noexcept;
  UnitManager(const UnitManager&) = delete;
  UnitManager& operator=(const UnitManager&) = delete;

  int32_t FindUnit(std::string_view name) const;
  int32_t FirstFreeSlot() const;
  bool AllocUnit(int32_t slot);
  bool InitUnit(int32_t slot, ObjectType* type);
  bool CreateUnitAt(std::string_view file, int32_t slot);
  bool CreateUnit(std::string_view file, int32_t& slot);
  bool CreateUnitAtPosition(std::string_view file, float x, float y, bool centre, int32_t& slot);
  bool SetUnitStat(int32_t slot, UnitStat stat, int32_t value);
  bool IsUnitDying(int32_t slot) const;
  // Frees the slot's unit; every level role (Player, GunFire, Boss) linked
  // with LinkRoles that named the slot becomes -1, so a later unit in the same
  // slot does not inherit it.
  void FreeUnit(int32_t slot);
  void Clear();
  void LinkRoles(std::span<int32_t> roles) { roles_ = roles; }

  Unit* GetUnit(int32_t slot) const;  // null for an empty or out-of-range slot
  // How many units were ever made in any slot: a pass that must notice new
  // units compares it before and after.
  uint32_t Allocations() const { return allocations_; }
  int32_t CountUnits() const;

  ObjectTypeList& Types() { return types_; }
  const ObjectTypeList& Types() const { return types_; }
  std::array<AIData, kMaxAISlots>& AISlots() { return aiSlots_; }
  const std::array<AIData, kMaxAISlots>& AISlots() const { return aiSlots_; }
  // The AI slot that drives the unit, -1 when none.
  int32_t FindAISlot(int32_t unitSlot) const;

 private:
  ObjectTypeList types_;
  std::array<std::unique_ptr<Unit>, kMaxUnits> units_;
  std::array<AIData, kMaxAISlots> aiSlots_;
  std::span<int32_t> roles_;
  uint32_t allocations_ = 0;
};

// True unless a loaded type of that AI type with use count 1 or more has a unit
// whose health is above 0.
bool AllOfAITypeDead(const UnitManager& units, AIType type);
