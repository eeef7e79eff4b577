// The palette of ".\data\pal.bmp" and the built-in default.
#include "display/ddraw/colour_match.h"

#include <gtest/gtest.h>

#include "display/ddraw/dd_display.h"
#include "core/byte_order.h"
#include "display/test_support.h"
#include "support/scratch_dir.h"

namespace {


// An 8-bit BMP whose colour table holds `entries` (red, green, blue), with the
// colours-used count given and the table cut after `stored` entries.
std::vector<uint8_t> PaletteBmp(const std::vector<PaletteEntry>& entries, uint32_t coloursUsed,
                                size_t stored, uint32_t headerSize = 40, uint16_t bits = 8) {
  std::vector<uint8_t> b(54 + stored * 4, 0);
  b[0] = 'B';
  b[1] = 'M';
  WriteLe32(b, 2, uint32_t(b.size()));
  WriteLe32(b, 10, uint32_t(b.size()));
  WriteLe32(b, 14, headerSize);
  WriteLe32(b, 18, 1);
  WriteLe32(b, 22, 1);
  WriteLe16(b, 26, 1);
  WriteLe16(b, 28, bits);
  WriteLe32(b, 46, coloursUsed);
  for (size_t i = 0; i < stored && i < entries.size(); ++i) {
    b[54 + i * 4] = entries[i].blue;
    b[54 + i * 4 + 1] = entries[i].green;
    b[54 + i * 4 + 2] = entries[i].red;
  }
  return b;
}

TEST(PaletteTest, DefaultPaletteSpreadsTheIndexBits) {
  const Palette palette = DefaultPalette();
  EXPECT_EQ(palette[0], (PaletteEntry{0, 0, 0}));
  EXPECT_EQ(palette[255], (PaletteEntry{255, 255, 255}));
  EXPECT_EQ(palette[0b101'011'10], (PaletteEntry{182, 109, 170}));
}

TEST(PaletteTest, ColourTableOfPalBmpLiesOverTheDefault) {
  ScratchDir scratch{"data"};
  const std::vector<PaletteEntry> colours = {{10, 20, 30}, {200, 100, 50}, {1, 2, 3}};
  const Palette standard = DefaultPalette();
  const auto path = scratch.Path() / "data" / "pal.bmp";

  WriteBytes(path, PaletteBmp(colours, 3, 3));
  Palette palette = CreatePaletteFromBitmap(DdDisplay::kPaletteFile);
  EXPECT_EQ(palette[0], colours[0]);
  EXPECT_EQ(palette[1], colours[1]) << "blue and red come back in their places";
  EXPECT_EQ(palette[2], colours[2]);
  EXPECT_EQ(palette[3], standard[3]);

  // A table cut short gives only its whole entries.
  WriteBytes(path, PaletteBmp(colours, 3, 2));
  palette = CreatePaletteFromBitmap(DdDisplay::kPaletteFile);
  EXPECT_EQ(palette[1], colours[1]);
  EXPECT_EQ(palette[2], standard[2]);

  // No colours-used count: 2^bits entries.
  WriteBytes(path, PaletteBmp(colours, 0, 3, 40, 1));
  palette = CreatePaletteFromBitmap(DdDisplay::kPaletteFile);
  EXPECT_EQ(palette[1], colours[1]);
  EXPECT_EQ(palette[2], standard[2]);

  // Another header size, a true-colour file, no file: the default.
  WriteBytes(path, PaletteBmp(colours, 3, 3, 108));
  EXPECT_EQ(CreatePaletteFromBitmap(DdDisplay::kPaletteFile), standard);
  WriteBytes(path, PaletteBmp(colours, 3, 3, 40, 24));
  EXPECT_EQ(CreatePaletteFromBitmap(DdDisplay::kPaletteFile), standard);
  std::filesystem::remove(path);
  EXPECT_EQ(CreatePaletteFromBitmap(DdDisplay::kPaletteFile), standard);
}

}  // namespace
