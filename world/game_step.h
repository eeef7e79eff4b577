#pragma once
// The in-game step that the gameplay screen and the headless runner share.
#include <cstdint>

struct GameContext;

// Turns real milliseconds into whole game milliseconds at the game speed,
// carrying the fraction (and a step below 1 ms) to the next frame.
int32_t TakeGameTime(GameContext& ctx, int32_t elapsedMs);

// One game step of t ms: the game-mode timers with t, one spawner step, the
// units with at most 20 ms, the explosion sequence; then the ends of the
// game. Nothing runs for t below 1 but the ends. False when the screen left
// InGame (a level change, GameOver, GameEnd).
bool GameStep(GameContext& ctx, int32_t t);

// Puts the unit's centre in the middle of the logical screen; the view is not
// kept inside the map. Nothing for an empty slot or a unit without a type.
void CentreCameraOnUnit(GameContext& ctx, int32_t slot);
// The camera's offset into a unit of `unitSize` pixels: half of it, or in the
// second program half of it counted in whole map tiles of `mapTile` pixels.
int32_t CameraHalfSize(int32_t unitSize, int32_t mapTile);

// Destruction ends in GameOver after its white fade and a 2 s fade from white
// to black; EndGame in GameEnd once its fade is over. True when it switched.
bool UpdateGameEndings(GameContext& ctx);
