#pragma once
// The game's rule operations around the unit update: the game-mode timers and
// the self-destruct countdown, spawn points, doors, kills, explosions, and
// starting and loading a level.
#include <cstdint>
#include <string_view>

#include "world/object_type.h"
#include "world/to_pixel.h"

class Unit;
struct GameContext;

// The whole number in 0..n-1 for a count from data; 0 for a count below 1.
int32_t RandomBelow(int32_t n);

// Health scaled by the level's hardness bias, held inside the int range.
int32_t ScaledHealth(int32_t health, float bias);

void UpdateGameMode(GameContext& ctx, int32_t elapsed);
// At most one spawn or one far-alien removal per call.
void UpdateSpawners(GameContext& ctx);
bool SetDoorOpen(GameContext& ctx, int32_t slot, bool open, bool keyDoorsOnly);
void KillUnit(GameContext& ctx, int32_t victim, int32_t attacker, bool chain);

// A negative width or height means the screen's.
void StartExplosionSequence(GameContext& ctx, int32_t x, int32_t y, int32_t width, int32_t height,
                            int32_t timeMs, int32_t rateMs);
void UpdateExplosionSequence(GameContext& ctx, int32_t elapsed);
void BlastArea(GameContext& ctx, float x, float y, int32_t radius, Action action, int32_t source);
void SmallExplosion(GameContext& ctx, float x, float y, UnitState direction);

bool StartLevel(GameContext& ctx, std::string_view path);
bool LoadCurrentLevel(GameContext& ctx);

bool BossExists(const GameContext& ctx);
bool IsPlayerAtComputer(const GameContext& ctx);
bool NoEggsLeft(const GameContext& ctx);
bool NoDomesLeft(const GameContext& ctx);
bool NoHostagesLeft(const GameContext& ctx);

// The unit's top-left corner on the screen; false when none of it shows.
bool IsUnitOnScreen(const GameContext& ctx, const Unit& unit, int32_t& screenX, int32_t& screenY);
bool IsUnitOnScreen(const GameContext& ctx, const Unit& unit);

// A unit created by the rules at a position, standing still there.
bool CreateUnitAt(GameContext& ctx, std::string_view file, float x, float y, bool centre,
                  int32_t& slot);
