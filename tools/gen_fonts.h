#pragma once
// The game's bitmap fonts: pictures drawn from the glyph source and their
// ".bfd" glyph files (one rectangle per character 32..126).
#include <array>
#include <cstdint>
#include <vector>

#include "tools/gen_common.h"

namespace gen {

inline constexpr int kFirstChar = 32;
inline constexpr int kGlyphCount = 95;
inline constexpr uint32_t kBfdMagic = 0x42464446;  // "FDFB" on disk
inline constexpr uint32_t kBfdVersion = 1;
inline constexpr size_t kBfdSize = 8 + kGlyphCount * 16;

struct GlyphRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The glyph file for a picture of the given size; the edges are stored as
// fractions of the picture's width and height.
std::vector<uint8_t> EncodeBfd(const std::array<GlyphRect, kGlyphCount>& glyphs, int width, int height);
// What the game's reader makes of a stored fraction (half-up rounding).
int BfdEdge(float fraction, int size);

// The glyph source: one ink mask per character 32..126.
struct GlyphMask {
  int width = 0, height = 0;
  std::vector<uint8_t> ink;
  bool At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && ink[static_cast<size_t>(y) * width + x];
  }
};
using GlyphSet = std::array<GlyphMask, kGlyphCount>;
bool LoadGlyphs(const BuildContext& ctx, GlyphSet& glyphs);

// Draws text with the glyph source into a picture (scale 1 or 2, a one-pixel
// shadow when shadow is not transparent); returns the width drawn.
int DrawLabel(Image& image, const GlyphSet& glyphs, int x, int y, std::string_view text, Rgb colour,
              int scale = 1, Rgb shadow = kTransparent);
int LabelWidth(const GlyphSet& glyphs, std::string_view text, int scale = 1);

// Builds every font picture and glyph file named in fonts/faces.txt.
bool BuildFonts(BuildContext& ctx);

}  // namespace gen
