#include "display/window_icon.h"

#include <string>
#include <vector>

#include "core/bitmap.h"
#include "platform/window.h"

void LoadWindowIcon(platform::Window& window, int32_t iconResource) {
  if (iconResource == 0) return;
  Bitmap bitmap;
  if (!bitmap.LoadBmp("", "data\\icon" + std::to_string(iconResource) + ".bmp")) return;
  bitmap.ConvertTo24Bit();
  bitmap.FlipRows();
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  std::vector<uint32_t> argb(size_t(w) * size_t(h));
  for (int32_t y = 0; y < h; ++y) {
    const auto row = bitmap.Row(y);
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t b = row[x * 3], g = row[x * 3 + 1], r = row[x * 3 + 2];
      const bool key = r == 255 && g == 0 && b == 255;
      argb[size_t(y) * w + x] = (key ? 0u : 0xff000000u) | (r << 16) | (g << 8) | b;
    }
  }
  window.SetIcon(argb, w, h);
}
