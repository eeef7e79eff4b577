/*
 * Opens a packed archive from a file or from memory, checks its header and reads its entry table,
 * then returns entries' stored bytes by path. Open and OpenMemory both Close first and then call
 * ReadTable, which closes again on any failure, so a failed open always leaves no entries and
 * IsOpen false. Lookups hash the lower-cased, "/"-separated path and scan the table for the first
 * equal hash. ReadEntry checks that the entry's range lies inside the source before allocating,
 * and returns the bytes exactly as stored, with both sizes from the table.
 */
#include "core/packed_archive.h"

#include <cstring>
#include <string>

#include "core/byte_order.h"
#include "core/hash.h"
#include "platform/allocation.h"

bool PackedArchive::Open(std::string_view path) {
  Close();
  if (!source_.OpenFile(path)) return false;
  return ReadTable();
}

bool PackedArchive::OpenMemory(std::vector<uint8_t> bytes) {
  Close();
  source_.OpenMemory(std::move(bytes));
  return ReadTable();
}

void PackedArchive::Close() {
  source_.Close();
  entries_.clear();
  // clear alone keeps the vector's capacity; shrink_to_fit gives the table's memory back between
  // archives.
  entries_.shrink_to_fit();
  enciphered_ = false;
}

bool PackedArchive::ReadTable() {
  const uint64_t fileSize = source_.Size();
  uint8_t header[kHeaderSize];
  if (!source_.ReadAt(0, header) || std::memcmp(header, kTag, 4) != 0 ||
      ReadLe32(header + 4) != kVersion) {
    Close();
    return false;
  }
  // Only the low byte counts: a flag word of 0x100 reads as not enciphered.
  const bool enciphered = (ReadLe32(header + 8) & 0xFFu) != 0;
  // Count and offset are widened to 64 bits so the range check below cannot wrap: even 0xFFFFFFFF
  // entries of 16 bytes plus a 0xFFFFFFFF offset stay below 2^37.
  const uint64_t count = ReadLe32(header + 12);
  const uint64_t tableOffset = ReadLe32(header + 16);
  // The whole table must lie in the file before anything is allocated for it.
  if (count == 0 || tableOffset + count * kEntrySize > fileSize) {
    Close();
    return false;
  }
  std::vector<uint8_t> table;
  std::vector<PackedEntry> entries;
  // Both buffers are sized inside one TryAllocating call; when it reports failure the open fails
  // instead of leaving a half-built table.
  const bool held = platform::TryAllocating([&] {
    table.resize(static_cast<size_t>(count * kEntrySize));
    entries.resize(static_cast<size_t>(count));
  });
  if (!held || !source_.ReadAt(tableOffset, table)) {
    Close();
    return false;
  }
  // Entry i starts at byte i * 16 of the table, with four little-endian words in the order of
  // PackedEntry's fields.
  for (size_t i = 0; i < entries.size(); ++i) {
    const uint8_t* p = table.data() + i * kEntrySize;
    PackedEntry& e = entries[i];
    e.nameHash = ReadLe32(p);
    e.storedSize = ReadLe32(p + 4);
    e.unpackedSize = ReadLe32(p + 8);
    e.dataOffset = ReadLe32(p + 12);
    // An entry whose bytes lie past the end of the file fails when it is read;
    // the other entries stay usable.
  }
  // entries_ is only assigned once the whole table is decoded, so every failure path above leaves
  // it empty.
  entries_ = std::move(entries);
  enciphered_ = enciphered;
  return true;
}

// Only ASCII A to Z are lowered. For example, "Maps\LEVEL1.lvl" becomes "maps/level1.lvl" before
// HashName.
bool PackedArchive::LookupHash(std::string_view path, uint32_t& hash) {
  if (path.size() > kMaxNameLength) return false;
  std::string key(path);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '\\') c = '/';
  }
  hash = HashName(key);
  return true;
}

const PackedEntry* PackedArchive::Find(std::string_view path) const {
  uint32_t hash = 0;
  if (entries_.empty() || !LookupHash(path, hash)) return nullptr;
  // Linear scan: when two entries share a hash, the earlier one always wins and the later one can
  // never be found.
  for (const PackedEntry& e : entries_) {
    if (e.nameHash == hash) return &e;
  }
  return nullptr;
}

bool PackedArchive::Holds(const PackedEntry& entry) const {
  // The sum is taken in 64 bits, so an offset of 0xFFFFFFF0 with a size of 0x20 fails instead of
  // wrapping to 0x10.
  return static_cast<uint64_t>(entry.dataOffset) + entry.storedSize <= source_.Size();
}

bool PackedArchive::ReadEntry(std::string_view path, std::vector<uint8_t>& stored,
                              uint32_t& storedSize, uint32_t& unpackedSize) {
  stored.clear();
  const PackedEntry* e = Find(path);
  if (e == nullptr) return false;
  // Both sizes are set from the table before the range check, so they are filled in even when the
  // read then fails.
  storedSize = e->storedSize;
  unpackedSize = e->unpackedSize;
  if (!Holds(*e)) return false;
  // On a failed allocation or read, stored is emptied again, so false never leaves partial bytes
  // behind.
  if (!platform::TryAllocatingFileBytes(stored, e->storedSize) || !source_.ReadAt(e->dataOffset, stored)) {
    stored.clear();
    return false;
  }
  return true;
}
