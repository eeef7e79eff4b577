#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <functional>

#include "core/load_error.h"
#include "world/map.h"
#include "world/object_type.h"
#include "world/world.h"
#include "world/world_services.h"

class TextWriter;
class UnitManager;
struct AIData;
struct PlayerStatsPair;
class ToolsAndWeapons;

enum class GameMode : int32_t { Normal = 0, Boss, CountDown, Destruction, EndGame };
inline constexpr int32_t kGameModeCount = 5;

std::string_view GameModeName(GameMode mode);  // empty above EndGame
GameMode GameModeFromName(std::string_view name);  // case ignored; Normal when unknown

inline constexpr size_t kLevelPathMax = 127;
inline constexpr size_t kLevelNameMax = 127;
inline constexpr size_t kLevelActionMax = 255;
inline constexpr size_t kMissionTextMax = 1023;
inline constexpr float kMaxHardnessBias = 100.0f;  // HARDNESSBIAS "health"


// The plain state of the current level; what a level or save file holds.
struct LevelData {
  std::array<int32_t, kSpecialUnitCount> specialUnits{-1, -1, -1, -1};
  std::string filePath;
  std::string name;
  std::string missionText;  // empty when none
  int32_t backgroundPicture = -1;
  std::string action;
  float hardnessBias = 1.0f;
  int32_t scannerAllowed = 1;
  int32_t countdownShake = 1;
  int32_t countdownRedFade = 1;
  int32_t countdownDelay = 0;
  int32_t countdownTime = 0;
  int32_t explosionLeft = 0;
  int32_t explosionTop = 0;
  int32_t explosionRight = 0;
  int32_t explosionBottom = 0;
  int32_t explosionTime = 0;
  int32_t explosionTimer = 0;
  int32_t explosionRate = 100;
  GameMode gameMode = GameMode::Normal;
  bool playerStatsPresent = false;
  // The shake as the last load or save saw it (the display keeps the live one).
  ShakeData shake;
};

// What a level works on: the units, the map, the player records and the
// weapon table it reads and writes, and the services it calls. Absent records
// or table: a level file's PLAYERSTATS are read past.
struct LevelContext {
  UnitManager* units = nullptr;
  Map* map = nullptr;
  PlayerStatsPair* stats = nullptr;
  const ToolsAndWeapons* weapons = nullptr;
  WorldServices* services = nullptr;  // none: the installed services
  // Runs a trigger-script line with a triggering unit slot (-1 none); a
  // level's ACTION runs through it once the level has loaded.
  std::function<bool(std::string_view line, int32_t unit)> runAction;
};

class Level : public LevelData {
 public:
  Level();
  ~Level();
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;

  // Also links the manager's freed slots to this level's roles.
  void SetContext(const LevelContext& context);
  const LevelContext& Context() const { return context_; }
  UnitManager* Units() const { return context_.units; }
  Map* GetMap() const { return context_.map; }

  void Reset();
  // Reset, and the map, units and AI slots emptied: nothing of the level is
  // left to play or to save.
  void Unload();
  void ClearSpecialUnits();
  bool HasBackground() const { return backgroundPicture != -1; }
  bool IsMapLoaded() const;
  int32_t SpecialUnitSlot(SpecialUnit special) const;

  // Loads a level (".lev") or a save (".sav"). On failure the current level,
  // map, units and player statistics stay as they were; the reason is in LastError().
  bool Load(std::string_view path);
  // On failure the old file stays whole and LastError() gives the system's reason.
  bool Save(std::string_view path, bool isSave);
  const std::string& LastError() const { return error_.Text(); }

  void MarkDoorTiles(int32_t unitSlot, bool open);
  void RefreshDoorTiles();
  bool PreloadAssets();

  uint32_t SetVariable(std::string_view name, int32_t value);

  // The scale of UNIT positions while a file is read.
  float scale = 1.0f;

 private:
  WorldServices& Services() const;

  LevelContext context_;
  LoadError error_;
};

// One AIDATA record (a block): "index" = the AI slot, then the slot's fields
// under the keys Level::Load reads, with unitIndex in place of the slot's own
// unit (where that unit lands when the file is read back).
bool WriteAIDataRecord(TextWriter& writer, int32_t index, const AIData& ai, int32_t unitIndex);

void StoreScriptVariable(uint32_t hash, int32_t value);
bool GetScriptVariable(std::string_view name, int32_t& value);

// The game's unit operations that touch the level's roles and door marks.
void ForgetSpecialUnit(Level& level, int32_t slot);
void RemoveUnitFromGame(UnitManager& units, Level& level, int32_t slot);
