#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/load_error.h"

// A decoded BMP picture. After LoadBmp the pixels are the file's rows as
// stored (bottom-up, `stride` bytes each); ConvertTo24Bit and FlipRows turn
// them into the 24-bit top-down blue-green-red rows the registry keeps.
class Bitmap {
 public:
  static constexpr int32_t kMaxDimension = 16384;  // either side, in pixels
  // The most pixels one picture may hold, well above the data set's largest
  // (1024 x 1536): a bigger one is refused before anything is allocated for it.
  static constexpr int64_t kMaxPixels = int64_t{4096} * 4096;

  // "directory\name" through DataFiles::LoadFile (archive or loose file).
  bool LoadBmp(std::string_view directory, std::string_view name);
  // Decodes a whole BMP file held in memory. On failure the bitmap is empty
  // and LastError() says why the file was refused.
  bool Decode(std::span<const uint8_t> file);
  const std::string& LastError() const { return error_.Text(); }

  // 4-, 8- and 16-bit pixels become 24-bit rows of width x 3 bytes; false,
  // the bitmap unchanged, when the memory for them cannot be had.
  bool ConvertTo24Bit();
  // Reverses the row order in place.
  bool FlipRows();
  void Free();

  bool HasPixels() const { return !pixels_.empty(); }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t Stride() const { return stride_; }
  int32_t BitsPerPixel() const { return bitsPerPixel_; }
  int32_t Planes() const { return planes_; }
  // Entries red, green, blue, 4 (4- and 8-bit pictures only).
  std::span<const uint8_t> Palette() const { return palette_; }
  // The pixel rows; one byte longer than the pixel data, that byte 0.
  std::span<const uint8_t> Pixels() const { return pixels_; }
  std::span<uint8_t> MutablePixels() { return pixels_; }
  // Row `y` of the rows as they are now held.
  std::span<const uint8_t> Row(int32_t y) const;
  // The 24-bit rows as 32-bit ARGB, one pixel after another; the colour key
  // (255, 0, 255) becomes fully transparent. Empty when the memory for them
  // cannot be had.
  std::vector<uint32_t> ToKeyedArgb() const;

 private:
  std::vector<uint8_t> palette_;
  std::vector<uint8_t> pixels_;
  int32_t height_ = 0;
  int32_t width_ = 0;
  int32_t stride_ = 0;
  int32_t bitsPerPixel_ = 0;
  int32_t planes_ = 0;
  LoadError error_;
};

// The picture registries' file rule: "data\" before the name, and ".bmp" after
// it when it has no dot.
std::string PictureFilePath(std::string_view file);
// Whether two picture file names give one picture: the same name, or names
// equal but for letter case that the data files resolve to the same file
// (where they cannot tell, names equal but for case are one). Two loose
// files whose names differ only in case are two pictures.
bool SamePictureFile(std::string_view a, std::string_view b);
// The same size, depth and pixel bytes.
bool SamePixels(const Bitmap& a, const Bitmap& b);
