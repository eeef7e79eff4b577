#include "world/path_finder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "world/map.h"
#include "world/world_services.h"

namespace {

constexpr std::string_view kPathStateNames[kPathStateCount] = {
    "None", "Finding", "FinishedFindScuccess", "FinishedFindNoPath", "Traveling",
    "FinshedTraveling",
};

// The estimate overestimates on diagonals; the game's paths are shaped by it.
int32_t Estimate(GridPoint from, GridPoint goal) {
  return kPathStraightCost * (std::abs(goal.x - from.x) + std::abs(goal.y - from.y));
}

bool InGrid(int32_t x, int32_t y) {
  return x >= 0 && x < kPathGridSize && y >= 0 && y < kPathGridSize;
}

// The cell, its right neighbour and the one below: the room a unit needs. The
// right neighbour of the last column is the next row's first cell, as the game
// has it.
bool FootprintBlocked(const Map& map, int32_t x, int32_t y) {
  const int32_t index = y * kPathGridSize + x;
  return CellIndexHoldsObstruction(map, index) || CellIndexHoldsObstruction(map, index + 1) ||
         CellIndexHoldsObstruction(map, index + kPathGridSize);
}

int32_t FindNode(const PathFinder& finder, int32_t x, int32_t y) {
  for (size_t i = 0; i < finder.nodes.size(); ++i) {
    if (finder.nodes[i].x == x && finder.nodes[i].y == y) return static_cast<int32_t>(i);
  }
  return -1;
}

// The open node of smallest F; among equals the earliest created.
int32_t SelectBest(const PathFinder& finder) {
  int32_t best = -1;
  for (size_t i = 0; i < finder.nodes.size(); ++i) {
    const PathNode& node = finder.nodes[i];
    if (node.state != PathNodeState::Open) continue;
    if (best < 0 || node.f < finder.nodes[static_cast<size_t>(best)].f) {
      best = static_cast<int32_t>(i);
    }
  }
  return best;
}

void Expand(PathFinder& finder, const Map& map, const PathNode parent) {
  for (int32_t dy = -1; dy <= 1; ++dy) {
    for (int32_t dx = -1; dx <= 1; ++dx) {
      if (dx == 0 && dy == 0) continue;
      const int32_t x = parent.x + dx;
      const int32_t y = parent.y + dy;
      if (!InGrid(x, y)) continue;
      const int32_t newG =
          parent.g + ((dx != 0 && dy != 0) ? kPathDiagonalCost : kPathStraightCost);
      const int32_t existing = FindNode(finder, x, y);
      if (existing >= 0) {
        // A cheaper way in lowers the cost only: closed stays closed, blocked stays blocked.
        PathNode& node = finder.nodes[static_cast<size_t>(existing)];
        if (newG < node.g) {
          node.g = newG;
          node.f = node.h + newG;
        }
        continue;
      }
      PathNode node;
      node.x = x;
      node.y = y;
      node.g = newG;
      node.h = Estimate({x, y}, finder.goal);
      node.f = node.g + node.h;
      if (FootprintBlocked(map, x, y)) {
        node.state = PathNodeState::Blocked;
        ++finder.closedCount;
      } else {
        node.state = PathNodeState::Open;
        ++finder.openCount;
      }
      finder.nodes.push_back(node);
    }
  }
}

// The closed neighbour of the current tile with the smallest G, then F, then
// the earliest created; -1 when none.
int32_t NextPathNode(const PathFinder& finder, GridPoint current) {
  int32_t pick = -1;
  for (size_t i = 0; i < finder.nodes.size(); ++i) {
    const PathNode& node = finder.nodes[i];
    if (node.state != PathNodeState::Closed) continue;
    if (ChebyshevDistance({node.x, node.y}, current) != 1) continue;
    if (pick < 0) {
      pick = static_cast<int32_t>(i);
      continue;
    }
    const PathNode& chosen = finder.nodes[static_cast<size_t>(pick)];
    if (node.g < chosen.g || (node.g == chosen.g && node.f < chosen.f)) {
      pick = static_cast<int32_t>(i);
    }
  }
  return pick;
}

bool BuildPath(PathFinder& finder) {
  PathNode& goalNode = finder.nodes[static_cast<size_t>(finder.best)];
  goalNode.state = PathNodeState::OnPath;
  finder.waypoints.push_back({goalNode.x, goalNode.y});
  GridPoint current{goalNode.x, goalNode.y};
  for (;;) {
    const int32_t next = NextPathNode(finder, current);
    if (next < 0) {
      finder.state = PathState::FinishedFindNoPath;
      finder.ClearNodes();  // the waypoints built so far stay until the next Clear
      return false;
    }
    PathNode& node = finder.nodes[static_cast<size_t>(next)];
    node.state = PathNodeState::OnPath;
    current = {node.x, node.y};
    finder.waypoints.push_back(current);
    if (current == finder.start) {
      finder.ClearNodes();
      finder.cursor = 0;  // the AI moves it to the first step after the unit's tile
      return true;
    }
  }
}

GridPoint StepFor(UnitState direction) {
  switch (direction) {
    case UnitState::MoveUpLeft: return {-1, -1};
    case UnitState::MoveUp: return {0, -1};
    case UnitState::MoveUpRight: return {1, -1};
    case UnitState::MoveRight: return {1, 0};
    case UnitState::MoveDownRight: return {1, 1};
    case UnitState::MoveDown: return {0, 1};
    case UnitState::MoveDownLeft: return {-1, 1};
    default: return {-1, 0};  // moveleft
  }
}

}  // namespace

std::string_view PathStateName(PathState state) {
  const auto i = static_cast<int32_t>(state);
  return (i >= 0 && i < kPathStateCount) ? kPathStateNames[i] : std::string_view{};
}

void PathFinder::Clear() {
  cursor = -1;
  state = PathState::None;
  waypoints.clear();
  ClearNodes();
}

void PathFinder::ClearNodes() {
  lastStepTime = 0;
  openCount = 0;
  closedCount = 0;
  nodes.clear();
  best = -1;
}

// ---- Geometry ----

int32_t ChebyshevDistance(GridPoint a, GridPoint b) {
  return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
}

float AngleBetween(float x1, float y1, float x2, float y2) {
  const float dx = x1 - x2;
  const float dy = y1 - y2;
  if (dx == 0.0f && dy == 0.0f) return -1.0f;
  if (dx == 0.0f) return dy > 0.0f ? 90.0f : 270.0f;
  if (dy == 0.0f) return dx > 0.0f ? 0.0f : 180.0f;
  // Both signs matter: a plain arc tangent of dy / dx would lose the quadrant.
  double degrees = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 180.0 /
                   std::numbers::pi;
  if (dy < 0.0f) degrees += 360.0;
  return static_cast<float>(degrees);
}

UnitState DirectionForAngle(float a) {
  struct Sector {
    float low, high;
    UnitState state;
  };
  // Both ends inclusive: a border belongs to the earlier row.
  static constexpr Sector kSectors[] = {
      {22.5f, 67.5f, UnitState::MoveUpLeft},     {67.5f, 112.5f, UnitState::MoveUp},
      {112.5f, 157.5f, UnitState::MoveUpRight},  {157.5f, 202.5f, UnitState::MoveRight},
      {202.5f, 247.5f, UnitState::MoveDownRight}, {247.5f, 292.5f, UnitState::MoveDown},
      {292.5f, 337.5f, UnitState::MoveDownLeft},
  };
  for (const Sector& sector : kSectors) {
    if (a >= sector.low && a <= sector.high) return sector.state;
  }
  return UnitState::MoveLeft;
}

UnitState DirectionToward(float x1, float y1, float x2, float y2) {
  return DirectionForAngle(AngleBetween(x1, y1, x2, y2));
}

UnitState OppositeDirection(UnitState state) {
  switch (state) {
    case UnitState::MoveUp: return UnitState::MoveDown;
    case UnitState::MoveDown: return UnitState::MoveUp;
    case UnitState::MoveUpLeft: return UnitState::MoveDownRight;
    case UnitState::MoveDownRight: return UnitState::MoveUpLeft;
    case UnitState::MoveUpRight: return UnitState::MoveDownLeft;
    case UnitState::MoveDownLeft: return UnitState::MoveUpRight;
    case UnitState::MoveLeft: return UnitState::MoveRight;
    case UnitState::MoveRight: return UnitState::MoveLeft;
    default: return UnitState::None;
  }
}

// ---- Search ----

bool CellIndexHoldsObstruction(const Map& map, int32_t index) {
  if (index < 0 || index >= kPathGridSize * kPathGridSize) return false;
  return map.FindTileInCell(index, TileType::Obstruction, true) != 0;
}

bool CellHoldsObstruction(const Map& map, int32_t x, int32_t y) {
  return InGrid(x, y) && CellIndexHoldsObstruction(map, y * kPathGridSize + x);
}

uint32_t SearchTimeMs(WorldServices* services) {
  return services != nullptr ? static_cast<uint32_t>(services->NowMs()) : 0u;
}

void BeginSearch(PathFinder& finder, uint32_t nowMs) {
  finder.Clear();
  finder.state = PathState::Finding;
  PathNode node;
  node.state = PathNodeState::Open;
  node.x = finder.start.x;
  node.y = finder.start.y;
  node.g = 0;
  node.h = node.f = Estimate(finder.start, finder.goal);
  finder.nodes.push_back(node);
  finder.openCount = 1;
  finder.closedCount = 0;
  finder.lastStepTime = nowMs - kPathFirstStepLeadMs;
}

bool StepSearch(PathFinder& finder, const Map& map, uint32_t nowMs) {
  if (nowMs - finder.lastStepTime < kPathStepIntervalMs) return true;
  finder.lastStepTime = nowMs;
  if (finder.state != PathState::Finding) {
    finder.state = PathState::FinishedFindNoPath;
    finder.ClearNodes();
    return false;
  }
  bool reached = false;
  // Tested before each selection only: the last expansion may pass the limit.
  // The limit stands where a longer search would find a far gap; the unit wanders nearer.
  while (finder.openCount > 0 && finder.openCount + finder.closedCount < kPathNodeLimit) {
    finder.best = SelectBest(finder);
    if (finder.best < 0) break;  // the counts and the nodes disagree: nothing left to open
    PathNode& best = finder.nodes[static_cast<size_t>(finder.best)];
    best.state = PathNodeState::Closed;
    --finder.openCount;
    ++finder.closedCount;
    if (best.x == finder.goal.x && best.y == finder.goal.y) {
      finder.state = PathState::FinishedFindScuccess;
      reached = true;
      break;
    }
    Expand(finder, map, best);  // by value: the node list may grow under it
  }
  if (!reached) {
    finder.state = PathState::FinishedFindNoPath;
    finder.ClearNodes();
    return true;
  }
  return BuildPath(finder);
}

bool IsLineBlocked(const Map& map, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int32_t n = ChebyshevDistance({x1, y1}, {x2, y2});
  GridPoint at{x2, y2};
  for (int32_t i = 0; i < n; ++i) {
    if (CellHoldsObstruction(map, at.x, at.y)) return true;
    const GridPoint step = StepFor(DirectionToward(static_cast<float>(at.x), static_cast<float>(at.y),
                                                   static_cast<float>(x1), static_cast<float>(y1)));
    at.x += step.x;
    at.y += step.y;
  }
  return false;
}

void RetargetPath(PathFinder& finder, const Map& map) {
  auto& w = finder.waypoints;
  if (w.empty() || w.front() == finder.goal) return;
  const int32_t d0 = ChebyshevDistance(finder.goal, w.front());
  bool addGoal = true;
  size_t examined = 0;  // the first waypoint counts as examined
  for (size_t i = 1; i < w.size(); ++i) {
    if (finder.cursor == static_cast<int32_t>(examined)) {
      addGoal = false;  // the unit is heading for a waypoint already seen: keep its end
      break;
    }
    const Waypoint point = w[i];
    const int32_t d = ChebyshevDistance(finder.goal, point);
    const bool blocked = IsLineBlocked(map, point.x, point.y, finder.goal.x, finder.goal.y);
    if (d <= d0 && !blocked) {
      if (finder.cursor == static_cast<int32_t>(i)) {
        finder.cursor = -1;
      } else if (finder.cursor > static_cast<int32_t>(i)) {
        finder.cursor -= static_cast<int32_t>(i);
      }
      w.erase(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(i));
      i = 0;
    }
    if (blocked) break;
    examined = i;
  }
  if (!addGoal) return;
  // Deliberate: a lone waypoint gets the goal in front of it too, so the unit heads where the Player now is.
  w.insert(w.begin(), finder.goal);
  if (finder.cursor >= 0) ++finder.cursor;
}
