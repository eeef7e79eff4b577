#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_order.h"
#include "core/data_files.h"
#include "support/bmp_builder.h"
#include "support/scratch_dir.h"
#include "world/level.h"
#include "world/player_stats.h"
#include "world/tools_and_weapons.h"
#include "world/unit.h"

namespace world_test {

// A plain 24-bit bottom-up BMP, all one grey.
inline std::vector<uint8_t> MakeBmp(int32_t width, int32_t height) {
  return testsupport::MakeBmpFilled(width, height);
}

// A temporary working directory with a data\ folder of loose files, and the
// globals a level load reaches.
class WorldFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    files_ = std::make_unique<ScopedGlobal<DataFiles>>();
  }
  void TearDown() override {
    level_.reset();
    units_.reset();
    world_.reset();
    stats_.reset();
    table_.reset();
    files_.reset();
  }

  void Data(std::string_view name, std::string_view text) { WriteText(root_ / "data" / name, text); }

  // 16-pixel tiles, 8 x 2 of them; tile 1 is a wall, tiles 7..14 angled walls.
  void WriteTileSet() {
    WriteBytes(root_ / "data" / "tiles.bmp", MakeBmp(128, 32));
    std::string defs = "DIMENSIONS mapwidth=20 mapheight=10\n";
    for (int t : {1, 5, 7, 8, 9, 10, 11, 12, 13, 14}) {
      defs += "TILE number=" + std::to_string(t) + " type=obstruction\n";
    }
    defs += "TILE number=2 type=floor frequency=often\n";
    Data("tiles.def", defs);
  }

  // Cells of a 20 x 10 map in the cell file's version 2: floor 2 everywhere,
  // a wall (tile 5) at column 3 of row 0 and tile 1 on cell (4, 0).
  std::vector<uint8_t> CellFileBytes() {
    std::vector<uint8_t> bytes = {2, 0, 0, 0};
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 20; ++x) {
        const int floor = (y == 0 && x == 3) ? 5 : (y == 0 && x == 4) ? 1 : 2;
        bytes.push_back(static_cast<uint8_t>(floor));
        bytes.push_back(0);
        if (y == 9 && x == 19) {
          bytes.push_back(0);
          bytes.push_back(0x80);
        }
      }
    }
    return bytes;
  }

  void WriteObjectTypes() {
    WriteBytes(root_ / "data" / "sprites.bmp", MakeBmp(32, 16));
    Data("hero.uni",
         "BITMAP file=sprites.bmp tileheight=16 tilewidth=16\n"
         "OBJECTTYPE type=friendly aitype=none\n"
         "STATS health=100 speed=120 collideable=1\n"
         "ANIMATION state=idle numframes=2 firetile=1 firex=4 firey=2\n"
         "FRAME tile=0 time=100\nFRAME tile=1 time=100 sound=step.wav\n"
         "ANIMATION state=moveright numframes=1\nFRAME tile=1 time=50\n");
    Data("egg.uni",
         "BITMAP file=sprites.bmp tileheight=16 tilewidth=16\n"
         "OBJECTTYPE type=character aitype=egg\n"
         "STATS health=20 collideable=1\n"
         "COLLISION action=Hurt10\n"
         "ANIMATION state=idle numframes=1\nFRAME tile=0 time=100\n"
         "ANIMATION state=dying numframes=1 finishstate=remove\nFRAME tile=1 time=100\n");
  }

  void WriteWeapons() {
    Data("toolsandweapons.wep",
         "WEAPONS total=2\n"
         "WEAPON name=Blaster description=\"A plain gun\" projectile=shot.uni firesound=fire.wav "
         "cost=0 firetime=100 repeattime=200 nozzelflash=true\n"
         "WEAPON name=Spreader cost=500 firetime=50 repeattime=100\n"
         "TOOLS total=1\nTOOL name=Medkit description=Heals cost=100\n");
  }

  // The whole fixture data set and a level that uses it.
  void WriteLevel(std::string_view extraUnits = "") {
    WriteTileSet();
    WriteBytes(root_ / "data" / "cells.map", CellFileBytes());
    WriteObjectTypes();
    WriteWeapons();
    Data("test.lev", std::string("NAME name=\"Test deck\"\n"
                                 "ACTION action=\"SETGAMEMODE Boss\"\n"
                                 "<MISSION text=\"Clear the deck\">\n"
                                 "MAPTILEBITMAP file=tiles.bmp tileheight=16 tilewidth=16\n"
                                 "MAPTILEDEFINE file=tiles.def\n"
                                 "MAPTILEDATA file=cells.map\n"
                                 "HARDNESSBIAS health=1.500000\n"
                                 "COUNTDOWNDATA delay=3000 time=15000 fadered=1\n"
                                 "<UNIT name=Player file=hero.uni tileposx=32.000000 tileposy=48.000000>\n"
                                 "<UNIT file=egg.uni tileposx=64.000000 tileposy=16.000000 health=5 "
                                 "action=\"SETGAMEMODE CountDown\">\n") +
                                 std::string(extraUnits));
  }

  // The globals as start-up makes them, and a level linked to a map and units;
  // false when the weapon table did not load.
  bool MakeGame() {
    table_ = std::make_unique<ScopedGlobal<ToolsAndWeapons>>();
    const bool weaponsLoaded = (*table_)->Load("toolsandweapons.wep");
    stats_ = std::make_unique<ScopedGlobal<PlayerStatsPair>>();
    AllocPlayerWeapons(stats_->Get(), table_->Get());
    world_ = std::make_unique<ScopedGlobal<World>>();
    units_ = std::make_unique<UnitManager>();
    level_ = std::make_unique<Level>();
    LevelContext context;
    context.units = units_.get();
    context.map = &(*world_)->map;
    context.stats = &stats_->Get();
    context.weapons = &table_->Get();
    level_->SetContext(context);
    return weaponsLoaded;
  }

  Map& GameMap() { return (*world_)->map; }

  // Runs the level's ACTION lines through `runner` (none: they are not run).
  void SetActionRunner(std::function<bool(std::string_view, int32_t)> runner) {
    LevelContext context = level_->Context();
    context.runAction = std::move(runner);
    level_->SetContext(context);
  }

  ScratchDir scratch_{"data"};  // the working directory while the test runs
  const std::filesystem::path root_ = scratch_.Path();
  std::unique_ptr<ScopedGlobal<DataFiles>> files_;
  std::unique_ptr<ScopedGlobal<ToolsAndWeapons>> table_;
  std::unique_ptr<ScopedGlobal<PlayerStatsPair>> stats_;
  std::unique_ptr<ScopedGlobal<World>> world_;
  std::unique_ptr<UnitManager> units_;
  std::unique_ptr<Level> level_;
};

}  // namespace world_test
