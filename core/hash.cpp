#include "core/hash.h"

uint32_t HashName(std::string_view name) {
  uint32_t h = 0x811C9DC5u;
  for (char c : name) {
    if (c == '\0') break;
    // Each byte is sign-extended, so 0x80..0xFF XOR as 0xFFFFFF80..0xFFFFFFFF.
    const int32_t widened = static_cast<int8_t>(c);
    h = (h ^ static_cast<uint32_t>(widened)) * 0x01000193u;
  }
  return h;
}
