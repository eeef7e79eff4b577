#pragma once
// One game step of all units: AI, then every slot in order (player control,
// movement, walls, animation, removal and respawn, shooting), then contacts.
#include <cstdint>

#include "world/object_type.h"

class WorldServices;
struct GameContext;

inline constexpr int32_t kMaxUnitStepMs = 20;

void UpdateUnits(GameContext& ctx, int32_t elapsed);

// Advances an animation by at most one frame; false when the state has none.
// Frame sounds go to sounds when given.
bool AnimateUnit(UnitState& state, int32_t& frame, const ObjectType* type, int32_t& frameTime,
                 int32_t elapsed, WorldServices* sounds);
