/*
 * One process-wide state, set by Srand and advanced by each Rand, drives a linear congruential
 * generator.
 */
#include "platform/random.h"

namespace platform {
namespace {
uint32_t g_state = 1;

int Step(uint32_t& state) {
  state = state * 214013u + 2531011u;
  // The result is bits 16 to 30 of the new state: seed 1 makes the state 2745024, so the result is
  // 41.
  return static_cast<int>((state >> 16) & 0x7FFF);
}
}  // namespace

void Srand(uint32_t seed) { g_state = seed; }
int Rand() { return Step(g_state); }

}  // namespace platform
