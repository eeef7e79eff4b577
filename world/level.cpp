#include "world/level.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <deque>
#include <optional>
#include <vector>

#include "core/bitmap.h"
#include "core/data_files.h"
#include "core/enum_names.h"
#include "core/hash.h"
#include "core/strings.h"
#include "core/text_reader.h"
#include "core/text_writer.h"
#include "core/variant.h"
#include "platform/debug_output.h"
#include "platform/files.h"
#include "world/player_stats.h"
#include "world/random_int.h"
#include "world/tools_and_weapons.h"
#include "world/unit.h"
#include "world/load_names.h"
#include "world/world_util.h"

using world_util::Bounded;

namespace {
constexpr EnumNames<GameMode, kGameModeCount> kGameModeNames({"Normal", "Boss", "CountDown", "Destruction",
                                                              "EndGame"});
// The AIDATA keys after "index", in the order they are written; the reader
// takes the same ones. The states are checked after reading.
struct AIDataKey {
  std::string_view key;
  int32_t (*get)(const AIData&);
  void (*set)(AIData&, int32_t);
};
constexpr std::string_view kAIDataIndexKey = "index";
constexpr AIDataKey kAIDataKeys[] = {
    {"unitindex", [](const AIData& a) { return a.unitIndex; }, [](AIData& a, int32_t v) { a.unitIndex = v; }},
    {"aihighstate", [](const AIData& a) { return static_cast<int32_t>(a.aiHighState); },
     [](AIData& a, int32_t v) { a.aiHighState = static_cast<AIHighState>(v); }},
    {"aistate", [](const AIData& a) { return static_cast<int32_t>(a.aiState); },
     [](AIData& a, int32_t v) { a.aiState = static_cast<AIState>(v); }},
    {"desisionElapse", [](const AIData& a) { return a.desisionElapse; },
     [](AIData& a, int32_t v) { a.desisionElapse = v; }},
    {"pathFindElapse", [](const AIData& a) { return a.pathFindElapse; },
     [](AIData& a, int32_t v) { a.pathFindElapse = v; }},
    {"isStuckCount", [](const AIData& a) { return a.isStuckCount; }, [](AIData& a, int32_t v) { a.isStuckCount = v; }},
    {"isStuckNotify", [](const AIData& a) { return a.isStuckNotify; },
     [](AIData& a, int32_t v) { a.isStuckNotify = v; }},
    {"isstucktimer", [](const AIData& a) { return a.isStuckTimer; }, [](AIData& a, int32_t v) { a.isStuckTimer = v; }},
    {"timeinstate", [](const AIData& a) { return a.timeInState; }, [](AIData& a, int32_t v) { a.timeInState = v; }},
};

}  // namespace

bool WriteAIDataRecord(TextWriter& writer, int32_t index, const AIData& ai, int32_t unitIndex) {
  AIData written;
  for (const AIDataKey& key : kAIDataKeys) key.set(written, key.get(ai));
  written.unitIndex = unitIndex;
  bool ok = writer.BeginRecord("AIDATA", true) && writer.WriteInt(kAIDataIndexKey, index);
  for (const AIDataKey& key : kAIDataKeys) ok = ok && writer.WriteInt(key.key, key.get(written));
  return writer.EndRecord() && ok;
}

std::string_view GameModeName(GameMode mode) { return kGameModeNames.Name(mode); }

GameMode GameModeFromName(std::string_view name) {
  GameMode mode = GameMode::Normal;
  kGameModeNames.FromName(name, mode);
  return mode;
}

// ---- Level ----

Level::Level() { Reset(); }

Level::~Level() {
  Services().ReleasePicture(backgroundPicture);
  // The units must not keep pointing at roles that go with this level.
  if (context_.units != nullptr) context_.units->LinkRoles({});
}

WorldServices& Level::Services() const {
  return context_.services != nullptr ? *context_.services : GetWorldServices();
}

void Level::Reset() {
  Services().ReleasePicture(backgroundPicture);
  // The fields of a fresh level; its game mode goes through EndGame to Normal,
  // whose set-up does nothing further.
  const LevelData fresh;
  static_cast<LevelData&>(*this) = fresh;
  gameMode = GameMode::Normal;
  scale = 1.0f;
}

void Level::Unload() {
  Reset();
  if (context_.map != nullptr) context_.map->Reset();
  if (context_.units == nullptr) return;
  context_.units->Clear();
  for (AIData& ai : context_.units->AISlots()) ai.Free();
}

void Level::SetContext(const LevelContext& context) {
  context_ = context;
  if (context_.units != nullptr) context_.units->LinkRoles(specialUnits);
}

void Level::ClearSpecialUnits() { specialUnits.fill(-1); }

bool Level::IsMapLoaded() const { return context_.map != nullptr && context_.map->CellsLoaded(); }

int32_t Level::SpecialUnitSlot(SpecialUnit special) const {
  const auto i = static_cast<int32_t>(special);
  return (i >= 0 && i < kSpecialUnitCount) ? specialUnits[static_cast<size_t>(i)] : -1;
}

uint32_t Level::SetVariable(std::string_view name, int32_t value) {
  const uint32_t hash = HashName(name);
  StoreScriptVariable(hash, value);
  return hash;
}

// The script variable store keeps nothing, so SETVAL changes nothing and
// every IFVAL test fails; stored levels were made that way.
void StoreScriptVariable(uint32_t, int32_t) {}

bool GetScriptVariable(std::string_view name, int32_t&) {
  HashName(name);
  return false;
}

void Level::MarkDoorTiles(int32_t unitSlot, bool open) {
  if (context_.units == nullptr || context_.map == nullptr) return;
  const Unit* unit = context_.units->GetUnit(unitSlot);
  if (unit == nullptr || unit->type == nullptr || unit->type->file.empty()) return;
  if (unit->type->kind != ObjectKind::Door) return;
  if (context_.map->TileWidth() <= 0 || context_.map->TileHeight() <= 0) return;
  const int32_t columns = unit->type->tileWidth / context_.map->TileWidth();
  const int32_t rows = unit->type->tileHeight / context_.map->TileHeight();
  const auto firstColumn = static_cast<int32_t>(unit->x) / context_.map->TileWidth();
  const auto firstRow = static_cast<int32_t>(unit->y) / context_.map->TileHeight();
  for (int32_t c = 0; c < columns; ++c) {
    for (int32_t r = 0; r < rows; ++r) context_.map->SetCellLayer(2, firstColumn + c, firstRow + r, open ? 0 : 1);
  }
}

void Level::RefreshDoorTiles() {
  if (context_.map == nullptr) return;
  context_.map->ReplaceTile(1, 0);
  if (context_.units == nullptr) return;
  for (int32_t slot = 0; slot < kMaxUnits; ++slot) {
    const Unit* unit = context_.units->GetUnit(slot);
    if (unit == nullptr) continue;
    MarkDoorTiles(slot, unit->state == UnitState::Open || unit->state == UnitState::Opening);
  }
}

bool Level::PreloadAssets() {
  if (context_.units == nullptr) return false;
  ObjectTypeList& types = context_.units->Types();
  int32_t& gunFire = specialUnits[static_cast<size_t>(SpecialUnit::GunFire)];
  if (const ObjectType* gun = types.Find("gunfire.uni"); gun == nullptr) {
    int32_t slot = -1;
    // Deliberate: the GunFire role goes only to a unit that was really created.
    if (context_.units->CreateUnit("gunfire.uni", slot)) {
      gunFire = slot;
      context_.units->GetUnit(slot)->SetName("GunFire");
    }
  } else if (gunFire == -1) {
    for (int32_t slot = 0; slot < kMaxUnits; ++slot) {
      Unit* unit = context_.units->GetUnit(slot);
      if (unit != nullptr && unit->type == gun) {
        gunFire = slot;
        unit->SetName("GunFire");
        break;
      }
    }
  }
  auto acquireIfMissing = [&types](std::string_view file) {
    if (!file.empty() && types.Find(file) == nullptr) types.Acquire(file);
  };
  acquireIfMissing("explosionbig.uni");
  acquireIfMissing("explosionsmall.uni");
  for (int32_t slot = 0; slot < kMaxUnits; ++slot) {
    const Unit* unit = context_.units->GetUnit(slot);
    if (unit != nullptr && unit->type != nullptr) acquireIfMissing(unit->type->spawnObject);
  }
  const ToolsAndWeapons* table = context_.weapons;
  const PlayerStatsPair* stats = context_.stats;
  auto forOwnedWeapons = [&](auto&& visit) {
    if (table == nullptr || stats == nullptr) return true;
    for (int32_t w = 0; w < table->WeaponCount(); ++w) {
      if ((*stats)[0].OwnsWeapon(w) && !visit(*table->GetWeapon(w))) return false;
    }
    return true;
  };
  forOwnedWeapons([&](const Weapon& weapon) {
    acquireIfMissing(weapon.projectile);
    return true;
  });

  WorldServices& services = Services();
  if (!services.HasSounds()) return true;
  bool ricochets = false;
  for (int32_t i = 0; i < kMaxObjectTypes; ++i) {
    const ObjectType* type = types.TypeInSlot(i);
    if (type == nullptr) continue;
    ricochets = ricochets || type->defaultStats[static_cast<size_t>(UnitStat::Ricochets)] != 0;
    for (const auto& animation : type->animations) {
      if (!animation) continue;
      for (const AnimFrame& frame : animation->frames) {
        if (!frame.sound.empty() && !services.PreloadSound(frame.sound)) return false;
      }
    }
  }
  if (!forOwnedWeapons([&services](const Weapon& weapon) {
        return weapon.fireSound.empty() || services.PreloadSound(weapon.fireSound);
      })) {
    return false;
  }
  if (ricochets) services.PreloadSound("Ricochet.wav");
  if (countdownTime != 0) {
    services.PreloadSound("vocdestruction.wav");
    services.PreloadSound("vocdestruction2.wav");
  }
  for (std::string_view name : {"voc_key.wav", "voc_aid.wav", "shotdoor.wav", "compstart.wav",
                                "blip2.wav", "blip.wav", "welcome.wav", "compend.wav", "key.wav",
                                "ammo.wav", "money.wav", "life.wav", "explodesmall.wav",
                                "shotnoammo.wav"}) {
    services.PreloadSound(name);
  }
  return true;
}

// ---- Reading ----

namespace {

// Everything one load builds.
// Deliberate: it replaces the current state only once the whole file is read, so a failed load keeps the old level.
struct LoadState {
  explicit LoadState(const LevelContext& c, WorldServices& s) : context(c), services(s) {}
  const LevelContext& context;
  WorldServices& services;
  LevelData data;
  Map map;
  UnitManager units;
  std::optional<PlayerStatsPair> stats;
  std::optional<ShakeData> shake;
  float scale = 1.0f;
  std::string error;
  // The last record that changed the map: a record repeating what is already
  // loaded changes nothing.
  std::string lastMapRecord;
  // Every tile picture, definitions file and cell file this load has read,
  // each once: a level naming two in turn reads each once, and another
  // spelling of the same file (in another case, with "." folders or the other
  // separator) is the same read, while two files whose names differ only in
  // case stay two. A name is looked up as written before it is resolved.
  // The pictures keep their registrations until the load ends; the level
  // takes one of the picture in effect.
  LoadPictures pictures{services, "background", false};
  LoadNames definitionNames;
  std::deque<TileDefinitions> definitions;
  LoadNames cellNames;
  std::deque<FileData> cells;
  // The map is made once the file is read through, as the records in effect
  // then ask: the last cut, the definitions read after it and the last cell
  // file. Each record is checked when read against the map as the records
  // before it leave it, so a refusal comes at its own record.
  // The last MAPTILEBITMAP record's cut; a cut empties the map again.
  struct PendingCut {
    std::string file;
    int32_t width = 0, height = 0, tileHeight = 0, tileWidth = 0;
  };
  std::optional<PendingCut> pendingCut;
  // The definitions files read since that cut, each once, in the order of its
  // last record: each sets what it names, so its earlier records change
  // nothing its last one does not set again.
  struct PendingDefinitions {
    std::string file;
    TileDefinitions* read = nullptr;
  };
  std::vector<PendingDefinitions> pendingDefinitions;
  int32_t mapWidth = 0, mapHeight = 0;  // as the definitions so far leave the map
  // The cells of the last MAPTILEDATA record since the cut, decoded as the
  // map's size was when the record was read.
  struct PendingCells {
    std::string file;
    const FileData* bytes = nullptr;
    bool bytePerCell = false;
    int32_t width = 0, height = 0;
  };
  std::optional<PendingCells> pendingCells;

  int32_t TileCount() const {
    const auto& c = pendingCut;
    return c ? Map::TileCountOf(c->width, c->height, c->tileHeight, c->tileWidth) : 0;
  }
  bool IsInsideWorld(float x, float y) const {
    const auto& c = pendingCut;
    return Map::IsInsideWorld(x, Map::WorldSizeOf(c ? c->tileWidth : 0)) &&
           Map::IsInsideWorld(y, Map::WorldSizeOf(c ? c->tileHeight : 0));
  }

  bool Fail(std::string text) {
    error = std::move(text);
    return false;
  }

  // What this load has read of the file "data\name"; empty the first time.
  template <typename T>
  static T& ReadOf(LoadNames& names, std::deque<T>& read, std::string_view file) {
    bool added = false;
    const size_t index = names.Lookup("data", file, added);
    if (added) read.emplace_back();
    return read[index];
  }
};

// A map record as it acts: the same key again changes nothing the first did not.
std::string MapRecordKey(std::string_view record, std::string_view file, int32_t tileHeight = 0,
                         int32_t tileWidth = 0) {
  return std::string(record) + ' ' + std::to_string(tileHeight) + ' ' + std::to_string(tileWidth) + ' ' +
         std::string(file);
}

bool CutFailed(LoadState& s, std::string_view file, int32_t tileHeight, int32_t tileWidth) {
  const std::string& why = s.map.LastError();
  return s.Fail("tile bitmap \"" + std::string(file) + "\" cannot be cut into " + std::to_string(tileWidth) + "x" +
                std::to_string(tileHeight) + " tiles" + (why.empty() ? "" : ": " + why));
}

bool ReadMapBitmap(const TextReader& r, LoadState& s) {
  std::string file;
  int32_t tileHeight = 0, tileWidth = 0;
  if (!r.GetString("file", file) || !r.GetInt("tileheight", tileHeight) ||
      !r.GetInt("tilewidth", tileWidth)) {
    return s.Fail("MAPTILEBITMAP lacks \"file\", \"tileheight\" or \"tilewidth\"");
  }
  const std::string key = MapRecordKey("MAPTILEBITMAP", file, tileHeight, tileWidth);
  if (key == s.lastMapRecord) return true;  // the map is already cut so
  int32_t width = 0, height = 0;
  std::string why;
  if (!s.pictures.Size(file, width, height, why)) {
    return s.Fail("tile bitmap \"" + file + "\" cannot be loaded" + (why.empty() ? "" : ": " + why));
  }
  if (!s.map.CanCut(file, width, height, tileHeight, tileWidth)) return CutFailed(s, file, tileHeight, tileWidth);
  s.pendingCut = LoadState::PendingCut{file, width, height, tileHeight, tileWidth};
  s.pendingDefinitions.clear();
  s.mapWidth = s.mapHeight = 0;
  s.pendingCells.reset();  // the cut empties the cells
  s.lastMapRecord = key;
  return true;
}

// The map the records in effect ask for, once the file is read through.
bool MakeMap(LoadState& s) {
  if (!s.pendingCut) return true;
  const LoadState::PendingCut& cut = *s.pendingCut;
  if (!s.map.CutTiles(cut.file, cut.width, cut.height, cut.tileHeight, cut.tileWidth, s.services.ScreenWidth(),
                      s.services.ScreenHeight())) {
    return CutFailed(s, cut.file, cut.tileHeight, cut.tileWidth);
  }
  for (const LoadState::PendingDefinitions& definitions : s.pendingDefinitions) {
    if (!s.map.LoadTileDefinitions(definitions.file, *definitions.read)) {
      return s.Fail("tile definitions \"" + definitions.file + "\" cannot be loaded: " + s.map.LastError());
    }
  }
  if (const auto& cells = s.pendingCells) {
    s.map.SetCellFile(cells->file);
    s.map.DecodeCells(cells->bytes->Bytes(), cells->bytePerCell, cells->width, cells->height);
    s.map.SetCellsLoaded(true);
  }
  return true;
}

bool ReadMapDefinitions(LoadState& s, const std::string& file) {
  TileDefinitions& read = LoadState::ReadOf(s.definitionNames, s.definitions, file);
  if (!s.map.CheckTileDefinitions(file, read, s.TileCount())) {
    return s.Fail("tile definitions \"" + file + "\" cannot be loaded: " + s.map.LastError());
  }
  std::erase_if(s.pendingDefinitions, [&read](const auto& d) { return d.read == &read; });
  s.pendingDefinitions.push_back(LoadState::PendingDefinitions{file, &read});
  if (read.mapWidth.present) s.mapWidth = read.mapWidth.value;
  if (read.mapHeight.present) s.mapHeight = read.mapHeight.value;
  return true;
}

bool ReadMapCells(LoadState& s, const std::string& file) {
  FileData& bytes = LoadState::ReadOf(s.cellNames, s.cells, file);
  if (!s.map.CheckCells(file, s.TileCount(), !s.pendingDefinitions.empty(), s.mapWidth, s.mapHeight) ||
      !s.map.ReadCells(file, bytes)) {
    return s.Fail("map cells \"" + file + "\" cannot be loaded: " + s.map.LastError());
  }
  s.pendingCells = LoadState::PendingCells{file, &bytes, file.back() == 'm', s.mapWidth, s.mapHeight};
  return true;
}

// MAPTILEDEFINE and MAPTILEDATA: reading the same file again onto the map it
// left would give the same map, so a repeat is not read.
bool ReadMapFile(const TextReader& r, LoadState& s, std::string_view record) {
  std::string file;
  if (!r.GetString("file", file)) return true;
  const std::string key = MapRecordKey(record, file);
  if (key == s.lastMapRecord) return true;
  if (!(record == "MAPTILEDEFINE" ? ReadMapDefinitions(s, file) : ReadMapCells(s, file))) return false;
  s.lastMapRecord = key;
  return true;
}

// Deliberate: an int of the file is clamped to +-kMaxFileMagnitude, so no sum with it overflows.
bool GetBoundedInt(const TextReader& r, std::string_view key, int32_t& value) {
  return r.GetIntInRange(key, value, -kMaxFileMagnitude, kMaxFileMagnitude);
}

bool ReadPlayerStats(const TextReader& r, LoadState& s) {
  s.data.playerStatsPresent = true;
  int32_t player = 0;
  if (!r.GetInt("player", player)) return true;
  if (player != 0 && player != 1) return s.Fail("PLAYERSTATS for player " + std::to_string(player));
  if (!s.stats) return true;  // no player records in this program
  PlayerStats& stats = (*s.stats)[static_cast<size_t>(player)];
  for (int32_t i = 0; i < kPlayerCounterCount; ++i) GetBoundedInt(r, PlayerVariableName(i), *stats.Counter(i));
  // Without a weapon table (start-up refuses to run without one; the data
  // tool may) there are no weapons to read and nothing to check the current one against.
  const ToolsAndWeapons* table = s.context.weapons;
  if (table == nullptr || table->WeaponCount() == 0) return true;
  for (int32_t w = 0; w < table->WeaponCount(); ++w) {
    const std::string& name = table->GetWeapon(w)->name;
    if (name.empty() || w >= static_cast<int32_t>(stats.ownedWeapons.size())) continue;
    GetBoundedInt(r, name, stats.ownedWeapons[static_cast<size_t>(w)]);
  }
  // Deliberate: a current weapon outside the table would be drawn from past its end, so it is refused.
  if (stats.currentWeapon < 0 || stats.currentWeapon >= table->WeaponCount()) {
    return s.Fail("current weapon " + std::to_string(stats.currentWeapon) + " outside the weapon table");
  }
  return true;
}

bool ReadAIData(const TextReader& r, LoadState& s) {
  int32_t index = 0;
  if (!r.GetInt(kAIDataIndexKey, index) || index < 0 || index >= kMaxAISlots) return true;
  AIData& ai = s.units.AISlots()[static_cast<size_t>(index)];
  // Timers are held to the range the AI's arithmetic needs; indexes and states are checked below.
  for (const AIDataKey& key : kAIDataKeys) {
    int32_t value = key.get(ai);
    if (GetBoundedInt(r, key.key, value)) key.set(ai, value);
  }
  // Deliberate: a unit index past the slots or a state outside its table is refused, as each indexes a table.
  if (ai.unitIndex != -1 && !IsUnitSlotInRange(ai.unitIndex)) {
    return s.Fail("AIDATA unit index " + std::to_string(ai.unitIndex) + " out of range");
  }
  const auto aiState = static_cast<int32_t>(ai.aiState), highState = static_cast<int32_t>(ai.aiHighState);
  if (aiState < 0 || aiState >= kAIStateCount || highState < 0 || highState >= kAIHighStateCount) {
    return s.Fail("AIDATA state out of range");
  }
  return true;
}

bool ReadUnit(const TextReader& r, LoadState& s) {
  std::string file;
  if (!r.GetString("file", file)) return true;
  int32_t slot = -1;
  if (!r.GetInt("index", slot)) slot = s.units.FirstFreeSlot();
  if (slot == -1 && !r.GetInt("index", slot)) {
    return s.Fail("UNIT " + file + ": no free slot (at most " + std::to_string(kMaxUnits) + " units)");
  }
  if (!IsUnitSlotInRange(slot)) {
    return s.Fail("UNIT slot " + std::to_string(slot) + " out of range (0 to " + std::to_string(kMaxUnits - 1) +
                  ": at most " + std::to_string(kMaxUnits) + " units)");
  }
  if (!s.units.CreateUnitAt(file, slot)) {
    const bool full = s.units.Types().Find(file) == nullptr && !s.units.Types().HasFreeSlot();
    return s.Fail("UNIT " + file + " cannot be created in slot " + std::to_string(slot) +
                  (full ? ": at most " + std::to_string(kMaxObjectTypes) + " object types" : ""));
  }
  Unit& unit = *s.units.GetUnit(slot);
  std::string name;
  if (r.GetString("name", name) && !name.empty()) {
    if (s.units.FindUnit(name) != -1) return s.Fail("two units named \"" + name + "\"");
    SpecialUnit special = SpecialUnit::Nothing;
    if (SpecialUnitFromName(name, special)) s.data.specialUnits[static_cast<size_t>(special)] = slot;
    unit.SetName(name);
  }
  // Positions anywhere in the 100-tile world, as the writer stores them; the
  // comparisons also refuse what the scale took past a float's range.
  float value = 0.0f;
  if (r.GetFloat("tileposx", value)) {
    unit.x = value * s.scale;
    if (!s.IsInsideWorld(unit.x, 0.0f)) return s.Fail("UNIT " + file + " x outside the world");
  }
  if (r.GetFloat("tileposy", value)) {
    unit.y = value * s.scale;
    if (!s.IsInsideWorld(0.0f, unit.y)) return s.Fail("UNIT " + file + " y outside the world");
  }
  unit.lastY = r.GetFloat("lastposy", value) ? value * s.scale : unit.y;
  unit.lastX = r.GetFloat("lastposx", value) ? value * s.scale : unit.x;
  // Deliberate: a last position outside the world is refused too, as a push-back would put the unit there.
  if (!s.IsInsideWorld(unit.lastX, unit.lastY)) {
    return s.Fail("UNIT " + file + " last position outside the world");
  }
  r.GetInt("ownerunit", unit.ownerUnit);
  r.GetInt("currframe", unit.currentFrame);
  GetBoundedInt(r, "frametime", unit.frameTime);
  // Deliberate: an owner past the unit slots would be read from outside them, so it is refused.
  if (unit.ownerUnit != -1 && !IsUnitSlotInRange(unit.ownerUnit)) {
    return s.Fail("UNIT " + file + " owner " + std::to_string(unit.ownerUnit) + " out of range");
  }
  for (int32_t i = 0; i < kUnitStatCount; ++i) {
    const auto stat = static_cast<UnitStat>(i);
    int32_t statValue = 0;
    if (GetBoundedInt(r, UnitStatName(stat), statValue)) s.units.SetUnitStat(slot, stat, statValue);
  }
  std::string text;
  UnitState state = UnitState::None;
  if (r.GetString("state", text) && UnitStateFromName(text, state)) unit.state = state;
  const Animation* animation = unit.type->GetAnimation(unit.state);
  const int32_t frames = animation != nullptr ? animation->numFrames : 1;
  // Deliberate: a frame past the animation would be drawn from outside it, so it is refused.
  if (unit.currentFrame < 0 || unit.currentFrame >= frames) {
    return s.Fail("UNIT " + file + " frame " + std::to_string(unit.currentFrame) + " outside its animation");
  }
  if (unit.type->kind == ObjectKind::Character || unit.type->kind == ObjectKind::Trigger) {
    if (r.GetString("action", text) && !text.empty()) unit.SetAction(text);
  }
  return true;
}

bool ReadRecord(const TextReader& r, LoadState& s) {
  std::string text;
  LevelData& d = s.data;
  if (r.IsRecord("NAME")) {
    if (r.GetString("name", text)) d.name = Bounded(text, kLevelNameMax);
  } else if (kHasLevelActionRecords && r.IsRecord("ACTION")) {
    if (r.GetString("action", text)) d.action = Bounded(text, kLevelActionMax);
  } else if (r.IsRecord("MISSION")) {
    uint32_t length = 0;
    if (r.GetValueLength("text", length) && length >= 1 && length <= kMissionTextMax &&
        r.GetString("text", text)) {
      d.missionText = text;
    }
  } else if (r.IsRecord("MAPTILEBITMAP")) {
    return ReadMapBitmap(r, s);
  } else if (r.IsRecord("MAPTILEDEFINE")) {
    return ReadMapFile(r, s, "MAPTILEDEFINE");
  } else if (r.IsRecord("MAPTILEDATA")) {
    return ReadMapFile(r, s, "MAPTILEDATA");
  } else if (kHasLevelActionRecords && r.IsRecord("VARIABLE")) {
    int32_t hash = 0;
    int16_t value = 0;
    r.GetInt("hash", hash);
    r.GetShort("value", value);
    StoreScriptVariable(static_cast<uint32_t>(hash), value);
  } else if (r.IsRecord("EXPLODEDATA")) {
    if (!GetBoundedInt(r, "time", d.explosionTime)) return true;
    GetBoundedInt(r, "rate", d.explosionRate);
    GetBoundedInt(r, "timer", d.explosionTimer);
    GetBoundedInt(r, "top", d.explosionTop);
    GetBoundedInt(r, "left", d.explosionLeft);
    GetBoundedInt(r, "right", d.explosionRight);
    GetBoundedInt(r, "bottom", d.explosionBottom);
  } else if (r.IsRecord("SHAKEDATA")) {
    ShakeData shake = s.shake.value_or(ShakeData{});
    if (!GetBoundedInt(r, "time", shake.time)) return true;
    GetBoundedInt(r, "timer", shake.timer);
    r.GetInt("offset", shake.offset);
    r.GetInt("originaloffset", shake.originalOffset);
    r.GetInt("state", shake.state);
    GetBoundedInt(r, "speed", shake.speed);
    ClampShake(shake);
    s.shake = shake;
  } else if (r.IsRecord("HARDNESSBIAS")) {
    r.GetFloat("health", d.hardnessBias);
    r.GetInt("scanner", d.scannerAllowed);
    // Deliberate: a bias outside 0 to the limit is refused, as it multiplies spawned units' health, a sound int.
    if (!(d.hardnessBias >= 0.0f && d.hardnessBias <= kMaxHardnessBias)) {
      return s.Fail("HARDNESSBIAS health " + std::to_string(d.hardnessBias) + " outside 0 to " +
                    std::to_string(static_cast<int32_t>(kMaxHardnessBias)));
    }
  } else if (r.IsRecord("COUNTDOWNDATA")) {
    GetBoundedInt(r, "time", d.countdownTime);
    GetBoundedInt(r, "delay", d.countdownDelay);
    r.GetInt("shake", d.countdownShake);
    r.GetInt("fadered", d.countdownRedFade);
  } else if (r.IsRecord("PLAYERSTATS")) {
    return ReadPlayerStats(r, s);
  } else if (r.IsRecord("LEVEL")) {
    if (r.GetString("state", text)) d.gameMode = GameModeFromName(text);
  } else if (r.IsRecord("SCALE")) {
    r.GetFloat("multiplier", s.scale);
    // Deliberate: a scale of 0 or below would stack every unit on one spot, so it is refused.
    if (!(s.scale > 0.0f)) return s.Fail("SCALE multiplier " + std::to_string(s.scale) + " is not above 0");
  } else if (r.IsRecord("AIDATA")) {
    return ReadAIData(r, s);
  } else if (r.IsRecord("UNIT")) {
    return ReadUnit(r, s);
  }
  return true;
}

}  // namespace

bool Level::Load(std::string_view path) {
  error_.Clear();
  if (context_.units == nullptr || context_.map == nullptr || path.empty()) {
    return error_.Fail("no level to load into");
  }
  const bool isSave = StrEqualNoCase(world_util::PathExtension(path), "sav");
  TextReader reader;
  if (!reader.ReadFromFile(path, kSavesEncoded && isSave)) return error_.Fail(reader.LastError());

  Services().StartLoad();
  auto state = std::make_unique<LoadState>(context_, Services());
  LoadState& s = *state;
  s.units.LinkRoles(s.data.specialUnits);
  s.units.Types().BeginLoad();
  if (context_.stats != nullptr) s.stats = *context_.stats;
  std::string levelPath(path);
  if (isSave && levelPath.size() > 3) levelPath.replace(levelPath.size() - 3, 3, "lev");
  s.data.filePath = Bounded(levelPath, kLevelPathMax);

  bool ok = true;
  while (ok && reader.NextRecord()) ok = ReadRecord(reader, s);
  // Deliberate: a syntax error fails the load, where a file cut there would load as half a level.
  if (ok && reader.StoppedOnError()) ok = s.Fail("syntax error");
  ok = ok && MakeMap(s);
  // The level's own registration of the picture in effect.
  int32_t picture = -1;
  if (ok && s.pendingCut) {
    std::string why;
    picture = s.pictures.Take(s.pendingCut->file, why);
    if (picture < 0) {
      ok = s.Fail("tile bitmap \"" + s.pendingCut->file + "\" cannot be loaded" + (why.empty() ? "" : ": " + why));
    }
  }
  if (!ok) return error_.Fail(std::string(path) + ": " + s.error);

  // The whole file is good: it replaces the current level.
  Services().ReleasePicture(backgroundPicture);
  static_cast<LevelData&>(*this) = std::move(s.data);
  backgroundPicture = picture;
  *context_.map = std::move(s.map);
  *context_.units = std::move(s.units);
  context_.units->LinkRoles(specialUnits);
  if (s.stats) {
    if (context_.stats != nullptr) *context_.stats = std::move(*s.stats);
  }
  if (s.shake) {
    shake = *s.shake;
    Services().SetShake(shake);
  }
  scale = s.scale;
  state.reset();

  RefreshDoorTiles();
  PreloadAssets();
  context_.units->Types().EndLoad();
  // The level's ACTION runs once everything it may name is there; a save's does not run.
  if (!isSave && !action.empty()) {
    if (context_.runAction) context_.runAction(action, -1);
  }
  return true;
}

// ---- Writing ----

bool Level::Save(std::string_view path, bool isSave) {
  if (context_.units == nullptr || context_.map == nullptr || path.empty()) return error_.Fail("no level to save");
  // The writers set errno on each failure; one without it is a text the writer refused.
  const auto failed = [this] { return error_.Fail(errno != 0 ? platform::FileErrorText(errno) : "the writer refused the level's text"); };
  errno = 0;
  if (!world_util::MakePath(path)) return failed();
  auto writer = std::make_unique<TextWriter>();
  TextWriter& w = *writer;
  auto line = [&w](std::string_view record, auto&& items, bool block = false) {
    w.BeginRecord(record, block);
    items();
    w.EndRecord();
  };
  if (!name.empty()) line("NAME", [&] { w.WriteString("name", name); });
  if (kHasLevelActionRecords && !action.empty()) line("ACTION", [&] { w.WriteString("action", action); });
  if (!missionText.empty()) line("MISSION", [&] { w.WriteString("text", missionText); }, true);
  line("MAPTILEBITMAP", [&] {
    w.WriteString("file", context_.map->TileBitmapFile());
    w.WriteInt("tileheight", context_.map->TileHeight());
    w.WriteInt("tilewidth", context_.map->TileWidth());
  });
  line("MAPTILEDEFINE", [&] { w.WriteString("file", context_.map->TileDefinitionsFile()); });
  line("MAPTILEDATA", [&] { w.WriteString("file", context_.map->CellFile()); });
  if (isSave && explosionTime > 0) {
    line("EXPLODEDATA", [&] {
      w.WriteInt("time", explosionTime);
      w.WriteInt("timer", explosionTimer);
      w.WriteInt("top", explosionTop);
      w.WriteInt("left", explosionLeft);
      w.WriteInt("right", explosionRight);
      w.WriteInt("bottom", explosionBottom);
      w.WriteInt("rate", explosionRate);
    });
  }
  if (isSave) {
    ShakeData current = shake;
    if (Services().GetShake(current)) shake = current;
    if (current.time > 0) {
      line("SHAKEDATA", [&] {
        w.WriteInt("time", current.time);
        w.WriteInt("timer", current.timer);
        w.WriteInt("offset", current.offset);
        w.WriteInt("originaloffset", current.originalOffset);
        w.WriteInt("state", current.state);
        w.WriteInt("speed", current.speed);
      });
    }
  }
  line("HARDNESSBIAS", [&] {
    w.WriteFloat("health", hardnessBias);
    if (scannerAllowed == 0) w.WriteInt("scanner", 0);
  });
  if (countdownDelay != 0 || countdownTime != 0) {
    line("COUNTDOWNDATA", [&] {
      w.WriteInt("delay", countdownDelay);
      w.WriteInt("time", countdownTime);
      w.WriteInt("fadered", countdownRedFade);
      if (countdownShake == 0) w.WriteInt("shake", 0);
    });
  }
  if (isSave || playerStatsPresent) {
    line("LEVEL", [&] { w.WriteString("state", GameModeName(gameMode)); });
    const PlayerStatsPair* stats = context_.stats;
    const ToolsAndWeapons* table = context_.weapons;
    for (int32_t player = 0; stats != nullptr && player < 2; ++player) {
      const PlayerStats& p = (*stats)[static_cast<size_t>(player)];
      line("PLAYERSTATS", [&] {
        w.WriteInt("Player", player);
        for (int32_t i = 0; i < kPlayerCounterCount; ++i) {
          if (*p.Counter(i) != 0) w.WriteInt(PlayerVariableName(i), *p.Counter(i));
        }
        for (int32_t wi = 0; table != nullptr && wi < table->WeaponCount(); ++wi) {
          const std::string& weaponName = table->GetWeapon(wi)->name;
          // An entry the table file never filled has no name to be saved under.
          if (p.OwnsWeapon(wi) && !weaponName.empty()) {
            w.WriteInt(weaponName, p.ownedWeapons[static_cast<size_t>(wi)]);
          }
        }
      });
    }
  }
  // A level file gives its units no slot numbers: they come back in the order
  // written, so its AI slots name them by that order.
  const auto written = [this](const Unit* unit) {
    if (unit == nullptr || unit->type == nullptr || unit->type->file.empty()) return false;
    const Map& map = *context_.map;
    return map.IsInsideWorldX(unit->x) && map.IsInsideWorldY(unit->y) && map.IsInsideWorldX(unit->lastX) &&
           map.IsInsideWorldY(unit->lastY);
  };
  std::array<int32_t, kMaxUnits> readBackSlot;
  readBackSlot.fill(-1);
  for (int32_t slot = 0, next = 0; slot < kMaxUnits; ++slot) {
    if (written(context_.units->GetUnit(slot))) readBackSlot[static_cast<size_t>(slot)] = isSave ? slot : next++;
  }
  const auto& slots = context_.units->AISlots();
  for (int32_t i = 0; i < kMaxAISlots; ++i) {
    const AIData& ai = slots[static_cast<size_t>(i)];
    if (ai.unitIndex == -1) continue;
    int32_t unitIndex = ai.unitIndex;
    // Deliberate: level files keep their AI slots too (the game's charging
    // aliens start from them), where only saves used to carry them.
    if (!isSave) {
      if (!IsUnitSlotInRange(unitIndex) || readBackSlot[static_cast<size_t>(unitIndex)] == -1) continue;
      unitIndex = readBackSlot[static_cast<size_t>(unitIndex)];
    }
    WriteAIDataRecord(w, i, ai, unitIndex);
  }
  for (int32_t slot = 0; slot < kMaxUnits; ++slot) {
    const Unit* unit = context_.units->GetUnit(slot);
    if (unit == nullptr || unit->type == nullptr || unit->type->file.empty()) continue;
    // Deliberate: a unit outside the world, which the reader refuses, is left out (the unit update removes it).
    if (!written(unit)) {
      platform::DebugOutput("Level::Save leaves out unit " + std::to_string(slot) + " outside the world\n");
      continue;
    }
    const ObjectType& type = *unit->type;
    line("UNIT", [&] {
      if (!unit->Name().empty()) w.WriteString("name", unit->Name());
      if (isSave) w.WriteInt("index", slot);
      w.WriteString("file", type.file);
      w.WriteFloat("tileposx", unit->x);
      w.WriteFloat("tileposy", unit->y);
      if (isSave) {
        if (unit->lastX != 0.0f) w.WriteFloat("lastposx", unit->lastX);
        if (unit->lastY != 0.0f) w.WriteFloat("lastposy", unit->lastY);
        if (unit->ownerUnit != -1) w.WriteInt("ownerunit", unit->ownerUnit);
        if (unit->currentFrame != 0) w.WriteInt("currframe", unit->currentFrame);
        if (unit->frameTime != 0) w.WriteInt("frametime", unit->frameTime);
      }
      if (unit->state != type.spawnState) w.WriteString("state", UnitStateName(unit->state));
      if (!unit->ActionText().empty()) w.WriteString("action", unit->ActionText());
      for (int32_t i = 0; i < kUnitStatCount; ++i) {
        const auto stat = static_cast<UnitStat>(i);
        if (unit->Stat(stat) != type.defaultStats[static_cast<size_t>(i)]) {
          w.WriteInt(UnitStatName(stat), unit->Stat(stat));
        }
      }
    }, true);
  }
  errno = 0;
  return w.SaveToFile(path, kSavesEncoded && isSave) || failed();
}

// ---- Game unit operations ----

void ForgetSpecialUnit(Level& level, int32_t slot) {
  for (int32_t& role : level.specialUnits) {
    if (role == slot) {
      role = -1;
      return;
    }
  }
}

void RemoveUnitFromGame(UnitManager& units, Level& level, int32_t slot) {
  if (units.GetUnit(slot) == nullptr) return;
  // What the AI controller's RemoveUnit does to the slot's record.
  const int32_t ai = units.FindAISlot(slot);
  if (ai >= 0) units.AISlots()[static_cast<size_t>(ai)].Free();
  units.FreeUnit(slot);
  ForgetSpecialUnit(level, slot);
  level.RefreshDoorTiles();
}
