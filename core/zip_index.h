#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_handle.h"

// One entry found by walking the local headers of a ZIP-layout archive.
struct ZipEntry {
  uint32_t nameHash = 0;        // HashName of the lower-cased name
  uint32_t dataOffset = 0;
  uint32_t size = 0;            // stored entries: the stored size; compressed: the unpacked size
  uint32_t compressedSize = 0;  // 0 for a stored entry
  uint16_t flags = 0;           // ZIP general-purpose flags; bit 0 = enciphered
  std::string name;             // kept only when the index is built with names
};

// Where a read of the current entry stands.
struct ZipCursor {
  uint32_t bytesRead = 0;
  const ZipEntry* entry = nullptr;
};

// The ZIP-layout archive "data1.dat": a walk over local file headers
// (signature 0x04034B50 or "QORW"; method 0 stored or 8 zlib stream) that
// ends at the first other signature, normally the central directory.
class ZipIndex {
 public:
  static constexpr uint32_t kLocalHeaderSize = 30;
  static constexpr uint32_t kLocalHeaderSignature = 0x04034B50u;
  static constexpr uint32_t kMaxNameLength = 259;
  static constexpr uint16_t kMethodStored = 0;
  static constexpr uint16_t kMethodZlib = 8;
  static constexpr uint16_t kFlagEnciphered = 1;

  bool OpenFile(std::string_view path);  // false when missing or empty
  bool OpenMemory(std::vector<uint8_t> bytes);
  void Close();
  bool Build(bool keepNames);
  // Frees the entries and forgets what the index was built for; the file stays open.
  void Clear();

  bool Find(ZipCursor& cursor, std::string_view path) const;
  bool Read(ZipCursor& cursor, uint32_t count, uint8_t* buffer);

  int32_t EntryCount() const { return static_cast<int32_t>(entries_.size()); }
  const std::vector<ZipEntry>& Entries() const { return entries_; }
  bool IsBuilt() const;

 private:
  bool Fail();
  bool Walk(bool keepNames);  // the header walk of Build

  ByteSource source_;
  std::vector<ZipEntry> entries_;
  uint32_t archiveHash_ = 0;
  uint32_t builtForHash_ = 0;
};
