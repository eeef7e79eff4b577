/*
 * Sets a window's icon from a numbered data bitmap; resource 0 is skipped.
 */
#include "display/window_icon.h"

#include <string>
#include <vector>

#include "core/bitmap.h"
#include "platform/window.h"

void LoadWindowIcon(platform::Window& window, int32_t iconResource) {
  if (iconResource == 0) return;
  Bitmap bitmap;
  if (!bitmap.LoadBmp("", "data\\icon" + std::to_string(iconResource) + ".bmp")) return;
  // If any step fails, the window's icon is left unchanged.
  if (!bitmap.ConvertTo24Bit() || !bitmap.FlipRows()) return;
  window.SetIcon(bitmap.ToKeyedArgb(), bitmap.Width(), bitmap.Height());
}
