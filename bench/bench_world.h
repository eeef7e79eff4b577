/*
 * Builds a throwaway game world on disk and in memory for the benchmarks. The constructor makes a
 * fresh temporary folder, writes the pictures, tile definitions, cell map, unit files and level
 * into its data folder, and makes it the working directory. It then installs the scoped globals,
 * world services, units, level, AI controller and game context in dependency order, loads the
 * level and fills the free slots. The destructor takes the pieces down in reverse, returns to the
 * previous directory and deletes the folder. Refill may be called between steps to top the slots
 * up again.
 */
#pragma once
// A busy level for the benchmarks, written into a temporary folder that is
// the working directory while it lives: a 100 x 100 map of 16-pixel tiles
// with wall blocks, the player in the middle, and every one of the 512 unit
// slots in use (characters, projectiles, pickups, explosions), 8 of the
// characters chasing the player on the AI slots.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "core/data_files.h"
#include "core/global.h"
#include "platform/random.h"
#include "support/bmp_builder.h"
#include "world/ai_controller.h"
#include "world/game_context.h"
#include "world/game_rules.h"
#include "world/headless_world_services.h"
#include "world/level.h"
#include "world/player_stats.h"
#include "world/script_runner.h"
#include "world/tools_and_weapons.h"
#include "world/unit.h"

namespace bench {

// Binary mode writes the bytes exactly as given, with no newline translation, which the cell map's
// raw bytes need.
inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A 24-bit BMP with a few colours so the pixel tests see opaque pixels.
inline std::string Bmp(int32_t w, int32_t h) {
  // Rows are stored top to bottom, and channels wrap modulo 256. For example, with h = 32 the
  // pixel at x = 0, y = 0 is (128, 155, 0), and x = 200 gives a first channel of 72.
  std::vector<testsupport::Rgb> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      pixels[static_cast<size_t>(y) * w + x] = {static_cast<uint8_t>(128 + x),
                                                 static_cast<uint8_t>((h - 1 - y) * 5),
                                                 static_cast<uint8_t>(x * 7)};
    }
  }
  const std::vector<uint8_t> b = testsupport::MakeBmp24(w, h, pixels);
  return std::string(b.begin(), b.end());
}

class BusyLevel {
 public:
  static constexpr int32_t kCells = 100;
  static constexpr int32_t kTile = 16;

  // `services`: the world's services to run on (none: headless ones).
  explicit BusyLevel(WorldServices* services = nullptr) {
    std::string pattern = (std::filesystem::temp_directory_path() / "skarnwar-bench-XXXXXX").string();
    // mkdtemp replaces the X's inside the buffer, so on success pattern holds the new folder's
    // name.
    if (::mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    // Saved so the destructor can return to this directory.
    previous_ = std::filesystem::current_path();
    std::filesystem::create_directories(dir_ / "data");
    // The level and the files it names are opened by relative paths such as data\busy.lev, so they
    // resolve inside the temporary folder only after this change.
    std::filesystem::current_path(dir_);
    WriteData();
    // DataFiles must exist before the weapons table reads toolsandweapons.wep, and the player
    // stats need that table for AllocPlayerWeapons.
    data_ = std::make_unique<ScopedGlobal<DataFiles>>();
    table_ = std::make_unique<ScopedGlobal<ToolsAndWeapons>>();
    (*table_)->Load("toolsandweapons.wep");
    stats_ = std::make_unique<ScopedGlobal<PlayerStatsPair>>();
    AllocPlayerWeapons(stats_->Get(), table_->Get());
    world_ = std::make_unique<ScopedGlobal<World>>();
    // The AI links, the context and the level all share this one choice of services.
    WorldServices& used = services != nullptr ? *services : services_;
    scope_ = std::make_unique<ScopedWorldServices>(used);
    units_ = std::make_unique<UnitManager>();
    level_ = std::make_unique<Level>();
    ai_.SetLinks(units_.get(), level_.get(), services != nullptr ? services : &services_);
    ai_.Init();
    // The context holds references into units_, level_, the globals and ai_, so it must be
    // released before them.
    ctx_ = std::make_unique<GameContext>(GameContext{*units_, (*world_)->map, *level_, world_->Get(), stats_->Get(),
                                                     table_->Get(), used, ai_});
    LevelContext context;
    context.units = units_.get();
    context.map = &(*world_)->map;
    context.stats = &stats_->Get();
    context.weapons = &table_->Get();
    context.services = &used;
    level_->SetContext(context);
    // A fixed seed before the load and the first fill makes every run start from the same random
    // state.
    platform::Srand(7);
    ok_ = level_->Load("data\\busy.lev");
    if (!ok_) std::fprintf(stderr, "busy level: %s\n", level_->LastError().c_str());
    if (ok_) Populate();
  }
  ~BusyLevel() {
    // Reset first because it refers to the level and units. The scoped globals and ai_ are
    // destroyed after this body, in reverse declaration order.
    ctx_.reset();
    level_.reset();
    units_.reset();
    scope_.reset();
    // The error_code overloads keep failures here from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  bool Ok() const { return ok_; }
  // Fills every free slot again (units die on contact with the player and
  // shots end on characters), so each step meets a full level.
  void Refill() { Populate(); }
  GameContext& Context() { return *ctx_; }
  UnitManager& Units() { return *units_; }
  Level& GetLevel() { return *level_; }
  World& GetWorld() { return world_->Get(); }
  int32_t UnitsInUse() const { return units_->CountUnits(); }
  int32_t ChasingSlots() const {
    int32_t n = 0;
    // A slot counts as chasing while its unitIndex is not -1.
    for (const AIData& ai : units_->AISlots()) n += ai.unitIndex != -1 ? 1 : 0;
    return n;
  }

 private:
  void WriteData() {
    const std::filesystem::path d = dir_ / "data";
    // Cut into 16-pixel tiles, 128 x 32 gives 8 x 2 tiles, and sprites.bmp gives the four tiles 0
    // to 3 that the animations use.
    WriteFile(d / "tiles.bmp", Bmp(128, 32));
    WriteFile(d / "sprites.bmp", Bmp(64, 16));
    WriteFile(d / "hud.bmp", Bmp(400, 30));
    WriteFile(d / "hudgold.bmp", Bmp(100, 6));
    WriteFile(d / "hudgoldplus.bmp", Bmp(4, 6));
    WriteFile(d / "tiles.def", "DIMENSIONS mapwidth=100 mapheight=100\nTILE number=1 type=obstruction\n"
                               "TILE number=2 type=floor frequency=often\nTILE number=3 type=floor\n");
    // Four leading bytes, then two bytes per cell row by row, so 4 + 100 × 100 × 2 = 20004 bytes.
    std::string cells = {2, 0, 0, 0};
    for (int32_t y = 0; y < kCells; ++y) {
      for (int32_t x = 0; x < kCells; ++x) {
        const bool edge = x == 0 || y == 0 || x == kCells - 1 || y == kCells - 1;
        // Blocks fall in columns 6, 18, …, 90 and in rows whose remainder mod 12 is 3 to 8. Tile 1
        // is the obstruction, and tile 3 marks the floor cells where x + y is a multiple of 5.
        const bool block = (x % 12 == 6) && (y % 12 >= 3 && y % 12 <= 8);  // wall stubs to chase around
        cells.push_back(static_cast<char>(edge || block ? 1 : ((x + y) % 5 == 0 ? 3 : 2)));
        cells.push_back(0);
      }
    }
    WriteFile(d / "cells.map", cells);
    WriteFile(d / "toolsandweapons.wep", "WEAPONS total=1\nWEAPON name=Blaster projectile=shot.uni "
                                         "firesound=fire.wav firetime=100 repeattime=150\n");
    std::string moves;
    for (const char* s : {"moveup", "moveupleft", "moveupright", "movedown", "movedownleft", "movedownright",
                          "moveleft", "moveright"}) {
      moves += std::string("ANIMATION state=") + s + " numframes=2\nFRAME tile=0 time=100\nFRAME tile=1 time=100\n";
    }
    const std::string bitmap = "BITMAP file=sprites.bmp tileheight=16 tilewidth=16\n";
    const std::string idle = "ANIMATION state=idle numframes=2\nFRAME tile=2 time=80\nFRAME tile=3 time=80\n";
    // 800 / 16 = 50 places the player at the centre column of the 100-cell map.
    WriteFile(d / "player.uni", bitmap + "OBJECTTYPE type=friendly\nSPAWN state=moveup\n"
                                         "STATS health=100000 speed=100 collideable=1\n" + moves);
    WriteFile(d / "gunfire.uni", bitmap + "OBJECTTYPE type=none\nSTATS collideable=0\n" + moves);
    WriteFile(d / "alien.uni", bitmap + "OBJECTTYPE type=character aitype=alien\nSPAWN state=moveleft\n"
                                        "STATS health=100000 speed=60 collideable=1\n" + moves + idle);
    // Shots that bounce for ever off the walls and hurt nobody.
    WriteFile(d / "shot.uni", "BITMAP file=sprites.bmp tileheight=8 tilewidth=8\nOBJECTTYPE type=projectile\n"
                              "STATS health=100000 speed=150 collideable=1 ricochets=100000\n" + moves);
    WriteFile(d / "pickup.uni", bitmap + "OBJECTTYPE type=pickup\nSTATS collideable=1\n" + idle);
    WriteFile(d / "explosionsmall.uni", bitmap + "OBJECTTYPE type=explosion\n" + idle);
    WriteFile(d / "explosionbig.uni", bitmap + "OBJECTTYPE type=explosion\n" + idle);
    WriteFile(d / "busy.lev", "NAME name=Busy\nMAPTILEBITMAP file=tiles.bmp tileheight=16 tilewidth=16\n"
                              "MAPTILEDEFINE file=tiles.def\nMAPTILEDATA file=cells.map\n"
                              "PLAYERSTATS player=0 Lives=3 Ammo=400\n"
                              "<UNIT name=Player file=player.uni tileposx=800.000000 tileposy=792.000000>\n");
  }

  // Fills every free slot; units stand on open floor spread over the map.
  void Populate() {
    const char* kinds[] = {"alien.uni", "shot.uni", "pickup.uni", "explosionsmall.uni"};
    const UnitState shotDirections[] = {UnitState::MoveUp, UnitState::MoveDownRight, UnitState::MoveLeft,
                                        UnitState::MoveUpRight};
    // The loop ends when no slot is free or a creation fails. next_ carries on across calls, so
    // each refill uses new spots.
    while (units_->FirstFreeSlot() >= 0) {
      const int32_t n = next_++;
      const int32_t kind = n % 4;
      // A grid of spots that avoids the wall stubs.
      const int32_t spot = n / 4;
      // Traced for n = 9: the kind is 1 (shot) and the spot is 2, so x = 16 × (1 + 14) + 3 = 243.
      // y = 16 × (1 + (26 / 12) × 12 + 1 + 1) = 16 × 27 = 432.
      const auto x = static_cast<float>(kTile * (1 + (spot * 7) % 94) + (kind * 3));
      const auto y = static_cast<float>(kTile * (1 + ((spot * 13) % 94 / 12) * 12 + 1 + kind));
      int32_t slot = -1;
      if (!CreateUnitAt(*ctx_, kinds[kind], x, y, false, slot)) break;
      Unit* unit = units_->GetUnit(slot);
      // Each of the four shot directions is chosen by the spot, so shots spread out instead of
      // moving together.
      if (kind == 1) unit->state = shotDirections[spot % 4];
      if (kind == 0) unit->state = UnitState::Idle;
      // Aliens join the AI only while the controller has room and the slot is not already tracked.
      // They are then set to charge in the thinking state.
      if (kind == 0 && ai_.HasFreeSlot()) {
        if (AIData* ai = ai_.FindSlot(slot); ai == nullptr) {
          const int32_t index = ai_.AddUnit(slot);
          if (index >= 0) {
            AIData& data = units_->AISlots()[static_cast<size_t>(index)];
            data.aiHighState = AIHighState::Charge;
            data.aiState = AIState::Thinking;
          }
        }
      }
    }
  }

  std::filesystem::path dir_;
  std::filesystem::path previous_;
  std::unique_ptr<ScopedGlobal<DataFiles>> data_;
  std::unique_ptr<ScopedGlobal<ToolsAndWeapons>> table_;
  std::unique_ptr<ScopedGlobal<PlayerStatsPair>> stats_;
  std::unique_ptr<ScopedGlobal<World>> world_;
  HeadlessWorldServices services_;
  std::unique_ptr<ScopedWorldServices> scope_;
  std::unique_ptr<UnitManager> units_;
  std::unique_ptr<Level> level_;
  AIController ai_;
  std::unique_ptr<GameContext> ctx_;
  bool ok_ = false;
  // Running count of units placed, from which Populate derives each unit's kind and spot.
  int32_t next_ = 0;
};

}  // namespace bench
