/*
 * Checks the map-building operations on the data set's generated decks. SetUp builds the weapon
 * and world files into a scratch folder, makes it the working directory and seeds the random
 * generator. The first test runs GenerateWalls, AutoGenerateFloor and AutoDecorate in that order
 * on three levels, checking each step's tiles. The second test builds a map from a palette
 * picture, then checks that a missing cell file can still be saved and loaded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/random.h"
#include "tools/gen_common.h"
#include "tools/gen_weapons.h"
#include "tools/gen_world.h"
#include "world/level.h"
#include "world/map_edit.h"
#include "world/world_fixture.h"

namespace {

namespace fs = std::filesystem;

// The map building operations on the data set's own decks: every tile they
// write is in the deck tile set, of the type the next operation relies on.
class DeckEditingTest : public world_test::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    gen::BuildContext ctx;
    ctx.source = fs::path(SKARNWAR_SOURCE_DIR) / "data";
    ctx.out = root_ / "deck" / "data";
    fs::create_directories(ctx.out);
    // The && stops at a failed weapon build, so the world is never built without its weapon table.
    ASSERT_TRUE(gen::BuildWeapons(ctx) && gen::BuildWorld(ctx));
    // The levels' relative "data\\..." paths resolve against this folder.
    fs::current_path(root_ / "deck");
    ASSERT_TRUE(MakeGame());
    // A fixed seed makes AutoDecorate's random choices repeat from run to run.
    platform::Srand(11);
  }
  static TileType TypeOf(const Map& map, int32_t tile) {
    const TileDef* def = map.GetTileDef(tile);
    // A tile with no definition counts as None, so it never matches Obstruction.
    return def != nullptr ? def->type : TileType::None;
  }
};

TEST_F(DeckEditingTest, GeneratorsWriteTheDeckTileSet) {
  for (const char* level : {"data\\level1.lev", "data\\level2.lev", "data\\level3.lev"}) {
    ASSERT_TRUE(level_->Load(level)) << level_->LastError();
    Map& map = GameMap();
    ASSERT_FALSE(map.TileSets().empty()) << "the decks carry their tile set";
    std::vector<bool> wasWall(kCellCount);
    // The wall cells are recorded before GenerateWalls rewrites them.
    for (int32_t i = 0; i < kCellCount; ++i) wasWall[static_cast<size_t>(i)] = TypeOf(map, map.Cell(i).layer[0]) == TileType::Obstruction;

    GenerateWalls(map);
    int shaded = 0;
    for (int32_t i = 0; i < kCellCount; ++i) {
      if (!wasWall[static_cast<size_t>(i)]) continue;
      const int32_t tile = map.Cell(i).layer[0];
      ASSERT_TRUE(tile >= 1280 && tile < 1536) << level << " cell " << i << " kept " << tile;
      ASSERT_EQ(TypeOf(map, tile), TileType::Obstruction) << tile;
    }
    AutoGenerateFloor(map);
    for (int32_t i = 0; i < kCellCount; ++i) shaded += TypeOf(map, map.Cell(i).layer[0]) == TileType::ShadeMid;
    EXPECT_GT(shaded, 0) << level << ": floor beside walls is shaded";
    // Decoration is random, so ten rounds make it likely that at least one tile is placed.
    for (int round = 0; round < 10; ++round) AutoDecorate(map);
    int decorations = 0;
    for (int32_t i = 0; i < kCellCount; ++i) decorations += map.Cell(i).layer[1] >= 1280;
    EXPECT_GT(decorations, 0) << level;
    EXPECT_FALSE(map.EncodeCells().empty()) << level << ": every tile written is in the set";
  }
}

TEST_F(DeckEditingTest, ColourMapAndEmptyStartOnADeck) {
  ASSERT_TRUE(level_->Load("data\\level1.lev")) << level_->LastError();
  Map& map = GameMap();
  // Palette 0 black, 1 the tile set's grey; a walled room of grey deck.
  std::vector<uint8_t> palette(256 * 4, 0);
  // Palette entries are four bytes wide, so bytes 4 to 6 are entry 1's colour, here 192 grey.
  palette[4] = palette[5] = palette[6] = 192;
  std::vector<uint8_t> pixels(100 * 100, 0);
  // Pixels x 10–29 and y 10–19 use grey entry 1; every other pixel stays black entry 0, so cell
  // (5,5) becomes a wall.
  for (int32_t y = 10; y < 20; ++y)
    for (int32_t x = 10; x < 30; ++x) pixels[static_cast<size_t>(y) * 100 + x] = 1;
  const PalettePicture picture{100, 100, 8, 100, true, palette, pixels};
  ASSERT_TRUE(ConvertBmpMap(map, picture));
  EXPECT_EQ(TypeOf(map, map.GetCellLayer(0, 15, 15)), TileType::Floor);
  EXPECT_EQ(TypeOf(map, map.GetCellLayer(0, 5, 5)), TileType::Obstruction);
  GenerateWalls(map);
  AutoGenerateFloor(map);
  // Cell (10,10) is room floor next to the black wall, so AutoGenerateFloor shades it.
  EXPECT_EQ(TypeOf(map, map.GetCellLayer(0, 10, 10)), TileType::ShadeMid) << "the room's top-left corner";
  EXPECT_FALSE(map.EncodeCells().empty());

  // A new deck: a cell file that does not exist yet keeps its name for the save.
  EXPECT_FALSE(map.LoadCells("newdeck.cel"));
  ASSERT_TRUE(map.SaveCells());
  ASSERT_TRUE(map.LoadCells("newdeck.cel"));
}

}  // namespace
