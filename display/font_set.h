#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/variant.h"

// Bitmap fonts: each font is a picture with the 95 printable ASCII characters
// and a ".bfd" glyph file giving every character's rectangle in it.
struct Glyph {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

struct Font {
  static constexpr int kFirstChar = 32;
  static constexpr int kLastChar = 126;
  static constexpr int kGlyphCount = kLastChar - kFirstChar + 1;  // 95

  bool loaded = false;
  std::array<Glyph, kGlyphCount> glyphs{};
  int32_t picture = 0;  // PictureList slot; 0 = not registered yet
  int32_t bitmapWidth = 0;
  int32_t bitmapHeight = 0;
  std::string failure;  // which of its files kept the font from loading

  static bool IsPrintable(unsigned char c) { return c >= kFirstChar && c <= kLastChar; }
  const Glyph& GlyphOf(unsigned char c) const { return glyphs[c - kFirstChar]; }
};

class FontSet {
 public:
  static constexpr int32_t kFontCount = 4;
  static constexpr int32_t kTinyFont = 0;       // debug and status texts
  static constexpr int32_t kGreenFont = 1;      // terminal, ending text
  static constexpr int32_t kBriefingFont = 2;   // "skarnfont_2", shares font 3's picture
  static constexpr int32_t kMenuFont = 3;       // menus, titles, captions
  // The briefing's mission text: font 2, or the menu font where there is no font 2.
  static constexpr int32_t kBriefingTextFont = kHasBriefingFont ? kBriefingFont : kMenuFont;
  static constexpr uint32_t kGlyphFileMagic = 0x42464446;
  static constexpr uint32_t kGlyphFileVersion = 1;
  static constexpr size_t kGlyphFileSize = 8 + Font::kGlyphCount * 16;  // 1528
  static constexpr size_t kMeasuredChars = 60;  // TextWidth looks no further
  static constexpr float kMaxGlyphValue = 1 << 20;  // pixels; a glyph file value past it is refused

  static constexpr std::array<std::string_view, kFontCount> kFontNames = {
      "tinyfont", "greenfont", "skarnfont_2", "skarnfont"};

  // FreeFonts, then LoadFonts.
  void Reload();
  // Loads every font of the table; a font that fails stays unloaded.
  bool LoadFonts();
  // Reads "data\<name minus its last _suffix>.bmp" (8-bit) and "data\<name>.bfd".
  bool LoadFont(int32_t slot, std::string_view fontName);
  // Reads "data\<name>.bfd"; the rectangles are kept as the file gives them.
  // reason, when given, says why it failed.
  bool ReadGlyphFile(int32_t slot, std::string_view fontName, int32_t bitmapWidth,
                     int32_t bitmapHeight, std::string* reason = nullptr);
  // Parses a whole glyph file; false (glyphs unchanged) when it is refused,
  // with why in reason when one is given.
  static bool ParseGlyphFile(std::span<const uint8_t> file, int32_t bitmapWidth,
                             int32_t bitmapHeight, std::array<Glyph, Font::kGlyphCount>& glyphs,
                             std::string* reason = nullptr);
  // Marks every font unloaded with picture 0 (pictures stay registered).
  void FreeFonts();

  int32_t TextWidth(int32_t slot, std::string_view text) const;
  int32_t LineHeight(int32_t slot) const;  // the space glyph's height
  int32_t SpaceWidth(int32_t slot) const;  // the space glyph's width

  bool IsLoaded(int32_t slot) const;
  // Which file kept a font from loading: empty when it loaded or was never tried.
  std::string_view LoadFailure(int32_t slot) const;
  const Font* Get(int32_t slot) const;
  Font* GetMutable(int32_t slot);
  // The registered picture of a font (0 = none yet), written by start-up.
  int32_t GetPicture(int32_t slot) const;
  void SetPicture(int32_t slot, int32_t picture);

 private:
  std::array<Font, kFontCount> fonts_{};
};

// The font set of the global Display.
FontSet& GetFontSet();
