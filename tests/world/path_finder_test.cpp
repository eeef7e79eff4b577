#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <queue>
#include <random>
#include <vector>

#include "world/map.h"
#include "world/path_finder.h"

namespace {

constexpr int32_t kWall = 1;

// A 100 x 100 map of 16-pixel tiles whose tile 1 is a wall.
class PathFinderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(map_.CutTiles("tiles.bmp", 64, 16, 16, 16, 400, 300));
    ASSERT_TRUE(map_.SetTileType(kWall, TileType::Obstruction, TileFrequency::None));
    ASSERT_TRUE(map_.SetMapSize(100, 100));
  }
  void Wall(int32_t x, int32_t y) { ASSERT_TRUE(map_.SetCellLayer(0, x, y, kWall)); }

  // A whole search from start to goal at t = 1000.
  bool Search(GridPoint start, GridPoint goal) {
    finder_.start = start;
    finder_.goal = goal;
    BeginSearch(finder_, 1000);
    return StepSearch(finder_, map_, 1000);
  }

  Map map_;
  PathFinder finder_;
};

TEST(PathGeometry, AngleMatchesArcTangentInEveryQuadrant) {
  // Each vector (dx, dy) from point 2 to point 1.
  const float vectors[][2] = {{3, 1}, {1, 3}, {-1, 3}, {-3, 1}, {-3, -1}, {-1, -3},
                              {1, -3}, {3, -1}, {0.5f, 0.25f}, {-250, 0.5f}};
  for (const auto& v : vectors) {
    double expected = std::atan2(v[1], v[0]) * 180.0 / std::numbers::pi;
    if (expected < 0) expected += 360.0;
    EXPECT_NEAR(AngleBetween(10 + v[0], 20 + v[1], 10, 20), expected, 1e-3)
        << v[0] << "," << v[1];
  }
  // The axes are exact, the zero vector gives -1.
  EXPECT_EQ(AngleBetween(5, 9, 5, 2), 90.0f);
  EXPECT_EQ(AngleBetween(5, 2, 5, 9), 270.0f);
  EXPECT_EQ(AngleBetween(9, 2, 5, 2), 0.0f);
  EXPECT_EQ(AngleBetween(1, 2, 5, 2), 180.0f);
  EXPECT_EQ(AngleBetween(5, 2, 5, 2), -1.0f);
}

TEST(PathGeometry, DirectionsAndSectorBorders) {
  // From (10, 10) toward each neighbour (screen y grows downward).
  const struct {
    float x, y;
    UnitState expected;
  } toward[] = {
      {9, 9, UnitState::MoveUpLeft},    {10, 9, UnitState::MoveUp},
      {11, 9, UnitState::MoveUpRight},  {11, 10, UnitState::MoveRight},
      {11, 11, UnitState::MoveDownRight}, {10, 11, UnitState::MoveDown},
      {9, 11, UnitState::MoveDownLeft}, {9, 10, UnitState::MoveLeft},
      {10, 10, UnitState::MoveLeft},  // the same point: angle -1
  };
  for (const auto& c : toward) {
    EXPECT_EQ(DirectionToward(10, 10, c.x, c.y), c.expected) << c.x << "," << c.y;
  }
  const struct {
    float angle;
    UnitState expected;
  } borders[] = {
      {22.5f, UnitState::MoveUpLeft},     {22.4f, UnitState::MoveLeft},
      {67.5f, UnitState::MoveUpLeft},     {112.5f, UnitState::MoveUp},
      {157.5f, UnitState::MoveUpRight},   {202.5f, UnitState::MoveRight},
      {247.5f, UnitState::MoveDownRight}, {292.5f, UnitState::MoveDown},
      {337.5f, UnitState::MoveDownLeft},  {337.6f, UnitState::MoveLeft},
      {0.0f, UnitState::MoveLeft},        {-1.0f, UnitState::MoveLeft},
  };
  for (const auto& c : borders) {
    EXPECT_EQ(DirectionForAngle(c.angle), c.expected) << c.angle;
  }
  EXPECT_EQ(OppositeDirection(UnitState::MoveUpLeft), UnitState::MoveDownRight);
  EXPECT_EQ(OppositeDirection(UnitState::MoveDownLeft), UnitState::MoveUpRight);
  EXPECT_EQ(OppositeDirection(UnitState::MoveRight), UnitState::MoveLeft);
  EXPECT_EQ(OppositeDirection(UnitState::Idle), UnitState::None);
  EXPECT_EQ(ChebyshevDistance({1, 7}, {4, 5}), 3);
}

TEST_F(PathFinderTest, OpenFloorPathRunsDiagonalFirstFromGoalToStart) {
  ASSERT_TRUE(Search({10, 10}, {13, 12}));
  EXPECT_EQ(finder_.state, PathState::FinishedFindScuccess);
  const std::vector<Waypoint> expected = {{13, 12}, {12, 12}, {11, 11}, {10, 10}};
  EXPECT_EQ(finder_.waypoints, expected);
  EXPECT_EQ(finder_.cursor, 0);
  EXPECT_TRUE(finder_.nodes.empty());
  EXPECT_EQ(finder_.openCount + finder_.closedCount, 0);
}

TEST_F(PathFinderTest, EqualCostsGoToTheEarliestNode) {
  // Straight up-left: every node of the first ring has a rival of equal F; the
  // earliest created (up-left before up before left) wins each time.
  ASSERT_TRUE(Search({10, 10}, {8, 8}));
  const std::vector<Waypoint> diagonal = {{8, 8}, {9, 9}, {10, 10}};
  EXPECT_EQ(finder_.waypoints, diagonal);
  // Two tiles right and one down: right (created before down-right) is taken first.
  ASSERT_TRUE(Search({10, 10}, {12, 11}));
  const std::vector<Waypoint> bent = {{12, 11}, {11, 11}, {10, 10}};
  EXPECT_EQ(finder_.waypoints, bent);
}

TEST_F(PathFinderTest, PathGoesAroundAWall) {
  for (int32_t y = 5; y <= 15; ++y) Wall(12, y);
  ASSERT_TRUE(Search({10, 10}, {15, 10}));
  ASSERT_EQ(finder_.state, PathState::FinishedFindScuccess);
  ASSERT_GE(finder_.waypoints.size(), 3u);
  EXPECT_EQ(finder_.waypoints.front(), (Waypoint{15, 10}));
  EXPECT_EQ(finder_.waypoints.back(), (Waypoint{10, 10}));
  for (size_t i = 1; i < finder_.waypoints.size(); ++i) {
    const Waypoint a = finder_.waypoints[i - 1];
    const Waypoint b = finder_.waypoints[i];
    EXPECT_EQ(ChebyshevDistance(a, b), 1);
    // The footprint: no wall in the cell, to its right or below it.
    EXPECT_FALSE(CellHoldsObstruction(map_, a.x, a.y) || CellHoldsObstruction(map_, a.x + 1, a.y) ||
                 CellHoldsObstruction(map_, a.x, a.y + 1))
        << a.x << "," << a.y;
  }
}

TEST_F(PathFinderTest, FootprintBlocksCellsLeftOfAndAboveWalls) {
  Wall(12, 10);
  // (11, 10) has the wall on its right, (12, 9) has it below: neither can be reached.
  EXPECT_TRUE(Search({10, 10}, {11, 10}));
  EXPECT_EQ(finder_.state, PathState::FinishedFindNoPath) << "left of the wall";
  EXPECT_TRUE(Search({10, 8}, {12, 9}));
  EXPECT_EQ(finder_.state, PathState::FinishedFindNoPath) << "above the wall";
  // The cell diagonally below-right is not part of the footprint.
  EXPECT_TRUE(Search({10, 8}, {11, 9}));
  EXPECT_EQ(finder_.state, PathState::FinishedFindScuccess);
  // Column 99's right neighbour is the next row's first cell.
  Wall(0, 51);
  EXPECT_TRUE(Search({97, 50}, {99, 50}));
  EXPECT_EQ(finder_.state, PathState::FinishedFindNoPath) << "row wrap";
}

TEST_F(PathFinderTest, FailuresReportNoPath) {
  // The start is the goal: the walk back finds no closed neighbour.
  EXPECT_FALSE(Search({20, 20}, {20, 20}));
  EXPECT_EQ(finder_.state, PathState::FinishedFindNoPath);
  // A goal walled in on all sides uses up the open nodes.
  for (int32_t x = 29; x <= 33; ++x) {
    for (int32_t y = 29; y <= 33; ++y) {
      if (x == 29 || x == 33 || y == 29 || y == 33) Wall(x, y);
    }
  }
  EXPECT_TRUE(Search({31, 26}, {31, 31}));
  EXPECT_EQ(finder_.state, PathState::FinishedFindNoPath);
  EXPECT_TRUE(finder_.nodes.empty());
  // Far across an open floor the 200 nodes run out first.
  EXPECT_TRUE(Search({0, 0}, {99, 99}));
  EXPECT_EQ(finder_.state, PathState::FinishedFindNoPath);
  // Close enough, the same floor is crossed.
  EXPECT_TRUE(Search({0, 0}, {20, 20}));
  EXPECT_EQ(finder_.state, PathState::FinishedFindScuccess);
}

TEST_F(PathFinderTest, SearchRunsAtMostOncePer50Ms) {
  finder_.start = {10, 10};
  finder_.goal = {13, 12};
  BeginSearch(finder_, 5000);
  EXPECT_EQ(finder_.lastStepTime, 5000u - 101u);
  EXPECT_EQ(finder_.nodes.size(), 1u);
  EXPECT_EQ(finder_.nodes[0].f, 50);
  // Less than 50 ms after the time the search noted: nothing runs.
  EXPECT_TRUE(StepSearch(finder_, map_, 4948));
  EXPECT_EQ(finder_.state, PathState::Finding);
  EXPECT_EQ(finder_.nodes.size(), 1u);
  EXPECT_TRUE(StepSearch(finder_, map_, 4949));
  EXPECT_EQ(finder_.state, PathState::FinishedFindScuccess);
  // Clearing the nodes zeroes the time, so a later call is due at once and,
  // with no search running, reports no path.
  EXPECT_EQ(finder_.lastStepTime, 0u);
  EXPECT_TRUE(StepSearch(finder_, map_, 49)) << "within 50 ms of time 0";
  EXPECT_FALSE(StepSearch(finder_, map_, 4960));
  EXPECT_EQ(finder_.state, PathState::FinishedFindNoPath);
  // The gate also holds across the clock's 32-bit wrap.
  finder_.Clear();
  BeginSearch(finder_, 20);
  EXPECT_TRUE(StepSearch(finder_, map_, 20));
  EXPECT_EQ(finder_.state, PathState::FinishedFindScuccess);
}

TEST_F(PathFinderTest, LineOfSightTestsEveryCellButTheFarEnd) {
  Wall(15, 10);
  EXPECT_TRUE(IsLineBlocked(map_, 10, 10, 20, 10));
  EXPECT_TRUE(IsLineBlocked(map_, 20, 10, 10, 10));
  EXPECT_FALSE(IsLineBlocked(map_, 15, 10, 20, 10)) << "the wall at (x1, y1) is not tested";
  EXPECT_TRUE(IsLineBlocked(map_, 20, 10, 15, 10)) << "the wall at (x2, y2) is";
  EXPECT_FALSE(IsLineBlocked(map_, 10, 11, 20, 11));
  EXPECT_FALSE(IsLineBlocked(map_, 15, 10, 15, 10));
  EXPECT_TRUE(IsLineBlocked(map_, 12, 7, 18, 13)) << "a diagonal through the wall";
}

TEST_F(PathFinderTest, RetargetCutsThePathBackToTheNearestClearWaypoint) {
  // An open corridor: a straight path from (10, 10) east to (16, 10), the unit
  // heading for (11, 10).
  ASSERT_TRUE(Search({10, 10}, {16, 10}));
  ASSERT_EQ(finder_.waypoints.size(), 7u);
  finder_.cursor = 5;
  // The Player stepped one tile back toward the unit: the far end is cut back to
  // the waypoints no farther from him than the old end was; the scan stops at
  // the cursor, so the goal itself is not added.
  finder_.goal = {15, 10};
  RetargetPath(finder_, map_);
  const std::vector<Waypoint> cut = {{14, 10}, {13, 10}, {12, 10}, {11, 10}, {10, 10}};
  EXPECT_EQ(finder_.waypoints, cut);
  ASSERT_TRUE(finder_.HasCursor());
  EXPECT_EQ(*finder_.CursorWaypoint(), (Waypoint{11, 10})) << "the cursor stays on its waypoint";

  // A scan that passes every waypoint puts the new goal in front.
  ASSERT_TRUE(Search({10, 10}, {16, 10}));
  finder_.cursor = 6;
  finder_.goal = {17, 10};
  RetargetPath(finder_, map_);
  ASSERT_EQ(finder_.waypoints.size(), 8u);
  EXPECT_EQ(finder_.waypoints.front(), (Waypoint{17, 10}));
  EXPECT_EQ(finder_.cursor, 7);

  // When the cursor itself sees the new goal, the unit drops the path.
  ASSERT_TRUE(Search({10, 10}, {13, 10}));
  finder_.cursor = static_cast<int32_t>(finder_.waypoints.size()) - 2;
  finder_.goal = {14, 14};
  RetargetPath(finder_, map_);
  EXPECT_FALSE(finder_.HasCursor());

  // A cursor on the first waypoint: the path keeps its old end.
  ASSERT_TRUE(Search({10, 10}, {12, 10}));
  finder_.cursor = 0;
  const auto before = finder_.waypoints;
  finder_.goal = {13, 10};
  RetargetPath(finder_, map_);
  EXPECT_EQ(finder_.waypoints, before);

  // Behind a wall the cut stops at the first waypoint that cannot see the goal.
  finder_.Clear();
  finder_.waypoints = {{20, 20}, {19, 20}, {18, 20}};
  finder_.cursor = 2;
  Wall(20, 22);
  Wall(19, 22);
  finder_.goal = {19, 23};
  RetargetPath(finder_, map_);
  const std::vector<Waypoint> kept = {{19, 23}, {20, 20}, {19, 20}, {18, 20}};
  EXPECT_EQ(finder_.waypoints, kept);
  EXPECT_EQ(finder_.cursor, 3);

  // A lone waypoint gets the goal in front of it.
  finder_.Clear();
  finder_.waypoints = {{30, 30}};
  finder_.goal = {31, 30};
  RetargetPath(finder_, map_);
  const std::vector<Waypoint> lone = {{31, 30}, {30, 30}};
  EXPECT_EQ(finder_.waypoints, lone);
}

// ---- Against a reference Dijkstra on random maps ----

struct Oracle {
  bool found = false;
  int32_t cost = 0;
  int32_t nodesCreated = 0;  // nodes discovered before the goal was settled
};

bool FootprintFree(const Map& map, int32_t x, int32_t y) {
  const int32_t index = y * 100 + x;
  auto blocked = [&map](int32_t i) {
    return i >= 0 && i < 10000 && map.FindTileInCell(i, TileType::Obstruction, true) != 0;
  };
  return !blocked(index) && !blocked(index + 1) && !blocked(index + 100);
}

Oracle Dijkstra(const Map& map, GridPoint start, GridPoint goal) {
  std::vector<int32_t> dist(10000, -1);
  std::vector<bool> seen(10000, false);
  using Item = std::pair<int32_t, int32_t>;  // cost, cell
  std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
  Oracle result;
  const int32_t s = start.y * 100 + start.x;
  dist[static_cast<size_t>(s)] = 0;
  seen[static_cast<size_t>(s)] = true;
  result.nodesCreated = 1;
  queue.push({0, s});
  while (!queue.empty()) {
    const auto [cost, cell] = queue.top();
    queue.pop();
    if (cost != dist[static_cast<size_t>(cell)]) continue;
    const int32_t x = cell % 100;
    const int32_t y = cell / 100;
    if (x == goal.x && y == goal.y) {
      result.found = true;
      result.cost = cost;
      return result;
    }
    for (int32_t dy = -1; dy <= 1; ++dy) {
      for (int32_t dx = -1; dx <= 1; ++dx) {
        const int32_t nx = x + dx;
        const int32_t ny = y + dy;
        if ((dx == 0 && dy == 0) || nx < 0 || nx > 99 || ny < 0 || ny > 99) continue;
        const int32_t n = ny * 100 + nx;
        if (!seen[static_cast<size_t>(n)]) {
          seen[static_cast<size_t>(n)] = true;
          ++result.nodesCreated;
        }
        if (!FootprintFree(map, nx, ny)) continue;
        const int32_t next = cost + ((dx != 0 && dy != 0) ? 14 : 10);
        if (dist[static_cast<size_t>(n)] < 0 || next < dist[static_cast<size_t>(n)]) {
          dist[static_cast<size_t>(n)] = next;
          queue.push({next, n});
        }
      }
    }
  }
  return result;
}

TEST_F(PathFinderTest, AgreesWithReferenceSearchOnRandomMaps) {
  std::mt19937 random(12345);
  int32_t oracleWithinLimit = 0;
  for (int round = 0; round < 300; ++round) {
    for (int32_t y = 0; y < 100; ++y) {
      for (int32_t x = 0; x < 100; ++x) map_.SetCellLayer(0, x, y, 0);
    }
    // Walls in a 14 x 14 window; start and goal inside it.
    std::uniform_int_distribution<int32_t> cell(40, 53);
    std::uniform_int_distribution<int32_t> percent(0, 99);
    const int32_t density = 10 + round % 25;
    for (int32_t y = 40; y <= 53; ++y) {
      for (int32_t x = 40; x <= 53; ++x) {
        if (percent(random) < density) Wall(x, y);
      }
    }
    const GridPoint start{cell(random), cell(random)};
    const GridPoint goal{cell(random), cell(random)};
    if (start == goal) continue;
    const Oracle oracle = Dijkstra(map_, start, goal);
    Search(start, goal);
    SCOPED_TRACE(::testing::Message() << "round " << round << " from " << start.x << ","
                                      << start.y << " to " << goal.x << "," << goal.y);
    if (oracle.found && oracle.nodesCreated < kPathNodeLimit) {
      ++oracleWithinLimit;
      EXPECT_EQ(finder_.state, PathState::FinishedFindScuccess);
    }
    if (finder_.state != PathState::FinishedFindScuccess) continue;
    ASSERT_TRUE(oracle.found) << "a path the reference cannot find";
    EXPECT_EQ(finder_.waypoints.front(), goal);
    EXPECT_EQ(finder_.waypoints.back(), start);
    int32_t cost = 0;
    for (size_t i = 1; i < finder_.waypoints.size(); ++i) {
      const Waypoint a = finder_.waypoints[i - 1];
      const Waypoint b = finder_.waypoints[i];
      ASSERT_EQ(ChebyshevDistance(a, b), 1);
      EXPECT_TRUE(FootprintFree(map_, a.x, a.y)) << a.x << "," << a.y;
      cost += (a.x != b.x && a.y != b.y) ? 14 : 10;
    }
    EXPECT_GE(cost, oracle.cost);
  }
  EXPECT_GT(oracleWithinLimit, 20) << "the maps should give the comparison cases";
}

}  // namespace

namespace {

// The chase fixture of the runner's tests: a 40 x 20 room walled round, a wall
// down column 12 with a gap in rows `gapLow` .. `gapHigh`, the player at (2, 4).
class WallGapTest : public PathFinderTest {
 protected:
  void Room(int32_t gapLow, int32_t gapHigh) {
    for (int32_t x = 0; x < 40; ++x) {
      Wall(x, 0);
      Wall(x, 19);
    }
    for (int32_t y = 1; y < 19; ++y) {
      Wall(0, y);
      Wall(39, y);
      if (y < gapLow || y > gapHigh) Wall(12, y);
    }
  }
};

TEST_F(WallGapTest, AFarGapLiesBeyondTheNodeLimitFromLevelWithThePlayer) {
  // Against the wall level with the player the search floods the wall's near
  // side and uses up its 200 nodes before it reaches a gap in rows 15-18; from
  // row 7 down the gap is within reach. A gap in the middle is found at once.
  Room(15, 18);
  for (int32_t row = 1; row <= 17; ++row) {
    EXPECT_TRUE(Search({13, row}, {2, 4}));
    EXPECT_EQ(finder_.state, row < 7 ? PathState::FinishedFindNoPath : PathState::FinishedFindScuccess) << row;
  }
  map_.ClearLayers();
  Room(8, 10);
  EXPECT_TRUE(Search({13, 4}, {2, 4}));
  EXPECT_EQ(finder_.state, PathState::FinishedFindScuccess);
}

}  // namespace
