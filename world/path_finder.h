#pragma once
// The A* path search of one AI slot over the 100 x 100 tile grid, the path it
// builds (a list of waypoint tiles from the goal back to the start), and the
// grid geometry the AI steers by. The search keeps the game's own rules to the
// letter (neighbour order, costs, estimate, tie-breaking, footprint, node
// limit): the levels' feel depends on the paths coming out exactly so.
#include <cstdint>
#include <string_view>
#include <vector>

#include "world/object_type.h"

class Map;
class WorldServices;

inline constexpr int32_t kPathGridSize = 100;       // columns and rows of the search grid
inline constexpr int32_t kPathNodeLimit = 200;      // open + closed nodes before giving up
inline constexpr uint32_t kPathStepIntervalMs = 50; // at most one search run per interval
inline constexpr uint32_t kPathFirstStepLeadMs = 101;  // makes the first run due at once
inline constexpr int32_t kPathStraightCost = 10;
inline constexpr int32_t kPathDiagonalCost = 14;

enum class PathState : int32_t {
  None = 0, Finding, FinishedFindScuccess, FinishedFindNoPath, Traveling, FinshedTraveling,
};
inline constexpr int32_t kPathStateCount = 6;
std::string_view PathStateName(PathState state);  // empty outside the table

enum class PathNodeState : int32_t { Open = 1, Closed = 2, OnPath = 3, Blocked = 4 };

struct GridPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const GridPoint&, const GridPoint&) = default;
};

using Waypoint = GridPoint;

struct PathNode {
  PathNodeState state = PathNodeState::Open;
  int32_t x = 0;
  int32_t y = 0;
  int32_t g = 0;  // cost from the start
  int32_t h = 0;  // estimate to the goal
  int32_t f = 0;  // g + h
};

// One slot's search state and path. Both lists keep creation order; the
// cursor and the best node are indices into them, -1 for none.
class PathFinder {
 public:
  PathFinder() { Clear(); }

  // Cursor none, state None, waypoints and nodes gone, time 0, counts 0.
  void Clear();
  // Nodes gone, time 0, counts 0, best none; the waypoints stay.
  void ClearNodes();

  int32_t openCount = 0;
  int32_t closedCount = 0;
  GridPoint start;
  GridPoint goal;
  PathState state = PathState::None;
  std::vector<Waypoint> waypoints;  // first = goal end, last = start tile
  std::vector<PathNode> nodes;
  int32_t best = -1;
  uint32_t lastStepTime = 0;
  int32_t cursor = -1;  // waypoint the unit heads for

  bool HasCursor() const {
    return cursor >= 0 && cursor < static_cast<int32_t>(waypoints.size());
  }
  const Waypoint* CursorWaypoint() const { return HasCursor() ? &waypoints[static_cast<size_t>(cursor)] : nullptr; }
};

// ---- Grid geometry ----

int32_t ChebyshevDistance(GridPoint a, GridPoint b);
// Degrees in [0, 360) of the vector from point 2 to point 1; -1 for a zero vector.
float AngleBetween(float x1, float y1, float x2, float y2);
// The move state of an angle from AngleBetween; a border angle belongs to the
// lower sector; -1 and anything outside the sectors give moveleft.
UnitState DirectionForAngle(float degrees);
// The move state that leads from point 1 toward point 2 (screen y grows downward).
UnitState DirectionToward(float x1, float y1, float x2, float y2);
// The reverse move state; none for anything that is not a move state.
UnitState OppositeDirection(UnitState state);

// ---- The search, the path and the line of sight ----

// A cell that stops the search: an obstruction tile in it, door layer included.
// An index outside the grid holds none.
bool CellIndexHoldsObstruction(const Map& map, int32_t index);
bool CellHoldsObstruction(const Map& map, int32_t x, int32_t y);

// The time the search's gate runs on: the services' clock, wrapped to 32 bits
// as the game's system time is; 0 without services.
uint32_t SearchTimeMs(WorldServices* services);

// Starts a search from start to goal (both set beforehand) at the given time.
void BeginSearch(PathFinder& finder, uint32_t nowMs);
// Runs the whole search when due and builds the path. True when nothing was due,
// when the path was built, or when the search ran out of nodes; false when it
// was not searching or the path could not be walked back.
bool StepSearch(PathFinder& finder, const Map& map, uint32_t nowMs);
// Fits the remaining path to a goal that has moved (goal already set).
void RetargetPath(PathFinder& finder, const Map& map);
// True when an obstruction lies on the grid walk from (x2, y2) toward (x1, y1),
// the end cell (x1, y1) itself excluded.
bool IsLineBlocked(const Map& map, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
