#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/bitmap.h"
#include "platform/random.h"
#include "support/bmp_builder.h"
#include "world/map.h"
#include "world/map_edit.h"
#include "world/random_int.h"
#include "world_fixture.h"

namespace {

using world_test::WorldFixture;

constexpr int32_t kWall = 15;       // plain obstruction
constexpr int32_t kFloor = 2;       // floor, often
constexpr int32_t kRivets = 4;      // floor, irregular
constexpr int32_t kTerminal = 21;   // computer
constexpr int32_t kShadeMid = 40, kShadeLB = 41, kShadeRT = 42;

struct Rgb3 {
  uint8_t r, g, b;
};

// A 100 x 100 map on 1536 tiles of 16 pixels, laid out like the data set's:
// wall pieces 1280..1535 are obstructions, so generated walls stay walls.
class MapEditTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    ASSERT_TRUE(map_.CutTiles("tiles.bmp", 32 * 16, 48 * 16, 16, 16, 400, 300));
    ASSERT_EQ(map_.TileCount(), 1536);
    ASSERT_TRUE(map_.SetMapSize(100, 100));
    map_.SetTileDefinitionsFile("tiles.def");
    map_.SetCellsLoaded(true);
    for (int32_t t : {1, 5, 7, 8, 9, 10, 11, 12, 13, 14, kWall}) Type(t, TileType::Obstruction);
    for (int32_t t = 1280; t < 1536; ++t) Type(t, TileType::Obstruction);
    Type(kFloor, TileType::Floor, TileFrequency::Often);
    Type(kRivets, TileType::Floor, TileFrequency::Irregular);
    Type(kTerminal, TileType::Computer);
    platform::Srand(7);
  }
  void Type(int32_t tile, TileType type, TileFrequency frequency = TileFrequency::None) {
    ASSERT_TRUE(map_.SetTileType(tile, type, frequency));
  }
  // Rows of letters from (x, y): '#' wall, '.' floor, 'T' terminal, ' ' empty.
  void Paint(int32_t x, int32_t y, const std::vector<std::string>& rows) {
    for (size_t r = 0; r < rows.size(); ++r) {
      for (size_t c = 0; c < rows[r].size(); ++c) {
        const char ch = rows[r][c];
        const int32_t tile = ch == '#' ? kWall : ch == '.' ? kFloor : ch == 'T' ? kTerminal : 0;
        map_.SetCellLayer(0, x + static_cast<int32_t>(c), y + static_cast<int32_t>(r), tile);
      }
    }
  }
  int32_t FloorAt(int32_t x, int32_t y) const { return map_.GetCellLayer(0, x, y); }
  Map map_;
};

TEST_F(MapEditTest, WallPiecesByNeighbourhood) {
  struct Case {
    std::vector<std::string> rows;
    std::set<int32_t> centre;
  };
  const Case cases[] = {
      {{"...", ".#.", "..."}, {1300}},
      {{"###", "###", "###"}, {1314, 1315, 1330}},
      {{".#.", ".#.", "..."}, {1325}},
      {{"...", "##.", "..."}, {1308}},
      {{"...", ".##", "..."}, {1309}},
      {{"...", ".#.", ".#."}, {1324}},
      {{".#.", "##.", "..."}, {1374}},
      {{"##.", "##.", "..."}, {1306}},
      {{".#.", "##.", "..#"}, {1306}},
      {{".#.", ".##", "..."}, {1371}},
      {{".#.", ".##", "#.."}, {1300}},
      {{".#.", ".#.", ".#."}, {1310, 1342}},
      {{"...", "###", "..."}, {1291, 1293}},
      {{"...", "##.", "##."}, {1290}},
      {{"..#", "##.", ".#."}, {1301}},
      {{"...", "##.", ".#."}, {1294}},
      {{"...", ".##", ".##"}, {1284}},
      {{"#..", ".##", ".#."}, {1302}},
      {{"...", ".##", ".#."}, {1355}},
      {{".#.", "###", "..."}, {1372}},
      {{"##.", "###", "..."}, {1305, 1304}},
      {{".#.", "##.", ".#."}, {1358}},
      {{".#.", "##.", "##."}, {1350, 1334}},
      {{".#.", ".##", ".#."}, {1357}},
      {{".#.", ".##", ".##"}, {1349, 1333}},
      {{"...", "###", ".#."}, {1356}},
      {{"...", "###", "###"}, {1289, 1288}},
      {{".#.", "###", ".#."}, {1373}},
      {{"##.", "###", ".##"}, {1373}},
      {{"##.", "###", ".#."}, {1373}},
      {{"###", "###", ".#."}, {1356}},
      {{".#.", "###", "###"}, {1372}},
      {{"##.", "###", "##."}, {1357}},
      {{".##", "###", ".##"}, {1358}},
      {{"###", "###", "##."}, {1302}},
      {{"###", "###", ".##"}, {1301}},
      {{"##.", "###", "###"}, {1286}},
      {{".##", "###", "###"}, {1285}},
  };
  for (const Case& c : cases) {
    map_.ClearLayers();
    Paint(40, 40, c.rows);
    GenerateWalls(map_);
    EXPECT_TRUE(c.centre.count(FloorAt(41, 41)))
        << c.rows[0] << "/" << c.rows[1] << "/" << c.rows[2] << " gave " << FloorAt(41, 41);
    EXPECT_EQ(FloorAt(40, 42) == kFloor, c.rows[2][0] == '.') << "floor cells stay";
  }
}

TEST_F(MapEditTest, WallsCountTheMapEdgeAndSkipTilesTheSetLacks) {
  Paint(0, 50, {"#"});  // left, up-left and down-left are outside the map
  Paint(0, 0, {"#"});   // everything above and to the left is outside
  GenerateWalls(map_);
  EXPECT_EQ(FloorAt(0, 50), 1308);
  EXPECT_EQ(FloorAt(0, 0), 1306);

  // A narrower map ends at its own edge, not the grid's.
  ASSERT_TRUE(map_.SetMapSize(20, 100));
  map_.ClearLayers();
  Paint(19, 50, {"#"});
  GenerateWalls(map_);
  EXPECT_EQ(FloorAt(19, 50), 1309);

  // A tile set without the wall pieces keeps its walls.
  Map small;
  ASSERT_TRUE(small.CutTiles("tiles.bmp", 128, 32, 16, 16, 400, 300));
  ASSERT_TRUE(small.SetMapSize(100, 100));
  small.SetTileType(kWall, TileType::Obstruction, TileFrequency::None);
  small.SetCellLayer(0, 5, 5, kWall);
  GenerateWalls(small);
  EXPECT_EQ(small.GetCellLayer(0, 5, 5), kWall);
}

TEST_F(MapEditTest, BrushCopyPasteMirrorFlip) {
  // A 3 x 2 block: floors 1..6, overlays 11..16.
  for (int32_t r = 0; r < 2; ++r) {
    for (int32_t c = 0; c < 3; ++c) {
      map_.SetCellLayer(0, 2 + c, 2 + r, 1 + r * 3 + c);
      map_.SetCellLayer(1, 2 + c, 2 + r, 11 + r * 3 + c);
    }
  }
  ASSERT_TRUE(CopyToBrush(map_, 2, 2, 3, 2));
  EXPECT_TRUE(IsBrushReady(map_));
  auto floors = [&](int32_t x, int32_t y) {
    std::vector<int32_t> out;
    for (int32_t r = 0; r < 2; ++r)
      for (int32_t c = 0; c < 3; ++c) out.push_back(FloorAt(x + c, y + r));
    return out;
  };
  ASSERT_TRUE(PasteBrush(map_, 10, 10));
  EXPECT_EQ(floors(10, 10), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(map_.GetCellLayer(1, 12, 11), 16);

  MirrorBrush(map_);
  ASSERT_TRUE(PasteBrush(map_, 20, 20));
  EXPECT_EQ(floors(20, 20), (std::vector<int32_t>{3, 2, 1, 6, 5, 4}));
  FlipBrush(map_);
  ASSERT_TRUE(PasteBrush(map_, 30, 30));
  EXPECT_EQ(floors(30, 30), (std::vector<int32_t>{6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(map_.GetCellLayer(1, 30, 30), 16);

  // Transparent cells and numbers the tile set lacks leave the map as it is.
  map_.brush[0] = {-1, -1};
  map_.brush[1] = {5000, 7};
  map_.SetCellLayer(0, 40, 40, 9);
  map_.SetCellLayer(0, 41, 40, 9);
  ASSERT_TRUE(PasteBrush(map_, 40, 40));
  EXPECT_EQ(FloorAt(40, 40), 9);
  EXPECT_EQ(FloorAt(41, 40), 9);
  EXPECT_EQ(map_.GetCellLayer(1, 41, 40), 7);

  // Pasting across the grid's edge writes only what lies inside it.
  EXPECT_TRUE(PasteBrush(map_, 97, 99));
  EXPECT_EQ(FloorAt(99, 99), 4);

  // Copying across the edge gives 0 for the cells outside.
  map_.SetCellLayer(0, 99, 99, 8);
  ASSERT_TRUE(CopyToBrush(map_, 99, 99, 2, 2));
  EXPECT_EQ(map_.brush[0].floor, 8);
  EXPECT_EQ(map_.brush[1].floor, 0);
  EXPECT_EQ(map_.brush[3].overlay, 0);

  for (auto [w, h] : {std::pair{0, 2}, {3, 0}, {kMaxBrushSize + 1, 1}}) {
    EXPECT_FALSE(CopyToBrush(map_, 0, 0, w, h)) << w << "x" << h;
    EXPECT_FALSE(IsBrushReady(map_));
    EXPECT_FALSE(PasteBrush(map_, 0, 0));
  }
}

TEST_F(MapEditTest, FloorShading) {
  Type(kShadeMid, TileType::ShadeMid);
  Type(kShadeLB, TileType::ShadeLB);
  Type(kShadeRT, TileType::ShadeRT);
  // Expected letters: m shademid, l shadelb, t shadert, f a plain floor, # unchanged.
  struct Case {
    std::vector<std::string> rows, expected;
  };
  const Case cases[] = {
      {{"#####", "....."}, {"#####", "mmmmm"}},
      {{"#..", "..."}, {"#mf", "mmf"}},
      {{"..##", "...."}, {"ff##", "fflm"}},
      {{"..", "#."}, {"ff", "#t"}},
      {{"T.", ".."}, {"Tm", "mm"}},
  };
  for (const Case& c : cases) {
    map_.ClearLayers();
    Paint(0, 0, c.rows);
    AutoGenerateFloor(map_);
    for (size_t r = 0; r < c.rows.size(); ++r) {
      for (size_t col = 0; col < c.rows[r].size(); ++col) {
        const int32_t got = FloorAt(static_cast<int32_t>(col), static_cast<int32_t>(r));
        const char e = c.expected[r][col];
        const bool ok = e == 'm' ? got == kShadeMid : e == 'l' ? got == kShadeLB
                      : e == 't' ? got == kShadeRT : e == 'f' ? (got == kFloor || got == kRivets)
                      : got == (e == '#' ? kWall : kTerminal);
        EXPECT_TRUE(ok) << c.rows[0] << "/" << c.rows[1] << " cell " << col << "," << r << " gave " << got;
      }
    }
  }
}

// Floor generation's wall-angle pieces (shaded beside a wall or shade, plain
// again beside anything else) and the shaderb piece below-right of a
// wallanglebr tile. Letters: '#' wall, '.' floor, 'T' terminal, 'r'
// wallanglebr, 'b' 'u' 'w' wallAngleBL, UR, UL, 'B' 'U' 'W' their shaded
// pieces; in the results also 'f' a plain floor, 'm' shademid, 'h' shadelb,
// 'R' shaderb.
TEST_F(MapEditTest, WallAngleShadingAndShadeRB) {
  const std::map<char, std::pair<int32_t, TileType>> pieces = {
      {'m', {kShadeMid, TileType::ShadeMid}},     {'h', {kShadeLB, TileType::ShadeLB}},
      {'t', {kShadeRT, TileType::ShadeRT}},       {'R', {43, TileType::ShadeRB}},
      {'r', {50, TileType::WallAngleBR}},         {'b', {60, TileType::WallAngleBL}},
      {'u', {61, TileType::WallAngleUR}},         {'w', {62, TileType::WallAngleUL}},
      {'B', {63, TileType::WallAngleBLShade}},    {'U', {64, TileType::WallAngleURShade}},
      {'W', {65, TileType::WallAngleULShade}},
  };
  for (const auto& [letter, piece] : pieces) Type(piece.first, piece.second);
  const auto tileOf = [&](char c) {
    if (c == '#') return kWall;
    if (c == '.') return kFloor;
    if (c == 'T') return kTerminal;
    const auto it = pieces.find(c);
    return it != pieces.end() ? it->second.first : 0;
  };
  struct Case {
    std::vector<std::string> rows, expected;
    const char* what;
  };
  const Case cases[] = {
      {{"#", "b"}, {"#", "B"}, "BL below a wall shades"},
      {{"T", "b"}, {"T", "B"}, "BL below a terminal shades"},
      {{"#", ".", "b"}, {"#", "m", "B"}, "BL below shademid shades"},
      {{".", "b"}, {"f", "b"}, "BL below floor stays"},
      {{"#u"}, {"#U"}, "UR right of a wall shades"},
      {{".#.", "..u"}, {"f#m", "fhU"}, "UR right of shadelb shades"},
      {{".u"}, {"fu"}, "UR right of floor stays"},
      {{".", "B"}, {"f", "b"}, "shaded BL below floor turns plain"},
      {{"#", "B"}, {"#", "b"}, "shaded BL below a wall turns plain"},
      {{"#", ".", "B"}, {"#", "m", "B"}, "shaded BL below shademid stays"},
      {{".U"}, {"fu"}, "shaded UR right of floor turns plain"},
      {{"#U"}, {"#u"}, "shaded UR right of a wall turns plain"},
      {{".#.", "..U"}, {"f#m", "fhU"}, "shaded UR right of shadelb stays"},
      {{".W"}, {"fw"}, "shaded UL right of floor turns plain"},
      {{"#W"}, {"#W"}, "shaded UL right of a wall stays"},
      {{"TW"}, {"TW"}, "shaded UL right of a terminal stays"},
      {{"b"}, {"b"}, "row 0: no cell above"},
      {{"u", "u"}, {"u", "u"}, "column 0: no cell left"},
      {{"r.", ".."}, {"rf", "fR"}, "below-right of wallanglebr: shaderb"},
      {{"..", ".."}, {"ff", "ff"}, "open floor stays plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    map_.ClearLayers();
    for (size_t r = 0; r < c.rows.size(); ++r) {
      for (size_t col = 0; col < c.rows[r].size(); ++col) {
        map_.SetCellLayer(0, static_cast<int32_t>(col), static_cast<int32_t>(r), tileOf(c.rows[r][col]));
      }
    }
    AutoGenerateFloor(map_);
    for (size_t r = 0; r < c.expected.size(); ++r) {
      for (size_t col = 0; col < c.expected[r].size(); ++col) {
        const int32_t got = FloorAt(static_cast<int32_t>(col), static_cast<int32_t>(r));
        const char e = c.expected[r][col];
        if (e == 'f') {
          EXPECT_TRUE(got == kFloor || got == kRivets) << col << "," << r << " gave " << got;
        } else {
          EXPECT_EQ(got, tileOf(e)) << col << "," << r << " expected " << e;
        }
      }
    }
  }
}

TEST_F(MapEditTest, FloorRangesAndMissingPieces) {
  Type(kShadeMid, TileType::ShadeMid);
  // Without a shadelb piece the drawn shade stays rather than emptying the cell.
  Paint(0, 0, {"..##", "...."});
  AutoGenerateFloor(map_);
  EXPECT_EQ(FloorAt(2, 1), kShadeMid);

  // Two tile sets, the second ending at the last tile: each shades with its own pieces.
  Type(kShadeMid, TileType::None);
  Type(1000, TileType::Floor, TileFrequency::Often);
  Type(1001, TileType::ShadeMid);
  map_.TileSets() = {TileSet{0, 40, 0, 0, 0}, TileSet{40, 1496, 0, 0, 0}};
  map_.ClearLayers();
  Paint(0, 0, {"##", ".."});
  map_.SetCellLayer(0, 1, 1, 1000);
  AutoGenerateFloor(map_);
  EXPECT_TRUE(FloorAt(0, 1) == kFloor || FloorAt(0, 1) == kRivets) << "first set has no shade";
  EXPECT_EQ(FloorAt(1, 1), 1001);

  // Only irregular floors: every floor cell gets one of them.
  Type(kFloor, TileType::Floor, TileFrequency::Irregular);
  map_.TileSets() = {TileSet{0, 40, 0, 0, 0}};
  map_.ClearLayers();
  Paint(0, 0, {"....", "...."});
  AutoGenerateFloor(map_);
  for (int32_t x = 0; x < 4; ++x) EXPECT_TRUE(FloorAt(x, 1) == kFloor || FloorAt(x, 1) == kRivets);

  // Ranges past the tile count are refused; empty cells stay without the fill switch.
  map_.ClearLayers();
  Paint(0, 0, {". "});
  GenerateFloorRange(map_, 1000, 537);
  GenerateFloorRange(map_, -1, 10);
  EXPECT_EQ(FloorAt(0, 0), kFloor);
  GenerateFloorRange(map_, 0, 40);
  EXPECT_EQ(FloorAt(1, 0), 0);
  map_.fillNoneTiles = true;
  GenerateFloorRange(map_, 0, 40);
  EXPECT_TRUE(FloorAt(1, 0) == kFloor || FloorAt(1, 0) == kRivets);
}

TEST_F(MapEditTest, DecorationsLandBesideWallsAndOnlyFromTheSet) {
  // Floor everywhere with a wall column at x = 50; every try lands on a floor cell.
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 100; ++x) map_.SetCellLayer(0, x, y, x == 50 ? kWall : kFloor);
  for (int round = 0; round < 20; ++round) AutoDecorate(map_);
  int decorated = 0;
  for (int32_t y = 0; y < 100; ++y) {
    for (int32_t x = 0; x < 100; ++x) {
      const int32_t overlay = map_.GetCellLayer(1, x, y);
      if (overlay == 0) continue;
      ++decorated;
      EXPECT_TRUE(overlay >= 1280 && overlay <= 1535) << overlay;
      // Beside the wall column or the map's edge, or the rows next to those.
      EXPECT_TRUE(x <= 2 || x >= 97 || (x >= 48 && x <= 52) || y <= 2 || y >= 97) << x << "," << y;
    }
  }
  EXPECT_GT(decorated, 0);

  Map small;
  ASSERT_TRUE(small.CutTiles("tiles.bmp", 128, 32, 16, 16, 400, 300));
  ASSERT_TRUE(small.SetMapSize(100, 100));
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 100; ++x) small.SetCellLayer(0, x, y, kFloor);
  for (int round = 0; round < 20; ++round) AutoDecorate(small);
  for (int32_t i = 0; i < kCellCount; ++i) ASSERT_EQ(small.Cell(i).layer[1], 0);
}

// Every decoration choice of each wall group, on a floor cell at (50, 50)
// with the walls each group's pieces look for. The seed of each choice is
// found by drawing as the decorator does: two draws a try, and the choice
// only for the one floor cell of the map.
TEST_F(MapEditTest, DecorationChoicesByGroup) {
  using Overlays = std::map<std::pair<int32_t, int32_t>, int32_t>;  // (dx, dy) -> tile
  struct Group {
    const char* what;
    std::vector<std::pair<int32_t, int32_t>> walls;  // (dx, dy) from the cell
    uint32_t choices;
    std::vector<Overlays> expected;  // by choice
  };
  const Group groups[] = {
      {"left wall", {{-1, -1}, {-1, 0}, {-1, 1}, {-1, 2}}, 8,
       {{{{0, 0}, 1533}}, {{{0, 0}, 1529}}, {{{0, 0}, 1527}}, {{{0, 0}, 1523}}, {{{0, 0}, 1445}},
        {{{0, 0}, 1471}, {{0, -1}, 1455}, {{0, 1}, 1487}},
        {{{0, 0}, 1471}, {{0, -1}, 1455}, {{0, 1}, 1487}},
        {{{0, 0}, 1296}, {{0, -1}, 1280}, {{0, 1}, 1312}, {{0, 2}, 1328}}}},
      {"right wall", {{1, -1}, {1, 0}, {1, 1}, {1, 2}}, 7,
       {{{{0, 0}, 1532}}, {{{0, 0}, 1528}}, {{{0, 0}, 1526}}, {{{0, 0}, 1522}},
        {{{0, 0}, 1470}, {{0, -1}, 1454}, {{0, 1}, 1486}},
        {{{0, 0}, 1470}, {{0, -1}, 1454}, {{0, 1}, 1486}},
        {{{0, 0}, 1297}, {{0, -1}, 1281}, {{0, 1}, 1313}, {{0, 2}, 1329}}}},
      {"wall below", {{-1, 1}, {0, 1}, {1, 1}, {2, 1}}, 5,
       {{{{0, 0}, 1508}, {{-1, 0}, 1507}},
        {{{0, 0}, 1525}, {{-1, 0}, 1524}},
        {{{0, 0}, 1531}, {{-1, 0}, 1530}},
        {{{0, 0}, 1468}, {{-1, 0}, 1467}, {{1, 0}, 1469}},
        {{{0, 0}, 1516}, {{-1, 0}, 1515}, {{1, 0}, 1517}, {{2, 0}, 1518}}}},
      {"wall above", {{-1, -1}, {0, -1}, {1, -1}, {2, 1}}, 7,
       {{{{0, 0}, 1466}}, {{{0, 0}, 1344}},
        {{{0, 0}, 1492}, {{-1, 0}, 1491}},
        {{{0, 0}, 1521}, {{-1, 0}, 1520}},
        {{{0, 0}, 1535}, {{-1, 0}, 1534}},
        {{{0, 0}, 1500}, {{-1, 0}, 1499}, {{1, 0}, 1501}, {{2, 0}, 1502}},
        {{{0, 0}, 1484}, {{-1, 0}, 1483}, {{1, 0}, 1485}}}},
  };
  constexpr int32_t kX = 50, kY = 50;
  // The choice the cell gets with this seed, -1 when it is not tried exactly once.
  const auto choiceFor = [](uint32_t seed, uint32_t choices) {
    platform::Srand(seed);
    int32_t choice = -1, hits = 0;
    for (int try_ = 0; try_ < 50; ++try_) {
      const int32_t x = RandomInt(kMapCells), y = RandomInt(kMapCells);
      if (x != kX || y != kY) continue;
      ++hits;
      choice = RandomInt(choices);
    }
    return hits == 1 ? choice : -1;
  };
  for (const Group& g : groups) {
    SCOPED_TRACE(g.what);
    std::vector<uint32_t> seeds(g.choices, 0);
    uint32_t found = 0;
    for (uint32_t seed = 1; found < g.choices && seed < 200000; ++seed) {
      const int32_t choice = choiceFor(seed, g.choices);
      if (choice >= 0 && seeds[static_cast<size_t>(choice)] == 0) {
        seeds[static_cast<size_t>(choice)] = seed;
        ++found;
      }
    }
    ASSERT_EQ(found, g.choices);
    for (uint32_t choice = 0; choice < g.choices; ++choice) {
      map_.ClearLayers();
      map_.SetCellLayer(0, kX, kY, kFloor);
      for (const auto& [dx, dy] : g.walls) map_.SetCellLayer(0, kX + dx, kY + dy, kWall);
      platform::Srand(seeds[choice]);
      AutoDecorate(map_);
      Overlays got;
      for (int32_t y = 0; y < kMapCells; ++y) {
        for (int32_t x = 0; x < kMapCells; ++x) {
          if (const int32_t tile = map_.GetCellLayer(1, x, y); tile != 0) got[{x - kX, y - kY}] = tile;
        }
      }
      EXPECT_EQ(got, g.expected[choice]) << "choice " << choice;
    }
  }
}

TEST_F(MapEditTest, ClearTileTypesKeepsFrequencies) {
  ClearTileTypes(map_);
  EXPECT_EQ(map_.GetTileDef(kWall)->type, TileType::None);
  EXPECT_EQ(map_.GetTileDef(kFloor)->type, TileType::None);
  EXPECT_EQ(map_.GetTileDef(kFloor)->frequency, TileFrequency::Often);
}

TEST_F(MapEditTest, RemapByMatchFile) {
  Data("match.txt",
       "TILE number=2 changeto=4\n"
       "TILE number=3 changeto=5 upper=6 lower=7\n"
       "TILE number=8 changeto=9 upper=6\n"
       "TILE number=650 changeto=1\n"      // outside the tables: refused
       "TILE number=10 changeto=2000\n"    // beyond the tile count: kept
       "TILE changeto=3\n"                 // no number: ignored
       "TILE number=11 changeto=12\n");
  struct Case {
    int32_t floor, overlay, wantFloor, wantOverlay;
  };
  const Case cases[] = {
      {2, 0, 4, 0},      {2, 7, 4, 0},   // 7 has no record: it becomes 0
      {3, 2, 7, 6},      {8, 0, 9, 6},   // upper with and without lower
      {0, 2, 0, 4},      {10, 0, 2000, 0},  // a tile the set lacks is written all the same
      {650, 11, 650, 12},                // map tiles outside the tables stay
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const int32_t x = static_cast<int32_t>(i);
    map_.SetCellLayer(0, x, 0, cases[i].floor);
    map_.SetCellLayer(1, x, 0, cases[i].overlay);
    map_.SetCellLayer(2, x, 0, 1);
  }
  ASSERT_TRUE(RemapTiles(map_, "match.txt"));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const int32_t x = static_cast<int32_t>(i);
    EXPECT_EQ(FloorAt(x, 0), cases[i].wantFloor) << "case " << i;
    EXPECT_EQ(map_.GetCellLayer(1, x, 0), cases[i].wantOverlay) << "case " << i;
    EXPECT_EQ(map_.GetCellLayer(2, x, 0), 0);
  }
  EXPECT_FALSE(RemapTiles(map_, ""));
  EXPECT_FALSE(RemapTiles(map_, "missing.txt"));
}

// An 8-bit BMP; `pixel` gives the palette index of (x, y) counted from the
// picture's top.
template <typename PixelFn>
std::vector<uint8_t> MakeBmp8(int32_t width, int32_t height, const std::vector<Rgb3>& palette, PixelFn pixel) {
  std::vector<testsupport::Rgb> colours;
  for (const Rgb3& c : palette) colours.push_back({c.r, c.g, c.b});
  std::vector<uint8_t> indexes(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) indexes[static_cast<size_t>(y) * width + x] = pixel(x, y);
  return testsupport::MakeBmp8(width, height, colours, indexes);
}

PalettePicture PictureOf(const Bitmap& bitmap) {
  return {bitmap.Width(), bitmap.Height(), bitmap.BitsPerPixel(), bitmap.Stride(), false,
          bitmap.Palette(), bitmap.Pixels()};
}

TEST_F(MapEditTest, ConvertEightBitColourMap) {
  // Palette: black, white, grey, a tile set's red, an unknown colour.
  const std::vector<Rgb3> palette = {{0, 0, 0}, {255, 255, 255}, {192, 192, 192}, {200, 0, 0}, {10, 20, 30}};
  // Row 0 from the top: black, white, grey, red, other; the rest white.
  const auto bytes = MakeBmp8(100, 100, palette, [](int32_t x, int32_t y) -> uint8_t {
    return y == 0 && x < 5 ? static_cast<uint8_t>(x) : 1;
  });
  Bitmap bitmap;
  ASSERT_TRUE(bitmap.Decode(bytes));
  Type(20, TileType::Floor);
  Type(25, TileType::Floor);
  map_.SetCellLayer(1, 50, 50, 3);
  map_.SetCellLayer(2, 50, 50, 1);

  // Without tile sets grey is the first floor tile; the wall skips tiles 1 and 5.
  ASSERT_TRUE(ConvertBmpMap(map_, PictureOf(bitmap)));
  const int32_t plain[] = {7, 0, kFloor, 0, 0};
  for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(FloorAt(x, 0), plain[x]) << x;
  EXPECT_EQ(FloorAt(0, 99), 0) << "the picture's bottom row is the map's last";
  EXPECT_EQ(map_.GetCellLayer(1, 50, 50), 0);
  EXPECT_EQ(map_.GetCellLayer(2, 50, 50), 0);

  // With tile sets a colour picks its set's first floor tile; grey no longer counts.
  map_.TileSets() = {TileSet{0, 20, 192, 192, 10}, TileSet{21, 10, 200, 0, 0}, TileSet{0, 9999, 10, 20, 30}};
  ASSERT_TRUE(ConvertBmpMap(map_, PictureOf(bitmap)));
  const int32_t withSets[] = {7, 0, 0, 25, 0};
  for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(FloorAt(x, 0), withSets[x]) << x;

  // Only a 100 x 100 8-bit picture converts; anything else leaves the map.
  map_.SetCellLayer(0, 0, 0, 9);
  PalettePicture deep = PictureOf(bitmap);
  deep.bitsPerPixel = 24;
  EXPECT_FALSE(ConvertBmpMap(map_, deep));
  const auto narrow = MakeBmp8(99, 100, palette, [](int32_t, int32_t) -> uint8_t { return 0; });
  Bitmap narrowBitmap;
  ASSERT_TRUE(narrowBitmap.Decode(narrow));
  EXPECT_FALSE(ConvertBmpMap(map_, PictureOf(narrowBitmap)));
  PalettePicture shortPixels = PictureOf(bitmap);
  shortPixels.pixels = shortPixels.pixels.first(100);
  EXPECT_FALSE(ConvertBmpMap(map_, shortPixels));
  EXPECT_EQ(FloorAt(0, 0), 9);
}

TEST_F(MapEditTest, ConvertImageMagickBmp) {
  if (std::system("command -v convert > /dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick not installed";
  // More than 16 colours, so the writer picks 8 bits per pixel, stored uncompressed.
  std::string command = "convert -size 100x100 xc:white -fill black -draw 'rectangle 0,0 9,4' "
                        "-fill 'rgb(192,192,192)' -draw 'rectangle 50,50 59,59'";
  for (int i = 1; i <= 20; ++i)
    command += " -fill 'rgb(" + std::to_string(i) + ",1,1)' -draw 'point " + std::to_string(i) + ",99'";
  command += " -type Palette -compress none BMP3:im.bmp";
  ASSERT_EQ(std::system(command.c_str()), 0);  // written in the scratch folder
  std::ifstream in("im.bmp", std::ios::binary);
  const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  ASSERT_GT(bytes.size(), 29u);
  ASSERT_EQ(bytes[28], 8) << "bits per pixel";
  WriteBytes(root_ / "data" / "colours.bmp", bytes);
  EXPECT_FALSE(ConvertBmpMap(map_, std::string_view("missing.bmp")));
  ASSERT_TRUE(ConvertBmpMap(map_, std::string_view("colours.bmp")));
  EXPECT_EQ(FloorAt(0, 0), 7);
  EXPECT_EQ(FloorAt(9, 4), 7);
  EXPECT_EQ(FloorAt(10, 4), 0);
  EXPECT_EQ(FloorAt(55, 55), kFloor);
  EXPECT_EQ(FloorAt(5, 99), 0);
}

}  // namespace
