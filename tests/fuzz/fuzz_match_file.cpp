// The map editor's tile match file (RemapTiles) over arbitrary text, on a map
// of 1536 tiles whose cells hold tile numbers on both sides of the match
// table's end. A refused file changes no cell; an accepted one leaves only
// tile numbers the tile set holds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/data_files.h"
#include "fuzz_support.h"
#include "world/map.h"
#include "world/map_edit.h"

namespace {

Map MakeMap() {
  Map map;
  if (!map.CutTiles("tiles.bmp", 32 * 16, 48 * 16, 16, 16, 400, 300) || !map.SetMapSize(100, 100)) std::abort();
  map.SetTileDefinitionsFile("tiles.def");
  map.SetCellsLoaded(true);
  for (int32_t y = 0; y < kMapCells; ++y) {
    for (int32_t x = 0; x < kMapCells; ++x) {
      const int32_t n = y * kMapCells + x;
      map.SetCellLayer(0, x, y, (n * 7) % map.TileCount());
      map.SetCellLayer(1, x, y, (n % 3) == 0 ? (n * 13) % map.TileCount() : 0);
      map.SetCellLayer(2, x, y, n % 2);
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
  if (!RemapTiles(map, "match.txt")) {
    if (map.EncodeCells() != before) __builtin_trap();
    return 0;
  }
  for (int32_t i = 0; i < kCellCount; ++i) {
    for (int32_t layer = 0; layer < kMapLayers; ++layer) {
      if (!map.IsValidTile(map.Cell(i).layer[static_cast<size_t>(layer)])) __builtin_trap();
    }
  }
  return 0;
}
