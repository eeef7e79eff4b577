/*
 * Maps the old system's RGB colour values onto a surface's pixel format, and builds the 256-entry
 * palette either from a fixed colour cube or from a BMP file's colour table. MatchColour is the
 * one conversion used for colour keys. CreatePaletteFromBitmap starts from DefaultPalette and
 * overwrites only the entries the file supplies, so each of its early returns still hands back a
 * complete palette.
 */
#include "display/ddraw/colour_match.h"

#include <algorithm>
#include <vector>

#include "core/byte_order.h"
#include "platform/files.h"

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr int32_t kMaxPaletteBits = 8;

}  // namespace

uint32_t MatchColour(const platform::Surface& surface, uint32_t colour) {
  if (!surface.IsValid() || surface.IsLocked()) return kNoColour;
  if (colour == kNoColour) return surface.PixelAt(0, 0);
  return surface.MapRgb(static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                        static_cast<uint8_t>(colour >> 16));
}

void SetColourKey(platform::Surface& surface, uint32_t colour) {
  surface.SetColourKey(MatchColour(surface, colour));
}

Palette DefaultPalette() {
  Palette palette;
  for (int32_t i = 0; i < kPaletteEntries; ++i) {
    // Example: i = 0xE3 gives red 7 * 255 / 7 = 255, green 0 and blue 3 * 85 = 255.
    palette[i].red = static_cast<uint8_t>(((i >> 5) & 7) * 255 / 7);
    palette[i].green = static_cast<uint8_t>(((i >> 2) & 7) * 255 / 7);
    palette[i].blue = static_cast<uint8_t>((i & 3) * 85);
  }
  return palette;
}

Palette CreatePaletteFromBitmap(std::string_view path) {
  Palette palette = DefaultPalette();
  platform::File file;
  uint64_t size = 0;
  if (!file.Open(path, platform::File::Mode::kRead) || !file.Size(size)) return palette;
  uint8_t headers[kFileHeaderSize + kInfoHeaderSize];
  if (!file.Read(headers)) return palette;
  const uint8_t* info = headers + kFileHeaderSize;
  const uint32_t headerSize = ReadLe32(info);
  const int32_t bits = ReadLe16(info + 14);
  const uint32_t coloursUsed = ReadLe32(info + 32);
  if (headerSize != kInfoHeaderSize || bits > kMaxPaletteBits) return palette;
  // A colours-used field of 0 means 1 << bits entries, for example 256 for 8 bits; bits is capped
  // at 8 above, so the shift stays small.
  uint64_t count = coloursUsed != 0 ? coloursUsed : (uint64_t{1} << bits);
  count = std::min<uint64_t>(count, kPaletteEntries);
  // Deliberate: only whole entries that the file holds are read, so a short file gives a shorter table.
  count = std::min<uint64_t>(count, (size - sizeof headers) / 4);
  std::vector<uint8_t> table(count * 4);
  // The table is read directly after the 54 header bytes.
  if (!file.Read(table)) return palette;
  for (size_t i = 0; i < count; ++i) {
    // Stored blue, green, red, reserved.
    palette[i] = PaletteEntry{table[i * 4 + 2], table[i * 4 + 1], table[i * 4]};
  }
  return palette;
}
