#pragma once
// The draw behind an effect's pitch variation, from the game's one generator:
// the rules and the sounds share it, so whoever plays a pitch-varied effect (the
// game, or a headless run that only pretends to) moves it by the same draws.
#include <cstdint>

#include "platform/random.h"

inline constexpr int kPitchBuckets = 5;
inline constexpr uint32_t kPitchDrawLimit = 0x3FFFFFFC;  // five equal buckets below this
inline constexpr uint32_t kPitchBucketSize = 0x0CCCCCCC;

// Two 15-bit draws make r (the first the high part), drawn again while r is at
// or above the limit; the bucket, 0..4 with equal chances, is r / bucket size.
inline int DrawPitchBucket() {
  uint32_t r = 0;
  do {
    const uint32_t high = static_cast<uint32_t>(platform::Rand());
    r = high * 32768u + static_cast<uint32_t>(platform::Rand());
  } while (r >= kPitchDrawLimit);
  return static_cast<int>(r / kPitchBucketSize);
}
