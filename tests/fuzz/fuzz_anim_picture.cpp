// Animated-picture (".aff") records over arbitrary text, headless.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/data_files.h"
#include "display/display.h"
#include "frontend/anim_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ScopedGlobal<DataFiles> files;
  static ScopedGlobal<Display> display;
  AnimPicture anim;
  const bool loaded =
      anim.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size));
  for (int i = 0; i < 4; ++i) anim.Tick(1000);
  PictureRect rect;
  anim.GetCurrentRect(rect);
  if (!loaded && (anim.IsLoaded() || anim.PictureSlot() != -1)) __builtin_trap();
  return 0;
}
