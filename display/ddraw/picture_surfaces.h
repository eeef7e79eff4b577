#pragma once
#include <array>
#include <cstdint>

#include "display/picture_list.h"
#include "platform/surface.h"

// The surface copies of the registered pictures: one per slot of the
// PictureList, in the screen's format, keyed with magenta. A surface is made
// from the picture's decoded pixels the first time it is asked for and made
// again when the slot holds another load of a picture. The surface is
// software memory, so it also serves as the kept pixels of the collision test.
class PictureSurfaces {
 public:
  // Drops every surface when the format changes.
  void SetFormat(platform::SurfaceFormat format);
  platform::SurfaceFormat Format() const { return format_; }
  // Magenta in the screen's format: the value kept transparent pixels have.
  uint32_t ColourKeyValue() const;

  // The surface of the picture in `slot`; null for an empty slot, a picture
  // without pixels or a surface that cannot be made.
  const platform::Surface* Get(const PictureList& pictures, int32_t slot);
  // Makes the slot's surface now (the registry has just loaded the picture).
  bool Make(int32_t slot, const Picture& picture);
  void Release(int32_t slot);
  void ReleaseAll();

  // A kept pixel of the picture in `slot` is the colour key, or outside it.
  bool IsTransparentAt(const PictureList& pictures, int32_t slot, int32_t x, int32_t y);

 private:
  struct Entry {
    const Picture* picture = nullptr;     // the load the surface was made from
    const uint8_t* pixels = nullptr;
    platform::Surface surface;
  };
  static bool IsCurrent(const Entry& entry, const Picture& picture);

  std::array<Entry, PictureList::kSlotCount> entries_;
  platform::SurfaceFormat format_ = platform::SurfaceFormat::kRgb565;
};
