/*
 * Keeps the map's live objects in 512 owned slots, each unit pointing at an ObjectType taken from
 * the manager's type list. A unit is made by acquiring a type from a file, allocating a free slot,
 * then seeding its state and stats from that type. Freeing a slot also clears any linked level
 * role that named it. A global counter tracks how many Unit objects exist, and the eight AI slots
 * sit alongside so a unit slot can be looked up to its AI.
 */
#include "world/unit.h"

#include <algorithm>

#include "core/enum_names.h"
#include "core/hash.h"

namespace {
// Raised by each Unit construction and lowered by each destruction, so it counts Unit objects
// alive across all managers.
int32_t g_unitsInUse = 0;

// Listed in the enum's order, starting from Error, so a state's value picks its own name.
constexpr EnumNames<AIState, kAIStateCount> kAIStateNames({
    "Error", "None", "Thinking", "SmartTraveling", "DumbTraveling", "DumbWondering",
    "LookingAround", "Firing",
});
constexpr EnumNames<AIHighState, kAIHighStateCount> kAIHighStateNames({"dormant", "retreat", "charge",
                                                                        "standoff", "fire"});
}  // namespace

Unit::Unit() {
  ++g_unitsInUse;
  // Reset ends in SetName with an empty name, so a new unit has no name and hash 0.
  Reset();
}

Unit::~Unit() { --g_unitsInUse; }

int32_t Unit::UnitsInUse() { return g_unitsInUse; }

// The result is SetName's for an empty name, so Reset returns false every time.
bool Unit::Reset() {
  x = y = lastX = lastY = 0.0f;
  stats.fill(0);
  type = nullptr;
  ownerUnit = -1;
  currentFrame = frameTime = 0;
  state = UnitState::None;
  action_.clear();
  touched = 0;
  return SetName({});
}

void Unit::EnterState(UnitState next) {
  state = next;
  const Animation* animation = nullptr;
  // When the new state has no animation, only the state changes, and the frame and frame time are
  // kept.
  if (!GetStateAnimation(animation, type, next) || animation == nullptr) return;
  // Deliberate: a frame the new animation does not have would be drawn past its end.
  if (animation->Frame(currentFrame) == nullptr) currentFrame = frameTime = 0;
}

void Unit::SetAction(std::string_view text) { action_ = std::string(text); }

bool Unit::SetName(std::string_view name) {
  // Both are cleared first, so an empty name leaves the unit nameless rather than keeping its old
  // name.
  nameHash_ = 0;
  name_.clear();
  if (name.empty()) return false;
  name_ = std::string(name);
  // FindUnit compares only this hash, so two names that hash alike find the lowest slot holding
  // either.
  nameHash_ = HashName(name);
  return true;
}

std::string_view AIStateName(AIState state) { return kAIStateNames.Name(state); }

std::string_view AIHighStateName(AIHighState state) { return kAIHighStateNames.Name(state); }

void AIData::Free() {
  unitIndex = -1;
  aiState = AIState::None;
  aiHighState = AIHighState::Dormant;
  desisionElapse = pathFindElapse = isStuckTimer = isStuckCount = isStuckNotify = timeInState = 0;
  pathFinder.Clear();
}

// ---- UnitManager ----

UnitManager::~UnitManager() {
  // The level holding the linked roles may be gone already: free without touching them.
  for (auto& unit : units_) unit.reset();
  // The type list goes last, as every remaining unit points into it.
  types_.FreeAll();
}

UnitManager& UnitManager::operator=(UnitManager&& other) noexcept {
  if (this == &other) return *this;
  // Units go before the types they point at. The role link stays this manager's own.
  for (auto& unit : units_) unit.reset();
  types_.FreeAll();
  types_ = std::move(other.types_);
  units_ = std::move(other.units_);
  // The AI slots are copied, path finders included. The allocation count is not taken from the
  // other manager, so it keeps this manager's own total.
  aiSlots_ = other.aiSlots_;
  return *this;
}

int32_t UnitManager::FindUnit(std::string_view name) const {
  if (name.empty()) return -1;
  const uint32_t hash = HashName(name);
  // Slots are scanned from 0, so with duplicate names the lowest slot wins.
  for (int32_t slot = 0; slot < kMaxUnits; ++slot) {
    const Unit* unit = units_[static_cast<size_t>(slot)].get();
    if (unit != nullptr && unit->NameHash() == hash) return slot;
  }
  return -1;
}

int32_t UnitManager::FirstFreeSlot() const {
  for (int32_t slot = 0; slot < kMaxUnits; ++slot) {
    if (!units_[static_cast<size_t>(slot)]) return slot;
  }
  return -1;
}

bool UnitManager::AllocUnit(int32_t slot) {
  // A busy slot is refused, so a live unit is never replaced.
  if (!IsUnitSlotInRange(slot) || units_[static_cast<size_t>(slot)]) return false;
  units_[static_cast<size_t>(slot)] = std::make_unique<Unit>();
  ++allocations_;
  return true;
}

bool UnitManager::InitUnit(int32_t slot, ObjectType* type) {
  if (type == nullptr || !AllocUnit(slot)) return false;
  Unit& unit = *units_[static_cast<size_t>(slot)];
  unit.type = type;
  // Each unit adds one use of its type. AllOfAITypeDead only looks at types whose count is 1 or
  // more.
  ++type->useCount;
  // Example: a spawn state of None with no Idle animation becomes Idle, then None. Random first
  // picks one of the type's animated states.
  UnitState state = type->spawnState;
  if (state == UnitState::Random) state = type->RandomAnimatedState();
  if (state == UnitState::None) state = UnitState::Idle;
  if (!type->HasAnimation(state)) state = UnitState::None;
  unit.state = state;
  // The type's defaults overwrite the zeroes Reset left.
  unit.stats = type->defaultStats;
  return true;
}

bool UnitManager::CreateUnitAt(std::string_view file, int32_t slot) {
  if (!IsUnitSlotInRange(slot) || units_[static_cast<size_t>(slot)]) return false;
  ObjectType* type = types_.Acquire(file);
  if (type == nullptr) return false;
  if (!InitUnit(slot, type)) {
    // Hands the type back to pair the Acquire above, so a failed creation leaves no extra use
    // behind.
    types_.Release(type);
    return false;
  }
  return true;
}

bool UnitManager::CreateUnit(std::string_view file, int32_t& slot) {
  // A full array gives -1, which CreateUnitAt refuses as out of range. The call then returns false
  // with slot -1.
  slot = FirstFreeSlot();
  return CreateUnitAt(file, slot);
}

bool UnitManager::CreateUnitAtPosition(std::string_view file, float x, float y, bool centre,
                                       int32_t& slot) {
  if (!CreateUnit(file, slot)) return false;
  Unit& unit = *units_[static_cast<size_t>(slot)];
  // Half sizes are whole pixels: a 33x20 type centred on (100,100) lands at (84,90).
  if (centre) {
    x -= static_cast<float>(unit.type->tileWidth / 2);
    y -= static_cast<float>(unit.type->tileHeight / 2);
  }
  unit.x = x;
  unit.y = y;
  // Deliberate: a new unit's last position is where it stands, so a first-step push-back keeps it there.
  unit.lastX = x;
  unit.lastY = y;
  return true;
}

bool UnitManager::SetUnitStat(int32_t slot, UnitStat stat, int32_t value) {
  Unit* unit = GetUnit(slot);
  const auto index = static_cast<int32_t>(stat);
  // Also refuses a stat value outside the table, such as one cast from a bad number.
  if (unit == nullptr || index < 0 || index >= kUnitStatCount) return false;
  unit->stats[static_cast<size_t>(index)] = value;
  return true;
}

bool UnitManager::IsUnitDying(int32_t slot) const {
  const Unit* unit = GetUnit(slot);
  if (unit == nullptr) return false;
  const UnitState s = unit->state;
  // DieUp to DieUpLeft is taken as a run of the enum, so every facing die state inside it counts
  // as dying.
  return s == UnitState::Dying || s == UnitState::Dead || s == UnitState::Remove ||
         (s >= UnitState::DieUp && s <= UnitState::DieUpLeft);
}

void UnitManager::FreeUnit(int32_t slot) {
  if (!IsUnitSlotInRange(slot) || !units_[static_cast<size_t>(slot)]) return;
  units_[static_cast<size_t>(slot)].reset();
  // Until LinkRoles is called the span is empty, and no role is touched.
  for (int32_t& role : roles_) {
    if (role == slot) role = -1;
  }
}

void UnitManager::Clear() {
  // Each slot goes through FreeUnit so that linked roles are reset too. Types go last because
  // units point into them.
  for (int32_t slot = 0; slot < kMaxUnits; ++slot) FreeUnit(slot);
  types_.FreeAll();
}

Unit* UnitManager::GetUnit(int32_t slot) const {
  return IsUnitSlotInRange(slot) ? units_[static_cast<size_t>(slot)].get() : nullptr;
}

int32_t UnitManager::CountUnits() const {
  int32_t count = 0;
  for (const auto& unit : units_) count += unit ? 1 : 0;
  return count;
}

int32_t UnitManager::FindAISlot(int32_t unitSlot) const {
  // Free AI slots hold -1, so they can never match a slot that is in range.
  if (!IsUnitSlotInRange(unitSlot)) return -1;
  for (int32_t i = 0; i < kMaxAISlots; ++i) {
    if (aiSlots_[static_cast<size_t>(i)].unitIndex == unitSlot) return i;
  }
  return -1;
}

bool AllOfAITypeDead(const UnitManager& units, AIType type) {
  for (int32_t slot = 0; slot < kMaxUnits; ++slot) {
    const Unit* unit = units.GetUnit(slot);
    if (unit == nullptr || unit->type == nullptr) continue;
    // A unit whose health is 0 or below does not stop the result. With no unit of a type in use,
    // the answer is true.
    if (unit->type->aiType != type || unit->type->useCount < 1) continue;
    if (unit->Stat(UnitStat::Health) > 0) return false;
  }
  return true;
}
