/*
 * Keeps a picture of one of two formats in a byte vector whose rows are padded to 4 bytes, and
 * reaches every pixel through Offset plus the format's Read and Write, which copy 2 or 4 bytes
 * with memcpy so a row's alignment never matters. Create sets the format, pitch and zeroed buffer;
 * Release empties them, so IsValid stays false until the next good Create. Fill and Blit clip
 * before touching memory and refuse while the lock flag is set. Lock only hands out the buffer and
 * sets that flag, and Unlock clears it.
 */
#include "platform/surface.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Widens an n-bit channel to 8 bits by repeating its top bits.
uint8_t Widen(uint32_t value, int bits) {
  // Only called with 5 and 6 bits. For 31 in 5 bits, v is 248, v >> 5 is 7 and 248 | 7 gives 255;
  // for 63 in 6 bits, 252 | 3 gives 255; 0 stays 0.
  const uint32_t v = value << (8 - bits);
  return static_cast<uint8_t>(v | (v >> bits));
}

}  // namespace

bool Surface::Create(int32_t width, int32_t height, SurfaceFormat format) {
  // Released first, so a Create that fails leaves an empty surface and not the old picture.
  Release();
  // The limit keeps the row arithmetic small: at most 16384 x 4 = 65536 bytes per row, and a
  // buffer of at most 1 GiB.
  if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension) return false;
  if (format != SurfaceFormat::kRgb565 && format != SurfaceFormat::kXrgb8888) return false;
  format_ = format;
  // Rows start on 4-byte boundaries, as video surfaces' rows did.
  pitch_ = (width * BytesPerPixel() + 3) & ~3;
  // Padding bytes start at 0 with the rest. A width of 3 in RGB565 is 6 bytes, rounded to a pitch
  // of 8, so the buffer holds 8 x height bytes.
  pixels_.assign(static_cast<size_t>(pitch_) * static_cast<size_t>(height), 0);
  width_ = width;
  height_ = height;
  return true;
}

void Surface::Release() {
  pixels_.clear();
  // clear alone keeps the capacity; shrink_to_fit asks for the memory back as well.
  pixels_.shrink_to_fit();
  width_ = height_ = pitch_ = 0;
  // A surface made again starts without a key and unlocked.
  hasColourKey_ = false;
  colourKey_ = 0;
  locked_ = false;
}

uint32_t Surface::MapRgb(SurfaceFormat format, uint8_t red, uint8_t green, uint8_t blue) {
  if (format == SurfaceFormat::kRgb565) {
    // Keeps the top 5, 6 and 5 bits: (255, 128, 8) gives 0xF800 | 0x400 | 1 = 0xFC01.
    return (uint32_t(red >> 3) << 11) | (uint32_t(green >> 2) << 5) | uint32_t(blue >> 3);
  }
  return (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue;
}

void Surface::UnmapRgb(SurfaceFormat format, uint32_t value, uint8_t& red, uint8_t& green,
                       uint8_t& blue) {
  if (format == SurfaceFormat::kRgb565) {
    // 0xFC01 comes back as (255, 130, 8): green 32 widens to 128 | 2 and blue 1 to 8, so the
    // dropped low bits are not recovered.
    red = Widen((value >> 11) & 0x1f, 5);
    green = Widen((value >> 5) & 0x3f, 6);
    blue = Widen(value & 0x1f, 5);
    return;
  }
  // The top byte of an XRGB value is dropped by the casts.
  red = static_cast<uint8_t>(value >> 16);
  green = static_cast<uint8_t>(value >> 8);
  blue = static_cast<uint8_t>(value);
}

uint32_t Surface::MapRgb(uint8_t red, uint8_t green, uint8_t blue) const {
  return MapRgb(format_, red, green, blue);
}

void Surface::UnmapRgb(uint32_t value, uint8_t& red, uint8_t& green, uint8_t& blue) const {
  UnmapRgb(format_, value, red, green, blue);
}

uint32_t Surface::ColourBits() const {
  // Blit masks the colour key with this, so a key set with stray high bits still equals the pixels
  // that Read returns.
  return format_ == SurfaceFormat::kRgb565 ? 0xffffu : 0xffffffu;
}

void Surface::SetColourKey(uint32_t value) {
  colourKey_ = value;
  hasColourKey_ = true;
}

uint32_t Surface::Read(const uint8_t* at) const {
  if (format_ == SurfaceFormat::kRgb565) {
    uint16_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
  }
  uint32_t v;
  std::memcpy(&v, at, sizeof v);
  return v & 0xffffffu;  // the unused byte may hold anything a lock wrote
}

// An RGB565 write keeps only the low 16 bits of value; an XRGB write stores a top byte of 0.
void Surface::Write(uint8_t* at, uint32_t value) const {
  if (format_ == SurfaceFormat::kRgb565) {
    const uint16_t v = static_cast<uint16_t>(value);
    std::memcpy(at, &v, sizeof v);
    return;
  }
  const uint32_t v = value & 0xffffffu;
  std::memcpy(at, &v, sizeof v);
}

// Does no bounds check; each caller clips or checks x and y first. The sums are done in size_t.
size_t Surface::Offset(int32_t x, int32_t y) const {
  return static_cast<size_t>(y) * static_cast<size_t>(pitch_) +
         static_cast<size_t>(x) * static_cast<size_t>(BytesPerPixel());
}

uint32_t Surface::PixelAt(int32_t x, int32_t y) const {
  // Read never returns more than 0xffffff, so kNoValue cannot be mistaken for a pixel.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kNoValue;
  return Read(pixels_.data() + Offset(x, y));
}

bool Surface::SetPixel(int32_t x, int32_t y, uint32_t value) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  Write(pixels_.data() + Offset(x, y), value);
  return true;
}

bool Surface::Fill(const SurfaceRect* rect, uint32_t value) {
  if (!IsValid() || locked_) return false;
  // For example, {-5, 2, 10, 4} on an 8 x 8 surface clips to {0, 2, 8, 4}: two rows of eight
  // pixels.
  SurfaceRect r = rect ? *rect : SurfaceRect{0, 0, width_, height_};
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, width_);
  r.bottom = std::min(r.bottom, height_);
  if (r.IsEmpty()) return true;
  const int32_t bpp = BytesPerPixel();
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint8_t* at = pixels_.data() + Offset(r.left, y);
    // Pixel by pixel, because a value is 2 or 4 bytes and memset only repeats one byte.
    for (int32_t x = r.left; x < r.right; ++x, at += bpp) Write(at, value);
  }
  return true;
}

bool Surface::Blit(int32_t x, int32_t y, const Surface& from, const SurfaceRect& source,
                   bool keyed) {
  // Pixels are copied raw, so both surfaces must share a format; a blit from a surface onto itself
  // is refused.
  if (&from == this || !IsValid() || !from.IsValid() || locked_ || from.locked_ ||
      from.format_ != format_) {
    return false;
  }
  // Clip in 64 bits: positions and rectangles come from data files.
  int64_t left = source.left, top = source.top, right = source.right, bottom = source.bottom;
  int64_t dx = x, dy = y;
  // Shifting the destination by the same amount keeps each source pixel at its place in the
  // destination.
  if (left < 0) { dx -= left; left = 0; }
  if (top < 0) { dy -= top; top = 0; }
  right = std::min<int64_t>(right, from.width_);
  bottom = std::min<int64_t>(bottom, from.height_);
  if (dx < 0) { left -= dx; dx = 0; }
  if (dy < 0) { top -= dy; dy = 0; }
  // For example, source {-3, 0, 10, 10} from 8 x 8 at (5, 0) on a 10 x 10 surface gives dx 8, left
  // 0 and right min(8, 0 + 2) = 2: two columns land at x 8 and 9.
  right = std::min<int64_t>(right, left + (width_ - dx));
  bottom = std::min<int64_t>(bottom, top + (height_ - dy));
  // Nothing left after clipping is still true, as in Fill.
  if (right <= left || bottom <= top) return true;

  const int32_t bpp = BytesPerPixel();
  const int32_t w = static_cast<int32_t>(right - left);
  // A keyed blit from a surface without a key copies every pixel.
  const bool useKey = keyed && from.hasColourKey_;
  const uint32_t key = from.colourKey_ & ColourBits();
  for (int64_t row = top; row < bottom; ++row) {
    const uint8_t* src = from.pixels_.data() + static_cast<size_t>(row) * from.pitch_ +
                         static_cast<size_t>(left) * bpp;
    // The destination row follows the source row's distance from top.
    uint8_t* dst = pixels_.data() + static_cast<size_t>(dy + row - top) * pitch_ +
                   static_cast<size_t>(dx) * bpp;
    if (!useKey) {
      std::memcpy(dst, src, static_cast<size_t>(w) * bpp);
      continue;
    }
    for (int32_t i = 0; i < w; ++i, src += bpp, dst += bpp) {
      // Read masks the unused XRGB byte, so only colour bits are compared with the key.
      const uint32_t v = Read(src);
      if (v != key) Write(dst, v);
    }
  }
  return true;
}

bool Surface::Lock(SurfaceLock& lock) {
  // No nesting: a second Lock fails until Unlock.
  if (!IsValid() || locked_) return false;
  locked_ = true;
  lock.pixels = pixels_.data();
  lock.pitch = pitch_;
  lock.width = width_;
  lock.height = height_;
  lock.bytesPerPixel = BytesPerPixel();
  return true;
}

bool Surface::Unlock() {
  if (!locked_) return false;
  locked_ = false;
  return true;
}

}  // namespace platform
