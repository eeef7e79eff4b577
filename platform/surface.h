#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// Pixel formats of the software surfaces: the value of a pixel as the surface
// holds it in memory (little-endian, native order).
enum class SurfaceFormat : int32_t {
  kRgb565 = 16,    // 5 bits red, 6 green, 5 blue
  kXrgb8888 = 32,  // 8 bits each, the top byte unused (written 0)
};

// Left and top inclusive, right and bottom exclusive.
struct SurfaceRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool IsEmpty() const { return right <= left || bottom <= top; }
};

// What a lock hands out: the surface memory, rows `pitch` bytes apart.
struct SurfaceLock {
  uint8_t* pixels = nullptr;
  int32_t pitch = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bytesPerPixel = 0;
};

// A software surface: width x height pixels of one format, an optional
// source colour key, clipped fills and blits, and a lock for direct writes.
// While locked it refuses fills and blits (to it and from it), as the video
// surfaces it stands in for did.
class Surface {
 public:
  static constexpr int32_t kMaxDimension = 16384;
  static constexpr uint32_t kNoValue = 0xffffffff;  // never a pixel of either format

  bool Create(int32_t width, int32_t height, SurfaceFormat format);
  void Release();
  bool IsValid() const { return width_ > 0; }

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t Pitch() const { return pitch_; }
  SurfaceFormat Format() const { return format_; }
  int32_t BitsPerPixel() const { return static_cast<int32_t>(format_); }
  int32_t BytesPerPixel() const { return BitsPerPixel() / 8; }

  // The surface value of a colour (low bits dropped) and back (narrow
  // channels widened by repeating their top bits, so 31 and 63 give 255).
  uint32_t MapRgb(uint8_t red, uint8_t green, uint8_t blue) const;
  void UnmapRgb(uint32_t value, uint8_t& red, uint8_t& green, uint8_t& blue) const;
  static uint32_t MapRgb(SurfaceFormat format, uint8_t red, uint8_t green, uint8_t blue);
  static void UnmapRgb(SurfaceFormat format, uint32_t value, uint8_t& red, uint8_t& green,
                       uint8_t& blue);

  // Source pixels equal to the key are skipped by keyed blits.
  void SetColourKey(uint32_t value);
  void ClearColourKey() { hasColourKey_ = false; }
  bool HasColourKey() const { return hasColourKey_; }
  uint32_t ColourKey() const { return colourKey_; }

  // kNoValue outside the surface.
  uint32_t PixelAt(int32_t x, int32_t y) const;
  bool SetPixel(int32_t x, int32_t y, uint32_t value);

  // Fills the rectangle (the whole surface when none), clipped to the surface.
  // False only when the surface is empty or locked; nothing left to fill is true.
  bool Fill(const SurfaceRect* rect, uint32_t value);
  // Copies `source` of `from` to (x, y), clipped to both surfaces; with
  // `keyed`, pixels equal to the source's colour key are left out. The two
  // surfaces must be distinct, valid, unlocked and of one format.
  bool Blit(int32_t x, int32_t y, const Surface& from, const SurfaceRect& source, bool keyed);

  bool Lock(SurfaceLock& lock);
  bool Unlock();
  bool IsLocked() const { return locked_; }

  // The pixel memory, Pitch() x Height() bytes (for presenting and copies).
  std::span<const uint8_t> Bytes() const { return pixels_; }

 private:
  uint32_t Read(const uint8_t* at) const;
  void Write(uint8_t* at, uint32_t value) const;
  uint32_t ColourBits() const;
  size_t Offset(int32_t x, int32_t y) const;

  std::vector<uint8_t> pixels_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t pitch_ = 0;
  SurfaceFormat format_ = SurfaceFormat::kRgb565;
  uint32_t colourKey_ = 0;
  bool hasColourKey_ = false;
  bool locked_ = false;
};

}  // namespace platform
