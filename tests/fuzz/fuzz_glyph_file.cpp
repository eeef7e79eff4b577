// Glyph (".bfd") files over arbitrary bytes. A refused file changes no glyph.
// An accepted one keeps its rectangles as given, even outside the bitmap or of
// negative size (drawing clips them), but every value stays within the bound
// that keeps the pen and the measured widths inside 32 bits.
#include <algorithm>
#include <climits>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "display/font_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int32_t kWidth = 570, kHeight = 12;
  constexpr Glyph kUntouched{7, 7, 7, 7};
  std::array<Glyph, Font::kGlyphCount> glyphs;
  glyphs.fill(kUntouched);
  if (!FontSet::ParseGlyphFile(std::span<const uint8_t>(data, size), kWidth, kHeight, glyphs)) {
    for (const Glyph& g : glyphs) {
      if (g.x != kUntouched.x || g.y != kUntouched.y || g.width != kUntouched.width ||
          g.height != kUntouched.height) {
        __builtin_trap();
      }
    }
    return 0;
  }
  const auto within = [](int32_t v) {
    return std::abs(int64_t{v}) <= static_cast<int64_t>(FontSet::kMaxGlyphValue);
  };
  int64_t widest = 0;
  for (const Glyph& g : glyphs) {
    if (!within(g.x) || !within(g.y) || !within(g.width) || !within(g.height)) __builtin_trap();
    widest = std::max(widest, std::abs(int64_t{g.width}));
  }
  // The longest text TextWidth measures, all in the widest glyph.
  if (widest * static_cast<int64_t>(FontSet::kMeasuredChars) > INT32_MAX) __builtin_trap();
  return 0;
}
