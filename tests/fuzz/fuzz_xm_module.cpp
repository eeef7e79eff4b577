// The XM module loader over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "audio/xm_module.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  XmModule module;
  std::string error;
  ParseXmModule(std::span<const uint8_t>(data, size), module, error);
  return 0;
}
