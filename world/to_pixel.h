#pragma once
#include <cstdint>

// A world coordinate truncated toward zero to whole pixels (or tiles). NaN
// gives -2,000,000,000: a unit with no sound position lies off every map and
// touches nothing, rather than landing on the top-left cell.
// Deliberate: held within +-2,000,000,000, so sums with sizes and distances stay inside the int range.
constexpr int32_t kPixelLimit = 2000000000;

constexpr int32_t ToPixel(float v) {
  if (v > -2.0e9f && v < 2.0e9f) return static_cast<int32_t>(v);
  return v > 0.0f ? kPixelLimit : -kPixelLimit;
}
