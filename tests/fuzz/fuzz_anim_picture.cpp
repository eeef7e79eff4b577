// Animated-picture (".aff") records over arbitrary text, headless. A load,
// failed or not, keeps the picture it registered until Release, which gives
// every slot back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/data_files.h"
#include "display/display.h"
#include "frontend/anim_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ScopedGlobal<DataFiles> files;
  static ScopedGlobal<Display> display;
  const PictureList& pictures = GetPictureList();
  const int32_t registered = pictures.Count();
  AnimPicture anim;
  const bool loaded =
      anim.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size));
  for (int i = 0; i < 4; ++i) anim.Tick(1000);
  PictureRect rect;
  anim.GetCurrentRect(rect);
  // A slot the load names is one the registry holds, loaded or not.
  if (anim.PictureSlot() >= 0 && pictures.Get(anim.PictureSlot()) == nullptr) __builtin_trap();
  if (loaded && !anim.LastError().empty()) __builtin_trap();
  if (!loaded && anim.LastError().empty()) __builtin_trap();
  anim.Release();
  if (anim.PictureSlot() != -1 || anim.IsLoaded() || pictures.Count() != registered) __builtin_trap();
  return 0;
}
