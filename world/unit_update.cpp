/*
 * Advances all units by one step of elapsed milliseconds. UpdateUnits runs the AI first and counts
 * down the player's invulnerability. It then calls StepUnit for each occupied slot with a type,
 * and finishes with contacts. A step plans movement from the player's keys or the AI state, moves,
 * animates, pushes the unit out of walls and, for the player, fires the current weapon. A helper
 * that frees its own slot returns false so the step stops using that unit, and a screen change
 * ends the pass before contacts run.
 */
#include "world/unit_update.h"

#include <algorithm>

#include "world/ai_hooks.h"
#include "world/contacts.h"
#include "world/game_context.h"
#include "world/game_rules.h"
#include "world/level.h"
#include "world/map.h"
#include "world/path_finder.h"
#include "world/player_stats.h"
#include "world/tools_and_weapons.h"
#include "world/unit.h"
#include "world/world_services.h"

namespace {

// After one key of a diagonal is let go, the turn to the remaining direction waits this long. Two
// keys lifted slightly apart therefore keep the diagonal.
constexpr int32_t kDiagonalReleaseWaitMs = 100;
// Set on each respawn and counted down once per pass in UpdateUnits.
constexpr int32_t kRespawnInvulnerableMs = 2000;
constexpr int32_t kShotFlashMs = 40;
// Retreat firing moves at half speed.
constexpr float kRetreatSpeedFactor = 0.5f;
// In the editor, holding Use triples the player's speed.
constexpr float kEditorBoost = 3.0f;

int32_t& Timer(RulesState& rules, ReleaseTimer which) {
  return rules.releaseTimers[static_cast<size_t>(which)];
}

bool IsDiagonal(UnitState s) {
  return s == UnitState::MoveUpLeft || s == UnitState::MoveUpRight || s == UnitState::MoveDownLeft ||
         s == UnitState::MoveDownRight;
}

// What one unit's step decided before walls and shooting.
struct StepPlan {
  bool moving = false;
  // True by default, so still units, dying units and units without AI still animate.
  bool animated = true;
  // Set by Move. It is false for a non-move state and for the player walking through walls.
  bool testWalls = false;
  float speedFactor = 1.0f;
  // The way Move goes. While retreat firing, this differs from the facing state.
  UnitState direction = UnitState::None;
};

// The player's keys: direction, turning out of a diagonal, retreat firing.
void ControlPlayer(GameContext& ctx, Unit& unit, int32_t e, StepPlan& plan) {
  RulesState& rules = ctx.rules;
  WorldServices& in = ctx.services;
  // Each timer climbs by the step time until it reaches the start value, and a held key resets its
  // own timer to 0. A timer is therefore the time since its key was let go.
  for (int32_t& timer : rules.releaseTimers) {
    if (timer < kReleaseTimerStart) timer += e;
  }
  // The player moves and animates only while a direction is held.
  plan.moving = plan.animated = false;
  UnitState wanted = UnitState::None;
  const bool down = in.ActionHeld(kActionDown);
  const bool up = in.ActionHeld(kActionUp);
  // Opposite keys cancel each other: both timers reset as held, but no vertical direction is
  // wanted.
  if (down && up) {
    Timer(rules, ReleaseTimer::Down) = Timer(rules, ReleaseTimer::Up) = 0;
  } else if (down) {
    Timer(rules, ReleaseTimer::Down) = 0;
    wanted = UnitState::MoveDown;
  } else if (up) {
    Timer(rules, ReleaseTimer::Up) = 0;
    wanted = UnitState::MoveUp;
  }
  const bool left = in.ActionHeld(kActionLeft);
  const bool right = in.ActionHeld(kActionRight);
  if (left && right) {
    Timer(rules, ReleaseTimer::Left) = Timer(rules, ReleaseTimer::Right) = 0;
  } else if (left) {
    Timer(rules, ReleaseTimer::Left) = 0;
    // A held vertical direction combines with this one: Down plus Left gives MoveDownLeft.
    wanted = wanted == UnitState::MoveDown ? UnitState::MoveDownLeft
             : wanted == UnitState::MoveUp ? UnitState::MoveUpLeft
                                           : UnitState::MoveLeft;
  } else if (right) {
    Timer(rules, ReleaseTimer::Right) = 0;
    wanted = wanted == UnitState::MoveDown ? UnitState::MoveDownRight
             : wanted == UnitState::MoveUp ? UnitState::MoveUpRight
                                           : UnitState::MoveRight;
  }
  if (wanted != UnitState::None) plan.moving = plan.animated = true;

  // Turning out of a diagonal waits a moment for the released key.
  struct Wait {
    UnitState state, wanted;
    ReleaseTimer timer;
  };
  static constexpr Wait kWaits[] = {
      {UnitState::MoveUpLeft, UnitState::MoveUp, ReleaseTimer::Left},
      {UnitState::MoveUpLeft, UnitState::MoveLeft, ReleaseTimer::Up},
      {UnitState::MoveUpRight, UnitState::MoveUp, ReleaseTimer::Right},
      {UnitState::MoveUpRight, UnitState::MoveRight, ReleaseTimer::Up},
      {UnitState::MoveDownLeft, UnitState::MoveDown, ReleaseTimer::Left},
      {UnitState::MoveDownLeft, UnitState::MoveLeft, ReleaseTimer::Down},
      {UnitState::MoveDownRight, UnitState::MoveDown, ReleaseTimer::Right},
      {UnitState::MoveDownRight, UnitState::MoveRight, ReleaseTimer::Down},
  };
  bool waiting = false;
  // Example: moving up-left, Left let go 40 ms ago and only Up held. The Left timer is below 100,
  // so the unit keeps its diagonal; from 100 ms on it turns to MoveUp.
  if (IsDiagonal(unit.state)) {
    for (const Wait& w : kWaits) {
      if (w.state == unit.state && w.wanted == wanted && Timer(rules, w.timer) < kDiagonalReleaseWaitMs) {
        waiting = true;
      }
    }
  }
  const bool fire = in.ActionHeld(kActionFire);
  int32_t& retreat = ctx.Player().retreatFiring;
  // Pressing against the facing while firing starts retreat firing. With retreat style 1, pressing
  // the facing direction while retreating ends it; otherwise the facing simply follows the keys
  // and is flipped again below.
  if (!waiting && wanted != UnitState::None) {
    if (fire && retreat == 0 && wanted == OppositeDirection(unit.state)) {
      retreat = 1;
    } else if (fire && retreat == 1 && rules.retreatStyle == 1 && wanted == unit.state) {
      retreat = 0;
    }
    unit.state = wanted;
  }
  // Taken before the flip below, so Move goes the way the keys point while the unit faces the
  // other way.
  plan.direction = unit.state;
  if (!fire) {
    retreat = 0;
  } else if (plan.moving && retreat == 1) {
    // He keeps facing, and shooting, the way he faced.
    unit.state = OppositeDirection(unit.state);
    plan.speedFactor = kRetreatSpeedFactor;
  }
}

void Move(GameContext& ctx, Unit& unit, bool isPlayer, int32_t e, StepPlan& plan) {
  // Only the player can have walls switched off.
  plan.testWalls = !(isPlayer && ctx.rules.walkThroughWalls);
  const float boost =
      (ctx.rules.editorSwitch && isPlayer && ctx.services.ActionHeld(kActionUse)) ? kEditorBoost : 1.0f;
  const float ms = static_cast<float>(e);
  // Speed is pixels per second: speed 120 over a 16 ms step moves 1.92 pixels.
  const float d = static_cast<float>(unit.Stat(UnitStat::Speed)) * boost * plan.speedFactor * ms / 1000.0f;
  const int32_t deviation = unit.Stat(UnitStat::Deviation);
  // Deviation drifts by deviation/100 pixels per ms whatever the speed, and is added to both axes
  // on a diagonal. Deviation 5 over 16 ms adds 0.8.
  const float r = deviation == 0 ? 0.0f : static_cast<float>(deviation) / 100.0f * ms;
  unit.lastX = unit.x;
  unit.lastY = unit.y;
  switch (plan.direction) {
    case UnitState::MoveUp: unit.y -= d; unit.x += r; break;
    case UnitState::MoveDown: unit.y += d; unit.x += r; break;
    case UnitState::MoveLeft: unit.x -= d; unit.y += r; break;
    case UnitState::MoveRight: unit.x += d; unit.y += r; break;
    case UnitState::MoveUpLeft: unit.x -= d; unit.y -= d; unit.x += r; unit.y += r; break;
    case UnitState::MoveUpRight: unit.x += d; unit.y -= d; unit.x += r; unit.y += r; break;
    case UnitState::MoveDownLeft: unit.x -= d; unit.y += d; unit.x += r; unit.y += r; break;
    case UnitState::MoveDownRight: unit.x += d; unit.y += d; unit.x += r; unit.y += r; break;
    // A state that is not a move goes nowhere, so no wall test follows.
    default: plan.testWalls = false; break;
  }
  const int32_t tw = ctx.map.TileWidth(), th = ctx.map.TileHeight();
  // The listener is placed in tile units.
  if (isPlayer && ctx.services.HasSounds() && tw > 0 && th > 0) {
    ctx.services.SetListenerPosition(unit.x / static_cast<float>(tw), unit.y / static_cast<float>(th), 0.0f);
  }
}

struct WallTest {
  const Map& map;
  const Unit& unit;
  bool doorLayer;
  // Asks IsUnitOnTile whether the tile at this column and row offset is an obstruction, with the
  // door layer used for characters.
  bool Blocks(int32_t column, int32_t row) const {
    return IsUnitOnTile(map, unit, column, row, false, TileType::Obstruction, doorLayer, false);
  }
};

// Pushes a unit that moved straight into a wall back flush with it, sliding
// it sideways round a corner by at most the depth of the move. True when it
// could slide (not stuck).
bool PushOutStraight(Unit& u, const WallTest& wall, UnitState dir, int32_t tw, int32_t th, int32_t xm,
                     int32_t ym) {
  // Example: MoveUp with tiles 32 high, y ending at 70 and x offset 10. Here ym is 6, k is 26 and
  // l is 10, and the unit first goes back to its tile's corner.
  u.x -= static_cast<float>(xm);
  u.y -= static_cast<float>(ym);
  const bool vertical = dir == UnitState::MoveUp || dir == UnitState::MoveDown;
  struct Offsets {
    int32_t c1, r1, c2, r2;
  };
  int32_t k = 0, l = 0;
  Offsets some{}, none{};
  int32_t lastC = 0, lastR = 0;
  switch (dir) {
    case UnitState::MoveUp: k = th - ym; l = xm; some = {0, 0, 1, 0}; none = {-1, 0, 2, 0}; lastC = -1; lastR = 1; break;
    case UnitState::MoveDown: k = ym; l = xm; some = {0, 1, 1, 1}; none = {-1, 1, 2, 1}; lastC = -1; lastR = 0; break;
    case UnitState::MoveLeft: k = tw - xm; l = ym; some = {0, 0, 0, 1}; none = {0, -1, 0, 2}; lastC = 1; lastR = -1; break;
    default: k = xm; l = ym; some = {1, 0, 1, 1}; none = {1, -1, 1, 2}; lastC = 0; lastR = -1; break;
  }
  // Of the chosen pair of tiles, the first one free slides the unit back by the depth k, and the
  // second one forward by it. When both block, the unit is stuck.
  const Offsets& o = l != 0 ? some : none;
  bool stuck = true;
  if (!wall.Blocks(o.c1, o.r1)) {
    l -= k;
    stuck = false;
  } else if (!wall.Blocks(o.c2, o.r2)) {
    l += k;
    stuck = false;
  }
  const int32_t size = vertical ? tw : th;
  if (l > size) l = size;
  // The shift is held at the tile size. Below zero it becomes 0 when the trailing tile blocks,
  // else -1.
  if (l < 0) l = wall.Blocks(lastC, lastR) ? 0 : -1;
  if (vertical) {
    u.x += static_cast<float>(l);
    u.y += static_cast<float>(ym);
    // Snaps to a row edge: y 70 with rows of 32 leaves 6, giving 96 when moving up and 64 when
    // moving down.
    const auto rest = static_cast<float>(ToPixel(u.y) % th);
    u.y = dir == UnitState::MoveUp ? u.y - rest + static_cast<float>(th) : u.y - rest;
  } else {
    u.y += static_cast<float>(l);
    u.x += static_cast<float>(xm);
    const auto rest = static_cast<float>(ToPixel(u.x) % tw);
    u.x = dir == UnitState::MoveLeft ? u.x - rest + static_cast<float>(tw) : u.x - rest;
  }
  // True when one of the tested tiles was free.
  return !stuck;
}

void PushOutX(Unit& u, bool left, int32_t tw) {
  // Moving left snaps x to the next column's start, otherwise to the current one's: x 70 with
  // columns of 32 gives 96 or 64.
  const auto rest = static_cast<float>(ToPixel(u.x) % tw);
  u.x = left ? u.x - rest + static_cast<float>(tw) : u.x - rest;
}

void PushOutY(Unit& u, bool up, int32_t th) {
  const auto rest = static_cast<float>(ToPixel(u.y) % th);
  u.y = up ? u.y - rest + static_cast<float>(th) : u.y - rest;
}

bool PushOutDiagonal(Unit& u, const WallTest& wall, UnitState dir, int32_t tw, int32_t th, int32_t xm,
                     int32_t ym) {
  const bool left = dir == UnitState::MoveUpLeft || dir == UnitState::MoveDownLeft;
  const bool up = dir == UnitState::MoveUpLeft || dir == UnitState::MoveUpRight;
  bool horizontal = false, vertical = false, preferX = false;
  switch (dir) {
    case UnitState::MoveUpLeft:
      // Each axis tests its neighbour tile. When exactly one blocks, only that axis is pushed and
      // the unit slides along the other.
      horizontal = wall.Blocks(0, 1); vertical = wall.Blocks(1, 0); preferX = xm > ym; break;
    case UnitState::MoveUpRight:
      horizontal = wall.Blocks(1, 1); vertical = wall.Blocks(0, 0); preferX = tw - xm > ym; break;
    case UnitState::MoveDownLeft:
      horizontal = wall.Blocks(0, 0); vertical = wall.Blocks(1, 1); preferX = xm > th - ym; break;
    default:
      horizontal = wall.Blocks(1, 0); vertical = wall.Blocks(0, 1); preferX = xm < ym; break;
  }
  // With neither neighbour blocking, the unit hit a corner and is pushed on one axis only. For
  // example, moving up-left with xm 20 and ym 5 pushes only x. When both block, both axes are
  // pushed and the move counts as not slid.
  const bool slid = horizontal != vertical;
  if (!horizontal && !vertical) {
    horizontal = preferX;
    vertical = !preferX;
  }
  if (horizontal) PushOutX(u, left, tw);
  if (vertical) PushOutY(u, up, th);
  return slid;
}

// A diagonal bounce is fixed; only a straight one draws a random number.
UnitState Ricochet(UnitState s) {
  switch (s) {
    case UnitState::MoveUpLeft: return UnitState::MoveUpRight;
    case UnitState::MoveUpRight: return UnitState::MoveUpLeft;
    case UnitState::MoveDownLeft: return UnitState::MoveDownRight;
    case UnitState::MoveDownRight: return UnitState::MoveDownLeft;
    // A straight shot turns back along its axis and picks one of the two diagonals at random.
    case UnitState::MoveUp: return RandomBelow(2) == 1 ? UnitState::MoveDownLeft : UnitState::MoveDownRight;
    case UnitState::MoveDown: return RandomBelow(2) == 1 ? UnitState::MoveUpLeft : UnitState::MoveUpRight;
    case UnitState::MoveLeft: return RandomBelow(2) == 1 ? UnitState::MoveUpRight : UnitState::MoveDownRight;
    case UnitState::MoveRight: return RandomBelow(2) == 1 ? UnitState::MoveUpLeft : UnitState::MoveDownLeft;
    default: return s;
  }
}

// Walls after a move. False when the unit is gone (a spent shot).
bool HitWalls(GameContext& ctx, int32_t slot, Unit& u, int32_t e, const StepPlan& plan) {
  const Map& map = ctx.map;
  const int32_t tw = map.TileWidth();
  const int32_t th = map.TileHeight();
  // Without a tile size nothing can be tested, and the unit stays as it is.
  if (tw <= 0 || th <= 0) return true;
  const bool doorLayer = u.type->kind == ObjectKind::Character;
  // Nothing happens unless the unit now overlaps an obstruction.
  if (!IsUnitOnTile(map, u, 0, 0, true, TileType::Obstruction, doorLayer, true)) return true;
  // Offsets inside the tile, taken before a projectile turns and used by both push-outs.
  const int32_t xm = ToPixel(u.x) % tw;
  const int32_t ym = ToPixel(u.y) % th;
  if (u.type->kind == ObjectKind::Projectile) {
    // A shot with no ricochets left explodes and is removed. Otherwise it spends one ricochet and
    // turns, but is still pushed out below.
    if (u.Stat(UnitStat::Ricochets) <= 0) {
      // Read before the slot is freed.
      const float x = u.x, y = u.y;
      const UnitState state = u.state;
      ctx.ai.RemoveUnit(slot);
      ctx.units.FreeUnit(slot);
      SmallExplosion(ctx, x, y, state);
      return false;
    }
    u.Stat(UnitStat::Ricochets) -= 1;
    ctx.PlaySound("Ricochet.wav", true);
    u.state = Ricochet(u.state);
  }
  const WallTest wall{map, u, doorLayer};
  // The push-out follows the direction moved in this step, not the new ricochet state.
  const UnitState dir = plan.direction;
  const bool slid = IsDiagonal(dir) ? PushOutDiagonal(u, wall, dir, tw, th, xm, ym)
                                    : PushOutStraight(u, wall, dir, tw, th, xm, ym);
  // Stuck bookkeeping is kept only for characters driven by an AI slot.
  if (u.type->kind != ObjectKind::Character) return true;
  AIData* ai = ctx.ai.FindSlot(slot);
  if (ai == nullptr) return true;
  // Every more-than-10 ms of being stuck adds one to the count. After a slide, more than 100 ms of
  // free movement clears both the count and the notify time.
  if (!slid) {
    ai->isStuckTimer += e;
    if (ai->isStuckTimer > 10) {
      ai->isStuckCount += 1;
      ai->isStuckTimer = 0;
    }
  } else if (ai->isStuckCount != 0) {
    ai->isStuckNotify += e;
    if (ai->isStuckNotify > 100) ai->isStuckCount = ai->isStuckNotify = 0;
  }
  return true;
}

// The player's shot: the nozzle flash, the sound, the ammunition and the
// projectile placed at the fire point of his animation.
void Shoot(GameContext& ctx, int32_t playerSlot, Unit& player, bool moved, int32_t e) {
  PlayerStats& stats = ctx.Player();
  const bool fire = ctx.services.ActionHeld(kActionFire);
  if (!ctx.weapons.StepFire(stats.currentWeapon, stats.hasFired, stats.isFiring, stats.fireTimer, fire,
                            stats.ammo != 0, e)) {
    return;
  }
  Unit* gun = ctx.units.GetUnit(ctx.GunFireSlot());
  // Without the gun-fire unit no shot is made, and the ammunition is left untouched.
  if (gun == nullptr || gun->type == nullptr) return;
  if (stats.ammo < 1) {
    ctx.PlaySound("shotnoammo.wav");
    return;
  }
  const Weapon* weapon = ctx.weapons.GetWeapon(stats.currentWeapon);
  if (weapon == nullptr) return;
  if (weapon->nozzelFlash) {
    gun->currentFrame = 0;
    gun->state = player.state;
  }
  player.Stat(UnitStat::FireFlash) = kShotFlashMs;
  ctx.PlaySound(weapon->fireSound, weapon->pitchVary);
  // Spent even when the projectile below cannot be created. The shot counter only grows for a
  // created one.
  stats.ammo -= 1;

  int32_t shotSlot = -1;
  Unit* shot = nullptr;
  if (ctx.units.CreateUnit(weapon->projectile, shotSlot)) {
    shot = ctx.units.GetUnit(shotSlot);
    shot->state = player.state;
    shot->ownerUnit = playerSlot;
    int32_t& deviation = shot->Stat(UnitStat::Deviation);
    // A stored deviation of 5 becomes RandomBelow(10) - 5, which spreads shots to both sides.
    if (deviation != 0) deviation = RandomBelow(2 * deviation) - deviation;
    stats.shots += 1;
  }

  const int32_t px = ToPixel(player.x), py = ToPixel(player.y);
  const int32_t pw = player.type->tileWidth, ph = player.type->tileHeight;
  const Animation* animation = player.type->GetAnimation(player.state);
  const int32_t fx = animation != nullptr ? animation->fireX : 0;
  const int32_t fy = animation != nullptr ? animation->fireY : 0;
  const int32_t gw = gun->type->tileWidth, gh = gun->type->tileHeight;
  const int32_t sw = shot != nullptr ? shot->type->tileWidth : 0;
  const int32_t sh = shot != nullptr ? shot->type->tileHeight : 0;
  // Weapon 0 places its shot differently from every other weapon relative to the fire point.
  const bool n = stats.currentWeapon != 0;
  int32_t gx = px, gy = py, sx = px, sy = py;
  // The flash and the shot sit at the animation's fire point, shifted per facing to lie outside
  // the player's frame. Facing right, a player at x 100, 32 wide with fireX 4 puts the flash at
  // 136.
  switch (player.state) {
    case UnitState::MoveUp:
      gx = px + fx - gw / 2; gy = py + fy - gh;
      sx = px + fx - sw / 2; sy = py + fy - (n ? sh : 0);
      break;
    case UnitState::MoveUpLeft:
      gx = px + fx - gw; gy = py + fy - gh;
      sx = px + fx - sw; sy = py + fy - sh;
      break;
    case UnitState::MoveUpRight:
      gx = px + pw + fx; gy = py + fy - gh;
      sx = px + pw + fx - (n ? 0 : sw); sy = py + fy - (n ? sh : 0);
      break;
    case UnitState::MoveDown:
      gx = px + fx - gw / 2; gy = py + ph + fy;
      sx = px + fx - sw / 2; sy = py + ph + fy - (n ? 0 : sh);
      break;
    case UnitState::MoveDownLeft:
      gx = px + fx - gw; gy = py + ph + fy;
      sx = px + fx - (n ? sw : 0); sy = py + ph + fy - (n ? 0 : sh);
      break;
    case UnitState::MoveDownRight:
      gx = px + pw + fx; gy = py + ph + fy;
      sx = px + pw + fx - (n ? 0 : sw); sy = py + ph + fy - (n ? 0 : sh);
      break;
    case UnitState::MoveLeft:
      gx = px - gw + fx; gy = py + fy - gh / 2;
      // While moving left, the fire point's x is left out of the shot's position.
      sx = px - (n ? sw : 0) + (moved ? 0 : fx); sy = py + fy - sh / 2;
      break;
    case UnitState::MoveRight:
      gx = px + pw + fx; gy = py + fy - gh / 2;
      sx = px + pw + fx - (n ? 0 : sw); sy = py + fy - sh / 2;
      break;
    default:
      break;
  }
  // Deliberate: the gun-fire unit stays inside the world, where the unit pass would remove it and silence every later shot.
  gx = std::clamp(gx, 0, std::max(0, ctx.map.WorldWidth() - 1));
  gy = std::clamp(gy, 0, std::max(0, ctx.map.WorldHeight() - 1));
  // The last position equals the new one, so the placement counts as no movement.
  gun->x = gun->lastX = static_cast<float>(gx);
  gun->y = gun->lastY = static_cast<float>(gy);
  if (shot != nullptr) {
    shot->x = shot->lastX = static_cast<float>(sx);
    shot->y = shot->lastY = static_cast<float>(sy);
  }
}

// A unit in remove whose animation is over: the player respawns, any other
// unit is taken away after its blast. False when the unit's step ends here.
bool FinishRemove(GameContext& ctx, int32_t slot, Unit& u, bool isPlayer) {
  if (isPlayer) {
    // The player is not freed: he comes back facing left with his type's default health and one
    // life fewer.
    u.state = UnitState::MoveLeft;
    u.Stat(UnitStat::Health) = u.type->defaultStats[static_cast<size_t>(UnitStat::Health)];
    PlayerStats& stats = ctx.Player();
    stats.lives -= 1;
    // Losing the last life switches to the game-over screen and ends this unit's step.
    if (stats.lives < 1) {
      ctx.SetScreen(ScreenId::GameOver);
      return false;
    }
    stats.invulnerableTimer = kRespawnInvulnerableMs;
    return true;
  }
  // Deliberate: the GunFire unit rests instead (a shot as a death ends hands it the remove state), else every later shot is silent.
  if (slot == ctx.GunFireSlot()) {
    u.state = u.type->spawnState;
    u.currentFrame = 0;
    u.frameTime = 0;
    return true;
  }
  if (slot == ctx.BossSlot()) ctx.level.specialUnits[static_cast<size_t>(SpecialUnit::Boss)] = -1;
  const ObjectType& type = *u.type;
  if (kHasBlastActions && type.blastAction != Action::Nothing) {
    // The radius is one tile height plus half the unit's larger side: with tiles 32 high and a
    // 40x24 unit it is 32 + 20 = 52.
    const int32_t radius = ctx.map.TileHeight() + std::max(type.tileWidth / 2, type.tileHeight / 2);
    BlastArea(ctx, u.x, u.y, radius, type.blastAction, slot);
  }
  // After this the caller must not touch u, as the false return tells it.
  ctx.units.FreeUnit(slot);
  ctx.ai.RemoveUnit(slot);
  return false;
}

void StepUnit(GameContext& ctx, int32_t slot, Unit& u, int32_t e) {
  const bool isPlayer = slot == ctx.PlayerSlot();
  const GameMode mode = ctx.level.gameMode;
  const bool worldEnded = mode == GameMode::Destruction || mode == GameMode::EndGame;

  // Outside the world, the player is put back at three tile heights on both axes. Any other unit
  // is set to Remove.
  if (!ctx.map.IsInsideWorldX(u.x) || !ctx.map.IsInsideWorldY(u.y)) {
    if (isPlayer) {
      u.x = u.y = static_cast<float>(3 * ctx.map.TileHeight());
    } else {
      u.state = UnitState::Remove;
    }
  }
  int32_t& flash = u.Stat(UnitStat::FireFlash);
  if (flash != 0) flash = std::max(0, flash - e);

  StepPlan plan;
  // Only a unit with speed, not dying, and in a world that has not ended plans a move. The player
  // then reads his keys and a character its AI state.
  plan.moving = u.Stat(UnitStat::Speed) != 0 && !ctx.units.IsUnitDying(slot) && !worldEnded;
  plan.direction = u.state;
  if (plan.moving) {
    if (isPlayer) {
      ControlPlayer(ctx, u, e, plan);
    } else if (u.type->kind == ObjectKind::Character) {
      // A character moves only while travelling or wandering, and also animates while firing. Any
      // other AI state leaves it still and unanimated.
      const AIState ai = ctx.ai.GetAIState(slot);
      plan.moving = ai == AIState::SmartTraveling || ai == AIState::DumbTraveling ||
                    ai == AIState::DumbWondering;
      plan.animated = plan.moving || ai == AIState::Firing;
    }
  }
  if (plan.moving) Move(ctx, u, isPlayer, e, plan);

  if (plan.animated) {
    // A unit in state None does no animation, wall test or firing this step.
    if (u.state == UnitState::None) return;
    // AnimateUnit returns false only when the state has no animation, so FinishRemove runs for a
    // unit in Remove that lacks one.
    if (!AnimateUnit(u.state, u.currentFrame, u.type, u.frameTime, e, &ctx.services) &&
        u.state == UnitState::Remove) {
      if (!FinishRemove(ctx, slot, u, isPlayer)) return;
    }
  }
  // Walls are tested after the animation step. A shot spent on a wall ends the step here.
  if (plan.moving && plan.testWalls && !HitWalls(ctx, slot, u, e, plan)) return;
  // Only the plain dying state stops the gun; the facing die states still fire.
  if (isPlayer && u.state != UnitState::Dying && !worldEnded) Shoot(ctx, slot, u, plan.moving, e);
}

// Deliberate: held within twice the longest time a file gives, as the fire timer is (frames of 0 ms or less add to it every step).
int32_t AddFrameTime(int32_t frameTime, int64_t add) {
  constexpr int64_t kBound = int64_t{2} * kMaxFileMagnitude;
  return static_cast<int32_t>(std::clamp(int64_t{frameTime} + add, -kBound, kBound));
}

}  // namespace

// Advances at most one frame per call. The elapsed time is added, and once it passes the frame's
// time that time is taken off, plus any random extra. The frame then moves on and its sound plays.
// Example: a 90 ms frame with 20 ms held and 80 ms elapsed reaches 100, so 10 carries into the
// next frame.
bool AnimateUnit(UnitState& state, int32_t& frame, const ObjectType* type, int32_t& frameTime,
                 int32_t elapsed, WorldServices* sounds) {
  const Animation* animation = nullptr;
  if (!GetStateAnimation(animation, type, state) || animation == nullptr) return false;
  const int32_t count = animation->numFrames;
  // An animation with no frames counts as animated and changes nothing.
  if (count < 1) return true;
  // Deliberate: the frame is brought into range before a still picture returns.
  if (frame < 0 || frame >= count) frame = 0;
  const AnimFrame& current = *animation->Frame(frame);
  if (count == 1 && current.time < 1) return true;  // a still picture
  // The timer is clamped, so frames of 0 ms or less cannot overflow it.
  frameTime = AddFrameTime(frameTime, elapsed);
  if (frameTime <= current.time) return true;
  frameTime = AddFrameTime(frameTime, -int64_t{current.time});
  if (current.randomTime != 0) frameTime = AddFrameTime(frameTime, RandomBelow(current.randomTime));
  frame += 1;
  // On the wrap no sound plays, so the first frame's sound is heard only when the frame is reached
  // by advancing.
  if (frame >= count) {
    if (animation->finishState != UnitState::None) state = animation->finishState;
    frame = 0;  // the frame time carries on
    return true;
  }
  const std::string& sound = animation->Frame(frame)->sound;
  if (!sound.empty() && sounds != nullptr) sounds->PlaySound(sound, false, true);
  return true;
}

void UpdateUnits(GameContext& ctx, int32_t elapsed) {
  // Cleared first so the check below sees only screen changes made during this pass.
  ctx.rules.screenLeftInGame = false;
  // The AI runs first, so each StepUnit reads this step's AI states.
  ctx.ai.Update(elapsed);
  if (ctx.PlayerSlot() != -1) {
    int32_t& timer = ctx.Player().invulnerableTimer;
    if (timer != 0) timer = std::max(0, timer - elapsed);
  }
  // A unit created during the pass in a later slot is stepped in the same pass; one in an earlier
  // slot waits until the next.
  for (int32_t slot = 0; slot < kMaxUnits; ++slot) {
    Unit* unit = ctx.units.GetUnit(slot);
    // A unit without a type (one the level editor is still choosing) is passed over.
    if (unit == nullptr || unit->type == nullptr) continue;
    StepUnit(ctx, slot, *unit, elapsed);
    // Deliberate: any screen change (a kill loading the next level too, not only GameOver) ends the step.
    if (ctx.rules.screenLeftInGame) return;
  }
  // Contacts run only after every unit has stepped and no screen change has happened.
  UpdateContacts(ctx, elapsed);
}
