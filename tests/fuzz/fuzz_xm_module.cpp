// The XM module loader over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "audio/xm_module.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  XmModule module;
  XmModuleLoader loader;
  loader.Parse(std::span<const uint8_t>(data, size), module);
  return 0;
}
