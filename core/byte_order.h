#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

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

// The writing side: into place (the caller sized the buffer) or appended.
inline void WriteLe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

inline void WriteLe32(uint8_t* p, uint32_t v) {
  WriteLe16(p, v & 0xFFFF);
  WriteLe16(p + 2, v >> 16);
}

inline void WriteLe16(std::span<uint8_t> bytes, size_t at, uint32_t v) { WriteLe16(bytes.data() + at, v); }
inline void WriteLe32(std::span<uint8_t> bytes, size_t at, uint32_t v) { WriteLe32(bytes.data() + at, v); }

inline void AppendLe16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void AppendLe32(std::vector<uint8_t>& out, uint32_t v) {
  AppendLe16(out, v & 0xFFFF);
  AppendLe16(out, v >> 16);
}
