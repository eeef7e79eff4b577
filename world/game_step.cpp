/*
 * Runs one frame of the game: TakeGameTime turns real milliseconds into game milliseconds at the
 * game speed, GameStep feeds them to the rules, spawners, units and explosions and then checks the
 * game's ending, and the camera helpers centre the view on a unit.
 */
#include "world/game_step.h"

#include <algorithm>

#include "core/variant.h"
#include "world/game_context.h"
#include "world/game_rules.h"
#include "world/level.h"
#include "world/unit.h"
#include "world/unit_update.h"
#include "world/world_services.h"

int32_t TakeGameTime(GameContext& ctx, int32_t elapsedMs) {
  RulesState& r = ctx.rules;
  if (elapsedMs == 0) return 0;
  // At speed 0.05 a 16 ms frame adds 0.8, giving t = 0 and a return of 0; the next 16 ms brings
  // the total to 1.6, so 1 ms is taken and 0.6 stays.
  r.timeFraction += static_cast<float>(elapsedMs) * r.gameSpeed;
  const auto t = static_cast<int32_t>(r.timeFraction);
  r.timeFraction -= static_cast<float>(t);
  if (t < 1) {
    r.timeFraction += static_cast<float>(t);  // the whole step is carried
    return 0;
  }
  return t;
}

bool GameStep(GameContext& ctx, int32_t t) {
  // Cleared before the units run, so the check after them sees only a screen change made in this
  // step.
  ctx.rules.screenLeftInGame = false;
  if (t >= 1) {
    UpdateGameMode(ctx, t);
    UpdateSpawners(ctx);
    // The units never step more than 20 ms; the rest of a long frame is dropped.
    const int32_t unitStep = std::min(t, kMaxUnitStepMs);
    UpdateUnits(ctx, unitStep);
    if (ctx.rules.screenLeftInGame) return false;
    UpdateExplosionSequence(ctx, unitStep);
  }
  return !UpdateGameEndings(ctx);
}

bool UpdateGameEndings(GameContext& ctx) {
  const GameMode mode = ctx.level.gameMode;
  if (mode != GameMode::Destruction && mode != GameMode::EndGame) return false;
  if (!ctx.services.FadeIdle()) return false;
  if (mode == GameMode::EndGame) {
    ctx.SetScreen(ScreenId::GameEnd);
    return true;
  }
  // After the white fade the white-to-black fade is started and false returned, so a later call,
  // once that fade is idle and no longer white, goes to GameOver.
  if (ctx.services.PreviousFadeKind() == kFadeWhite) {
    // The white screen turns black over two seconds before the game is over.
    ctx.Fade(0, kFadeWhite);
    ctx.Fade(2000, kFadeBlack);
    return false;
  }
  ctx.SetScreen(ScreenId::GameOver);
  return true;
}

void CentreCameraOnUnit(GameContext& ctx, int32_t slot) {
  const Unit* unit = ctx.units.GetUnit(slot);
  if (unit == nullptr || unit->type == nullptr) return;
  const int32_t halfScreenW = ctx.services.ScreenWidth() / 2;
  const int32_t halfScreenH = ctx.services.ScreenHeight() / 2;
  const int32_t halfW = CameraHalfSize(unit->type->tileWidth, ctx.map.TileWidth());
  const int32_t halfH = CameraHalfSize(unit->type->tileHeight, ctx.map.TileHeight());
  ctx.map.viewX = unit->x + static_cast<float>(halfW - halfScreenW);
  ctx.map.viewY = unit->y + static_cast<float>(halfH - halfScreenH);
}

int32_t CameraHalfSize(int32_t unitSize, int32_t mapTile) {
  // With whole tiles, a 48-pixel unit on 16-pixel tiles gives 48/16/2*16 = 16 rather than 24.
  if (kCameraOffsetInWholeTiles && mapTile > 0) return unitSize / mapTile / 2 * mapTile;
  return unitSize / 2;
}
