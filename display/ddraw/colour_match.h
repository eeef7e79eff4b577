#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/surface.h"

// Colours as the old system passed them: red in the low byte, then green,
// then blue.
inline constexpr uint32_t kMagenta = 0x00ff00ff;  // the colour key of every picture
inline constexpr uint32_t kNoColour = 0xffffffff;
inline constexpr uint32_t Rgb(uint8_t red, uint8_t green, uint8_t blue) {
  return uint32_t(red) | (uint32_t(green) << 8) | (uint32_t(blue) << 16);
}

// The surface's value for the colour. kNoColour asks for the value of the
// pixel at (0, 0); an empty or locked surface gives kNoColour.
uint32_t MatchColour(const platform::Surface& surface, uint32_t colour);
// Keys the surface's source blits with the colour's matched value.
void SetColourKey(platform::Surface& surface, uint32_t colour);

struct PaletteEntry {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const PaletteEntry&) const = default;
};
inline constexpr int32_t kPaletteEntries = 256;
using Palette = std::array<PaletteEntry, kPaletteEntries>;

// Entry i: red from bits 5-7, green from bits 2-4 (each x 255 / 7), blue
// from bits 0-1 (x 85).
Palette DefaultPalette();
// The default palette with the colour table of the BMP file at the game
// path laid over its first entries. A file that cannot be opened, is not a
// BMP with a 40-byte header or has more than 8 bits per pixel leaves the
// default; a short colour table gives only its whole entries.
Palette CreatePaletteFromBitmap(std::string_view path);
