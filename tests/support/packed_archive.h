#pragma once
// A packed data archive built in memory: the header, each entry's zlib data
// (not enciphered), then the entry table.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/byte_order.h"
#include "core/hash.h"

namespace testsupport {

// Entries as (name as the archive stores it, e.g. "data/tiles.bmp", bytes).
inline std::vector<uint8_t> PackedArchiveOf(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
  std::vector<uint8_t> out = {'Q', 'O', 'R', 'A'};
  for (uint32_t v : {1u, 0u, static_cast<uint32_t>(entries.size()), 0u}) AppendLe32(out, v);  // table offset later
  std::vector<uint8_t> table;
  for (const auto& [name, bytes] : entries) {
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<uint8_t> stored(length);
    compress(stored.data(), &length, bytes.data(), static_cast<uLong>(bytes.size()));
    stored.resize(length);
    for (uint32_t v : {HashName(name), static_cast<uint32_t>(stored.size()), static_cast<uint32_t>(bytes.size()),
                       static_cast<uint32_t>(out.size())}) {
      AppendLe32(table, v);
    }
    out.insert(out.end(), stored.begin(), stored.end());
  }
  WriteLe32(out, 16, static_cast<uint32_t>(out.size()));
  out.insert(out.end(), table.begin(), table.end());
  return out;
}

inline std::vector<uint8_t> PackedArchiveOf(const std::string& name, const std::string& text) {
  return PackedArchiveOf({{name, std::vector<uint8_t>(text.begin(), text.end())}});
}

}  // namespace testsupport
