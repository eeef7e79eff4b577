#pragma once
// Contacts between units after the unit pass: push-back, key doors, triggers
// and the exchange of collision actions; then untouched triggers re-arm.
#include <cstdint>

class Unit;
struct GameContext;

float Distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Box overlap, then either the centre distance or the pictures' pixels.
bool UnitsCollide(GameContext& ctx, const Unit& a, const Unit& b, bool pixelExact);

void UpdateContacts(GameContext& ctx, int32_t elapsed);
