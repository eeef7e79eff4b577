/*
 * Steers the enemy units bound to the unit manager's AI slots and runs the Boss's timed attack
 * phases. Update walks the slots once per step: for the Boss in boss mode it first advances the
 * high-state timer in UpdateBoss, then each live driven unit goes through UpdateSlot. UpdateSlot
 * fires a volley when the high state has the fire bit, and runs the low-level states (Think,
 * SmartTravel, DumbTravel, Wonder, LookAround) when it has a movement bit. Per-unit state lives in
 * AIData inside the unit manager, while the controller keeps only links, the Player's tile for
 * this update, the Boss volley counter and debug marks. SetLinks must come before Init, and Update
 * does nothing until Init has cached a map with positive tile sizes.
 */
#include "world/ai_controller.h"

#include <cmath>

#include "world/level.h"
#include "world/map.h"
#include "world/random_int.h"
#include "world/to_pixel.h"

namespace {

// Adds the elapsed time and reports a decision only once the total exceeds the period, then
// restarts from zero; with a 50 ms period and 20 ms steps the totals are 20, 40 and 60, so it
// fires on the third step.
bool Decide(AIData& ai, int32_t elapsedMs, int32_t periodMs) {
  ai.desisionElapse += elapsedMs;
  if (ai.desisionElapse <= periodMs) return false;
  ai.desisionElapse = 0;
  return true;
}

// A new high state always restarts its timer, which UpdateBoss and the Boss volleys compare
// against their limits.
void SetHighState(AIData& ai, AIHighState state) {
  ai.aiHighState = state;
  ai.timeInState = 0;
}

// Sets a direction (or firing) the unit's type can show.
// Deliberate: a type without that animation gets Idle, rather than a state drawn from no pictures.
void Steer(Unit& unit, UnitState wanted) {
  // None is passed through unchanged; UpdateSlot then sees the unit with no direction, restores
  // the old one and switches to LookingAround.
  if (wanted == UnitState::None || (unit.type != nullptr && unit.type->HasAnimation(wanted))) {
    unit.EnterState(wanted);
  } else {
    unit.EnterState(UnitState::Idle);
  }
}

// 45 degrees counter-clockwise; other states stay.
UnitState TurnCounterClockwise(UnitState state) {
  switch (state) {
    case UnitState::MoveUp: return UnitState::MoveUpLeft;
    case UnitState::MoveUpLeft: return UnitState::MoveLeft;
    case UnitState::MoveLeft: return UnitState::MoveDownLeft;
    case UnitState::MoveDownLeft: return UnitState::MoveDown;
    case UnitState::MoveDown: return UnitState::MoveDownRight;
    case UnitState::MoveDownRight: return UnitState::MoveRight;
    case UnitState::MoveRight: return UnitState::MoveUpRight;
    case UnitState::MoveUpRight: return UnitState::MoveUp;
    default: return state;
  }
}

// A right-angle turn, either way with equal chance; none without a move direction.
UnitState TurnRightAngle(UnitState state) {
  UnitState first = UnitState::None;
  UnitState second = UnitState::None;
  // Diagonals pair with the two diagonals at right angles to them, e.g. MoveUpLeft gives
  // MoveDownLeft or MoveUpRight.
  switch (state) {
    case UnitState::MoveUp:
    case UnitState::MoveDown:
      first = UnitState::MoveLeft;
      second = UnitState::MoveRight;
      break;
    case UnitState::MoveUpLeft:
    case UnitState::MoveDownRight:
      first = UnitState::MoveDownLeft;
      second = UnitState::MoveUpRight;
      break;
    case UnitState::MoveUpRight:
    case UnitState::MoveDownLeft:
      first = UnitState::MoveUpLeft;
      second = UnitState::MoveDownRight;
      break;
    case UnitState::MoveLeft:
    case UnitState::MoveRight:
      first = UnitState::MoveUp;
      second = UnitState::MoveDown;
      break;
    default:
      return UnitState::None;
  }
  return RandomInt(2) == 0 ? first : second;
}

// The high state's value is read as bits: value 4 means fire, and either of the two low bits means
// the unit moves; a state can have both.
bool HasFireBit(AIHighState state) { return (static_cast<int32_t>(state) & 4) != 0; }
bool RunsLowLevel(AIHighState state) { return (static_cast<int32_t>(state) & 3) != 0; }

// boss3's worms go round clockwise from straight down.
UnitState Boss3Direction(int32_t counter) {
  static constexpr UnitState kRound[] = {
      UnitState::MoveDown,   UnitState::MoveDownLeft, UnitState::MoveLeft,
      UnitState::MoveUpLeft, UnitState::MoveUp,       UnitState::MoveUpRight,
      UnitState::MoveRight,  UnitState::MoveDownRight,
  };
  // Counters 1 to 16 cover the eight directions twice, since 9 to 16 reuse 1 to 8 (counter 10
  // gives MoveDownLeft); 0 or anything past 16 gives None, which FireMinions leaves unsteered.
  if (counter < 1 || counter > kBoss3VolleyCount) return UnitState::None;
  const int32_t c = counter > 8 ? counter - 8 : counter;
  return kRound[c - 1];
}

}  // namespace

// ---- Debug marks ----

void AIDebugMarks::Set(int32_t x, int32_t y, uint8_t mark) {
  // Row-major cell y * kPathGridSize + x; an out-of-range coordinate is dropped rather than
  // wrapping into the next row.
  if (x < 0 || x >= kPathGridSize || y < 0 || y >= kPathGridSize) return;
  marks_[static_cast<size_t>(y * kPathGridSize + x)] = mark;
}

uint8_t AIDebugMarks::At(int32_t x, int32_t y) const {
  if (x < 0 || x >= kPathGridSize || y < 0 || y >= kPathGridSize) return kNone;
  return marks_[static_cast<size_t>(y * kPathGridSize + x)];
}

// Scans the whole grid on every call.
int32_t AIDebugMarks::Count(uint8_t mark) const {
  int32_t count = 0;
  for (uint8_t m : marks_) count += m == mark ? 1 : 0;
  return count;
}

// ---- Links and slots ----

struct AIController::Minion {
  const char* file;
  int32_t offsetY;
  UnitState state;  // none keeps the state the type starts in
  bool needsSlot;
};

// Only stores the links; Init must run afterwards to cache the map.
void AIController::SetLinks(UnitManager* units, Level* level, WorldServices* services) {
  units_ = units;
  level_ = level;
  services_ = services;
}

void AIController::Init() {
  rows_ = kPathGridSize;
  columns_ = kPathGridSize;
  // Update uses this cached pointer, so Init must run again after the level's map is replaced.
  map_ = level_ != nullptr ? level_->GetMap() : nullptr;
}

// Tile sizes must be positive because TileOf and Update divide by them.
bool AIController::Ready() const {
  return units_ != nullptr && level_ != nullptr && map_ != nullptr && map_->TileWidth() > 0 &&
         map_->TileHeight() > 0;
}

uint32_t AIController::NowMs() const { return SearchTimeMs(services_); }

const Unit* AIController::PlayerUnit() const {
  if (units_ == nullptr || level_ == nullptr) return nullptr;
  return units_->GetUnit(level_->SpecialUnitSlot(SpecialUnit::Player));
}

GridPoint AIController::TileOf(const Unit& unit) const {
  // Integer division of the top-left pixel by the tile size: with 16-pixel tiles, a unit at pixel
  // (40, 15) lies in tile (2, 0).
  return {ToPixel(unit.x) / map_->TileWidth(), ToPixel(unit.y) / map_->TileHeight()};
}

// Returns -1 when the unit slot is empty or every AI slot is taken; otherwise it returns the
// unit's existing index or the lowest free one.
int32_t AIController::AddUnit(int32_t unitSlot) {
  if (units_ == nullptr || units_->GetUnit(unitSlot) == nullptr) return -1;
  auto& slots = units_->AISlots();
  // Deliberate: a unit already driven reuses its own slot, so no unit is driven by two.
  int32_t index = units_->FindAISlot(unitSlot);
  for (int32_t i = 0; index < 0 && i < kMaxAISlots; ++i) {
    if (slots[static_cast<size_t>(i)].unitIndex == -1) index = i;
  }
  if (index < 0) return -1;
  AIData& ai = slots[static_cast<size_t>(index)];
  // Deliberate: isStuckNotify is cleared with the rest, so no old slide time carries over to the new unit.
  ai.Free();
  ai.unitIndex = unitSlot;
  return index;
}

// Frees the whole slot, unlike ClearSlots, which drops only the unit binding.
void AIController::RemoveUnit(int32_t unitSlot) {
  if (units_ == nullptr) return;
  const int32_t index = units_->FindAISlot(unitSlot);
  if (index >= 0) units_->AISlots()[static_cast<size_t>(index)].Free();
}

// Timers and states stay as they were; AddUnit clears them when a slot is reused.
void AIController::ClearSlots() {
  if (units_ == nullptr) return;
  for (AIData& ai : units_->AISlots()) ai.unitIndex = -1;
}

bool AIController::HasFreeSlot() const {
  if (units_ == nullptr) return false;
  for (const AIData& ai : units_->AISlots()) {
    if (ai.unitIndex == -1) return true;
  }
  return false;
}

AIData* AIController::FindSlot(int32_t unitSlot) {
  if (units_ == nullptr) return nullptr;
  const int32_t index = units_->FindAISlot(unitSlot);
  return index >= 0 ? &units_->AISlots()[static_cast<size_t>(index)] : nullptr;
}

AIState AIController::GetAIState(int32_t unitSlot) const {
  if (units_ == nullptr) return AIState::Error;
  const int32_t index = units_->FindAISlot(unitSlot);
  return index >= 0 ? units_->AISlots()[static_cast<size_t>(index)].aiState : AIState::Error;
}

// Only the two dumb states restart; any other state returns false unchanged. Setting the path
// state to None makes the next Think start a fresh search from the unit's current tile.
bool AIController::RestartThinking(int32_t unitSlot) {
  AIData* ai = FindSlot(unitSlot);
  if (ai == nullptr ||
      (ai->aiState != AIState::DumbTraveling && ai->aiState != AIState::DumbWondering)) {
    return false;
  }
  ai->aiState = AIState::Thinking;
  ai->pathFinder.state = PathState::None;
  ai->desisionElapse = ai->pathFindElapse = ai->isStuckCount = ai->isStuckNotify = 0;
  return true;
}

// Each slot bound to an existing unit switches to wandering and Charge; outside boss mode the
// Boss's slot is skipped and keeps its states.
void AIController::AlertAll() {
  if (units_ == nullptr || level_ == nullptr) return;
  const bool bossMode = level_->gameMode == GameMode::Boss;
  const int32_t boss = level_->SpecialUnitSlot(SpecialUnit::Boss);
  for (AIData& ai : units_->AISlots()) {
    if (units_->GetUnit(ai.unitIndex) == nullptr) continue;
    if (ai.unitIndex == boss && !bossMode) continue;
    ai.aiState = AIState::DumbWondering;
    SetHighState(ai, AIHighState::Charge);
  }
}

// ---- Geometry on units ----

UnitState AIController::DirectionFromUnit(int32_t unitSlot, float x, float y) const {
  if (units_ == nullptr) return UnitState::None;
  const Unit* unit = units_->GetUnit(unitSlot);
  if (unit == nullptr) return UnitState::None;
  return ::DirectionToward(unit->x, unit->y, x, y);
}

// None when there is no Player; Steer passes it on and UpdateSlot turns it into LookingAround.
UnitState AIController::DirectionToPlayer(int32_t unitSlot) const {
  const Unit* player = PlayerUnit();
  if (player == nullptr) return UnitState::None;
  return DirectionFromUnit(unitSlot, player->x, player->y);
}

// Checks the unit's pixel box (its type's tileWidth by tileHeight from its top-left corner)
// against the tile's box on both axes, in 64-bit arithmetic. With 16-pixel tiles, a 16-wide unit
// at x 30 spans 30 to 45 and touches column 2, which spans 32 to 47.
bool AIController::UnitTouchesTile(const Unit* unit, GridPoint tile) const {
  if (unit == nullptr || unit->type == nullptr || map_ == nullptr) return false;
  const int64_t tw = map_->TileWidth();
  const int64_t th = map_->TileHeight();
  // Closed pixel ranges: they touch when an end of one lies inside the other.
  auto overlap = [](int64_t a0, int64_t aSize, int64_t b0, int64_t bSize) {
    const int64_t a1 = a0 + aSize - 1;
    const int64_t b1 = b0 + bSize - 1;
    auto inside = [](int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; };
    return inside(a0, b0, b1) || inside(a1, b0, b1) || inside(b0, a0, a1) || inside(b1, a0, a1);
  };
  return overlap(ToPixel(unit->x), unit->type->tileWidth, tile.x * tw, tw) &&
         overlap(ToPixel(unit->y), unit->type->tileHeight, tile.y * th, th);
}

// ---- Path search on this controller's map ----

void AIController::BeginSearch(PathFinder& finder) { ::BeginSearch(finder, NowMs()); }

// Without a map the search fails at once and keeps no nodes.
bool AIController::StepSearch(PathFinder& finder) {
  if (map_ == nullptr) {
    finder.state = PathState::FinishedFindNoPath;
    finder.ClearNodes();
    return false;
  }
  return ::StepSearch(finder, *map_, NowMs());
}

void AIController::RetargetPath(PathFinder& finder) {
  if (map_ != nullptr) ::RetargetPath(finder, *map_);
}

bool AIController::IsLineBlocked(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
  return map_ != nullptr && ::IsLineBlocked(*map_, x1, y1, x2, y2);
}

// Marks run from the last waypoint, which is the unit's own tile, toward the goal at index 0, the
// order in which the unit walks them.
void AIController::MarkPath(const PathFinder& finder) {
  for (auto it = finder.waypoints.rbegin(); it != finder.waypoints.rend(); ++it) {
    debugMarks_.Set(it->x, it->y, AIDebugMarks::kPath);
  }
}

// ---- The update ----

void AIController::Update(int32_t elapsedMs) {
  if (!Ready()) return;
  const Unit* player = PlayerUnit();
  hasPlayer_ = player != nullptr;
  // Computed once per update and shared by every slot's Think and SmartTravel.
  playerTile_ = hasPlayer_ ? GridPoint{ToPixel(player->x / static_cast<float>(map_->TileWidth())),
                                       ToPixel(player->y / static_cast<float>(map_->TileHeight()))}
                           : GridPoint{};
  const bool bossMode = level_->gameMode == GameMode::Boss;
  const int32_t boss = level_->SpecialUnitSlot(SpecialUnit::Boss);
  auto& slots = units_->AISlots();
  for (int32_t i = 0; i < kMaxAISlots; ++i) {
    AIData& ai = slots[static_cast<size_t>(i)];
    if (ai.unitIndex == -1) continue;
    // The Boss's phase timer advances before its own slot update, so the volley in UpdateSlot acts
    // on this step's high state.
    if (ai.unitIndex == boss) {
      if (!bossMode) continue;  // outside the boss fight the Boss stands whatever its states
      UpdateBoss(elapsedMs, i);
    }
    // Dying units keep their slot but are no longer steered.
    if (ai.unitIndex == -1 || units_->IsUnitDying(ai.unitIndex)) continue;
    Unit* unit = units_->GetUnit(ai.unitIndex);
    if (unit == nullptr) continue;
    UpdateSlot(i, ai, *unit, elapsedMs);
  }
}

// The volley runs first. A high state with no movement bits leaves the low-level state untouched,
// including Firing; one that moves turns a leftover Firing into None, so RunState's None case puts
// the unit into DumbTraveling.
void AIController::UpdateSlot(int32_t aiSlot, AIData& ai, Unit& unit, int32_t elapsedMs) {
  const UnitState savedDirection = unit.state;
  if (HasFireBit(ai.aiHighState)) RunVolley(aiSlot, ai, unit);
  if (!RunsLowLevel(ai.aiHighState)) return;
  if (ai.aiState == AIState::Firing) ai.aiState = AIState::None;
  RunState(ai, unit, elapsedMs);
  // A step that left the unit with no direction gets its previous direction back and falls into
  // LookingAround with cleared counters.
  if (unit.state == UnitState::None) {
    unit.state = savedDirection;
    ai.aiState = AIState::LookingAround;
    ai.desisionElapse = ai.isStuckCount = ai.isStuckNotify = 0;
  }
}

void AIController::RunState(AIData& ai, Unit& unit, int32_t elapsedMs) {
  switch (ai.aiState) {
    case AIState::None:
      ai.aiState = AIState::DumbTraveling;
      ai.isStuckNotify = ai.isStuckCount = ai.desisionElapse = 0;
      break;
    case AIState::Thinking: Think(ai, unit, elapsedMs); break;
    case AIState::SmartTraveling: SmartTravel(ai, unit, elapsedMs); break;
    case AIState::DumbTraveling: DumbTravel(ai, unit, elapsedMs); break;
    case AIState::DumbWondering: Wonder(ai, unit, elapsedMs); break;
    case AIState::LookingAround: LookAround(ai, unit, elapsedMs); break;
    default: break;  // Error; Firing was made None before
  }
}

// Works in two phases: the first decision after a reset only seeds the search, with the start at
// the unit's tile and the goal at the Player's tile. Each later decision advances the search by
// one StepSearch call until it succeeds or finds no path. With no Player the unit goes straight to
// DumbTraveling.
void AIController::Think(AIData& ai, Unit& unit, int32_t elapsedMs) {
  if (!Decide(ai, elapsedMs, kThinkPeriodMs)) return;
  PathFinder& finder = ai.pathFinder;
  if (finder.state == PathState::None) {
    finder.start = TileOf(unit);
    if (!hasPlayer_) {
      finder.state = PathState::FinishedFindNoPath;
      ai.aiState = AIState::DumbTraveling;
      ai.isStuckCount = ai.isStuckNotify = 0;
      return;
    }
    finder.goal = playerTile_;
    if (debugEnabled) debugMarks_.Clear();
    BeginSearch(finder);
    return;
  }
  if (finder.state != PathState::Finding) return;
  StepSearch(finder);
  if (finder.state == PathState::FinishedFindScuccess) {
    ai.aiState = AIState::SmartTraveling;
    ai.pathFindElapse = ai.desisionElapse = 0;
    finder.state = PathState::Traveling;
    if (debugEnabled) MarkPath(finder);
    // The step after the unit's own tile, which is the last waypoint.
    finder.cursor = static_cast<int32_t>(finder.waypoints.size()) - 2;
    // With one waypoint the cursor is 0, its only waypoint; with none it stays negative.
    if (finder.cursor < 0) finder.cursor = static_cast<int32_t>(finder.waypoints.size()) - 1;
  } else if (finder.state == PathState::FinishedFindNoPath) {
    ai.aiState = AIState::DumbWondering;
    ai.desisionElapse = ai.isStuckCount = ai.isStuckNotify = 0;
  }
}

// pathFindElapse counts time since the last waypoint was reached and carries across decisions; a
// unit that touches no waypoint for more than kWaypointTimeoutMs drops to DumbTraveling.
void AIController::SmartTravel(AIData& ai, Unit& unit, int32_t elapsedMs) {
  ai.desisionElapse += elapsedMs;
  ai.pathFindElapse += elapsedMs;
  if (ai.desisionElapse <= kSmartTravelPeriodMs) return;
  ai.desisionElapse = 0;
  PathFinder& finder = ai.pathFinder;
  const Waypoint* atStart = finder.CursorWaypoint();
  const bool hadCursor = atStart != nullptr;
  const Waypoint heading = hadCursor ? *atStart : Waypoint{};

  // The goal follows the Player's tile, and RetargetPath reworks the current path without a new
  // search in Think.
  if (hasPlayer_ && !(playerTile_ == finder.goal)) {
    finder.goal = playerTile_;
    RetargetPath(finder);
    if (debugEnabled) {
      debugMarks_.Clear();
      MarkPath(finder);
    }
  }
  bool touched = false;
  if (const Waypoint* cursor = finder.CursorWaypoint();
      cursor != nullptr && UnitTouchesTile(&unit, *cursor)) {
    touched = true;
    if (debugEnabled) debugMarks_.Set(cursor->x, cursor->y, AIDebugMarks::kPath);
    ai.pathFindElapse = 0;
    // The cursor counts down toward index 0, the goal; going below 0 means the goal was reached,
    // and the unit returns to heading straight for the Player.
    --finder.cursor;
    if (finder.cursor < 0) {
      ai.aiState = AIState::DumbTraveling;
      finder.state = PathState::FinshedTraveling;
      return;
    }
    if (debugEnabled) {
      const Waypoint& next = finder.waypoints[static_cast<size_t>(finder.cursor)];
      debugMarks_.Set(next.x, next.y, AIDebugMarks::kCursor);
    }
  }
  // hadCursor is false when the path had no valid waypoint as this decision began.
  if (!finder.HasCursor() || !hadCursor || (!touched && ai.pathFindElapse > kWaypointTimeoutMs)) {
    ai.pathFindElapse = 0;
    ai.aiState = AIState::DumbTraveling;
    finder.state = PathState::FinshedTraveling;
    return;
  }
  // It steers for the waypoint it had when the decision began, even
  // one it has just reached; the next decision turns it toward the new one.
  const float tileX = unit.x / static_cast<float>(map_->TileWidth());
  const float tileY = unit.y / static_cast<float>(map_->TileHeight());
  Steer(unit, ::DirectionToward(tileX, tileY, static_cast<float>(heading.x),
                                static_cast<float>(heading.y)));
}

// Re-aims at the Player on each 100 ms decision; once isStuckCount passes kStuckCountLimit, it
// restarts Think to find a real path.
void AIController::DumbTravel(AIData& ai, Unit& unit, int32_t elapsedMs) {
  if (Decide(ai, elapsedMs, kDumbTravelPeriodMs)) Steer(unit, DirectionToPlayer(ai.unitIndex));
  if (ai.isStuckCount > kStuckCountLimit) RestartThinking(ai.unitIndex);
}

void AIController::Wonder(AIData& ai, Unit& unit, int32_t elapsedMs) {
  // Retreat and Standoff only wait out kWonderCalmPeriodMs and then switch the high state to
  // Charge, leaving the low state alone; later steps take the branch below.
  if (ai.aiHighState == AIHighState::Retreat || ai.aiHighState == AIHighState::Standoff) {
    if (Decide(ai, elapsedMs, kWonderCalmPeriodMs)) ai.aiHighState = AIHighState::Charge;
    return;
  }
  ai.desisionElapse += elapsedMs;
  // The give-up timer shares desisionElapse, so it counts from the last reset, such as the contact
  // or failed search that started the wandering.
  if (ai.desisionElapse > kWonderGiveUpMs) {
    // The restart clears the path state and counters, yet it heads
    // straight for the Player rather than thinking.
    RestartThinking(ai.unitIndex);
    ai.aiState = AIState::DumbTraveling;
  } else if (ai.isStuckCount > kStuckCountLimit) {
    // A random right-angle turn with the counts cleared, so each turn takes two more stuck counts.
    ai.isStuckNotify = ai.isStuckCount = 0;
    Steer(unit, TurnRightAngle(unit.state));
  }
}

// Turns 45 degrees on each 50 ms decision; isStuckCount doubles as the turn counter, and after 21
// turns, more than kLookAroundTurns, the unit heads for the Player again.
void AIController::LookAround(AIData& ai, Unit& unit, int32_t elapsedMs) {
  if (!Decide(ai, elapsedMs, kLookAroundPeriodMs)) return;
  Steer(unit, TurnCounterClockwise(unit.state));
  ai.desisionElapse = 0;
  ++ai.isStuckCount;
  ai.isStuckNotify = 0;
  if (ai.isStuckCount > kLookAroundTurns) {
    ai.aiState = AIState::DumbTraveling;
    ai.isStuckCount = 0;
  }
}

// ---- The boss ----

bool AIController::BossNearPlayer(const Unit& boss) const {
  const Unit* player = PlayerUnit();
  if (player == nullptr) return false;
  // "Near" is measured in pixels between the top-left corners.
  return ::ChebyshevDistance({ToPixel(boss.x), ToPixel(boss.y)},
                             {ToPixel(player->x), ToPixel(player->y)}) < kBossNearPixels;
}

// Switches phases on time in state: Dormant moves after 1 s to Standoff when near the Player,
// otherwise to Charge. Charge goes to Fire after 5 s, Fire back to Charge after 3 s, Standoff to
// Charge after 2 s, and Retreat to Standoff after 2 s. FireMinions calls it with kBossEndFireMs,
// which passes every limit in one call.
void AIController::UpdateBoss(int32_t elapsedMs, int32_t aiSlot) {
  if (units_ == nullptr || aiSlot < 0 || aiSlot >= kMaxAISlots) return;
  AIData& ai = units_->AISlots()[static_cast<size_t>(aiSlot)];
  Unit* boss = units_->GetUnit(ai.unitIndex);
  if (boss == nullptr) return;
  // Records the high state before this step's switch, for display.
  shownHighState_ = ai.aiHighState;
  ai.timeInState += elapsedMs;
  const int32_t t = ai.timeInState;
  switch (ai.aiHighState) {
    case AIHighState::Dormant:
      if (t > kBossDormantMs) {
        SetHighState(ai, BossNearPlayer(*boss) ? AIHighState::Standoff : AIHighState::Charge);
      }
      break;
    case AIHighState::Charge:
      if (t > kBossChargeMs) {
        SetHighState(ai, AIHighState::Fire);
        // Boss3's round starts at counter 1, its first direction.
        volleyCounter_ = 1;
      }
      break;
    case AIHighState::Fire:
      if (t > kBossFireMs) SetHighState(ai, AIHighState::Charge);
      break;
    case AIHighState::Standoff: {
      const Unit* player = PlayerUnit();
      if (player == nullptr) {
        SetHighState(ai, AIHighState::Dormant);
        break;
      }
      // The arguments run from the Player to the Boss, so the Boss is steered away from the
      // Player.
      if (BossNearPlayer(*boss)) Steer(*boss, ::DirectionToward(player->x, player->y, boss->x, boss->y));
      if (t > kBossStandoffMs) SetHighState(ai, AIHighState::Charge);
      break;
    }
    case AIHighState::Retreat:
      if (t > kBossRetreatMs) SetHighState(ai, AIHighState::Standoff);
      break;
  }
}

// Runs on every update while the high state has the fire bit, and aiState Firing records that the
// volley has begun. Boss1 and Boss4 fire once. Boss2 fires the diagonals, and after 500 ms in
// state fires the four straight directions, then sets timeInState to 10000, past every phase limit
// in UpdateBoss.
void AIController::RunVolley(int32_t aiSlot, AIData& ai, Unit& boss) {
  if (boss.type == nullptr) return;
  const int32_t h = boss.type->tileHeight;
  const bool firing = ai.aiState == AIState::Firing;
  switch (boss.type->aiType) {
    case AIType::Boss1: {
      if (firing) return;
      // Offsets are fractions of the Boss's height: a 64-high Boss spawns Boss1's pair at 16 and
      // 48 pixels below its top.
      const Minion volley[] = {{"enemy9.uni", h / 4, UnitState::MoveDown, true},
                               {"enemy9.uni", 3 * (h / 4), UnitState::MoveDown, true}};
      FireMinions(aiSlot, ai, boss, volley, 2);
      return;
    }
    case AIType::Boss2: {
      if (!firing) {
        const Minion volley[] = {{"firebossworm.uni", h / 2, UnitState::MoveUpLeft, false},
                                 {"firebossworm.uni", h / 2, UnitState::MoveUpRight, false},
                                 {"firebossworm.uni", h / 2, UnitState::MoveDownLeft, false},
                                 {"firebossworm.uni", h / 2, UnitState::MoveDownRight, false}};
        FireMinions(aiSlot, ai, boss, volley, 4);
      } else if (ai.timeInState > kBoss2SecondVolleyMs) {
        ai.timeInState = kBossVolleyDoneMs;
        const Minion volley[] = {{"firebossworm.uni", h / 2, UnitState::MoveLeft, false},
                                 {"firebossworm.uni", h / 2, UnitState::MoveRight, false},
                                 {"firebossworm.uni", h / 2, UnitState::MoveDown, false},
                                 {"firebossworm.uni", h / 2, UnitState::MoveUp, false}};
        FireMinions(aiSlot, ai, boss, volley, 4);
      }
      return;
    }
    case AIType::Boss3: {
      // Boss3 fires one worm as the phase starts, then one more every 300 ms as volleyCounter_
      // steps from 2 to 16, each turned one direction further, for 16 worms in all; counter 0
      // marks the round as done.
      if (firing) {
        if (ai.timeInState <= kBoss3VolleyMs || volleyCounter_ == 0) return;
        ai.timeInState = 0;
        ++volleyCounter_;
        if (volleyCounter_ > kBoss3VolleyCount) {
          ai.timeInState = kBossVolleyDoneMs;
          volleyCounter_ = 0;
          return;
        }
      }
      const Minion worm{"firebossworm.uni", h / 2, Boss3Direction(volleyCounter_), false};
      FireMinions(aiSlot, ai, boss, &worm, 1);
      return;
    }
    case AIType::Boss4: {
      if (firing) return;
      const Minion minion{"enemy5.uni", h / 4, UnitState::MoveDown, true};
      FireMinions(aiSlot, ai, boss, &minion, 1);
      return;
    }
    default:
      return;
  }
}

// Each minion is spawned horizontally centred on the Boss, offsetY below its top, and owned by the
// Boss. When a minion needs an AI slot and none is free, the volley stops and UpdateBoss ends the
// phase; minions already spawned stay. A failed CreateUnit skips only that minion, and the Boss
// still counts as firing.
void AIController::FireMinions(int32_t aiSlot, AIData& ai, Unit& boss, const Minion* minions,
                               int32_t count) {
  const int32_t bossSlot = ai.unitIndex;
  const int32_t w = boss.type->tileWidth;
  for (int32_t i = 0; i < count; ++i) {
    const Minion& minion = minions[i];
    if (minion.needsSlot && !HasFreeSlot()) {
      UpdateBoss(kBossEndFireMs, aiSlot);  // no room for another driven unit: the fire phase ends
      return;
    }
    ai.aiState = AIState::Firing;
    Steer(boss, UnitState::Firing);
    int32_t slot = -1;
    if (!units_->CreateUnit(minion.file, slot)) continue;
    Unit* unit = units_->GetUnit(slot);
    if (unit == nullptr || unit->type == nullptr) continue;
    unit->ownerUnit = bossSlot;
    // Integer halves: a 64-wide Boss and a 16-wide minion put the minion 32 - 8 = 24 pixels right
    // of the Boss's x.
    unit->x = boss.x + static_cast<float>(w / 2 - unit->type->tileWidth / 2);
    unit->y = boss.y + static_cast<float>(minion.offsetY);
    // A new unit has not moved: a push-back in its first step keeps it in place.
    unit->lastX = unit->x;
    unit->lastY = unit->y;
    if (minion.state != UnitState::None) Steer(*unit, minion.state);
    if (minion.needsSlot) {
      const int32_t index = AddUnit(slot);
      // Driven minions start in Charge rather than the dormant state of a fresh slot.
      if (index >= 0) units_->AISlots()[static_cast<size_t>(index)].aiHighState = AIHighState::Charge;
    }
  }
}

// ---- Contacts ----

void AIController::OnAIContact(int32_t unitA, int32_t unitB) {
  // Of the two touching units, the one nearer the Player charges and the other retreats; ties go
  // to unitA, and squared distances are enough to compare. A unit without an AI slot keeps its
  // states and direction.
  if (units_ == nullptr) return;
  Unit* a = units_->GetUnit(unitA);
  Unit* b = units_->GetUnit(unitB);
  if (a == nullptr || b == nullptr) return;
  bool aFirst = true;  // without a Player the first of the pair charges
  if (const Unit* player = PlayerUnit()) {
    auto distance2 = [player](const Unit& u) {
      const float dx = u.x - player->x;
      const float dy = u.y - player->y;
      return dx * dx + dy * dy;
    };
    aFirst = distance2(*a) <= distance2(*b);
  }
  const int32_t firstSlot = aFirst ? unitA : unitB;
  const int32_t secondSlot = aFirst ? unitB : unitA;
  Unit& first = aFirst ? *a : *b;
  Unit& second = aFirst ? *b : *a;
  AIData* firstAI = FindSlot(firstSlot);
  AIData* secondAI = FindSlot(secondSlot);
  if (firstAI != nullptr) {
    firstAI->aiState = AIState::DumbTraveling;
    SetHighState(*firstAI, AIHighState::Charge);
    firstAI->desisionElapse = 0;
  }
  if (secondAI != nullptr) {
    secondAI->aiState = AIState::DumbWondering;
    SetHighState(*secondAI, AIHighState::Retreat);
    secondAI->desisionElapse = 0;
  }
  // The retreating unit takes the opposite of the charger's direction to the Player, not a
  // direction from its own position.
  const UnitState toPlayer = DirectionToPlayer(firstSlot);
  if (firstAI != nullptr) Steer(first, toPlayer);
  if (secondAI != nullptr) Steer(second, OppositeDirection(toPlayer));
}
