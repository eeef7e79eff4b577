// The world's file loaders over arbitrary bytes, read as loose files from a
// scratch working directory; the first byte chooses the loader. It changes
// into that directory, so give it corpus folders by absolute path.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/data_files.h"
#include "fuzz_support.h"
#include "display/display.h"
#include "world/level.h"
#include "world/map.h"
#include "world/object_type.h"
#include "world/player_stats.h"
#include "world/tools_and_weapons.h"
#include "world/unit.h"

namespace {

// Writes the input as a whole file, which is empty when size is 0; a file that cannot be opened
// aborts the run.
void WriteInput(const char* path, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(path, "wb");
  if (!file) std::abort();
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // These statics are made on the first input and kept for every later one, so the scratch
  // directory and the shared objects the loaders reach are set up once per run.
  static fuzz::Scratch scratch("skarnwar-fuzz-world");
  static ScopedGlobal<DataFiles> files;
  static ScopedGlobal<Display> display;
  static ScopedGlobal<ToolsAndWeapons> table;
  static ScopedGlobal<PlayerStatsPair> stats;
  static ScopedGlobal<World> world;
  if (size < 1) return 0;
  // The first byte picks one of five loaders (for example 7 % 5 = 2 picks the tile definitions),
  // and the remaining bytes become that loader's file.
  const uint8_t which = data[0] % 5;
  ++data;
  --size;
  switch (which) {
    case 0: {
      // Level::Load gets the path with its data/ prefix, while the other four loaders are given
      // the bare file name.
      WriteInput("data/fuzz.lev", data, size);
      UnitManager units;
      Level level;
      // A level needs its units, the shared world map, the player stats and the weapon table
      // before Load; the units are fresh for each input.
      LevelContext context;
      context.units = &units;
      context.map = &world->map;
      context.stats = &stats.Get();
      context.weapons = &table.Get();
      level.SetContext(context);
      level.Load("data/fuzz.lev");
      break;
    }
    case 1: {
      WriteInput("data/fuzz.uni", data, size);
      ObjectType type;
      type.Load("fuzz.uni");
      break;
    }
    case 2: {
      WriteInput("data/fuzz.def", data, size);
      Map map;
      map.LoadTileDefinitions("fuzz.def");
      break;
    }
    case 3: {
      WriteInput("data/fuzz.cel", data, size);
      Map map;
      map.LoadCells("fuzz.cel");
      break;
    }
    case 4: {
      WriteInput("data/fuzz.wep", data, size);
      ToolsAndWeapons weapons;
      weapons.Load("fuzz.wep");
      break;
    }
  }
  return 0;
}
