#pragma once
#include <cstdint>

// A uniform whole number in 0..n-1 from two draws of the game's 15-bit
// generator, with rejection; 0 for n = 0.
int32_t RandomInt(uint32_t n);
