/*
 * Writes a small fixed data set into a scratch folder once, then loads each input as data/fuzz.sav
 * through a level and checks what the load left behind. GreyBmp makes the two bitmaps, which
 * SaveDataSet writes along with tile definitions, a cell map, three unit files and a weapon table.
 * LoadSaveGame creates its statics once per run in order: folder, data set, shared objects, weapon
 * table, then player weapon ownership. Before each input it resets the world map; a refused load
 * traps if units, cells, tile definitions or any player's owned weapons changed. A load that
 * succeeds is saved again as data/again.sav.
 */
#pragma once
// A save game (".sav") through Level::Load over arbitrary bytes, with a
// weapon table, player records and a data set its UNIT records can name: a
// 16-pixel tile set, 20 x 10 cells and two unit types. The second program
// reads its saves running-sum encoded, so there the input is the encoded
// file. A refused save changes nothing that was loaded before.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "core/data_files.h"
#include "fuzz_support.h"
#include "world/level.h"
#include "world/map.h"
#include "world/player_stats.h"
#include "world/tools_and_weapons.h"
#include "world/unit.h"
#include "world/world.h"

namespace fuzz {

// A plain 24-bit bottom-up BMP, all one grey.
inline std::vector<uint8_t> GreyBmp(int32_t width, int32_t height) {
  // Each row is padded to a multiple of four bytes: width 128 gives 384, width 32 gives 96, and
  // width 5 gives (15 + 3) / 4 * 4 = 16.
  const int32_t stride = (width * 3 + 3) / 4 * 4;
  const auto pixels = static_cast<uint32_t>(stride * height);
  // The buffer is a 54-byte header plus the pixel rows, all filled with 0x80; the header bytes are
  // then zeroed, leaving every pixel byte grey.
  std::vector<uint8_t> b(54 + pixels, 0x80);
  for (size_t at = 0; at < 54; ++at) b[at] = 0;
  b[0] = 'B';
  b[1] = 'M';
  // These are the standard BMP fields: file size, pixel offset 54, a 40-byte info header, width,
  // positive height for bottom-up rows, one plane, 24 bits per pixel and image size, with
  // compression left at 0.
  WriteLe32(b, 2, static_cast<uint32_t>(b.size()));
  WriteLe32(b, 10, 54);
  WriteLe32(b, 14, 40);
  WriteLe32(b, 18, static_cast<uint32_t>(width));
  WriteLe32(b, 22, static_cast<uint32_t>(height));
  b[26] = 1;
  b[28] = 24;
  WriteLe32(b, 34, pixels);
  return b;
}

struct SaveDataSet {
  SaveDataSet() {
    // The tile set holds sixteen 16-pixel tiles, eight across and two down; the sprite sheet holds
    // the two 16 x 16 frames, tiles 0 and 1, that the unit files use.
    const std::vector<uint8_t> tiles = GreyBmp(128, 32), sprites = GreyBmp(32, 16);
    WriteInput("data/tiles.bmp", tiles.data(), tiles.size());
    WriteInput("data/sprites.bmp", sprites.data(), sprites.size());
    std::string defs = "DIMENSIONS mapwidth=20 mapheight=10\n";
    // Tiles 1, 5 and 7 to 14 are obstructions, and only tile 2 is floor, which is the tile most
    // cells use.
    for (int t : {1, 5, 7, 8, 9, 10, 11, 12, 13, 14}) defs += "TILE number=" + std::to_string(t) + " type=obstruction\n";
    defs += "TILE number=2 type=floor frequency=often\n";
    WriteText("data/tiles.def", defs);
    // Four leading bytes, then 200 two-byte cells for the 20 x 10 map: tile 2 everywhere except
    // tile 5 at cell 3 and tile 1 at cell 4, followed by two trailing bytes.
    std::vector<uint8_t> cells = {2, 0, 0, 0};
    for (int n = 0; n < 200; ++n) {
      cells.push_back(n == 3 ? 5 : n == 4 ? 1 : 2);
      cells.push_back(0);
    }
    cells.insert(cells.end(), {0, 0x80});
    WriteInput("data/cells.map", cells.data(), cells.size());
    WriteText("data/hero.uni",
              "BITMAP file=sprites.bmp tileheight=16 tilewidth=16\n"
              "OBJECTTYPE type=friendly aitype=none\n"
              "STATS health=100 speed=120 collideable=1\n"
              "ANIMATION state=idle numframes=2 firetile=1 firex=4 firey=2\n"
              "FRAME tile=0 time=100\nFRAME tile=1 time=100 sound=step.wav\n"
              "ANIMATION state=moveright numframes=1\nFRAME tile=1 time=50\n");
    WriteText("data/egg.uni",
              "BITMAP file=sprites.bmp tileheight=16 tilewidth=16\n"
              "OBJECTTYPE type=character aitype=egg\n"
              "STATS health=20 collideable=1\n"
              "COLLISION action=Hurt10\n"
              "ANIMATION state=idle numframes=1\nFRAME tile=0 time=100\n"
              "ANIMATION state=dying numframes=1 finishstate=remove\nFRAME tile=1 time=100\n");
    WriteText("data/door.uni",
              "BITMAP file=sprites.bmp tileheight=16 tilewidth=16\n"
              "OBJECTTYPE type=door\n"
              "ANIMATION state=closed numframes=1\nFRAME tile=0 time=100\n"
              "ANIMATION state=open numframes=1\nFRAME tile=1 time=100\n");
    WriteText("data/toolsandweapons.wep",
              "WEAPONS total=2\n"
              "WEAPON name=Blaster description=\"A plain gun\" projectile=shot.uni firesound=fire.wav "
              "cost=0 firetime=100 repeattime=200 nozzelflash=true\n"
              "WEAPON name=Spreader cost=500 firetime=50 repeattime=100\n"
              "TOOLS total=1\nTOOL name=Medkit description=Heals cost=100\n");
  }
};

inline int LoadSaveGame(const uint8_t* data, size_t size) {
  static Scratch scratch;
  static SaveDataSet dataSet;
  static ScopedGlobal<DataFiles> files;
  static ScopedGlobal<ToolsAndWeapons> table;
  // The data set is already written when this runs, so the weapon table loads once from its file;
  // a failed load aborts at the first input.
  static const bool weapons = table->Load("toolsandweapons.wep");
  if (!weapons) std::abort();
  static ScopedGlobal<PlayerStatsPair> stats;
  // Player weapon ownership is allocated once against that table; the refusal check compares it
  // player by player.
  static const bool owned = AllocPlayerWeapons(stats.Get(), table.Get());
  if (!owned) std::abort();
  static ScopedGlobal<World> world;

  WriteInput("data/fuzz.sav", data, size);
  // Cleared before each input, so cells or tile definitions left by an earlier accepted save
  // cannot make a refused one look as if it loaded them.
  world->map.Reset();
  UnitManager units;
  Level level;
  LevelContext context;
  context.units = &units;
  context.map = &world->map;
  context.stats = &stats.Get();
  context.weapons = &table.Get();
  level.SetContext(context);
  // A copy taken before loading, used as the baseline for the owned-weapons comparison when the
  // load is refused.
  const PlayerStatsPair statsBefore = stats.Get();
  if (!level.Load("data/fuzz.sav")) {
    if (units.CountUnits() != 0 || world->map.CellsLoaded() || world->map.HasTileDefs()) __builtin_trap();
    for (size_t p = 0; p < statsBefore.players.size(); ++p) {
      if (stats.Get()[p].ownedWeapons != statsBefore[p].ownedWeapons) __builtin_trap();
    }
    return 0;
  }
  // What a loaded save holds is good enough to save again.
  level.Save("data/again.sav", true);
  return 0;
}

}  // namespace fuzz
