// The second program's palette file (CreatePaletteFromBitmap) over arbitrary
// bytes read as "data\pal.bmp". Any file gives a whole palette; a refused one
// gives the default.
#include <cstddef>
#include <cstdint>

#include "display/ddraw/colour_match.h"
#include "display/ddraw/dd_display.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::Scratch scratch;
  fuzz::WriteInput("data/pal.bmp", data, size);
  const Palette palette = CreatePaletteFromBitmap(DdDisplay::kPaletteFile);
  // Entries past the colour table the file can hold stay the default's.
  const size_t tableEntries = size > 54 ? (size - 54) / 4 : 0;
  const Palette fallback = DefaultPalette();
  for (size_t i = tableEntries; i < palette.size(); ++i) {
    if (!(palette[i] == fallback[i])) __builtin_trap();
  }
  return 0;
}
