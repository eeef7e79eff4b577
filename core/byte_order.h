#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

// Little-endian values of the stored formats (archives, pictures, glyph
// files, sounds, modules, map cells). Callers check the bounds first.
inline uint16_t ReadLe16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline uint16_t ReadLe16(std::span<const uint8_t> bytes, size_t at) { return ReadLe16(bytes.data() + at); }
inline uint32_t ReadLe32(std::span<const uint8_t> bytes, size_t at) { return ReadLe32(bytes.data() + at); }
