#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/global.h"
#include "world/map.h"

enum class GamePhase : int32_t { None = 0, NewGame, Playing, GameMenu, QueryQuit };

inline constexpr size_t kLevelFileNameCapacity = 35;  // with its terminator

// The game world: the phase of the game and the map. What the screens keep
// about it lives with the screens (frontend/, editors/).
class World {
 public:
  World() = default;
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The path of the next level to load; false (and unchanged) when it does not fit.
  bool SetLevelFileName(std::string_view path);
  const std::string& LevelFileName() const { return levelFileName_; }

  GamePhase gamePhase = GamePhase::None;
  Map map;
  bool levelLoaded = true;

 private:
  std::string levelFileName_;
};

inline World& GetWorld() { return Global<World>(); }
