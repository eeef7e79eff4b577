#pragma once
// The horizontal screen shake as level and save files carry it.
#include <algorithm>
#include <cstdint>

struct ShakeData {
  int32_t time = 0;
  int32_t timer = 0;
  int32_t offset = 0;
  int32_t originalOffset = 0;
  int32_t state = 0;
  int32_t speed = 0;
};

// The widest shake, in pixels either way: the offsets are negated and added to
// screen positions.
inline constexpr int32_t kMaxShakeOffset = 4096;

// What a file supplies brought into the ranges the shake's arithmetic needs.
// Deliberate: offsets are clamped to +-kMaxShakeOffset and a speed below 0 to 0 (a change every update, as 0 gives).
inline void ClampShake(ShakeData& shake) {
  shake.offset = std::clamp(shake.offset, -kMaxShakeOffset, kMaxShakeOffset);
  shake.originalOffset = std::clamp(shake.originalOffset, -kMaxShakeOffset, kMaxShakeOffset);
  shake.speed = std::max(shake.speed, 0);
}
