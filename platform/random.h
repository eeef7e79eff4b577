#pragma once
#include <cstdint>

namespace platform {

// The game's own copy of the classic 15-bit C run-time generator, so every
// random sequence is the same on every system (the C library's rand differs).
inline constexpr int kRandMax = 0x7FFF;

void Srand(uint32_t seed);
int Rand();  // 0..kRandMax

}  // namespace platform
