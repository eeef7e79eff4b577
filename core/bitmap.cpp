/*
 * Decodes uncompressed 4-, 8-, 16- and 24-bit BMP files, from memory or the data files, into
 * stored rows and a palette, checking every size against the file before allocating.
 * ConvertTo24Bit and FlipRows then reshape those rows in place, while Row, ToKeyedArgb and
 * SamePixels read them. A failing step records its reason in error_ and returns false.
 */
#include "core/bitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/allocation.h"
#include "core/byte_order.h"
#include "core/data_files.h"
#include "core/strings.h"

namespace {

// The info header starts at this offset, so its size field is read at 14 and the palette follows
// at 14 plus that size.
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER; larger versions extend it
constexpr uint32_t kUncompressed = 0;     // BI_RGB


// Rows padded to 4 bytes, as every BMP writer stores them.
int64_t StandardStride(int64_t width, int64_t bits) { return ((width * bits + 31) / 32) * 4; }

// Rows of an even number of pixels without further padding: some old writers
// store these, and the image size field is what tells them apart.
int64_t EvenWidthStride(int64_t width, int64_t bits) {
  // Width rounded up to even, then whole bytes: 5 pixels of 4 bits give 3 bytes, where
  // StandardStride gives 4.
  const int64_t even = (width + 1) & ~int64_t{1};
  return (even * bits + 7) / 8;
}

}  // namespace

// Freed first so that a failure before Decode also leaves the bitmap empty.
bool Bitmap::LoadBmp(std::string_view directory, std::string_view name) {
  Free();
  DataFiles* files = GlobalOrNull<DataFiles>();
  if (files == nullptr) return error_.Fail("no data files to load \"" + std::string(name) + "\" from");
  FileData file = files->LoadFile(directory, name);
  // The data files' own reason: not found, not unpacked, too large, not a regular file.
  if (!file) {
    // A generic reason is used when the data files left none.
    return error_.Fail(files->LastError().empty() ? "\"" + std::string(name) + "\" cannot be read" : files->LastError());
  }
  return Decode(file.Bytes());
}

// The previous picture and error are both dropped, so a failure leaves no stale pixels behind.
bool Bitmap::Decode(std::span<const uint8_t> file) {
  Free();
  error_.Clear();
  // At least 54 bytes: the 14-byte file header and a 40-byte info header.
  if (file.size() < kFileHeaderSize + kInfoHeaderSize) return error_.Fail("file too short for a BMP header");
  if (file[0] != 'B' || file[1] != 'M') return error_.Fail("not a BMP file (no \"BM\")");
  const uint64_t pixelOffset = ReadLe32(file, 10);
  const uint32_t headerSize = ReadLe32(file, 14);
  // Deliberate: a header shorter than BITMAPINFOHEADER would be read as one, so it is refused.
  if (headerSize < kInfoHeaderSize) return error_.Fail("unsupported BMP header version");
  // Read as signed, so a height stored as negative, as top-down files mark it, fails the positive
  // check below.
  const int32_t width = static_cast<int32_t>(ReadLe32(file, 18));
  const int32_t height = static_cast<int32_t>(ReadLe32(file, 22));
  const uint16_t planes = ReadLe16(file, 26);
  const uint16_t bits = ReadLe16(file, 28);
  const uint32_t compression = ReadLe32(file, 30);
  const uint64_t imageSize = ReadLe32(file, 34);
  const uint32_t coloursUsed = ReadLe32(file, 46);

  // Deliberate: a size of 0 or below, or above the limits, is refused before anything is allocated for it.
  if (width <= 0 || height <= 0) return error_.Fail("width and height must be positive");
  if (width > kMaxDimension || height > kMaxDimension) return error_.Fail("picture too large");
  // Multiplied in 64 bits: 8000 x 3000 is 24,000,000, refused though both sides are under
  // kMaxDimension, while 4096 x 4096 just passes.
  if (int64_t{width} * height > kMaxPixels) {
    return error_.Fail("picture of " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels is above the limit of " + std::to_string(kMaxPixels) + " pixels");
  }
  if (bits != 4 && bits != 8 && bits != 16 && bits != 24) {
    return error_.Fail("unsupported bit depth (4, 8, 16 or 24 accepted)");
  }
  // Deliberate: compressed pixels would be drawn as noise, so such a file is refused.
  if (compression != kUncompressed) return error_.Fail("compressed BMP files are not supported");

  // Deliberate: the palette is read after the header, whatever its size, with the colours-used count (0: all).
  std::vector<uint8_t> palette;
  if (bits <= 8) {
    const uint32_t maxColours = 1u << bits;
    // For 8 bits a count of 0 or 300 reads 256 entries, and a count of 20 reads 20.
    const uint32_t colours = (coloursUsed == 0 || coloursUsed > maxColours) ? maxColours : coloursUsed;
    const uint64_t paletteAt = kFileHeaderSize + uint64_t{headerSize};
    // Only the entries actually read must fit in the file.
    if (paletteAt + uint64_t{colours} * 4 > file.size()) return error_.Fail("palette runs past the end of the file");
    // Sized for every possible index and zero-filled, so any index a pixel holds in ConvertTo24Bit
    // finds an entry, black when unlisted.
    palette.assign(size_t{maxColours} * 4, 0);
    for (uint32_t i = 0; i < colours; ++i) {
      const size_t at = static_cast<size_t>(paletteAt) + i * 4;
      palette[i * 4 + 0] = file[at + 2];  // red
      palette[i * 4 + 1] = file[at + 1];  // green
      palette[i * 4 + 2] = file[at + 0];  // blue
      palette[i * 4 + 3] = 4;
    }
  }

  int64_t stride = StandardStride(width, bits);
  // An image size of 0 trusts the standard stride. Example, width 5, 4 bits, height 10: 40 keeps
  // the standard stride of 4, 30 picks the even stride of 3, 60 picks twice it, 6; anything else
  // is refused.
  if (imageSize != 0 && static_cast<uint64_t>(stride * height) != imageSize) {
    const int64_t even = EvenWidthStride(width, bits);
    if (static_cast<uint64_t>(even * height) == imageSize) {
      stride = even;
    } else if (bits == 4 && static_cast<uint64_t>(2 * even * height) == imageSize) {
      stride = 2 * even;
    } else {
      return error_.Fail("image size does not match the rows");
    }
  }
  const uint64_t dataSize = static_cast<uint64_t>(stride) * static_cast<uint64_t>(height);
  // The offset is tested first, so the subtraction cannot wrap.
  if (pixelOffset > file.size() || dataSize > file.size() - pixelOffset) {
    return error_.Fail("pixel data runs past the end of the file");
  }

  // One extra zero byte past the data, as Pixels promises.
  if (!platform::TryAllocating([&] { pixels_.assign(static_cast<size_t>(dataSize) + 1, 0); })) {
    pixels_ = {};
    return error_.Fail("no memory for the pixels of a " + std::to_string(width) + " x " +
                       std::to_string(height) + " picture");
  }
  std::memcpy(pixels_.data(), file.data() + pixelOffset, static_cast<size_t>(dataSize));
  // Members are set only after every check and allocation has passed.
  palette_ = std::move(palette);
  width_ = width;
  height_ = height;
  stride_ = static_cast<int32_t>(stride);
  bitsPerPixel_ = bits;
  planes_ = planes;
  return true;
}

// Rows as held: after LoadBmp, row 0 is the file's first stored row, the bottom one.
std::span<const uint8_t> Bitmap::Row(int32_t y) const {
  if (y < 0 || y >= height_ || pixels_.empty()) return {};
  return std::span<const uint8_t>(pixels_).subspan(size_t(y) * size_t(stride_), size_t(stride_));
}

// Only 24-bit rows, whose bytes per pixel are blue, green, red; other depths give an empty vector.
std::vector<uint32_t> Bitmap::ToKeyedArgb() const {
  if (bitsPerPixel_ != 24) return {};
  const int32_t w = width_, h = height_;
  std::vector<uint32_t> argb;
  if (!platform::TryAllocating([&] { argb.resize(static_cast<size_t>(w) * static_cast<size_t>(h)); })) return {};
  for (int32_t y = 0; y < h; ++y) {
    const auto row = Row(y);
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t b = row[static_cast<size_t>(x) * 3], g = row[static_cast<size_t>(x) * 3 + 1],
                    r = row[static_cast<size_t>(x) * 3 + 2];
      // (255, 0, 255) becomes 0x00FF00FF, while (255, 0, 254) becomes 0xFFFF00FE.
      const bool key = r == 255 && g == 0 && b == 255;
      argb[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
          (key ? 0u : 0xff000000u) | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
    }
  }
  return argb;
}

// No pixels gives false without an error text; 24 bits returns true with nothing copied.
bool Bitmap::ConvertTo24Bit() {
  if (pixels_.empty()) return false;
  if (bitsPerPixel_ == 24) return true;
  // Rows lose their 4-byte padding: width 5 gives 15 bytes, not 16.
  const size_t outStride = size_t(width_) * 3;
  std::vector<uint8_t> out;
  if (!platform::TryAllocating([&] { out.assign(outStride * size_t(height_) + 1, 0); })) {
    return error_.Fail("no memory to turn a " + std::to_string(width_) + " x " + std::to_string(height_) +
                       " picture into 24 bits");
  }
  for (int32_t y = 0; y < height_; ++y) {
    const uint8_t* src = pixels_.data() + size_t(y) * size_t(stride_);
    uint8_t* dst = out.data() + size_t(y) * outStride;
    for (int32_t x = 0; x < width_; ++x, dst += 3) {
      if (bitsPerPixel_ == 16) {
        // 5 bits each of red, green, blue, widened by repeating the top bits.
        const uint16_t v = ReadLe16(src + x * 2);
        // The top bit is ignored; 651 to 653 widen 31 to 255 and 16 to 132.
        const uint8_t r5 = (v >> 10) & 31, g5 = (v >> 5) & 31, b5 = v & 31;
        dst[0] = static_cast<uint8_t>((b5 << 3) | (b5 >> 2));
        dst[1] = static_cast<uint8_t>((g5 << 3) | (g5 >> 2));
        dst[2] = static_cast<uint8_t>((r5 << 3) | (r5 >> 2));
        continue;
      }
      uint8_t index;
      if (bitsPerPixel_ == 8) {
        index = src[x];
      } else {  // 4 bits: the high nibble is the left pixel
        // Two pixels per byte: x = 3 is the low nibble of byte 1.
        const uint8_t byte = src[x / 2];
        index = (x % 2 == 0) ? (byte >> 4) : (byte & 15);
      }
      // Palette entries are red, green, blue and are written out as blue, green, red to match the
      // 24-bit rows.
      const uint8_t* entry = palette_.data() + size_t(index) * 4;
      dst[0] = entry[2];  // blue
      dst[1] = entry[1];  // green
      dst[2] = entry[0];  // red
    }
  }
  pixels_ = std::move(out);
  palette_.clear();
  bitsPerPixel_ = 24;
  stride_ = static_cast<int32_t>(outStride);
  return true;
}

// False without an error text when there is nothing to flip; the rows are swapped pairwise through
// one row of scratch, and with an odd height the middle row stays.
bool Bitmap::FlipRows() {
  if (pixels_.empty() || stride_ == 0 || height_ == 0) return false;
  std::vector<uint8_t> row;
  if (!platform::TryAllocating([&] { row.resize(static_cast<size_t>(stride_)); })) return error_.Fail("no memory to turn the rows");
  for (int32_t top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = pixels_.data() + size_t(top) * size_t(stride_);
    uint8_t* b = pixels_.data() + size_t(bottom) * size_t(stride_);
    std::memcpy(row.data(), a, row.size());
    std::memcpy(a, b, row.size());
    std::memcpy(b, row.data(), row.size());
  }
  return true;
}

// error_ is kept, so LastError still explains a failure after the bitmap is emptied.
void Bitmap::Free() {
  palette_.clear();
  pixels_.clear();
  height_ = width_ = stride_ = bitsPerPixel_ = planes_ = 0;
}

// "title" becomes "data\title.bmp" and "title.png" becomes "data\title.png".
std::string PictureFilePath(std::string_view file) {
  std::string path = "data\\" + std::string(file);
  if (file.find('.') == std::string_view::npos) path += ".bmp";
  return path;
}

bool SamePictureFile(std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (!StrEqualNoCase(a, b)) return false;
  const DataFiles* files = GlobalOrNull<DataFiles>();
  // Without data files to ask, names equal but for case count as one.
  if (files == nullptr) return true;
  const std::string sourceA = files->SourceOf("", PictureFilePath(a));
  const std::string sourceB = files->SourceOf("", PictureFilePath(b));
  // When either source is unknown, the names are taken as one picture.
  return sourceA.empty() || sourceB.empty() || sourceA == sourceB;
}

// Stride and depth are compared too, so one image held in 8 and in 24 bits gives false.
bool SamePixels(const Bitmap& a, const Bitmap& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() && a.Stride() == b.Stride() &&
         a.BitsPerPixel() == b.BitsPerPixel() && std::ranges::equal(a.Pixels(), b.Pixels());
}
