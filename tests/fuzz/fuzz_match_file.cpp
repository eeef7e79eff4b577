// The map editor's tile match file (RemapTiles) over arbitrary text, on a map
// of 1536 tiles whose cells hold tile numbers on both sides of the match
// table's end. A refused file changes no cell. An accepted one stores every
// number it gives, even tiles the set lacks (the map's queries read those as
// 0), leaves the tiles the table cannot name where they are, and clears the
// door layer; every query on the remapped map stays in bounds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/data_files.h"
#include "fuzz_support.h"
#include "world/map.h"
#include "world/map_edit.h"

namespace {

constexpr int32_t kFloorLayer = 0, kOverlayLayer = 1, kDoorLayer = 2;

Map MakeMap() {
  Map map;
  if (!map.CutTiles("tiles.bmp", 32 * 16, 48 * 16, 16, 16, 400, 300) || !map.SetMapSize(100, 100)) std::abort();
  map.SetTileDefinitionsFile("tiles.def");
  map.SetCellsLoaded(true);
  for (int32_t y = 0; y < kMapCells; ++y) {
    for (int32_t x = 0; x < kMapCells; ++x) {
      const int32_t n = y * kMapCells + x;
      map.SetCellLayer(kFloorLayer, x, y, (n * 7) % map.TileCount());
      map.SetCellLayer(kOverlayLayer, x, y, (n % 3) == 0 ? (n * 13) % map.TileCount() : 0);
      map.SetCellLayer(kDoorLayer, x, y, n % 2);
    }
  }
  return map;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::Scratch scratch;
  static ScopedGlobal<DataFiles> files;
  fuzz::WriteInput("data/match.txt", data, size);
  Map map = MakeMap();
  const std::vector<uint8_t> before = map.EncodeCells();
  std::vector<int32_t> floors(kCellCount);
  for (int32_t i = 0; i < kCellCount; ++i) floors[i] = map.GetCellLayer(kFloorLayer, i % kMapCells, i / kMapCells);
  if (!RemapTiles(map, "match.txt")) {
    if (map.EncodeCells() != before) __builtin_trap();
    return 0;
  }
  for (int32_t i = 0; i < kCellCount; ++i) {
    const int32_t x = i % kMapCells, y = i / kMapCells;
    // A floor tile the table cannot name stays.
    if (floors[i] >= kMatchTableSize && map.GetCellLayer(kFloorLayer, x, y) != floors[i]) __builtin_trap();
    if (map.GetCellLayer(kDoorLayer, x, y) != 0) __builtin_trap();
    for (int32_t type = 0; type < kTileTypeCount; ++type) {
      if (!map.IsValidTile(map.FindTileInCell(i, static_cast<TileType>(type), true))) __builtin_trap();
    }
  }
  return 0;
}
