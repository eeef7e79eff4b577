#pragma once
// The enemy and boss AI: drives the 8 AI slots that the unit manager holds.
// It only chooses each driven unit's direction (its UnitState) and its AI
// states; the unit update moves the units. The clock comes from the world
// services, random numbers from RandomInt, new units from the unit manager.
#include <array>
#include <cstdint>

#include "world/ai_hooks.h"
#include "world/path_finder.h"
#include "world/unit.h"

class Level;
class Map;
class WorldServices;

// The AI debug view's marks, one a cell.
// Deliberate: kept beside the map, not in its overlay layer, so no mark reaches a map file the editor saves.
class AIDebugMarks {
 public:
  static constexpr uint8_t kNone = 0;
  static constexpr uint8_t kPath = 3;    // a waypoint of a found or reached path
  static constexpr uint8_t kCursor = 4;  // the waypoint a unit heads for

  void Clear() { marks_.fill(kNone); }
  void Set(int32_t x, int32_t y, uint8_t mark);  // nothing outside the grid
  uint8_t At(int32_t x, int32_t y) const;        // kNone outside the grid
  int32_t Count(uint8_t mark) const;

 private:
  std::array<uint8_t, kPathGridSize * kPathGridSize> marks_{};
};

// Decision periods and limits of the AI's states (milliseconds unless noted).
inline constexpr int32_t kThinkPeriodMs = 50;
inline constexpr int32_t kSmartTravelPeriodMs = 50;
inline constexpr int32_t kWaypointTimeoutMs = 5000;
inline constexpr int32_t kDumbTravelPeriodMs = 100;
inline constexpr int32_t kWonderCalmPeriodMs = 400;
inline constexpr int32_t kWonderGiveUpMs = 6000;
inline constexpr int32_t kLookAroundPeriodMs = 50;
inline constexpr int32_t kLookAroundTurns = 20;  // more than this many turns ends it
inline constexpr int32_t kStuckCountLimit = 1;   // more than this many stuck counts acts
inline constexpr int32_t kBossDormantMs = 1000;
inline constexpr int32_t kBossChargeMs = 5000;
inline constexpr int32_t kBossFireMs = 3000;
inline constexpr int32_t kBossStandoffMs = 2000;
inline constexpr int32_t kBossRetreatMs = 2000;
inline constexpr int32_t kBossNearPixels = 15;        // Chebyshev, below this is near
inline constexpr int32_t kBossEndFireMs = 100000;     // elapsed time that ends a fire phase
inline constexpr int32_t kBossVolleyDoneMs = 10000;   // timeinstate that ends it next update
inline constexpr int32_t kBoss2SecondVolleyMs = 500;
inline constexpr int32_t kBoss3VolleyMs = 300;
inline constexpr int32_t kBoss3VolleyCount = 16;

class AIController final : public AIHooks {
 public:
  AIController() = default;
  AIController(const AIController&) = delete;
  AIController& operator=(const AIController&) = delete;

  // The links the game gives it before Init; services may be null (no clock: time 0).
  void SetLinks(UnitManager* units, Level* level, WorldServices* services);
  // Grid 100 x 100 and the map of the level.
  void Init();

  // One AI step over the 8 slots; the unit update calls it first in every step.
  void Update(int32_t elapsedMs) override;

  // Slot upkeep. AddUnit binds an existing unit to the first free slot (None,
  // dormant, every timer, count and the path emptied) and returns the slot or -1.
  int32_t AddUnit(int32_t unitSlot) override;
  void RemoveUnit(int32_t unitSlot) override;
  void ClearSlots() override;  // marks all 8 free, other fields untouched
  bool HasFreeSlot() const override;
  AIData* FindSlot(int32_t unitSlot) override;
  AIState GetAIState(int32_t unitSlot) const override;  // Error when the unit has no slot
  bool RestartThinking(int32_t unitSlot);
  void AlertAll() override;
  void OnAIContact(int32_t unitA, int32_t unitB) override;
  void UpdateBoss(int32_t elapsedMs, int32_t aiSlot);


  // Geometry, as the game's other rules call it.
  static int32_t ChebyshevDistance(GridPoint a, GridPoint b) { return ::ChebyshevDistance(a, b); }
  static float AngleBetween(float x1, float y1, float x2, float y2) {
    return ::AngleBetween(x1, y1, x2, y2);
  }
  static UnitState DirectionToward(float x1, float y1, float x2, float y2) {
    return ::DirectionToward(x1, y1, x2, y2);
  }
  UnitState DirectionFromUnit(int32_t unitSlot, float x, float y) const;
  UnitState DirectionToPlayer(int32_t unitSlot) const;
  bool UnitTouchesTile(const Unit* unit, GridPoint tile) const;

  // The path search on this controller's map and clock.
  void BeginSearch(PathFinder& finder);
  bool StepSearch(PathFinder& finder);
  void RetargetPath(PathFinder& finder);
  bool IsLineBlocked(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;

  bool debugEnabled = false;
  AIHighState ShownHighState() const { return shownHighState_; }
  int32_t VolleyCounter() const { return volleyCounter_; }
  const AIDebugMarks& DebugMarks() const { return debugMarks_; }
  AIDebugMarks& DebugMarks() { return debugMarks_; }
  int32_t Rows() const { return rows_; }
  int32_t Columns() const { return columns_; }

 private:
  struct Minion;

  bool Ready() const;
  uint32_t NowMs() const;
  const Unit* PlayerUnit() const;
  GridPoint TileOf(const Unit& unit) const;
  void UpdateSlot(int32_t aiSlot, AIData& ai, Unit& unit, int32_t elapsedMs);
  void RunState(AIData& ai, Unit& unit, int32_t elapsedMs);
  void Think(AIData& ai, Unit& unit, int32_t elapsedMs);
  void SmartTravel(AIData& ai, Unit& unit, int32_t elapsedMs);
  void DumbTravel(AIData& ai, Unit& unit, int32_t elapsedMs);
  void Wonder(AIData& ai, Unit& unit, int32_t elapsedMs);
  void LookAround(AIData& ai, Unit& unit, int32_t elapsedMs);
  void RunVolley(int32_t aiSlot, AIData& ai, Unit& boss);
  void FireMinions(int32_t aiSlot, AIData& ai, Unit& boss, const Minion* minions, int32_t count);
  bool BossNearPlayer(const Unit& boss) const;
  void MarkPath(const PathFinder& finder);

  int32_t rows_ = 0;
  int32_t columns_ = 0;
  Map* map_ = nullptr;
  UnitManager* units_ = nullptr;
  Level* level_ = nullptr;
  WorldServices* services_ = nullptr;
  AIHighState shownHighState_ = AIHighState::Dormant;
  int32_t volleyCounter_ = 0;
  AIDebugMarks debugMarks_;

  // The Player's tile for the update in progress.
  bool hasPlayer_ = false;
  GridPoint playerTile_;
};
