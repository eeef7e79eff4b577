#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/global.h"
#include "core/load_error.h"
#include "world/map.h"
#include "world/object_type.h"
#include "world/world_hooks.h"

class UnitManager;

enum class GamePhase : int32_t { None = 0, NewGame, Playing, GameMenu, QueryQuit };

enum class GameMode : int32_t { Normal = 0, Boss, CountDown, Destruction, EndGame };
inline constexpr int32_t kGameModeCount = 5;

std::string_view GameModeName(GameMode mode);  // empty above EndGame
GameMode GameModeFromName(std::string_view name);  // case ignored; Normal when unknown

inline constexpr size_t kLevelFileNameCapacity = 35;  // with its terminator
inline constexpr size_t kLevelPathMax = 127;
inline constexpr size_t kLevelNameMax = 127;
inline constexpr size_t kLevelActionMax = 255;
inline constexpr size_t kMissionTextMax = 1023;
inline constexpr int32_t kStarPoints = 32;
inline constexpr float kMaxHardnessBias = 100.0f;  // HARDNESSBIAS "health"

struct StarPoint {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;  // depth
};

// The global game world: the phase, the map and the state of the screens that
// show it.
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  void FreeText();
  bool LoadText(std::string_view path);
  // Scatters the menu background's stars over the screen.
  void InitStarField(int32_t height, int32_t width);
  // The path of the next level to load; false (and unchanged) when it does not fit.
  bool SetLevelFileName(std::string_view path);
  const std::string& LevelFileName() const { return levelFileName_; }

  GamePhase gamePhase = GamePhase::None;
  Map map;

  // Level editor.
  int32_t selectedUnit = 0;
  int32_t movingUnit = -1;
  int32_t selectedSpecialUnit = 0;

  float mouseCellX = 0.0f;
  float mouseCellY = 0.0f;
  int32_t inOrOut = 0;
  int32_t mousePointerPicture = 0;
  float mouseX = 0.0f;
  float mouseY = 0.0f;

  // Menu background: the logo's opening stage and the drifting star field.
  int32_t backgroundPhase = 0;
  int32_t backgroundTimer = 500;
  int32_t backgroundValue = 500;
  std::array<StarPoint, kStarPoints> stars{};
  std::array<int32_t, 3> drift{};
  int32_t driftRange = 15;
  std::array<int32_t, 2> stepTimers{};

  // Terminal.
  int32_t terminalPage = 0;
  std::string pageText;  // empty when none
  uint8_t pageFlag = 0;
  int32_t textScroll = 0;
  uint8_t scrollFlag = 0;
  int32_t shownShopEntry = 0;
  int32_t textLength = 0;

  float briefingWalkerY = 0.0f;
  bool levelLoaded = true;
  int32_t tileToReplace = 0;

 private:
  std::string levelFileName_;
};

inline World& GetWorld() { return Global<World>(); }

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

class Level : public LevelData {
 public:
  Level();
  ~Level();
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;

  // Also links the manager's freed slots to this level's roles.
  void SetLinks(UnitManager* units, Map* map);
  UnitManager* Units() const { return units_; }
  Map* GetMap() const { return map_; }

  void Reset();
  void ClearSpecialUnits();
  bool HasBackground() const { return backgroundPicture != -1; }
  bool IsMapLoaded() const;
  int32_t SpecialUnitSlot(SpecialUnit special) const;

  // Loads a level (".lev") or a save (".sav"). On failure the current level,
  // map, units and player statistics stay as they were; the reason is in LastError().
  bool Load(std::string_view path);
  bool Save(std::string_view path, bool isSave);
  const std::string& LastError() const { return error_.Text(); }

  void MarkDoorTiles(int32_t unitSlot, bool open);
  void RefreshDoorTiles();
  bool PreloadAssets();

  uint32_t SetVariable(std::string_view name, int32_t value);

  // The scale of UNIT positions while a file is read.
  float scale = 1.0f;

 private:
  UnitManager* units_ = nullptr;
  Map* map_ = nullptr;
  LoadError error_;
};

void StoreScriptVariable(uint32_t hash, int32_t value);
bool GetScriptVariable(std::string_view name, int32_t& value);

// The game's unit operations that touch the level's roles and door marks.
void ForgetSpecialUnit(Level& level, int32_t slot);
void RemoveUnitFromGame(UnitManager& units, Level& level, int32_t slot);
