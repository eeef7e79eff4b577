/*
 * Loads the bitmap fonts and measures text with them. Each slot in the table gets a picture file
 * and a glyph file; the glyph file's fractional rectangles are scaled by the picture's size and
 * rounded into pixel glyphs. A font is marked loaded only after both files have been read. Its
 * registered picture number is kept separately, and FreeFonts and Reload reset it to 0, so it must
 * be set again after either.
 */
#include "display/font_set.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/byte_order.h"
#include "core/data_files.h"
#include "core/bitmap.h"
#include "core/variant.h"
#include "display/display.h"

namespace {


// The four little-endian bytes are read as an integer and copied bit for bit into a float, so the
// file's IEEE values arrive unchanged.
float ReadFloat(std::span<const uint8_t> b, size_t at) {
  const uint32_t bits = ReadLe32(b, at);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Rounded to a 32-bit float, truncated toward zero, plus 1 when the dropped
// fraction is at least one half.
// Deliberate: a value not finite or beyond any picture's size is refused, so no pen or width overflows.
bool RoundHalfUp(float value, int32_t& out) {
  // For example, 2.5 truncates to 2 with a fraction of 0.5 and gives 3. For -2.7 the fraction is
  // -0.7, so the result stays -2.
  if (!std::isfinite(value) || std::fabs(value) > FontSet::kMaxGlyphValue) return false;
  const float truncated = std::trunc(value);
  out = static_cast<int32_t>(truncated);
  if (value - truncated >= 0.5f) ++out;
  return true;
}

// "skarnfont_2" uses "skarnfont.bmp": everything from the last '_' of the
// file part is cut off.
std::string BitmapNameOf(std::string_view fontName) {
  std::string name(fontName);
  if (!kFontNameSuffixCut) return name + ".bmp";
  // The scan runs backwards and stops at the first path separator, so an underscore in a folder
  // name is never cut: "a_b/font" gives "a_b/font.bmp".
  for (size_t i = name.size(); i-- > 0;) {
    if (name[i] == '\\' || name[i] == '/') break;
    if (name[i] == '_') {
      name.resize(i);
      break;
    }
  }
  return name + ".bmp";
}

}  // namespace

void FontSet::Reload() {
  FreeFonts();
  LoadFonts();
}

bool FontSet::LoadFonts() {
  for (int32_t slot = 0; slot < kFontCount; ++slot) {
    // A skipped slot keeps its default Font, which is unloaded and has an empty failure text.
    if (slot == kBriefingFont && !kHasBriefingFont) continue;  // never loaded there
    // A failure is recorded in that font's failure text, and the loop carries on with the next
    // slot.
    LoadFont(slot, kFontNames[slot]);
  }
  return true;
}

bool FontSet::LoadFont(int32_t slot, std::string_view fontName) {
  if (slot < 0 || slot >= kFontCount) return false;
  Font& font = fonts_[slot];
  const std::string bitmapName = BitmapNameOf(fontName);
  Bitmap bitmap;
  // The text of any failure is stored on the font, so LoadFailure can name the file that kept the
  // font from loading.
  if (!bitmap.LoadBmp("data", bitmapName)) {
    font.failure = bitmapName + " is missing or damaged (" + bitmap.LastError() + ")";
    return false;
  }
  // Font pictures are palettised; any other depth leaves the font unloaded.
  if (bitmap.BitsPerPixel() != 8) {
    font.failure = bitmapName + " is not an 8-bit picture";
    return true;
  }
  std::string reason;
  // The picture's size is passed on because the glyph file holds fractions of it, not pixels.
  if (!ReadGlyphFile(slot, fontName, bitmap.Width(), bitmap.Height(), &reason)) {
    font.failure = std::string(fontName) + ".bfd is missing or damaged (" + reason + ")";
    return false;
  }
  font.failure.clear();
  font.bitmapWidth = bitmap.Width();
  font.bitmapHeight = bitmap.Height();
  font.loaded = true;
  return true;
}

bool FontSet::ReadGlyphFile(int32_t slot, std::string_view fontName, int32_t bitmapWidth,
                            int32_t bitmapHeight, std::string* reason) {
  if (slot < 0 || slot >= kFontCount) return false;
  const FileData file = GetDataFiles().LoadFile("data", std::string(fontName) + ".bfd");
  if (!file) {
    if (reason != nullptr) *reason = GetDataFiles().LastError();
    return false;
  }
  return ParseGlyphFile(file.Bytes(), bitmapWidth, bitmapHeight, fonts_[slot].glyphs, reason);
}

bool FontSet::ParseGlyphFile(std::span<const uint8_t> file, int32_t bitmapWidth,
                             int32_t bitmapHeight, std::array<Glyph, Font::kGlyphCount>& glyphs,
                             std::string* reason) {
  const auto refuse = [reason](std::string why) {
    if (reason != nullptr) *reason = std::move(why);
    return false;
  };
  // The file holds an 8-byte header (two 32-bit words) followed by 95 records of 16 bytes. The
  // last record ends at byte 1528.
  if (file.size() < kGlyphFileSize) {
    return refuse(std::to_string(file.size()) + " bytes, a glyph file has " + std::to_string(kGlyphFileSize));
  }
  if (ReadLe32(file, 0) != kGlyphFileMagic) return refuse("not a glyph file");
  if (ReadLe32(file, 4) != kGlyphFileVersion) return refuse("glyph file version " + std::to_string(ReadLe32(file, 4)));
  // The glyphs are parsed into a local copy, so a refusal part-way through leaves the caller's
  // glyphs as they were.
  std::array<Glyph, Font::kGlyphCount> read{};
  const float w = static_cast<float>(bitmapWidth), h = static_cast<float>(bitmapHeight);
  for (int i = 0; i < Font::kGlyphCount; ++i) {
    const size_t at = 8 + size_t(i) * 16;
    // Each record holds four floats: left, top, right and bottom, each a fraction of the picture's
    // width or height.
    const float fx = ReadFloat(file, at) * w;
    const float fy = ReadFloat(file, at + 4) * h;
    Glyph& g = read[i];
    const auto badGlyph = [&] {
      return refuse("glyph " + std::to_string(i) + " is not a number or beyond any picture's size");
    };
    if (!RoundHalfUp(fx, g.x) || !RoundHalfUp(fy, g.y)) return badGlyph();
    // The size is taken from the rounded corner, as the glyph files expect.
    if (!RoundHalfUp(ReadFloat(file, at + 8) * w - static_cast<float>(g.x), g.width) ||
        !RoundHalfUp(ReadFloat(file, at + 12) * h - static_cast<float>(g.y), g.height)) {
      return badGlyph();
    }
    // A rectangle reaching past the picture, or of negative size, is kept as
    // given: drawing clips it, and the font's other glyphs stay usable.
  }
  glyphs = read;
  return true;
}

void FontSet::FreeFonts() {
  for (Font& font : fonts_) font = Font{};
}

int32_t FontSet::TextWidth(int32_t slot, std::string_view text) const {
  const Font* font = Get(slot);
  if (!font || !font->loaded || text.empty()) return 0;
  int32_t width = 0;
  // Measurement stops at the first NUL or after 60 characters. Characters outside 32 to 126 add no
  // width, so "Hi" with glyph widths 8 and 4 measures 12.
  const size_t n = std::min(text.size(), kMeasuredChars);
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0) break;
    if (Font::IsPrintable(c)) width += font->GlyphOf(c).width;
  }
  return width;
}

int32_t FontSet::LineHeight(int32_t slot) const {
  const Font* font = Get(slot);
  return font && font->loaded ? font->GlyphOf(' ').height : 0;
}

int32_t FontSet::SpaceWidth(int32_t slot) const {
  const Font* font = Get(slot);
  return font && font->loaded ? font->GlyphOf(' ').width : 0;
}

bool FontSet::IsLoaded(int32_t slot) const {
  const Font* font = Get(slot);
  return font && font->loaded;
}

std::string_view FontSet::LoadFailure(int32_t slot) const {
  const Font* font = Get(slot);
  return font != nullptr ? std::string_view(font->failure) : std::string_view();
}

const Font* FontSet::Get(int32_t slot) const {
  // An out-of-range slot gives null, and every caller above then treats the font as unloaded.
  return slot >= 0 && slot < kFontCount ? &fonts_[slot] : nullptr;
}

Font* FontSet::GetMutable(int32_t slot) {
  return slot >= 0 && slot < kFontCount ? &fonts_[slot] : nullptr;
}

int32_t FontSet::GetPicture(int32_t slot) const {
  const Font* font = Get(slot);
  return font ? font->picture : 0;
}

void FontSet::SetPicture(int32_t slot, int32_t picture) {
  if (Font* font = GetMutable(slot)) font->picture = picture;
}

FontSet& GetFontSet() { return GetDisplay().Fonts(); }
