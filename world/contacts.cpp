#include "world/contacts.h"

#include <algorithm>
#include <cmath>

#include "world/ai_hooks.h"
#include "world/game_context.h"
#include "world/game_rules.h"
#include "world/level.h"
#include "world/map.h"
#include "world/player_stats.h"
#include "world/script_runner.h"
#include "world/unit.h"
#include "world/world_services.h"

namespace {

constexpr uint32_t kColourKey = 0x00ff00ffu;  // magenta, the pictures' transparent colour
constexpr float kContactRadiusPerWidth = 0.375f;

struct Box {
  int32_t left, top, right, bottom;  // inclusive
};

Box BoxOf(const Unit& u) {
  const int32_t x = ToPixel(u.x), y = ToPixel(u.y);
  return {x, y, x + u.type->tileWidth - 1, y + u.type->tileHeight - 1};
}

bool RangesOverlap(int32_t a0, int32_t a1, int32_t b0, int32_t b1) {
  return (a0 >= b0 && a0 <= b1) || (a1 >= b0 && a1 <= b1) || (b0 >= a0 && b0 <= a1) ||
         (b1 >= a0 && b1 <= a1);
}

// The picture rectangle a unit shows now; false on any bad frame or tile.
struct Frame {
  PicturePixels pixels;
  int32_t left = 0, top = 0;
};

bool CurrentFrame(WorldServices& services, const Unit& u, Frame& out) {
  const ObjectType& type = *u.type;
  const Animation* animation = type.GetAnimation(u.state);
  if (animation == nullptr) return false;
  const AnimFrame* frame = animation->Frame(u.currentFrame);
  if (frame == nullptr) return false;
  const TileRect* rect = type.GetTileRect(frame->tile);
  if (rect == nullptr || type.picture < 0 || !services.PicturePixelsOf(type.picture, out.pixels)) {
    return false;
  }
  const PicturePixels& p = out.pixels;
  if (p.pixels == nullptr || p.width <= 0 || p.height <= 0) return false;
  // Deliberate: the whole unit frame must lie inside the picture, or no pixel of it is read.
  if (rect->left < 0 || rect->top < 0 || rect->left + type.tileWidth > p.width ||
      rect->top + type.tileHeight > p.height) {
    return false;
  }
  out.left = rect->left;
  out.top = rect->top;
  return true;
}

bool Opaque(const Frame& f, int32_t x, int32_t y) {
  const uint32_t pixel = f.pixels.pixels[static_cast<size_t>(f.top + y) * static_cast<size_t>(f.pixels.width) +
                                         static_cast<size_t>(f.left + x)];
  return (pixel & 0x00ffffffu) != kColourKey;
}

bool IsEnemy(const Unit& u) { return GetAITypeFlags(u.type->aiType).enemy; }

void PushBack(Unit& u) {
  if (u.Stat(UnitStat::Speed) == 0) return;
  u.x = u.lastX;
  u.y = u.lastY;
}

void CountStuck(GameContext& ctx, int32_t slot, int32_t e) {
  AIData* ai = ctx.ai.FindSlot(slot);
  if (ai == nullptr) return;
  ai->isStuckTimer += e;
  if (ai->isStuckTimer > 10) {
    ai->isStuckCount += 1;
    ai->isStuckTimer = 0;
  }
}

// A friendly unit against a door: keys open locked key doors, closed doors
// hold it back, and the player hears once that he lacks a key.
void DoorContact(GameContext& ctx, int32_t aSlot, Unit& a, int32_t bSlot, Unit& b) {
  const int32_t playerSlot = ctx.PlayerSlot();
  if (ctx.units.GetUnit(playerSlot) == nullptr) return;
  const bool aIsDoor = a.type->kind == ObjectKind::Door;
  const int32_t doorSlot = aIsDoor ? aSlot : bSlot;
  Unit& door = aIsDoor ? a : b;
  const int32_t friendSlot = aIsDoor ? bSlot : aSlot;
  Unit& friendly = aIsDoor ? b : a;
  const bool isPlayer = friendSlot == playerSlot;
  PlayerStats& stats = ctx.Player();
  const bool keyDoor = door.Stat(UnitStat::OpensWithKey) != 0;
  if (keyDoor && door.Stat(UnitStat::Locked) != 0 && stats.keys != 0) {
    if (isPlayer && SetDoorOpen(ctx, doorSlot, true, true)) {
      stats.keys -= 1;
      stats.keysWarningGiven = 0;
      ctx.PlaySound("door.wav");
    }
    return;
  }
  const bool passes = (!keyDoor && door.state != UnitState::Closed) || door.state == UnitState::Open;
  if (!passes) {
    friendly.x = friendly.lastX;
    friendly.y = friendly.lastY;
  }
  if (!isPlayer || !keyDoor || door.state != UnitState::Closed) return;
  if (stats.keys < 1 && stats.keysWarningGiven == 0) {
    stats.keysWarningGiven = 1;
    ctx.PlaySound("voc_key.wav");
  } else if (stats.keys >= 1) {
    stats.keysWarningGiven = 0;
  }
}

// Whether the pair may touch at all (the cheap filters before any box test).
bool MayTouch(GameContext& ctx, int32_t aSlot, const Unit& a, int32_t bSlot, const Unit& b) {
  if (a.Stat(UnitStat::Collideable) == 0 || b.Stat(UnitStat::Collideable) == 0) return false;
  if (a.Stat(UnitStat::Speed) == 0 && b.Stat(UnitStat::Speed) == 0) return false;
  if (a.ownerUnit == bSlot || b.ownerUnit == aSlot) return false;
  if (ctx.units.IsUnitDying(aSlot) || ctx.units.IsUnitDying(bSlot)) return false;
  return KindsCanCollide(a.type->kind, b.type->kind);
}

bool PixelTestFor(GameContext& ctx, const Unit& a, const Unit& b) {
  const ObjectKind ka = a.type->kind, kb = b.type->kind;
  if (ka == ObjectKind::Friendly && kb == ObjectKind::Friendly) return false;
  if (ka == ObjectKind::Character && kb == ObjectKind::Character) return false;
  if (ka == ObjectKind::Friendly && kb == ObjectKind::Character && !IsEnemy(b)) return false;
  if (kb == ObjectKind::Friendly && ka == ObjectKind::Character && !IsEnemy(a)) return false;
  return IsUnitOnScreen(ctx, a) || IsUnitOnScreen(ctx, b);
}

// One receiver of the exchange of collision actions.
void Receive(GameContext& ctx, int32_t receiverSlot, int32_t sourceSlot) {
  const Unit* receiver = ctx.units.GetUnit(receiverSlot);
  const Unit* source = ctx.units.GetUnit(sourceSlot);
  if (receiver == nullptr || source == nullptr || receiver->type == nullptr || source->type == nullptr) return;
  const bool invulnerable = ctx.Player().invulnerableTimer != 0;
  if (receiverSlot == ctx.PlayerSlot() && invulnerable && source->type->kind != ObjectKind::Pickup) return;
  if (receiver->type->kind == ObjectKind::Character && !IsEnemy(*receiver) &&
      receiver->type->defaultStats[static_cast<size_t>(UnitStat::Health)] == 0) {
    return;
  }
  Action action = source->type->collisionAction;
  const ObjectKind kind = receiver->type->kind;
  if (kind == ObjectKind::Projectile || kind == ObjectKind::Pickup || receiver->Stat(UnitStat::Health) <= 0) {
    action = Action::Kill;
  }
  ScriptRunner(ctx).ApplyContactAction(action, receiverSlot, sourceSlot);
}

void ExaminePair(GameContext& ctx, int32_t aSlot, Unit& a, int32_t bSlot, Unit& b, int32_t e) {
  if (!MayTouch(ctx, aSlot, a, bSlot, b)) return;
  if (!UnitsCollide(ctx, a, b, PixelTestFor(ctx, a, b))) return;
  const ObjectKind ka = a.type->kind, kb = b.type->kind;
  auto is = [&](ObjectKind x, ObjectKind y) { return (ka == x && kb == y) || (ka == y && kb == x); };

  if (is(ObjectKind::Friendly, ObjectKind::Door)) {
    DoorContact(ctx, aSlot, a, bSlot, b);
    return;
  }
  if (is(ObjectKind::Character, ObjectKind::Door)) return;  // the map's door marks hold characters
  if (is(ObjectKind::Projectile, ObjectKind::Door)) {
    const Unit& door = ka == ObjectKind::Door ? a : b;
    if (door.state != UnitState::Closed) return;
  } else if (is(ObjectKind::Friendly, ObjectKind::Friendly)) {
    PushBack(a);
    PushBack(b);
    return;
  } else if (is(ObjectKind::Character, ObjectKind::Character)) {
    const int32_t boss = ctx.BossSlot();
    if (aSlot == boss || bSlot == boss) return;
    PushBack(a);
    PushBack(b);
    const bool ea = IsEnemy(a), eb = IsEnemy(b);
    if (ea && eb) {
      ctx.ai.OnAIContact(aSlot, bSlot);
    } else if (ea != eb) {
      CountStuck(ctx, ea ? aSlot : bSlot, e);
    }
    return;
  } else if (is(ObjectKind::Friendly, ObjectKind::Character)) {
    Unit& character = ka == ObjectKind::Character ? a : b;
    Unit& friendly = ka == ObjectKind::Character ? b : a;
    if (character.type->aiType == AIType::Alien) character.Stat(UnitStat::Health) = 0;
    PushBack(character);
    if (!(ctx.Player().invulnerableTimer != 0 && IsEnemy(character))) PushBack(friendly);
  }

  // Boss shots do not hit characters. The owner is compared with the Boss
  // slot as it stands, so with no Boss (-1) an ownerless shot passes too.
  const int32_t boss = ctx.BossSlot();
  if ((ka == ObjectKind::Projectile && a.ownerUnit == boss && kb == ObjectKind::Character) ||
      (kb == ObjectKind::Projectile && b.ownerUnit == boss && ka == ObjectKind::Character)) {
    return;
  }
  const int32_t player = ctx.PlayerSlot();
  if ((ka == ObjectKind::Trigger && bSlot == player) || (kb == ObjectKind::Trigger && aSlot == player)) {
    Unit& trigger = ka == ObjectKind::Trigger ? a : b;
    trigger.touched = 1;
    int32_t& armed = trigger.Stat(UnitStat::Triggerable);
    if (armed != 0 && !(kHasInactiveState && trigger.state == UnitState::Inactive)) {
      armed = 0;
      const std::string action = trigger.ActionText();
      if (!action.empty()) ScriptRunner(ctx).Run(action, -1);
    }
    // Deliberate: only this pair ends here, not the unit's remaining pairs, so a
    // player on a trigger pad is still reached by aliens and shots in higher slots.
    return;
  }
  // Both are served even when the first one's death left the game screen.
  Receive(ctx, aSlot, bSlot);
  Receive(ctx, bSlot, aSlot);
}

}  // namespace

float Distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const double dx = std::fabs(static_cast<double>(x1) - x2);
  const double dy = std::fabs(static_cast<double>(y1) - y2);
  return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

bool UnitsCollide(GameContext& ctx, const Unit& a, const Unit& b, bool pixelExact) {
  if (a.type == nullptr || b.type == nullptr) return false;
  const Box ba = BoxOf(a), bb = BoxOf(b);
  if (!RangesOverlap(ba.left, ba.right, bb.left, bb.right) ||
      !RangesOverlap(ba.top, ba.bottom, bb.top, bb.bottom)) {
    return false;
  }
  if (!pixelExact) {
    const float d = Distance(ba.left + a.type->tileWidth / 2, ba.top + a.type->tileHeight / 2,
                             bb.left + b.type->tileWidth / 2, bb.top + b.type->tileHeight / 2);
    return d <= kContactRadiusPerWidth * static_cast<float>(a.type->tileWidth) +
                    kContactRadiusPerWidth * static_cast<float>(b.type->tileWidth);
  }
  const Box overlap{std::max(ba.left, bb.left), std::max(ba.top, bb.top), std::min(ba.right, bb.right),
                    std::min(ba.bottom, bb.bottom)};
  CollisionDebugBox& debug = ctx.rules.debugBox;
  const int32_t viewX = ToPixel(ctx.map.viewX), viewY = ToPixel(ctx.map.viewY);
  debug.left = overlap.left - viewX;
  debug.top = overlap.top - viewY;
  debug.right = overlap.right + 1 - viewX;
  debug.bottom = overlap.bottom + 1 - viewY;
  Frame fa, fb;
  // Deliberate: bad data (a frame or tile outside its picture) means no contact, not a read past the picture.
  if (!CurrentFrame(ctx.services, a, fa) || !CurrentFrame(ctx.services, b, fb)) return false;
  for (int32_t y = overlap.top; y <= overlap.bottom; ++y) {
    for (int32_t x = overlap.left; x <= overlap.right; ++x) {
      if (Opaque(fa, x - ba.left, y - ba.top) && Opaque(fb, x - bb.left, y - bb.top)) return true;
    }
  }
  return false;
}

namespace {

// The broad phase of the pair pass. A unit's box taken over both its place
// and its last place covers every place the pass can give it (a push-back
// only returns a unit to its last place), so two units whose such boxes
// never meet cannot touch in this pass and their pair is passed over. The
// pairs left are examined in the same slot order as the full pass.
class ContactGrid {
 public:
  static constexpr int32_t kCellPixels = 64;
  static constexpr int32_t kCellsAcross = 64;  // beyond that, units share the edge cells

  void Build(const UnitManager& units) {
    for (auto& cell : cells_) cell.clear();
    for (int32_t slot = 0; slot < kMaxUnits; ++slot) {
      const Unit* u = units.GetUnit(slot);
      present_[static_cast<size_t>(slot)] = u != nullptr && u->type != nullptr;
      if (!present_[static_cast<size_t>(slot)]) continue;
      // Every edge of both boxes counts, so even a type of no size gets a
      // proper box around all the edges the pair test can compare.
      const int32_t x = ToPixel(u->x), lx = ToPixel(u->lastX), w = u->type->tileWidth - 1;
      const int32_t y = ToPixel(u->y), ly = ToPixel(u->lastY), h = u->type->tileHeight - 1;
      boxes_[static_cast<size_t>(slot)] =
          Box{std::min({x, lx, x + w, lx + w}), std::min({y, ly, y + h, ly + h}),
              std::max({x, lx, x + w, lx + w}), std::max({y, ly, y + h, ly + h})};
      ForCells(boxes_[static_cast<size_t>(slot)], [&](std::vector<int32_t>& cell) { cell.push_back(slot); });
    }
  }

  // The slots above `after` whose boxes meet the box of `slot`, in slot order.
  void Candidates(int32_t slot, int32_t after, std::vector<int32_t>& out) {
    out.clear();
    if (!present_[static_cast<size_t>(slot)]) return;
    const Box& a = boxes_[static_cast<size_t>(slot)];
    ++stamp_;
    ForCells(a, [&](const std::vector<int32_t>& cell) {
      for (int32_t other : cell) {
        if (other <= after || seen_[static_cast<size_t>(other)] == stamp_) continue;
        seen_[static_cast<size_t>(other)] = stamp_;
        const Box& b = boxes_[static_cast<size_t>(other)];
        if (RangesOverlap(a.left, a.right, b.left, b.right) && RangesOverlap(a.top, a.bottom, b.top, b.bottom)) {
          out.push_back(other);
        }
      }
    });
    std::sort(out.begin(), out.end());
  }

 private:
  static int32_t CellOf(int32_t pixel) {
    return std::clamp(pixel >= 0 ? pixel / kCellPixels : -1, 0, kCellsAcross - 1);
  }
  template <class F>
  void ForCells(const Box& box, F&& f) {
    const int32_t x0 = CellOf(box.left), x1 = CellOf(box.right);
    const int32_t y0 = CellOf(box.top), y1 = CellOf(box.bottom);
    for (int32_t y = y0; y <= y1; ++y) {
      for (int32_t x = x0; x <= x1; ++x) f(cells_[static_cast<size_t>(y * kCellsAcross + x)]);
    }
  }

  std::array<std::vector<int32_t>, kCellsAcross * kCellsAcross> cells_;
  std::array<Box, kMaxUnits> boxes_{};
  std::array<bool, kMaxUnits> present_{};
  std::array<uint32_t, kMaxUnits> seen_{};
  uint32_t stamp_ = 0;
};

}  // namespace

void UpdateContacts(GameContext& ctx, int32_t elapsed) {
  for (int32_t slot = 0; slot < kMaxUnits; ++slot) {
    if (Unit* unit = ctx.units.GetUnit(slot)) unit->touched = 0;
  }
  ContactGrid grid;
  grid.Build(ctx.units);
  std::vector<int32_t> candidates;
  candidates.reserve(kMaxUnits);
  for (int32_t aSlot = 0; aSlot < kMaxUnits - 1; ++aSlot) {
    if (ctx.rules.screenLeftInGame) return;
    grid.Candidates(aSlot, aSlot, candidates);
    for (size_t i = 0; i < candidates.size(); ++i) {
      const int32_t bSlot = candidates[i];
      // A script or action that left the game screen ends the pass; nothing re-arms.
      if (ctx.rules.screenLeftInGame) return;
      Unit* a = ctx.units.GetUnit(aSlot);
      if (a == nullptr || a->type == nullptr) break;
      Unit* b = ctx.units.GetUnit(bSlot);
      if (b == nullptr || b->type == nullptr) continue;
      const uint32_t made = ctx.units.Allocations();
      ExaminePair(ctx, aSlot, *a, bSlot, *b, elapsed);
      if (ctx.units.Allocations() != made) {
        // A unit made by the pair (an explosion, a spawned unit) joins the
        // rest of the pass: the grid is built anew from here on.
        grid.Build(ctx.units);
        grid.Candidates(aSlot, bSlot, candidates);
        i = static_cast<size_t>(-1);
      }
    }
  }
  // Deliberate: the last slot's trigger re-arms too, or it would stay spent for good.
  for (int32_t slot = 0; slot < kMaxUnits; ++slot) {
    Unit* unit = ctx.units.GetUnit(slot);
    if (unit == nullptr || unit->type == nullptr || unit->type->kind != ObjectKind::Trigger) continue;
    if (unit->Stat(UnitStat::Triggerable) == 0 && unit->touched == 0) unit->Stat(UnitStat::Triggerable) = 1;
  }
}
