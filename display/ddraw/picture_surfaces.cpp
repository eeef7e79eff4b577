/*
 * Keeps one surface per picture slot, converted from the picture's 24-bit pixels into the current
 * format and keyed with magenta. Get remakes a surface lazily whenever its entry no longer matches
 * the picture in the slot. SetFormat empties every entry, so the next Get rebuilds in the new
 * format. IsTransparentAt reads the same surfaces, so the collision test sees the pixels the
 * screen shows.
 */
#include "display/ddraw/picture_surfaces.h"

#include <algorithm>

#include "display/ddraw/colour_match.h"

void PictureSurfaces::SetFormat(platform::SurfaceFormat format) {
  // An unchanged format keeps the surfaces already made.
  if (format == format_) return;
  ReleaseAll();
  format_ = format;
}

uint32_t PictureSurfaces::ColourKeyValue() const {
  return platform::Surface::MapRgb(format_, 255, 0, 255);
}

bool PictureSurfaces::IsCurrent(const Entry& entry, const Picture& picture) {
  // Both the Picture's address and its pixel buffer's address must match, so a reload that gives a
  // new object or buffer counts as stale.
  return entry.surface.IsValid() && entry.picture == &picture &&
         entry.pixels == picture.Pixels().Pixels().data() &&
         entry.surface.Width() == picture.Width() && entry.surface.Height() == picture.Height();
}

const platform::Surface* PictureSurfaces::Get(const PictureList& pictures, int32_t slot) {
  const Picture* picture = pictures.Get(slot);
  if (!picture) return nullptr;
  Entry& entry = entries_[slot];
  if (!IsCurrent(entry, *picture) && !Make(slot, *picture)) return nullptr;
  return &entry.surface;
}

bool PictureSurfaces::Make(int32_t slot, const Picture& picture) {
  if (slot < 0 || slot >= PictureList::kSlotCount) return false;
  Entry& entry = entries_[slot];
  // The entry is reset first: a failed make leaves it empty, and the next Get tries again.
  entry = Entry{};
  const Bitmap& bitmap = picture.Pixels();
  // Deliberate: the registry keeps every picture's 24-bit rows (top row first), so a surface can be remade.
  if (!bitmap.HasPixels() || bitmap.BitsPerPixel() != 24) return false;
  if (!entry.surface.Create(picture.Width(), picture.Height(), format_)) return false;
  // Only the overlap of the picture's size and the bitmap's size is copied.
  const int32_t w = std::min(picture.Width(), bitmap.Width());
  const int32_t h = std::min(picture.Height(), bitmap.Height());
  for (int32_t y = 0; y < h; ++y) {
    const auto row = bitmap.Row(y);
    for (int32_t x = 0; x < w; ++x) {
      // Each pixel is stored as blue, green, red bytes.
      const uint8_t b = row[x * 3], g = row[x * 3 + 1], r = row[x * 3 + 2];
      entry.surface.SetPixel(x, y, entry.surface.MapRgb(r, g, b));
    }
  }
  // In RGB565 the low bits are dropped, so a colour that maps to the same 16-bit value as magenta
  // also matches the key.
  SetColourKey(entry.surface, kMagenta);
  entry.picture = &picture;
  entry.pixels = bitmap.Pixels().data();
  return true;
}

void PictureSurfaces::Release(int32_t slot) {
  if (slot >= 0 && slot < PictureList::kSlotCount) entries_[slot] = Entry{};
}

void PictureSurfaces::ReleaseAll() {
  for (Entry& entry : entries_) entry = Entry{};
}

bool PictureSurfaces::IsTransparentAt(const PictureList& pictures, int32_t slot, int32_t x,
                                      int32_t y) {
  const platform::Surface* surface = Get(pictures, slot);
  if (!surface) return true;
  // A coordinate outside the surface yields kNoValue and counts as transparent.
  const uint32_t value = surface->PixelAt(x, y);
  return value == platform::Surface::kNoValue || value == surface->ColourKey();
}
