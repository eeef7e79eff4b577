// skarnwar-data level [-C DIR] FILE [--save OUT]: loads a level or save game
// from DIR's data as the game does, prints what it holds, and optionally
// writes it back.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/data_files.h"
#include "core/settings.h"
#include "core/strings.h"
#include "tools/commands.h"
#include "tools/level_runner.h"
#include "world/level.h"
#include "world/player_stats.h"
#include "world/tools_and_weapons.h"
#include "world/unit.h"
#include "world/world_util.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: skarnwar-data level [-C DIR] FILE [--save OUT]\n");
  return 2;
}

void PrintSummary(const Level& level, const Map& map, const UnitManager& units,
                  const PlayerStatsPair& stats, const ToolsAndWeapons& table) {
  std::printf("name: %s\n", level.name.c_str());
  std::printf("game mode: %s\n", std::string(GameModeName(level.gameMode)).c_str());
  std::printf("map: %d x %d cells, tiles %d x %d pixels\n", map.MapWidth(), map.MapHeight(),
              map.TileWidth(), map.TileHeight());
  std::printf("tile count: %d\n", map.TileCount());
  std::map<int32_t, std::vector<std::string>> byKind;
  int32_t total = 0;
  for (int32_t slot = 0; slot < kMaxUnits; ++slot) {
    const Unit* unit = units.GetUnit(slot);
    if (unit == nullptr || unit->type == nullptr) continue;
    ++total;
    std::string label = unit->type->file;
    if (!unit->Name().empty()) label += " \"" + unit->Name() + "\"";
    byKind[static_cast<int32_t>(unit->type->kind)].push_back(label);
  }
  std::printf("units: %d\n", total);
  for (const auto& [kind, names] : byKind) {
    std::printf("  %s: %zu\n", std::string(ObjectKindName(static_cast<ObjectKind>(kind))).c_str(),
                names.size());
    for (const std::string& label : names) std::printf("    %s\n", label.c_str());
  }
  for (size_t p = 0; p < 2; ++p) {
    const PlayerStats& s = stats[p];
    std::printf("player %zu:", p);
    for (int32_t i = 0; i < kPlayerCounterCount; ++i) {
      std::printf(" %s=%d", std::string(PlayerCounterName(i)).c_str(), *s.Counter(i));
    }
    std::printf("\n  weapons:");
    for (int32_t w = 0; w < table.WeaponCount(); ++w) {
      if (s.OwnsWeapon(w)) std::printf(" %s", table.GetWeapon(w)->name.c_str());
    }
    std::printf("\n");
  }
}

}  // namespace

int CmdLevel(int argc, char** argv) {
  std::string dir, file, out;
  int files = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-C" && i + 1 < argc) {
      dir = argv[++i];
    } else if (arg == "--save" && i + 1 < argc) {
      out = argv[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else {
      file = argv[i];
      ++files;
    }
  }
  if (files != 1 || file.empty()) return Usage();
  // The game writes only below its working directory; the tool may write
  // anywhere the user names, so it saves from inside OUT's folder.
  std::filesystem::path outPath;
  if (!out.empty()) outPath = std::filesystem::absolute(out);
  if (!dir.empty() && ::chdir(dir.c_str()) != 0) {
    std::fprintf(stderr, "skarnwar-data level: cannot enter %s\n", dir.c_str());
    return 1;
  }

  // Start-up's order: the settings and the archive (the same lookup as
  // "run"), the weapon table, the player records.
  ScopedGlobal<DataFiles> data;
  Settings settings;
  OpenDataAsTheGame(*data, settings);
  // The data set's own weapon table, as the game loads it; the level is still
  // read without one, its owned weapons left out.
  ScopedGlobal<ToolsAndWeapons> table;
  if (!data->LoadFile("data", "toolsandweapons.wep")) {
    std::fprintf(stderr,
                 "skarnwar-data level: no weapon table found (data/toolsandweapons.wep, loose or "
                 "in data1.qor/data1.dat); owned weapons are not read\n");
  } else if (!table->Load("toolsandweapons.wep")) {
    std::fprintf(stderr,
                 "skarnwar-data level: the weapon table data/toolsandweapons.wep cannot be used; "
                 "owned weapons are not read\n");
  }
  ScopedGlobal<PlayerStatsPair> stats;
  AllocPlayerWeapons(*stats, *table);
  ScopedGlobal<World> world;
  UnitManager units;
  Level level;
  LevelContext context;
  context.units = &units;
  context.map = &world->map;
  context.stats = &*stats;
  context.weapons = &*table;
  level.SetContext(context);

  if (!level.Load(file)) {
    std::fprintf(stderr, "skarnwar-data level: %s\n", level.LastError().c_str());
    return 1;
  }
  PrintSummary(level, world->map, units, *stats, *table);
  std::string error;
  if (!out.empty() && !SaveTo(level, outPath.string(), error)) {
    std::fprintf(stderr, "skarnwar-data level: %s", error.c_str());
    return 1;
  }
  return 0;
}
