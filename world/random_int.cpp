/*
 * Draws a uniform bounded integer from two generator calls, redrawing the uneven tail.
 */
#include "world/random_int.h"

#include "platform/random.h"

int32_t RandomInt(uint32_t n) {
  if (n == 0) return 0;
  const uint32_t bucket = 1073741823u / n;
  if (bucket == 0) return 0;  // n above 2^30 cannot be drawn from 30 bits
  uint32_t r = 0;
  do {
    r = static_cast<uint32_t>(platform::Rand()) * 32768u + static_cast<uint32_t>(platform::Rand());
  } while (static_cast<uint64_t>(r) >= static_cast<uint64_t>(bucket) * n);
  return static_cast<int32_t>(r / bucket);
}
