// Glyph (".bfd") files over arbitrary bytes: accepted glyphs lie inside the bitmap.
#include <cstddef>
#include <cstdint>
#include <span>

#include "display/font_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int32_t kWidth = 570, kHeight = 12;
  std::array<Glyph, Font::kGlyphCount> glyphs{};
  if (!FontSet::ParseGlyphFile(std::span<const uint8_t>(data, size), kWidth, kHeight, glyphs)) {
    return 0;
  }
  for (const Glyph& g : glyphs) {
    if (g.x < 0 || g.y < 0 || g.x + g.width > kWidth || g.y + g.height > kHeight) __builtin_trap();
  }
  return 0;
}
