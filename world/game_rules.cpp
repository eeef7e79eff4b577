/*
 * Rules that run each step beside the unit pass: the game-mode countdown with its voices, shakes
 * and explosion sequences, the spawners near the view, door opening, unit kills, area blasts, and
 * level start and load. StartExplosionSequence only stores a rectangle, a time and a rate in the
 * Level, and UpdateExplosionSequence then spends that time one big explosion at a time. Kills and
 * explosions make units through CreateUnitAt, while scripted effects go to ScriptRunner.
 * StartLevel only names the file and switches to the story screen; LoadCurrentLevel does the load
 * afterwards.
 */
#include "world/game_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "world/ai_hooks.h"
#include "world/contacts.h"
#include "world/game_context.h"
#include "world/level.h"
#include "world/map.h"
#include "world/player_stats.h"
#include "world/random_int.h"
#include "world/script_runner.h"
#include "world/unit.h"
#include "world/world_services.h"

namespace {

constexpr std::string_view kBigExplosion = "explosionbig.uni";
constexpr std::string_view kSmallExplosion = "explosionsmall.uni";
constexpr int32_t kHitFlashMs = 80;
constexpr int32_t kVoiceLongMs = 10000;
constexpr int32_t kVoiceShortMs = 1700;
constexpr int32_t kLastSecondsMs = 10000;

int32_t ScreenWidth(GameContext& ctx) { return ctx.services.ScreenWidth(); }
int32_t ScreenHeight(GameContext& ctx) { return ctx.services.ScreenHeight(); }

int32_t ViewX(const GameContext& ctx) { return ToPixel(ctx.map.viewX); }
int32_t ViewY(const GameContext& ctx) { return ToPixel(ctx.map.viewY); }

// Relies on the hurt actions lying next to each other, from Hurt5 to Hurt50, in the Action enum.
bool IsHurtAction(Action action) { return action >= Action::Hurt5 && action <= Action::Hurt50; }

bool HasFireTile(const Unit& unit) {
  const Animation* animation = unit.type != nullptr ? unit.type->GetAnimation(unit.state) : nullptr;
  return animation != nullptr && animation->fireTile != 0;
}

// Each of the eight move directions maps to its die state; any other state gives None, which
// KillUnit treats as no directional death.
UnitState DieStateFor(UnitState facing) {
  switch (facing) {
    case UnitState::MoveUp: return UnitState::DieUp;
    case UnitState::MoveUpLeft: return UnitState::DieUpLeft;
    case UnitState::MoveUpRight: return UnitState::DieUpRight;
    case UnitState::MoveDown: return UnitState::DieDown;
    case UnitState::MoveDownLeft: return UnitState::DieDownLeft;
    case UnitState::MoveDownRight: return UnitState::DieDownRight;
    case UnitState::MoveLeft: return UnitState::DieLeft;
    case UnitState::MoveRight: return UnitState::DieRight;
    default: return UnitState::None;
  }
}

void BigExplosionOn(GameContext& ctx, const Unit& unit) {
  int32_t slot = -1;
  // Integer halves of the tile size: a 33-pixel-wide type is offset by 16.
  const float x = unit.x + static_cast<float>(unit.type->tileWidth / 2);
  const float y = unit.y + static_cast<float>(unit.type->tileHeight / 2);
  CreateUnitAt(ctx, kBigExplosion, x, y, true, slot);
}

// Voice and shake come every 10 s, or every 1.7 s with the second voice in the last ten seconds.
// Bursts come at random intervals from base to twice base minus one, so 5000..9999 ms early and
// 1700..3399 ms late; the interval starts at 0, so the first burst falls on the first step.
void RunCountdownEffects(GameContext& ctx, int32_t e) {
  RulesState& r = ctx.rules;
  Level& level = ctx.level;
  r.countdownVoiceTimer += e;
  const bool lastSeconds = level.countdownTime < kLastSecondsMs;
  if (r.countdownVoiceTimer > kVoiceLongMs || (lastSeconds && r.countdownVoiceTimer > kVoiceShortMs)) {
    r.countdownVoiceTimer = 0;
    ctx.PlaySound(lastSeconds ? "vocdestruction2.wav" : "vocdestruction.wav");
    ctx.services.StartShake(10, 1000, 80);
  }
  r.countdownBurstTimer += e;
  if (r.countdownBurstTimer > r.countdownBurstInterval) {
    r.countdownBurstTimer = 0;
    const int32_t base = level.countdownTime >= kLastSecondsMs ? 5000 : kVoiceShortMs;
    r.countdownBurstInterval = base + RandomBelow(base);
    ctx.services.StartShake(5, 1000, 80);
    // For 30000 ms left this gives 20000/1000*10 = 200, a 440 ms rate; for 9500 it gives -500/1000
    // = 0, so 240 ms; at 9000 or less the base 1700 gives 1940 ms, longer than the 1200 ms
    // sequence, so at most one explosion comes from it.
    int32_t rate = level.countdownTime <= 9000 ? base : (level.countdownTime - 10000) / 1000 * 10;
    if (rate < 10) rate = 0;
    StartExplosionSequence(ctx, ViewX(ctx), ViewY(ctx), ScreenWidth(ctx), ScreenHeight(ctx), 1200,
                           rate + 240);
  }
}

// As the countdown passes each of its last seconds a one-second sequence runs,
// faster toward the end.
void RunSecondExplosions(GameContext& ctx, int32_t before, int32_t after) {
  for (int32_t m = 9000; m >= 0; m -= 1000) {
    // True when the countdown crosses m-1000: with m = 6000, a step from 5500 to 4400 passes since
    // 6500 > 6000 and 5400 < 6000, giving a 1000 ms sequence at max(150, 100) = 150 ms.
    const bool passed = (before + 1000 > m && after + 1000 < m) || before + 1000 == m;
    // Only the first matching second starts a sequence in a step, and a second whose m/10 equals
    // the current explosionRate is passed over.
    if (!passed || ctx.level.explosionRate == m / 10) continue;
    StartExplosionSequence(ctx, ViewX(ctx), ViewY(ctx), ScreenWidth(ctx), ScreenHeight(ctx), 1000,
                           std::max(m / 40, 100));
    return;
  }
}

void EmitFrom(GameContext& ctx, const Unit& spawnPoint) {
  // A spawn type with no spawn object emits nothing.
  if (spawnPoint.type->spawnObject.empty()) return;
  int32_t slot = -1;
  if (!CreateUnitAt(ctx, spawnPoint.type->spawnObject, spawnPoint.x, spawnPoint.y, false, slot)) return;
  // With no free AI slot the unit is still made, only undriven; with one it is bound and set to
  // charge.
  if (ctx.ai.AddUnit(slot) >= 0) {
    if (AIData* ai = ctx.ai.FindSlot(slot)) {
      ai->aiHighState = AIHighState::Charge;
      ai->aiState = AIState::DumbTraveling;
    }
  }
  Unit& unit = *ctx.units.GetUnit(slot);
  if (unit.type->aiType == AIType::Alien) {
    // Aliens are scaled by the level's hardness bias: health 100 with bias 1.5 becomes 150.
    unit.Stat(UnitStat::Health) = ScaledHealth(unit.Stat(UnitStat::Health), ctx.level.hardnessBias);
  }
}

bool CharacterStandsOn(GameContext& ctx, const Unit& spawnPoint) {
  for (int32_t slot = 0; slot < kMaxUnits; ++slot) {
    const Unit* unit = ctx.units.GetUnit(slot);
    if (unit == nullptr || unit->type == nullptr || unit->type->kind != ObjectKind::Character) continue;
    // Box overlap then the centre-distance test, never the pixel test.
    if (UnitsCollide(ctx, spawnPoint, *unit, false)) return true;
  }
  return false;
}

}  // namespace

// Values below 1 give 0 and draw no number, so a zero width yields offset 0.
int32_t RandomBelow(int32_t n) { return n < 1 ? 0 : RandomInt(static_cast<uint32_t>(n)); }

// Deliberate: held inside the int range (NaN keeps the health), where a huge bias would overflow it.
int32_t ScaledHealth(int32_t health, float bias) {
  const double scaled = static_cast<double>(health) * static_cast<double>(bias);
  if (std::isnan(scaled)) return health;
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  // For example 100 health with a bias of 1e10 comes out as the int32 maximum.
  return static_cast<int32_t>(std::clamp(scaled, kMin, kMax));
}

bool CreateUnitAt(GameContext& ctx, std::string_view file, float x, float y, bool centre,
                  int32_t& slot) {
  return ctx.units.CreateUnitAtPosition(file, x, y, centre, slot);
}

void UpdateGameMode(GameContext& ctx, int32_t e) {
  Level& level = ctx.level;
  if (level.gameMode != GameMode::CountDown) {
    // Deliberate: the delay counts only in Normal and Boss, so a level in Destruction or EndGame stays ended.
    if (level.gameMode != GameMode::Normal && level.gameMode != GameMode::Boss) return;
    // A delay of 0 means no countdown is pending.
    if (level.countdownDelay == 0) return;
    level.countdownDelay -= e;
    // Once below 1 the delay is zeroed and the mode changes through the SETGAMEMODE script
    // command.
    if (level.countdownDelay < 1) {
      level.countdownDelay = 0;
      ScriptRunner(ctx).Run("SETGAMEMODE CountDown", -1);
    }
    return;
  }
  // Shakes, voices and explosion sequences run only when the level asks for them; the timer itself
  // always runs.
  const bool effects = level.countdownShake != 0;
  if (effects) RunCountdownEffects(ctx, e);
  const int32_t before = level.countdownTime;
  level.countdownTime = std::max(0, level.countdownTime - e);
  const int32_t after = level.countdownTime;
  if (effects) RunSecondExplosions(ctx, before, after);
  if (after == 0) {
    ScriptRunner(ctx).Run("SETGAMEMODE Destruction", -1);
  } else if (after >= 1000 && after / 1000 != ctx.rules.lastCountdownSecond) {
    ctx.rules.lastCountdownSecond = after / 1000;
    ctx.PlaySound("blip.wav");
  }
}

void UpdateSpawners(GameContext& ctx) {
  const int32_t sw = ScreenWidth(ctx);
  const int32_t sh = ScreenHeight(ctx);
  // The zone reaches half a screen past each edge of the view: view x 1000 with width 640 gives
  // 680..1960 around the visible 1000..1640, with the near edges held at 0.
  const int32_t left = ViewX(ctx) - sw / 2;
  const int32_t top = ViewY(ctx) - sh / 2;
  const int32_t right = std::max(0, left + 2 * sw);
  const int32_t bottom = std::max(0, top + 2 * sh);
  const auto nearLeft = static_cast<float>(std::max(0, left));
  const auto nearTop = static_cast<float>(std::max(0, top));
  // Read once, so a slot taken by this call's emission is not seen until the next call.
  const bool freeSlot = ctx.ai.HasFreeSlot();
  const int32_t boss = ctx.BossSlot();
  for (int32_t slot = 0; slot < kMaxUnits; ++slot) {
    Unit* unit = ctx.units.GetUnit(slot);
    if (unit == nullptr || unit->type == nullptr || slot == boss) continue;
    const ObjectKind kind = unit->type->kind;
    if (kind != ObjectKind::Spawn && kind != ObjectKind::Character) continue;
    const bool inside = nearLeft <= unit->x && unit->x <= static_cast<float>(right) &&
                        nearTop <= unit->y && unit->y <= static_cast<float>(bottom);
    if (inside) {
      // Only an off-screen spawn in the Spawning state emits, and only while some AI slot is free.
      if (kind != ObjectKind::Spawn || unit->state != UnitState::Spawning || !freeSlot ||
          IsUnitOnScreen(ctx, *unit)) {
        continue;
      }
      const bool blocked = CharacterStandsOn(ctx, *unit);
      // A blocked spawn is idled too, and so emits nothing until its state is Spawning again.
      unit->state = UnitState::Idle;
      unit->currentFrame = 0;
      unit->frameTime = 0;
      if (blocked) continue;
      EmitFrom(ctx, *unit);
      // At most one spawn emits per call.
      return;
    }
    // Out of the zone, with all AI slots taken, one alien is freed along with its AI slot to make
    // room, and the call ends.
    if (kind == ObjectKind::Character && unit->type->aiType == AIType::Alien && !freeSlot) {
      ctx.units.FreeUnit(slot);
      ctx.ai.RemoveUnit(slot);
      return;
    }
  }
}

// False when the slot is no door, the door is already at or heading to the asked state, its
// current state has no animation, or only key doors may open and this one isn't; DoorContact
// spends a key only on true.
bool SetDoorOpen(GameContext& ctx, int32_t slot, bool open, bool keyDoorsOnly) {
  Unit* door = ctx.units.GetUnit(slot);
  if (door == nullptr || door->type == nullptr || door->type->kind != ObjectKind::Door) return false;
  const UnitState s = door->state;
  if (open && (s == UnitState::Open || s == UnitState::Opening)) return false;
  if (!open && (s == UnitState::Closed || s == UnitState::Closing)) return false;
  if (!door->type->HasAnimation(s)) return false;
  if (open) {
    if (keyDoorsOnly && door->Stat(UnitStat::OpensWithKey) == 0) return false;
    // Each opening counts for the player and clears the lock.
    ctx.Player().doors += 1;
    door->Stat(UnitStat::Locked) = 0;
  }
  door->state = open ? UnitState::Opening : UnitState::Closing;
  door->currentFrame = 0;
  // The door collides again in both directions while it moves.
  door->Stat(UnitStat::Collideable) = 1;
  // The level's door tiles follow the new state.
  ctx.level.MarkDoorTiles(slot, open);
  return true;
}

void KillUnit(GameContext& ctx, int32_t victimSlot, int32_t attacker, bool chain) {
  // A unit already dying is left alone, so repeated kills count once.
  if (ctx.units.IsUnitDying(victimSlot)) return;
  Unit* victim = ctx.units.GetUnit(victimSlot);
  if (victim == nullptr || victim->type == nullptr) return;
  const Unit* source = ctx.units.GetUnit(attacker);
  const ObjectType* sourceType = source != nullptr ? source->type : nullptr;
  UnitState newState = UnitState::Dying;
  bool settled = false;  // the new state is final: no remove for a missing dying animation
  switch (victim->type->kind) {
    case ObjectKind::Pickup:
      victim->Stat(UnitStat::Collideable) = 0;
      break;
    case ObjectKind::Door:
      // A closed door stops colliding and its tiles are marked open before it opens.
      if (victim->state == UnitState::Closed) {
        victim->Stat(UnitStat::Collideable) = 0;
        ctx.level.MarkDoorTiles(victimSlot, true);
      }
      BigExplosionOn(ctx, *victim);
      if constexpr (kDoorKillSound) ctx.PlaySound("explodesmall.wav");
      // Settled: a door always goes to Opening, never to Remove.
      newState = UnitState::Opening;
      settled = true;
      break;
    case ObjectKind::Projectile:
      SmallExplosion(ctx, victim->x, victim->y, victim->state);
      // The door sound plays only when the attacker is a key door.
      if (sourceType != nullptr && sourceType->kind == ObjectKind::Door &&
          source->Stat(UnitStat::OpensWithKey) != 0) {
        ctx.PlaySound("shotdoor.wav", true);
      }
      break;
    case ObjectKind::Character: {
      // A hurt action from the attacker flashes the victim only when its current animation has a
      // fire tile.
      if (sourceType != nullptr && IsHurtAction(sourceType->collisionAction) && HasFireTile(*victim)) {
        victim->Stat(UnitStat::FireFlash) = kHitFlashMs;
      }
      ctx.Player().kills += 1;
      // The victim is dropped from the level's special units before its script runs with the
      // victim's slot.
      ForgetSpecialUnit(ctx.level, victimSlot);
      const std::string action = victim->ActionText();
      if (!action.empty()) ScriptRunner(ctx).Run(action, victimSlot);
      const bool byShot = sourceType != nullptr && sourceType->kind == ObjectKind::Projectile;
      if (byShot || chain) {
        // Small means an enemy shorter than two map tiles: height 31 with 16-pixel tiles is small,
        // 32 is not.
        const bool small = victim->type->tileHeight < 2 * ctx.map.TileHeight() &&
                           GetAITypeFlags(victim->type->aiType).enemy;
        if (small) {
          SmallExplosion(ctx, victim->x, victim->y, source != nullptr ? source->state : UnitState::None);
        } else {
          BigExplosionOn(ctx, *victim);
        }
      } else {
        // Without shot or chain, a directional death animation is used when the type has one;
        // otherwise the plain Dying state below applies.
        const UnitState die = DieStateFor(victim->state);
        if (die != UnitState::None && victim->type->HasAnimation(die)) {
          newState = die;
          settled = true;
        }
      }
      break;
    }
    default:
      break;
  }
  // A type without a Dying animation is removed at once unless its state was settled above.
  if (!settled && !victim->type->HasAnimation(UnitState::Dying)) newState = UnitState::Remove;
  if (victimSlot == ctx.PlayerSlot()) {
    ctx.Player().firstAidWarningGiven = 0;
    // The player's death resets the first-aid warning and sets every driven unit charging.
    ctx.ai.AlertAll();
  }
  // Frame and time restart only on a real change, so a victim already in the new state keeps its
  // animation going.
  if (newState != victim->state) {
    victim->state = newState;
    victim->currentFrame = 0;
    victim->frameTime = 0;
  }
}

void StartExplosionSequence(GameContext& ctx, int32_t x, int32_t y, int32_t width, int32_t height,
                            int32_t timeMs, int32_t rateMs) {
  // A time below 1 starts nothing and leaves any running sequence as it is; otherwise the new one
  // replaces it.
  if (timeMs < 1) return;
  Level& level = ctx.level;
  level.explosionLeft = x;
  level.explosionTop = y;
  // Right and bottom hold a width and height, used as random ranges; a negative value takes the
  // screen size.
  level.explosionRight = width < 0 ? ScreenWidth(ctx) : width;
  level.explosionBottom = height < 0 ? ScreenHeight(ctx) : height;
  level.explosionTime = timeMs;
  level.explosionTimer = 0;
  level.explosionRate = rateMs;
}

void UpdateExplosionSequence(GameContext& ctx, int32_t e) {
  Level& level = ctx.level;
  if (level.explosionTime < 1) return;
  // Deliberate: a rate below 1 ms (from a save) is taken as 1, as it would never use the time up.
  const int32_t rate = std::max(1, level.explosionRate);
  level.explosionTimer += e;
  // At most one explosion per call, with the rest carried: rate 150 and e 400 leave a timer of 250
  // for the next call.
  if (level.explosionTimer < rate) return;
  level.explosionTime -= rate;
  level.explosionTimer -= rate;
  // Positions are drawn from left up to left plus width minus one.
  const auto x = static_cast<float>(level.explosionLeft + RandomBelow(level.explosionRight));
  const auto y = static_cast<float>(level.explosionTop + RandomBelow(level.explosionBottom));
  int32_t slot = -1;
  CreateUnitAt(ctx, kBigExplosion, x, y, true, slot);
}

void BlastArea(GameContext& ctx, float x, float y, int32_t radius, Action action, int32_t source) {
  ScriptRunner runner(ctx);
  const auto reach = static_cast<float>(radius);
  // Deliberate: once an action has left the screen (a kill ending the level), no later unit is hit.
  for (int32_t slot = 0; slot < kMaxUnits && !ctx.rules.screenLeftInGame; ++slot) {
    const Unit* unit = ctx.units.GetUnit(slot);
    if (slot == source || unit == nullptr || unit->type == nullptr) continue;
    if (unit->type->kind != ObjectKind::Friendly && unit->type->kind != ObjectKind::Character) continue;
    // The reach is a square, tested strictly: radius 50 hits a unit 49 away on x and 30 on y, but
    // not one 50 away.
    if (std::max(std::fabs(x - unit->x), std::fabs(y - unit->y)) < reach) {
      runner.ApplyAction(action, slot, source);
    }
  }
}

void SmallExplosion(GameContext& ctx, float x, float y, UnitState direction) {
  int32_t slot = -1;
  // Placed at the point, not centred, then pushed half its size toward the given direction.
  if (!CreateUnitAt(ctx, kSmallExplosion, x, y, false, slot)) return;
  Unit& unit = *ctx.units.GetUnit(slot);
  const auto halfW = static_cast<float>(unit.type->tileWidth / 2);
  const auto halfH = static_cast<float>(unit.type->tileHeight / 2);
  switch (direction) {
    case UnitState::MoveUp: case UnitState::MoveUpLeft: case UnitState::MoveUpRight:
      unit.y -= halfH;
      break;
    case UnitState::MoveDown: case UnitState::MoveDownLeft: case UnitState::MoveDownRight:
      unit.y += halfH;
      break;
    default:
      break;
  }
  switch (direction) {
    case UnitState::MoveUpLeft: case UnitState::MoveDownLeft: case UnitState::MoveLeft:
      unit.x -= halfW;
      break;
    case UnitState::MoveUpRight: case UnitState::MoveDownRight: case UnitState::MoveRight:
      unit.x += halfW;
      break;
    default:
      break;
  }
  // Its last place matches where it now stands, so a push-back in the contact pass cannot move it
  // back to the unshifted point.
  unit.lastX = unit.x;
  unit.lastY = unit.y;
}

bool StartLevel(GameContext& ctx, std::string_view path) {
  if (path.empty()) return false;
  // An empty or refused file name leaves everything as it was.
  if (!ctx.world.SetLevelFileName(path)) return false;
  ctx.world.levelLoaded = false;
  // Switching to the story screen also raises screenLeftInGame, ending the rest of this step's
  // contact pass.
  ctx.SetScreen(ScreenId::Story);
  ctx.level.Reset();
  ctx.rules.paletteRow = 0;
  return true;
}

bool LoadCurrentLevel(GameContext& ctx) {
  // Slots are cleared before the load, so every slot bound afterwards was bound by it.
  ctx.ai.ClearSlots();
  if (!ctx.level.Load(ctx.world.LevelFileName())) return false;
  for (AIData& ai : ctx.units.AISlots()) {
    if (ai.unitIndex == -1) continue;
    // Slots bound by the load in thinking or traveling states restart as dumb wandering with their
    // timers and stuck counts at zero.
    if (ai.aiState == AIState::Thinking || ai.aiState == AIState::SmartTraveling ||
        ai.aiState == AIState::DumbTraveling) {
      ai.aiState = AIState::DumbWondering;
      ai.timeInState = ai.desisionElapse = ai.isStuckCount = ai.isStuckNotify = 0;
    }
  }
  for (PlayerStats& player : ctx.stats.players) {
    player.firstAidWarningGiven = 0;
    player.keysWarningGiven = 0;
  }
  ctx.rules.countdownVoiceTimer = 0;
  ctx.rules.countdownBurstTimer = 0;
  // The flag is lowered so the contact pass and area blasts run again.
  ctx.rules.screenLeftInGame = false;
  return true;
}

bool BossExists(const GameContext& ctx) {
  const int32_t boss = ctx.BossSlot();
  // A slot of -1 means the level has no boss.
  return boss != -1 && ctx.units.GetUnit(boss) != nullptr;
}

bool IsPlayerAtComputer(const GameContext& ctx) {
  const Unit* player = ctx.units.GetUnit(ctx.PlayerSlot());
  return player != nullptr && IsUnitOnTile(ctx.map, *player, 0, 0, true, TileType::Computer, false, false);
}

bool NoEggsLeft(const GameContext& ctx) { return AllOfAITypeDead(ctx.units, AIType::Egg); }
bool NoDomesLeft(const GameContext& ctx) { return AllOfAITypeDead(ctx.units, AIType::Dome); }
bool NoHostagesLeft(const GameContext& ctx) { return AllOfAITypeDead(ctx.units, AIType::Hostage); }

bool IsUnitOnScreen(const GameContext& ctx, const Unit& unit, int32_t& screenX, int32_t& screenY) {
  if (unit.type == nullptr) return false;
  screenX = ToPixel(unit.x) - ViewX(ctx);
  // The test is inclusive on the left: screen x -32 with a 32-pixel width still counts as on
  // screen. screenY is written only when the x test passes.
  if (screenX + unit.type->tileWidth < 0 || screenX >= ctx.services.ScreenWidth()) return false;
  screenY = ToPixel(unit.y) - ViewY(ctx);
  if (screenY + unit.type->tileHeight < 0 || screenY >= ctx.services.ScreenHeight()) return false;
  return true;
}

bool IsUnitOnScreen(const GameContext& ctx, const Unit& unit) {
  int32_t x = 0, y = 0;
  return IsUnitOnScreen(ctx, unit, x, y);
}
