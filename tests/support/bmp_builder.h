#pragma once
// The one BMP builder of the tests and benchmarks: standard uncompressed
// BMP files made in memory.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/byte_order.h"

namespace testsupport {

// Colours as 0xRRGGBB.
struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

// A zeroed file of the right size with its file and info headers filled in.
inline std::vector<uint8_t> BmpWithHeader(int w, int h, int bits, size_t pixelOffset, int stride) {
  std::vector<uint8_t> b(pixelOffset + size_t(stride) * h, 0);
  b[0] = 'B';
  b[1] = 'M';
  WriteLe32(b, 2, uint32_t(b.size()));
  WriteLe32(b, 10, uint32_t(pixelOffset));
  WriteLe32(b, 14, 40);
  WriteLe32(b, 18, uint32_t(w));
  WriteLe32(b, 22, uint32_t(h));
  WriteLe16(b, 26, 1);
  WriteLe16(b, 28, uint16_t(bits));
  WriteLe32(b, 34, uint32_t(stride * h));
  return b;
}

// A standard uncompressed BMP: 24-bit from `pixels` (top row first), or 8-bit
// with `palette` and indexes in `indexes`.
inline std::vector<uint8_t> MakeBmp24(int w, int h, const std::vector<Rgb>& pixels) {
  const int stride = ((w * 24 + 31) / 32) * 4;
  std::vector<uint8_t> b = BmpWithHeader(w, h, 24, 54, stride);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b.data() + 54 + size_t(h - 1 - y) * stride;
    for (int x = 0; x < w; ++x) {
      const Rgb& p = pixels[size_t(y) * w + x];
      row[x * 3] = p.b;
      row[x * 3 + 1] = p.g;
      row[x * 3 + 2] = p.r;
    }
  }
  return b;
}

inline std::vector<uint8_t> MakeBmp8(int w, int h, const std::vector<Rgb>& palette,
                                     const std::vector<uint8_t>& indexes) {
  const int stride = ((w * 8 + 31) / 32) * 4;
  const size_t offset = 54 + 256 * 4;
  std::vector<uint8_t> b = BmpWithHeader(w, h, 8, offset, stride);
  for (size_t i = 0; i < palette.size() && i < 256; ++i) {
    b[54 + i * 4] = palette[i].b;
    b[54 + i * 4 + 1] = palette[i].g;
    b[54 + i * 4 + 2] = palette[i].r;
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) b[offset + size_t(h - 1 - y) * stride + x] = indexes[size_t(y) * w + x];
  }
  return b;
}

// A 24-bit picture of one colour (grey unless told).
inline std::vector<uint8_t> MakeBmpFilled(int w, int h, Rgb colour = {0x80, 0x80, 0x80}) {
  return MakeBmp24(w, h, std::vector<Rgb>(size_t(w) * size_t(h), colour));
}

}  // namespace testsupport
