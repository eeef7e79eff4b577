#pragma once
// Text layout and glyph drawing shared by both displays: line breaks, word
// wrap, the character and height limits, and one picture blit per glyph.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "display/font_set.h"
#include "display/picture_list.h"

inline constexpr size_t kMaxTextChars = 1024;  // DrawTextEx considers no more
inline constexpr uint32_t kTextWhite = 0xffffffff;

// The drawing operations of a display, laid out by DrawTextEx. The display
// provides IsInitialised, Fonts, DrawPicture (x, y, slot, tinted, shaken) and
// DrawPictureRect (x, y, rect, slot, tinted).
template <class DisplayType>
class TextDrawing {
 public:
  bool DrawTextEx(int32_t x, int32_t y, std::string_view text, uint32_t colour, int32_t font,
                  int32_t wrapWidth, int32_t maxHeight, int32_t maxChars, int32_t* endX,
                  int32_t* endY);
  bool DrawTextWrapped(int32_t x, int32_t y, std::string_view text, int32_t font,
                       int32_t wrapWidth, int32_t maxHeight, int32_t maxChars, int32_t* endX,
                       int32_t* endY) {
    return DrawTextEx(x, y, text, kTextWhite, font, wrapWidth, maxHeight, maxChars, endX, endY);
  }
  bool DrawText(int32_t x, int32_t y, std::string_view text, uint32_t colour, int32_t font) {
    return DrawTextEx(x, y, text, colour, font, 0, 0, 0, nullptr, nullptr);
  }
  bool DrawTextDefault(int32_t x, int32_t y, std::string_view text, int32_t font) {
    return DrawText(x, y, text, kTextWhite, font);
  }

 private:
  DisplayType& Self() { return static_cast<DisplayType&>(*this); }
};

template <class DisplayType>
bool TextDrawing<DisplayType>::DrawTextEx(int32_t x, int32_t y, std::string_view text,
                                          uint32_t /*colour*/, int32_t fontSlot,
                                          int32_t wrapWidth, int32_t maxHeight, int32_t maxChars,
                                          int32_t* endX, int32_t* endY) {
  // The colour only chose the mask value of masked fonts; glyphs drawn from
  // the font picture show its own colours.
  DisplayType& display = Self();
  if (!display.IsInitialised() || text.data() == nullptr || text.empty()) return false;
  const FontSet& fonts = display.Fonts();
  const Font* font = fonts.Get(fontSlot);
  if (!font || !font->loaded) return false;
  const int32_t lineHeight = fonts.LineHeight(fontSlot);
  size_t n = std::min(text.size(), kMaxTextChars);
  n = std::min(n, text.substr(0, n).find('\0'));  // a C string ends at its NUL
  constexpr char kCr = 13, kLf = 10;
  int32_t penX = x, penY = y;
  for (size_t i = 0; i < n; ++i) {
    if (maxChars > 0 && i >= static_cast<size_t>(maxChars)) break;
    const char c = text[i];
    const bool hasPrev = i > 0, hasNext = i + 1 < n;
    if (c == kCr) {
      penY += lineHeight;
      if (hasPrev && text[i - 1] != kLf && hasNext && text[i + 1] != kLf) penX = x;
      continue;
    }
    if (c == kLf) {
      penX = x;
      if (hasPrev && text[i - 1] != kCr && hasNext && text[i + 1] != kCr) penY += lineHeight;
      continue;
    }
    if (maxHeight > 0 && penY - y > maxHeight) break;
    const auto u = static_cast<unsigned char>(c);
    if (!Font::IsPrintable(u)) continue;
    const Glyph& glyph = font->GlyphOf(u);
    if (font->picture == 0) {
      display.DrawPicture(penX, penY, 0, true, true);  // no font picture yet: the error image
    } else {
      const PictureRect rect{glyph.x, glyph.y, glyph.x + glyph.width, glyph.y + glyph.height};
      if (!display.DrawPictureRect(penX, penY, rect, font->picture, true)) return false;
    }
    penX += glyph.width;
    if (wrapWidth <= 0) continue;
    if (penX - x > wrapWidth) {
      penX = x;  // the character that crossed stays where it was drawn
      penY += lineHeight;
    } else if (c == ' ') {
      int32_t word = 0;
      for (size_t j = i + 1; j < n && text[j] != ' ' && text[j] != kCr && text[j] != kLf; ++j) {
        const auto w = static_cast<unsigned char>(text[j]);
        if (Font::IsPrintable(w)) word += font->GlyphOf(w).width;
      }
      if (penX - x + word > wrapWidth) {
        penX = x;
        penY += lineHeight;
      }
    }
  }
  if (endX) *endX = penX;
  if (endY) *endY = penY;
  return true;
}
