#pragma once
// Helpers shared by the display and animated-picture tests: small BMP and
// glyph-file writers (the scratch folder is support/scratch_dir.h), and a
// display running on SDL's dummy video driver.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "core/data_files.h"
#include "core/global.h"
#include "core/variant.h"
#include "display/display.h"
#include "platform/window.h"
#include "support/bmp_builder.h"
#include "support/scratch_dir.h"

namespace testsupport {

inline std::vector<Rgb> Solid(int w, int h, Rgb colour) { return std::vector<Rgb>(size_t(w) * h, colour); }

// A glyph file for a font laid out as one row of cells `cell` pixels wide and
// the whole bitmap high, characters 32..126 in order.
inline std::vector<uint8_t> MakeGlyphFile(int bitmapWidth, int bitmapHeight, int cell) {
  std::vector<uint8_t> b(1528, 0);
  WriteLe32(b, 0, 0x42464446);
  WriteLe32(b, 4, 1);
  for (int i = 0; i < 95; ++i) {
    const float v[4] = {float(i * cell) / bitmapWidth, 0.0f, float((i + 1) * cell) / bitmapWidth,
                        float(bitmapHeight) / bitmapHeight};
    for (int k = 0; k < 4; ++k) {
      uint32_t bits;
      std::memcpy(&bits, &v[k], 4);
      WriteLe32(b, 8 + size_t(i) * 16 + k * 4, bits);
    }
  }
  return b;
}

// Writes "data/<name>.bmp" (8-bit, glyph cells in alternating palette colours
// 1 and 2, index 0 magenta) and "data/<name>.bfd" for a fixed-width font.
inline void WriteFixedFont(const std::filesystem::path& dataDir, const std::string& bitmapName,
                           const std::string& glyphName, int cell, int height,
                           Rgb ink = {255, 255, 255}) {
  const int w = cell * 95;
  std::vector<uint8_t> indexes(size_t(w) * height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < w; ++x) indexes[size_t(y) * w + x] = uint8_t(1 + (x / cell) % 2);
  }
  const std::vector<Rgb> palette = {{255, 0, 255}, ink, {ink.r, uint8_t(ink.g / 2), ink.b}};
  WriteBytes(dataDir / (bitmapName + ".bmp"), MakeBmp8(w, height, palette, indexes));
  WriteBytes(dataDir / (glyphName + ".bfd"), MakeGlyphFile(w, height, cell));
}

// 3 x 5 letter shapes (rows top first, bit 2 the left column) for fonts a
// person can read in a screenshot; lower case shares the capitals.
inline uint16_t LetterShape(char c) {
  static const uint16_t kDigits[10] = {075557, 026227, 071747, 071717, 055711,
                                       074717, 074757, 071111, 075757, 075717};
  static const uint16_t kLetters[26] = {
      025755, 065656, 034443, 065556, 074647, 074644, 034553, 055755, 072227,
      011157, 055655, 044447, 057555, 075555, 025552, 065644, 025563, 065655,
      034317, 072222, 055557, 055552, 055575, 055255, 055222, 071247};
  if (c >= '0' && c <= '9') return kDigits[c - '0'];
  if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return kLetters[c - 'A'];
  if (c == ' ') return 0;
  if (c == ':') return 002020;
  return 000020;  // anything else: a dot
}

// Like WriteFixedFont, but each glyph is its letter shape in the ink colour
// on a transparent (magenta) ground, scaled to the cell.
inline void WriteShapedFont(const std::filesystem::path& dataDir, const std::string& name, int cell,
                            int height, Rgb ink) {
  const int w = cell * 95;
  std::vector<uint8_t> indexes(size_t(w) * height, 0);
  for (int ch = 32; ch <= 126; ++ch) {
    const uint16_t shape = LetterShape(char(ch));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < cell; ++x) {
        const int sx = x * 4 / cell, sy = y * 6 / height;  // a column and a row of spacing
        if (sx > 2 || sy > 4) continue;
        if (shape & (1 << ((4 - sy) * 3 + (2 - sx)))) indexes[size_t(y) * w + (ch - 32) * cell + x] = 1;
      }
    }
  }
  WriteBytes(dataDir / (name + ".bmp"), MakeBmp8(w, height, {{255, 0, 255}, ink}, indexes));
  WriteBytes(dataDir / (name + ".bfd"), MakeGlyphFile(w, height, cell));
}

// SDL, the data files and a display on the dummy video driver, windowed, of
// each program's own size: the main program's 800 x 600 device, the second
// program's 400 x 300 mode (800 x 600 with supersize) in its doubled window.
class DisplayScope {
 public:
  explicit DisplayScope(bool supersize = false, bool init = true) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    system_ = std::make_unique<platform::SystemScope>();
    files_ = std::make_unique<ScopedGlobal<DataFiles>>();
    display_ = std::make_unique<ScopedGlobal<Display>>();
    display_->Get().SetFullscreenFlag(false);
    const int32_t width = kSoftwareSurfaceDisplay && !supersize ? 400 : 800;
    const int32_t height = kSoftwareSurfaceDisplay && !supersize ? 300 : 600;
    if (init) ok_ = display_->Get().Init("Skarnwar", "skarnwar test", 101, width, height, 32, "", supersize);
  }
  ~DisplayScope() {
    display_.reset();
    files_.reset();
    system_.reset();
  }
  bool Ok() const { return ok_; }
  Display& Get() { return display_->Get(); }

  // Presents one frame and returns it as 0xAARRGGBB device pixels.
  std::vector<uint32_t> FlipAndCapture(int& width, int& height) {
    std::vector<uint32_t> pixels;
    Get().CaptureNextFrame();
    Get().Flip(false);
    width = height = 0;
    Get().TakeCapture(pixels, width, height);
    return pixels;
  }

 private:
  std::unique_ptr<platform::SystemScope> system_;
  std::unique_ptr<ScopedGlobal<DataFiles>> files_;
  std::unique_ptr<ScopedGlobal<Display>> display_;
  bool ok_ = false;
};

}  // namespace testsupport
