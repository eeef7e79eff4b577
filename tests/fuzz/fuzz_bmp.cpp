// BMP decoder over arbitrary bytes, then the conversions the registry runs.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bitmap bitmap;
  if (!bitmap.Decode(std::span<const uint8_t>(data, size))) return 0;
  bitmap.ConvertTo24Bit();
  bitmap.FlipRows();
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    const auto row = bitmap.Row(y);
    if (row.size() < static_cast<size_t>(bitmap.Width()) * 3) __builtin_trap();
  }
  return 0;
}
