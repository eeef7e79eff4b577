// The map editor's conversion of an 8-bit colour map (ConvertBmpMap) over
// arbitrary bytes read as "data\map.bmp", on a map with two tile sets. A
// refused picture changes no cell; an accepted one writes only tile numbers
// the tile set holds.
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
  for (int32_t t : {1, 5, 15}) map.SetTileType(t, TileType::Obstruction, TileFrequency::None);
  for (int32_t t : {2, 700}) map.SetTileType(t, TileType::Floor, TileFrequency::Often);
  // A set reaching past the tile set's end is one the conversion must not use.
  map.TileSets() = {{0, 600, 10, 200, 10}, {600, 600, 200, 10, 10}, {1500, 100, 10, 10, 200}};
  for (int32_t y = 0; y < kMapCells; ++y) {
    for (int32_t x = 0; x < kMapCells; ++x) map.SetCellLayer(0, x, y, (x + y) % 4);
  }
  return map;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::Scratch scratch;
  static ScopedGlobal<DataFiles> files;
  fuzz::WriteInput("data/map.bmp", data, size);
  Map map = MakeMap();
  const std::vector<uint8_t> before = map.EncodeCells();
  if (!ConvertBmpMap(map, std::string_view("map.bmp"))) {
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
