#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "world/map.h"
#include "world/map_edit.h"
#include "world/unit.h"
#include "world_fixture.h"

namespace {

using world_test::WorldFixture;

// An independent reader of the cell file, written from the format alone.
struct ReadCells {
  uint32_t version = 0;
  std::vector<std::pair<int, int>> cells;  // floor, overlay
};

ReadCells ReadCellFile(const std::vector<uint8_t>& b, int count) {
  ReadCells r;
  r.version = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
  size_t at = 4;
  auto word = [&b](size_t i) { return static_cast<unsigned>(b[i] | b[i + 1] << 8); };
  for (int k = 0; k < count && at + 2 <= b.size(); ++k) {
    const int floor = static_cast<int16_t>(word(at));
    at += 2;
    int overlay = 0;
    if (at + 2 <= b.size() && (word(at) & 0x8000u)) {
      overlay = static_cast<int>(word(at) & 0x7FFFu);
      at += 2;
    }
    r.cells.emplace_back(floor, overlay);
  }
  EXPECT_EQ(at, b.size()) << "bytes left after the last cell";
  return r;
}

class MapTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    WriteTileSet();
    ASSERT_TRUE(map_.CutTiles("tiles.bmp", 128, 32, 16, 16, 400, 300));
  }
  bool LoadDefs(std::string_view text) {
    Data("t.def", text);
    return map_.LoadTileDefinitions("t.def");
  }
  Map map_;
};

TEST_F(MapTest, CutTilesNumbersTilesRowByRow) {
  EXPECT_EQ(map_.TileCount(), 16);
  EXPECT_EQ(map_.TileColumns(), 8);
  EXPECT_EQ(map_.ScreenColumns(), 25);
  EXPECT_EQ(map_.ScreenRows(), 19);  // 300 / 16 rounded up
  EXPECT_EQ(map_.WorldWidth(), 1600);
  const TileDef* t9 = map_.GetTileDef(9);
  ASSERT_NE(t9, nullptr);
  EXPECT_EQ(t9->left, 16);
  EXPECT_EQ(t9->top, 16);
  EXPECT_EQ(t9->right, 32);
  EXPECT_EQ(map_.GetTileDef(16), nullptr);

  Map other;
  EXPECT_FALSE(other.CutTiles("", 128, 32, 16, 16, 400, 300));
  EXPECT_FALSE(other.CutTiles("tiles.bmp", 128, 32, 0, 16, 400, 300));
  EXPECT_FALSE(other.CutTiles("tiles.bmp", 128, 32, 16, 200, 400, 300)) << "tile wider than the bitmap";
  // A huge sheet is capped so no tile number reaches the cell file's overlay flag.
  EXPECT_TRUE(other.CutTiles("big.bmp", 4096, 4096, 4, 4, 400, 300));
  EXPECT_EQ(other.TileCount(), kMaxTileCount);
}

TEST_F(MapTest, TileDefinitionRecords) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"", true},
      {"TILE number=16 type=obstruction\nTILE number=-1 type=obstruction\n", true},  // ignored
      {"TILE number=3 type=Obstruction\n", true},
      {"TILE number=3 type=wall\n", false},
      {"TILE number=3 frequency=sometimes\n", false},
      {"DIMENSIONS mapwidth=101 mapheight=5\n", false},
      {"DIMENSIONS mapwidth=-1 mapheight=5\n", false},
      {"DIMENSIONS mapwidth=0 mapheight=5\n", true},  // kept: such a map takes no cell file
      {"TILESETSINFO total=1\nTILESET number=0 start=10 total=7\n", true},  // past tile 15: kept
      {"TILESETSINFO total=1\nTILESET number=0 start=10 total=6 r=1\n", true},
  };
  for (const Case& c : cases) {
    Map map;
    ASSERT_TRUE(map.CutTiles("tiles.bmp", 128, 32, 16, 16, 400, 300));
    Data("t.def", c.text);
    EXPECT_EQ(map.LoadTileDefinitions("t.def"), c.ok) << c.text;
  }
  // A refused record leaves the records before it applied, as stored files may rely on.
  ASSERT_FALSE(LoadDefs("TILE number=2 type=floor\nDIMENSIONS mapwidth=7\nTILESETSINFO total=1\n"
                        "TILE number=3 type=wall\nTILE number=4 type=floor\n"));
  EXPECT_EQ(map_.GetTileDef(2)->type, TileType::Floor);
  EXPECT_EQ(map_.GetTileDef(4)->type, TileType::None) << "nothing after it";
  EXPECT_EQ(map_.MapWidth(), 7);
  EXPECT_EQ(map_.TileSets().size(), 1u);
  EXPECT_EQ(map_.TileDefinitionsFile(), "t.def");
  // So do the keys of the refused record before its bad one.
  ASSERT_FALSE(LoadDefs("TILE number=6 type=floor frequency=sometimes\n"));
  EXPECT_EQ(map_.GetTileDef(6)->type, TileType::Floor);
  ASSERT_FALSE(LoadDefs("DIMENSIONS mapwidth=9 mapheight=101\n"));
  EXPECT_EQ(map_.MapWidth(), 9);
  // DIMENSIONS 0: the definitions load, the cells do not.
  ASSERT_TRUE(LoadDefs("DIMENSIONS mapwidth=0 mapheight=5\n"));
  EXPECT_FALSE(map_.IsReady());
  WriteBytes(root_ / "data" / "any.map", {2, 0, 0, 0, 1, 0, 0, 0x80});
  EXPECT_FALSE(map_.LoadCells("any.map"));
  // A tile set past the tile set's end is kept, and floor generation and the
  // bitmap conversion pass over it without reaching past tile 15.
  ASSERT_TRUE(LoadDefs("DIMENSIONS mapwidth=4 mapheight=4\nTILESETSINFO total=2\n"
                       "TILESET number=0 start=10 total=70\nTILESET number=1 start=-5 total=3\n"));
  ASSERT_EQ(map_.TileSets().size(), 2u);
  EXPECT_EQ(map_.TileSets()[0].total, 70);
  ASSERT_TRUE(map_.LoadCells("any.map"));
  AutoGenerateFloor(map_);
  EXPECT_EQ(map_.GetCellLayer(0, 0, 0), 1) << "no set inside the tile set: nothing generated";
  ASSERT_TRUE(LoadDefs("TILE number=3 type=Obstruction\n"));
  EXPECT_EQ(map_.GetTileDef(3)->type, TileType::Obstruction);
  EXPECT_FLOAT_EQ(map_.editorScrollSpeed, 0.45f);
}

// DIMENSIONS keys are looked up like any record's: each on its own, case
// ignored, the later one winning, also across records.
TEST_F(MapTest, DimensionsMergeAcrossKeysAndRecords) {
  struct Case {
    const char* text;
    bool ok;
    int width, height;
  } cases[] = {
      {"DIMENSIONS mapwidth=30\n", true, 30, 0},
      {"DIMENSIONS mapheight=12\n", true, 0, 12},
      {"DIMENSIONS mapwidth=30\nDIMENSIONS mapheight=12\n", true, 30, 12},
      {"DIMENSIONS MapWidth=30 MAPHEIGHT=12\n", true, 30, 12},
      {"DIMENSIONS mapwidth=30 mapheight=12 mapwidth=40\n", true, 40, 12},
      {"DIMENSIONS mapwidth=30 mapheight=12\nDIMENSIONS mapwidth=100\n", true, 100, 12},
      {"DIMENSIONS mapwidth=30\nDIMENSIONS mapheight=101\n", false, 30, 0},  // the first record stays
      {"DIMENSIONS mapheight=0\n", true, 0, 0},
      {"DIMENSIONS\n", true, 0, 0},
  };
  for (const Case& c : cases) {
    Map map;
    ASSERT_TRUE(map.CutTiles("tiles.bmp", 128, 32, 16, 16, 400, 300));
    Data("t.def", c.text);
    EXPECT_EQ(map.LoadTileDefinitions("t.def"), c.ok) << c.text;
    EXPECT_EQ(map.MapWidth(), c.width) << c.text;
    EXPECT_EQ(map.MapHeight(), c.height) << c.text;
  }
  // The two keys in two records make a map whose cells load.
  ASSERT_TRUE(LoadDefs("DIMENSIONS mapheight=1\nTILE number=2 type=floor\nDIMENSIONS mapwidth=2\n"));
  WriteBytes(root_ / "data" / "two.map", {2, 0, 0, 0, 2, 0, 3, 0, 0, 0x80});
  ASSERT_TRUE(map_.LoadCells("two.map"));
  EXPECT_EQ(map_.GetCellLayer(0, 1, 0), 3);
}

// The cell writer writes every number a cell file can give, inside the tile
// set or not (a negative overlay as version 1); only numbers no file holds
// are refused.
TEST_F(MapTest, CellWriterWritesWhatTheReaderAccepts) {
  ASSERT_TRUE(LoadDefs("DIMENSIONS mapwidth=4 mapheight=2\n"));
  map_.SetCellFile("edit.map");
  struct Case {
    int layer, value;
    bool ok;
  } cases[] = {
      {0, 15, true},      {1, 15, true},  // the last tile of the 16
      {0, 16, true},      {1, 16, true},  // the tile count: outside the set
      {0, -1, true},      {1, -1, true},  {0, -32768, true}, {1, -32768, true},
      {0, 20000, true},   {1, 32767, true},
      {0, 32768, false},  {1, 40000, false}, {0, -32769, false},  // beyond 16 bits
  };
  for (const Case& c : cases) {
    map_.ClearLayers();
    ASSERT_TRUE(map_.SetCellLayer(c.layer, 3, 1, c.value));
    EXPECT_EQ(!map_.EncodeCells().empty(), c.ok) << c.layer << " " << c.value;
    EXPECT_EQ(map_.SaveCells(), c.ok) << c.layer << " " << c.value;
    if (!c.ok) continue;
    Map back;
    ASSERT_TRUE(back.CutTiles("tiles.bmp", 128, 32, 16, 16, 400, 300));
    ASSERT_TRUE(back.LoadTileDefinitions("t.def"));
    ASSERT_TRUE(back.LoadCells("edit.map"));
    EXPECT_EQ(back.GetCellLayer(c.layer, 3, 1), c.value);
  }
  // Cells outside the map's rectangle are not stored and do not matter.
  map_.ClearLayers();
  ASSERT_TRUE(map_.SetCellLayer(0, 50, 50, 999));
  EXPECT_TRUE(map_.SaveCells());
}

TEST_F(MapTest, TileDefinitionsRoundTrip) {
  ASSERT_TRUE(LoadDefs("DIMENSIONS mapwidth=30 mapheight=12\nTILESETSINFO total=2\n"
                       "TILESET number=1 start=4 total=3 r=10 g=20 b=30\n"
                       "TILE number=4 type=wallAngleULShade frequency=irregular\n"));
  map_.SetCellsLoaded(true);
  map_.SetTileDefinitionsFile("out.def");
  ASSERT_TRUE(map_.SaveTileDefinitions());
  const std::string first = ReadText(root_ / "data" / "out.def");

  Map again;
  ASSERT_TRUE(again.CutTiles("tiles.bmp", 128, 32, 16, 16, 400, 300));
  ASSERT_TRUE(again.LoadTileDefinitions("out.def"));
  EXPECT_EQ(again.MapWidth(), 30);
  EXPECT_EQ(again.MapHeight(), 12);
  ASSERT_EQ(again.TileSets().size(), 2u);
  EXPECT_EQ(again.TileSets()[1].start, 4);
  EXPECT_EQ(again.TileSets()[1].b, 30);
  EXPECT_EQ(again.GetTileDef(4)->type, TileType::WallAngleULShade);
  EXPECT_EQ(again.GetTileDef(4)->frequency, TileFrequency::Irregular);
  again.SetCellsLoaded(true);
  ASSERT_TRUE(again.SaveTileDefinitions());
  EXPECT_EQ(ReadText(root_ / "data" / "out.def"), first);
}

TEST_F(MapTest, CellFileVersionsAndNames) {
  ASSERT_TRUE(LoadDefs("DIMENSIONS mapwidth=100 mapheight=1\n"));
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int floor0, overlay0, floor1, overlay1;
  } cases[] = {
      {"v0.map", {0, 0, 0, 0, 3, 4, 5, 6}, 3, 4, 5, 6},
      {"v1.map", {1, 0, 0, 0, 3, 0, 4, 0, 5, 0, 6, 0}, 3, 4, 5, 6},
      {"v2.map", {2, 0, 0, 0, 3, 0, 4, 0x80, 5, 0, 6, 0x80}, 3, 4, 5, 6},
      {"v2short.map", {2, 0, 0, 0, 3, 0}, 3, 0, 0, 0},  // cells past the end stay empty
      {"v7.map", {7, 0, 0, 0, 3, 0, 4, 0}, 0, 0, 0, 0},
      {"bytes.m", {2, 0, 0, 0, 3, 4, 5}, 3, 0, 4, 0},   // one byte per cell
      {"bytes.M", {0, 0, 0, 0, 3, 4, 5, 6}, 3, 4, 5, 6},  // upper case: by version
  };
  for (const Case& c : cases) {
    WriteBytes(root_ / "data" / c.name, c.bytes);
    ASSERT_TRUE(map_.LoadCells(c.name)) << c.name;
    EXPECT_EQ(map_.GetCellLayer(0, 0, 0), c.floor0) << c.name;
    EXPECT_EQ(map_.GetCellLayer(1, 0, 0), c.overlay0) << c.name;
    EXPECT_EQ(map_.GetCellLayer(0, 1, 0), c.floor1) << c.name;
    EXPECT_EQ(map_.GetCellLayer(1, 1, 0), c.overlay1) << c.name;
  }
  WriteBytes(root_ / "data" / "tiny.map", {2, 0});
  EXPECT_FALSE(map_.LoadCells("tiny.map"));
}

// Cells naming tiles the tile set does not hold load as they are: the queries
// give 0 for them, and the map saves back the numbers it read.
TEST_F(MapTest, CellsOutsideTheTileSetLoadAndSaveBack) {
  ASSERT_TRUE(LoadDefs("DIMENSIONS mapwidth=3 mapheight=1\nTILE number=2 type=obstruction\n"));
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int floor0, overlay0;
  } cases[] = {
      {"v1big.map", {1, 0, 0, 0, 16, 0, 2, 0, 2, 0, 0, 0, 0xFF, 0x7F, 0, 0}, 16, 2},
      {"v1neg.map", {1, 0, 0, 0, 0xFF, 0xFF, 0xFE, 0xFF, 2, 0, 0, 0, 2, 0, 0, 0}, -1, -2},
      {"v2big.map", {2, 0, 0, 0, 0xFF, 0x7F, 0x00, 0x81, 2, 0, 3, 0, 0, 0x80}, 32767, 256},
      {"v0big.map", {0, 0, 0, 0, 200, 17, 2, 0, 3, 3}, 200, 17},
  };
  for (const Case& c : cases) {
    WriteBytes(root_ / "data" / c.name, c.bytes);
    ASSERT_TRUE(map_.LoadCells(c.name)) << c.name;
    EXPECT_EQ(map_.GetCellLayer(0, 0, 0), c.floor0) << c.name;
    EXPECT_EQ(map_.GetCellLayer(1, 0, 0), c.overlay0) << c.name;
    for (const TileType type : {TileType::None, TileType::Obstruction}) {
      EXPECT_EQ(map_.FindTileInCell(0, type, true), 0) << c.name;
      EXPECT_EQ(map_.FindTileAt(0, 0, type, false), 0) << c.name;
    }
    EXPECT_EQ(map_.FindTileAt(1, 0, TileType::Obstruction, false), 2) << c.name;
    const std::vector<uint8_t> written = map_.EncodeCells();
    ASSERT_FALSE(written.empty()) << c.name;
    WriteBytes(root_ / "data" / "back.map", written);
    Map back;
    ASSERT_TRUE(back.CutTiles("tiles.bmp", 128, 32, 16, 16, 400, 300));
    Data("t.def", "DIMENSIONS mapwidth=3 mapheight=1\n");
    ASSERT_TRUE(back.LoadTileDefinitions("t.def"));
    ASSERT_TRUE(back.LoadCells("back.map")) << c.name;
    for (int x = 0; x < 3; ++x) {
      for (int layer = 0; layer < 2; ++layer) {
        EXPECT_EQ(back.GetCellLayer(layer, x, 0), map_.GetCellLayer(layer, x, 0)) << c.name << " " << x;
      }
    }
  }
}

// A definitions file checked for a tile count is refused by the record a load
// onto such a map would stop at: a tile record only when its number is inside
// the tile set, and the earliest refused record wins.
TEST_F(MapTest, DefinitionsAreCheckedForTheTileCountGiven) {
  struct Case {
    const char* text;
    int32_t tileCount;
    const char* why;  // empty: not refused
  } cases[] = {
      {"TILE number=20 type=wall\n", 20, ""},
      {"TILE number=20 type=wall\n", 21, "Unknown tile type \"wall\" in t.def"},
      {"TILE number=30 type=wall\nTILE number=2 frequency=x\n", 31, "Unknown tile type \"wall\" in t.def"},
      {"TILE number=30 type=wall\nTILE number=2 frequency=x\n", 16, "Unknown tile frequency \"x\" in t.def"},
      {"TILE number=2 frequency=x\nTILE number=1 type=wall\n", 16, "Unknown tile frequency \"x\" in t.def"},
      {"TILE number=-1 type=wall\nDIMENSIONS mapwidth=101\n", 16, "Map mapwidth 101 outside 0 to 100 in t.def"},
      {"DIMENSIONS mapwidth=101\nTILE number=1 type=wall\n", 16, "Map mapwidth 101 outside 0 to 100 in t.def"},
      {"TILE number=1 type=wall\nDIMENSIONS mapwidth=101\n", 16, "Unknown tile type \"wall\" in t.def"},
      {"TILE number=1 type=wall\nDIMENSIONS mapwidth=101\n", 1, "Map mapwidth 101 outside 0 to 100 in t.def"},
      {"TILE number=3 type=floor\n<TILE", 16, "Syntax error in t.def"},
      {"TILE number=3 type=floor\n", 0, "no tile picture has been cut into tiles"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " on " + std::to_string(c.tileCount) + " tiles");
    Data("t.def", c.text);
    TileDefinitions read;
    EXPECT_EQ(map_.CheckTileDefinitions("t.def", read, c.tileCount), std::string_view(c.why).empty());
    EXPECT_EQ(map_.LastError(), c.why);
  }
}

// A refused file leaves its reason for the caller, and the level load that
// named it passes the reason on.
TEST_F(MapTest, RefusalsSayWhy) {
  const std::pair<const char*, const char*> defs[] = {
      {"TILE number=3 type=wall\n", "Unknown tile type \"wall\" in t.def"},
      {"TILE number=3 frequency=sometimes\n", "Unknown tile frequency \"sometimes\" in t.def"},
      {"DIMENSIONS mapwidth=101 mapheight=5\n", "Map mapwidth 101 outside 0 to 100 in t.def"},
      {"TILESETSINFO total=-2\n", "Tile set count -2 outside 0 to 32768 in t.def"},
  };
  for (const auto& [text, why] : defs) {
    Map map;
    ASSERT_TRUE(map.CutTiles("tiles.bmp", 128, 32, 16, 16, 400, 300));
    Data("t.def", text);
    EXPECT_FALSE(map.LoadTileDefinitions("t.def")) << text;
    EXPECT_EQ(map.LastError(), why) << text;
  }
  ASSERT_TRUE(LoadDefs(""));
  EXPECT_EQ(map_.LastError(), "") << "a good load leaves no reason behind";
  EXPECT_FALSE(map_.LoadTileDefinitions("none.def"));
  EXPECT_EQ(map_.LastError(), "none.def cannot be read (\"data\\none.def\" cannot be found)");
  ASSERT_TRUE(LoadDefs("DIMENSIONS mapwidth=1 mapheight=1\n"));
  EXPECT_FALSE(map_.LoadCells("missing.map"));
  EXPECT_EQ(map_.LastError(), "missing.map cannot be read (\"data\\missing.map\" cannot be found)");
  WriteBytes(root_ / "data" / "short.map", {2, 0});
  EXPECT_FALSE(map_.LoadCells("short.map"));
  EXPECT_EQ(map_.LastError(), "short.map cannot be read (shorter than its 4-byte version)");
}

TEST_F(MapTest, Version2WriterAgainstIndependentReader) {
  struct Case {
    int width, height;
    std::vector<std::tuple<int, int, int, int>> cells;  // x, y, floor, overlay
  } cases[] = {
      {100, 2, {{99, 1, 4, 9}}},           // only overlay on the last cell
      {100, 1, {{0, 0, 15, 0}}},           // no overlays at all
      {7, 3, {{6, 0, 2, 3}, {0, 2, 5, 0}, {6, 2, 1, 15}}},  // narrow map keeps its rectangle
  };
  for (const Case& c : cases) {
    Map map;
    ASSERT_TRUE(map.CutTiles("tiles.bmp", 128, 32, 16, 16, 400, 300));
    ASSERT_TRUE(map.SetMapSize(c.width, c.height));
    map.SetTileDefinitionsFile("x.def");
    map.SetCellFile("out.map");
    for (auto [x, y, floor, overlay] : c.cells) {
      map.SetCellTile(floor, x, y, 0);
      map.SetCellTile(overlay, x, y, 1);
    }
    ASSERT_TRUE(map.SaveCells());
    std::ifstream in(root_ / "data" / "out.map", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    const ReadCells read = ReadCellFile(bytes, c.width * c.height);
    EXPECT_EQ(read.version, 2u);
    ASSERT_EQ(read.cells.size(), static_cast<size_t>(c.width * c.height));
    EXPECT_EQ(bytes[bytes.size() - 1] & 0x80, 0x80) << "the last cell ends with its overlay word";
    for (auto [x, y, floor, overlay] : c.cells) {
      EXPECT_EQ(read.cells[static_cast<size_t>(y * c.width + x)], std::make_pair(floor, overlay));
    }
    // Read back through the game's loader, and the same bytes written again.
    Map back;
    ASSERT_TRUE(back.CutTiles("tiles.bmp", 128, 32, 16, 16, 400, 300));
    Data("x.def", "DIMENSIONS mapwidth=" + std::to_string(c.width) + " mapheight=" +
                      std::to_string(c.height) + "\n");
    ASSERT_TRUE(back.LoadTileDefinitions("x.def"));
    ASSERT_TRUE(back.LoadCells("out.map"));
    for (auto [x, y, floor, overlay] : c.cells) {
      EXPECT_EQ(back.GetCellLayer(0, x, y), floor);
      EXPECT_EQ(back.GetCellLayer(1, x, y), overlay);
    }
    EXPECT_EQ(back.EncodeCells(), bytes);
  }
}

TEST_F(MapTest, CellQueriesStayInsideTheGrid) {
  ASSERT_TRUE(LoadDefs("DIMENSIONS mapwidth=10 mapheight=10\nTILE number=1 type=obstruction\n"
                       "TILE number=3 type=computer\n"));
  EXPECT_EQ(map_.FindTileInCell(10000, TileType::Obstruction, true), 0);
  map_.SetCellTile(3, 9, 0, 1);
  EXPECT_EQ(map_.FindTileAt(9, 0, TileType::Computer, false), 3);
  map_.SetCellTile(3, 10, 0, 1);  // x equal to the map width: nothing
  EXPECT_EQ(map_.GetCellLayer(1, 10, 0), 0);
  EXPECT_FALSE(map_.SetCellLayer(2, 100, 0, 1)) << "no wrap into the next row";
  EXPECT_EQ(map_.GetCellLayer(2, 0, 1), 0);
  EXPECT_TRUE(map_.SetCellLayer(2, 5, 5, 1));
  EXPECT_EQ(map_.FindTileAt(5, 5, TileType::Obstruction, true), 1);
  EXPECT_EQ(map_.FindTileAt(5, 5, TileType::Obstruction, false), 0);
  // A floor holding a number outside the tile set ends the search before the overlay.
  EXPECT_TRUE(map_.SetCellLayer(0, 2, 2, 16));
  EXPECT_TRUE(map_.SetCellLayer(1, 2, 2, 3));
  EXPECT_EQ(map_.FindTileAt(2, 2, TileType::Computer, false), 0);
  EXPECT_FALSE(map_.IsInsideWorldX(1600.0f));
  EXPECT_TRUE(map_.IsInsideWorldX(0.0f));
  EXPECT_FALSE(map_.IsInsideWorldY(-0.5f));
}

class UnitOnTileTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    ASSERT_TRUE(LoadDefs("DIMENSIONS mapwidth=20 mapheight=20\nTILE number=5 type=obstruction\n"
                         "TILE number=11 type=obstruction\n"));
    type_.tileWidth = 16;
    type_.tileHeight = 16;
    unit_.type = &type_;
  }
  ObjectType type_;
  Unit unit_;
};

TEST_F(UnitOnTileTest, RoundUpAndNarrowUnits) {
  map_.SetCellTile(5, 2, 0, 0);  // wall in column 2
  // One tile wide at x = 17 covers columns 1 and 2 with round-up, only column 1 without.
  EXPECT_EQ(FindTileUnderUnit(map_, unit_, 0, 0, true, TileType::Obstruction, false, false, false, 17, 0), 5);
  EXPECT_EQ(FindTileUnderUnit(map_, unit_, 0, 0, false, TileType::Obstruction, false, false, false, 17, 0), 0);
  EXPECT_EQ(FindTileUnderUnit(map_, unit_, 0, 0, true, TileType::Obstruction, false, false, false, 16, 0), 0);
  // A shot 4 pixels wide tests whole divisions (no columns, mended to one)
  // plus one with round-up off a tile edge: the cell it starts in, so one
  // aligned on the wall's edge meets it and one straddling into it does not yet.
  type_.tileWidth = 4;
  type_.tileHeight = 4;
  const struct {
    float x;
    bool roundUp;
    int32_t tile;
  } shots[] = {
      {32, false, 5}, {32, true, 5}, {33, false, 5}, {44, true, 5},
      {30, false, 0}, {30, true, 0}, {20, false, 0}, {48, true, 0},
  };
  for (const auto& shot : shots) {
    EXPECT_EQ(FindTileUnderUnit(map_, unit_, 0, 0, shot.roundUp, TileType::Obstruction, false, false, false, shot.x, 2),
              shot.tile)
        << "x " << shot.x << (shot.roundUp ? " round-up" : "");
  }
  EXPECT_TRUE(IsUnitOnTile(map_, unit_, 0, 0, false, TileType::Obstruction, false, false, 33, 0));
  // A unit one and a half tiles wide tests one column, two with round-up off an edge.
  type_.tileWidth = 24;
  EXPECT_EQ(FindTileUnderUnit(map_, unit_, 0, 0, false, TileType::Obstruction, false, false, false, 17, 0), 0);
  EXPECT_EQ(FindTileUnderUnit(map_, unit_, 0, 0, true, TileType::Obstruction, false, false, false, 17, 0), 5);
}

TEST_F(UnitOnTileTest, AngledPieceBlocksByDirection) {
  map_.SetCellTile(11, 3, 3, 1);
  unit_.x = 48;
  unit_.y = 48;
  unit_.lastX = 30;
  unit_.lastY = 48;
  auto blocking = [&] {
    return FindTileUnderUnit(map_, unit_, 0, 0, true, TileType::Obstruction, false, false, true);
  };
  unit_.state = UnitState::Idle;
  EXPECT_EQ(blocking(), 0);
  unit_.state = UnitState::MoveRight;
  EXPECT_EQ(blocking(), 11);
  unit_.state = UnitState::MoveUpRight;  // escape C: box not past the right and bottom edges
  EXPECT_EQ(blocking(), 11);
  // Already standing on an angled piece at the last position: may move off it.
  unit_.state = UnitState::MoveRight;
  unit_.lastX = 48;
  EXPECT_EQ(blocking(), 0);
  // Without angled rules any obstruction blocks.
  EXPECT_EQ(FindTileUnderUnit(map_, unit_, 0, 0, true, TileType::Obstruction, false, false, false), 11);
}

// The angled wall pieces 7 to 14, written out from their rule table: per
// piece the states it blocks outright and those it blocks unless an escape
// test (A to D) holds; every other state passes.
struct AngledPieceRule {
  int32_t piece;
  std::vector<std::string_view> outright;
  std::vector<std::pair<std::string_view, char>> escapes;
};

const AngledPieceRule kAngledPieceRules[] = {
    {7, {"movedown"}, {{"movedownleft", 'C'}, {"movedownright", 'B'}}},
    {8, {"moveup"}, {{"moveupleft", 'A'}, {"moveupright", 'D'}}},
    {9, {"moveright"}, {{"moveupright", 'C'}, {"movedownright", 'A'}}},
    {10, {"moveleft"}, {{"moveupleft", 'B'}, {"movedownleft", 'D'}}},
    {11, {"movedown", "movedownright", "moveright"}, {{"moveupright", 'C'}, {"movedownleft", 'C'}}},
    {12, {"moveup", "moveupright", "moveright"}, {{"moveupleft", 'A'}, {"movedownright", 'A'}}},
    {13, {"moveup", "moveupleft", "moveleft"}, {{"moveupright", 'D'}, {"movedownleft", 'D'}}},
    {14, {"movedown", "movedownleft", "moveleft"}, {{"moveupleft", 'B'}, {"movedownright", 'B'}}},
};

// A 16-pixel unit around the piece's cell (80..96 both ways); each box makes
// exactly one escape test hold (strict comparisons), the aligned one none.
struct BoxPlace {
  char escape;  // the one test that holds, '-' for none
  float x, y;
};
const BoxPlace kBoxPlaces[] = {
    {'A', 84, 76},  // right of the cell's right edge, top above its top
    {'B', 76, 84},  // left of its left edge, bottom below its bottom
    {'C', 84, 84},  // right and bottom past the cell
    {'D', 76, 76},  // left and top past the cell
    {'-', 80, 80},  // on the cell exactly: edges equal, no test holds
};

class AngledWallTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    std::string defs = "DIMENSIONS mapwidth=20 mapheight=20\nTILE number=5 type=obstruction\n";
    for (int piece = 7; piece <= 14; ++piece) {
      defs += "TILE number=" + std::to_string(piece) + " type=obstruction\n";
    }
    ASSERT_TRUE(LoadDefs(defs));
    type_.tileWidth = 16;
    type_.tileHeight = 16;
    unit_.type = &type_;
  }
  int32_t Blocking() const {
    return FindTileUnderUnit(map_, unit_, 0, 0, true, TileType::Obstruction, false, false, true);
  }
  ObjectType type_;
  Unit unit_;
};

TEST_F(AngledWallTest, EveryPieceStateAndEscape) {
  for (const AngledPieceRule& rule : kAngledPieceRules) {
    map_.ClearLayers();
    map_.SetCellTile(rule.piece, 5, 5, 1);
    for (int32_t s = 0; s < kUnitStateCount; ++s) {
      const auto state = static_cast<UnitState>(s);
      const std::string_view name = UnitStateName(state);
      const bool outright = std::find(rule.outright.begin(), rule.outright.end(), name) != rule.outright.end();
      char escape = 0;
      for (const auto& [escapeState, test] : rule.escapes) {
        if (escapeState == name) escape = test;
      }
      for (const BoxPlace& place : kBoxPlaces) {
        unit_.state = state;
        unit_.x = place.x;
        unit_.y = place.y;
        unit_.lastX = 0;  // came from an empty cell
        unit_.lastY = 0;
        const bool blocked = outright || (escape != 0 && escape != place.escape);
        EXPECT_EQ(Blocking(), blocked ? rule.piece : 0)
            << "piece " << rule.piece << " state " << name << " box " << place.escape;
        if (!blocked) continue;
        // Standing on any angled piece before the move lets the unit off it ...
        map_.SetCellTile(rule.piece == 7 ? 8 : 7, 0, 0, 1);
        EXPECT_EQ(Blocking(), 0) << "piece " << rule.piece << " state " << name;
        // ... a plain wall there does not.
        map_.SetCellTile(5, 0, 0, 1);
        EXPECT_EQ(Blocking(), rule.piece) << "piece " << rule.piece << " state " << name;
        map_.SetCellTile(0, 0, 0, 1);
      }
    }
  }
}

TEST_F(AngledWallTest, OtherTilesAndTypesIgnoreTheAngledRules) {
  unit_.x = 80;
  unit_.y = 80;
  unit_.state = UnitState::Idle;  // passes every angled piece
  map_.SetCellTile(5, 5, 5, 1);
  EXPECT_EQ(Blocking(), 5) << "a plain wall blocks every state";
  map_.SetCellTile(11, 5, 5, 1);
  EXPECT_EQ(FindTileUnderUnit(map_, unit_, 0, 0, true, TileType::Obstruction, false, false, false), 11)
      << "without the angled rules the piece is a wall";
  ASSERT_TRUE(map_.SetTileType(11, TileType::Computer, TileFrequency::None));
  EXPECT_EQ(FindTileUnderUnit(map_, unit_, 0, 0, true, TileType::Computer, false, false, true), 11)
      << "the rules apply to obstructions only";
}

TEST(TileNames, LookupIgnoresCase) {
  TileType type = TileType::None;
  EXPECT_TRUE(TileTypeFromName("WALLANGLEURSHADE", type));
  EXPECT_EQ(type, TileType::WallAngleURShade);
  EXPECT_EQ(TileTypeName(TileType::WallAngleBR), "wallanglebr");
  EXPECT_FALSE(TileTypeFromName("wall", type));
  TileFrequency frequency = TileFrequency::None;
  EXPECT_TRUE(TileFrequencyFromName("Often", frequency));
  EXPECT_EQ(frequency, TileFrequency::Often);
}

}  // namespace
