/*
 * Indexes a ZIP-layout archive by walking its local file headers from offset 0, and reads entries
 * found by name. Opening binds the byte source and records a hash of its name. Build walks the
 * headers into ZipEntry records and stamps builtForHash_ with that hash, so IsBuilt holds only for
 * the archive now open, and Clear or Close undoes it. Find matches a path by the hash of its
 * lower-cased, slash-normalised form and points a ZipCursor into entries_. Read then copies raw
 * entry bytes from the source at the cursor's position. Cursors taken before a Clear or rebuild
 * must not be used.
 */
#include "core/zip_index.h"

#include <algorithm>
#include <cstring>

#include "core/byte_order.h"
#include "core/hash.h"
#include "platform/allocation.h"

namespace {

// Only ASCII A-Z is folded and backslashes become slashes, so "Data\X.BMP" and "data/x.bmp" give
// one key.
std::string LowerSlashes(std::string_view path) {
  std::string key(path);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '\\') c = '/';
  }
  return key;
}

constexpr char kQorwTag[4] = {'Q', 'O', 'R', 'W'};
constexpr std::string_view kMemoryName = "<memory archive>";

}  // namespace

bool ZipIndex::OpenFile(std::string_view path) {
  Close();
  // Close runs again so that a source which opened but is empty is shut and no hash is recorded.
  if (!source_.OpenFile(path) || source_.Size() == 0) {
    Close();
    return false;
  }
  archiveHash_ = HashName(path);
  return true;
}

bool ZipIndex::OpenMemory(std::vector<uint8_t> bytes) {
  Close();
  if (bytes.empty()) return false;
  source_.OpenMemory(std::move(bytes));
  archiveHash_ = HashName(kMemoryName);
  return true;
}

void ZipIndex::Close() {
  Clear();
  source_.Close();
  archiveHash_ = 0;
}

void ZipIndex::Clear() {
  entries_.clear();
  entries_.shrink_to_fit();
  builtForHash_ = 0;
}

bool ZipIndex::IsBuilt() const {
  return source_.IsOpen() && source_.Size() != 0 && archiveHash_ != 0 && builtForHash_ == archiveHash_;
}

bool ZipIndex::Fail() {
  Clear();
  return false;
}

bool ZipIndex::Build(bool keepNames) {
  bool built = false;
  // An index the memory left cannot hold fails like a damaged archive.
  if (!platform::TryAllocating([&] { built = Walk(keepNames); })) return Fail();
  return built;
}

bool ZipIndex::Walk(bool keepNames) {
  Clear();
  // The stamp is set before the walk, and every failure goes through Fail, whose Clear sets it
  // back to 0, so only a walk that reaches its end counts as built.
  builtForHash_ = archiveHash_;
  const uint64_t fileSize = source_.Size();
  if (!source_.IsOpen() || fileSize == 0 || archiveHash_ == 0) return Fail();

  uint64_t position = 0;
  while (position < fileSize) {
    uint8_t h[kLocalHeaderSize];
    if (!source_.ReadAt(position, h)) return Fail();
    // A header with neither signature ends the walk without failing, and the entries gathered so
    // far stay.
    if (ReadLe32(h) != kLocalHeaderSignature && std::memcmp(h, kQorwTag, 4) != 0) break;

    const uint16_t flags = ReadLe16(h + 6);
    const uint16_t method = ReadLe16(h + 8);
    const uint32_t compressed = ReadLe32(h + 18);
    const uint32_t uncompressed = ReadLe32(h + 22);
    const uint32_t nameLength = ReadLe16(h + 26);
    const uint32_t extraLength = ReadLe16(h + 28);
    // A method other than stored or zlib fails the whole index, not just this entry.
    if (method != kMethodStored && method != kMethodZlib) return Fail();
    // A header without a usable name makes no entry: the walk goes on
    // directly behind its 30 bytes.
    if (nameLength == 0 || nameLength > kMaxNameLength) {
      position += kLocalHeaderSize;
      continue;
    }

    std::string name(nameLength, '\0');
    if (!source_.ReadAt(position + kLocalHeaderSize,
                        std::span<uint8_t>(reinterpret_cast<uint8_t*>(name.data()), name.size()))) {
      return Fail();
    }
    // Example: a header at 0 with a 10-byte name and a 4-byte extra field puts the data at 30 + 10
    // + 4 = 44.
    const uint64_t dataOffset = position + kLocalHeaderSize + nameLength + extraLength;
    if (compressed == 0) {
      // An empty entry or a folder: no entry; its extra field is skipped too.
      if (dataOffset > fileSize) return Fail();
      position = dataOffset;
      continue;
    }
    const uint64_t next = dataOffset + compressed;
    // The data must end before the end of the file (a central directory follows).
    if (next >= fileSize) return Fail();

    ZipEntry e;
    e.nameHash = HashName(LowerSlashes(name));
    e.flags = flags;
    e.dataOffset = static_cast<uint32_t>(dataOffset);
    // For a stored entry, size takes the compressed field, so the uncompressed field of a stored
    // header is never used.
    if (method == kMethodZlib) {
      e.size = uncompressed;
      e.compressedSize = compressed;
    } else {
      e.size = compressed;
      e.compressedSize = 0;
    }
    if (keepNames) e.name = std::move(name);
    entries_.push_back(std::move(e));
    position = next;
  }

  // Two entries with one hash could never both be found: the archive is refused.
  std::vector<uint32_t> hashes;
  // Sorting a copy of the hashes finds duplicates without reordering entries_.
  hashes.reserve(entries_.size());
  for (const ZipEntry& e : entries_) hashes.push_back(e.nameHash);
  std::sort(hashes.begin(), hashes.end());
  if (std::adjacent_find(hashes.begin(), hashes.end()) != hashes.end()) {
    builtForHash_ = 0;  // the entries stay, but nothing is found in them
    return false;
  }
  return true;
}

bool ZipIndex::Find(ZipCursor& cursor, std::string_view path) const {
  cursor = ZipCursor{};
  if (!IsBuilt() || path.size() > kMaxNameLength) return false;
  std::string key = LowerSlashes(path);
  // A leading "./" is dropped once, so "./a.txt" looks up the key of "a.txt".
  if (key.size() >= 2 && key[0] == '.' && key[1] == '/') key.erase(0, 2);
  const uint32_t hash = HashName(key);
  // A linear scan in which the first matching hash decides the result, found or not, since Walk
  // refuses duplicate hashes.
  for (const ZipEntry& e : entries_) {
    if (e.nameHash != hash) continue;
    const uint64_t end = static_cast<uint64_t>(e.dataOffset) +
                         (e.compressedSize != 0 ? e.compressedSize : e.size);
    if (end >= source_.Size()) return false;
    cursor.entry = &e;
    return true;
  }
  return false;
}

bool ZipIndex::Read(ZipCursor& cursor, uint32_t count, uint8_t* buffer) {
  const ZipEntry* e = cursor.entry;
  if (!IsBuilt() || buffer == nullptr || e == nullptr || count == 0) return false;
  // A cursor at or past the entry's size reads nothing; bytesRead counts raw bytes from dataOffset
  // and advances by the whole count on each successful read.
  if (count > std::max(e->size, e->compressedSize) || cursor.bytesRead >= e->size) return false;
  const uint64_t offset = static_cast<uint64_t>(e->dataOffset) + cursor.bytesRead;
  // A read is never cut short: if count bytes do not fit before the end of the source, nothing is
  // read.
  if (offset + count >= source_.Size()) return false;
  if (!source_.ReadAt(offset, std::span<uint8_t>(buffer, count))) return false;
  cursor.bytesRead += count;
  return true;
}
