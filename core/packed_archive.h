#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/file_handle.h"

// One entry of the packed archive's table, exactly as stored.
struct PackedEntry {
  uint32_t nameHash = 0;      // HashName of the lower-case path with "/" separators
  uint32_t storedSize = 0;    // bytes in the file
  uint32_t unpackedSize = 0;  // bytes after inflating
  uint32_t dataOffset = 0;
};

// The packed archive "data1.qor": a header, stored entries and a table of
// hashed entries (little-endian):
//   0 "QORA"  4 version 1  8 cipher flag word (low byte)  12 entry count (not 0)
//   16 table offset; the table holds count x {hash, stored, unpacked, offset}.
class PackedArchive {
 public:
  static constexpr uint32_t kHeaderSize = 20;
  static constexpr uint32_t kEntrySize = 16;
  static constexpr uint32_t kVersion = 1;
  static constexpr uint32_t kMaxNameLength = 63;  // longer names are never found
  static constexpr char kTag[4] = {'Q', 'O', 'R', 'A'};

  bool Open(std::string_view path);
  bool OpenMemory(std::vector<uint8_t> bytes);
  void Close();
  bool IsOpen() const { return !entries_.empty(); }
  bool Enciphered() const { return enciphered_; }
  uint32_t EntryCount() const { return static_cast<uint32_t>(entries_.size()); }
  const std::vector<PackedEntry>& Entries() const { return entries_; }

  // The first entry whose hash matches the path (lower-cased, "\" as "/"); null when absent.
  const PackedEntry* Find(std::string_view path) const;
  // Whether the entry's stored bytes lie inside the archive.
  bool Holds(const PackedEntry& entry) const;
  // The stored bytes of the path's entry; false when absent or unreadable.
  bool ReadEntry(std::string_view path, std::vector<uint8_t>& stored, uint32_t& storedSize,
                 uint32_t& unpackedSize);

  // The key of a lookup: lower case (ASCII) with "/" separators; false for
  // a path longer than kMaxNameLength.
  static bool LookupHash(std::string_view path, uint32_t& hash);

 private:
  bool ReadTable();

  ByteSource source_;
  std::vector<PackedEntry> entries_;
  bool enciphered_ = false;
};
