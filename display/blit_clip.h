#pragma once
// The clipping of a picture blit to the logical screen, shared by both displays.
#include <algorithm>
#include <cstdint>

#include "display/picture_list.h"

enum class BlitClip {
  kOutside,  // below or right of the screen, or wholly left of or above it: false
  kNothing,  // an empty or odd rectangle: nothing drawn, true
  kDraw,     // draw `source` at (x, y)
};

// Clips the blit of `source` at (x, y) to a screen of width x height; a
// clipped rectangle larger than maxWidth x maxHeight draws nothing. In 64
// bits: offsets and sizes come from data files.
inline BlitClip ClipBlit(int32_t& x, int32_t& y, PictureRect& source, int32_t width,
                         int32_t height, int32_t maxWidth, int32_t maxHeight) {
  int64_t X = x, Y = y, L = source.left, T = source.top, R = source.right, B = source.bottom;
  if (Y >= 0 && Y > height) return BlitClip::kOutside;
  if (Y < 0) {
    if (B - T + Y <= 0) return BlitClip::kOutside;
    T -= Y;
    Y = 0;
  }
  if (X < 0) {
    if (R - L + X <= 0) return BlitClip::kOutside;
    L -= X;
    X = 0;
  }
  if (X >= 0 && X > width) return BlitClip::kOutside;
  if (B - T + Y > height) B = height - Y + T;
  if (R - L + X > width) R = width - X + L;
  if (T < 0 || L < 0 || R < 1 || B < 1 || L >= R || T >= B || R - L > maxWidth ||
      B - T > maxHeight) {
    return BlitClip::kNothing;
  }
  x = static_cast<int32_t>(X);
  y = static_cast<int32_t>(Y);
  source = PictureRect{static_cast<int32_t>(L), static_cast<int32_t>(T), static_cast<int32_t>(R),
                       static_cast<int32_t>(B)};
  return BlitClip::kDraw;
}

// Cuts `source` to a picture of width x height (a glyph rectangle may reach
// past its font picture), moving (x, y) with a cut left or top edge; false
// when nothing of it lies on the picture.
inline bool ClipToPicture(int32_t& x, int32_t& y, PictureRect& source, int32_t width,
                          int32_t height) {
  if (source.left < 0) {
    x -= source.left;
    source.left = 0;
  }
  if (source.top < 0) {
    y -= source.top;
    source.top = 0;
  }
  source.right = std::min(source.right, width);
  source.bottom = std::min(source.bottom, height);
  return source.left < source.right && source.top < source.bottom;
}
