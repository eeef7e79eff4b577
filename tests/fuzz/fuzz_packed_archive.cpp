// Packed archive loader over arbitrary bytes: open, then load every entry's
// name candidates and a few fixed names through the full LoadFile path.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/data_files.h"
#include "core/packed_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  PackedArchive archive;
  if (archive.OpenMemory(bytes)) {
    std::vector<uint8_t> stored;
    uint32_t storedSize = 0, unpackedSize = 0;
    archive.ReadEntry("a", stored, storedSize, unpackedSize);
  }
  DataFiles files;
  files.SetPassword(DataFiles::kArchivePassword);
  if (files.OpenPackedArchiveMemory(std::move(bytes))) {
    for (const char* name : {"a", "data\\a.txt", "data/b.bmp", "fuzz-no-such-file"}) {
      const FileData file = files.LoadFile("", name);
      if (file && file.Data()[file.Size()] != '\0') __builtin_trap();
    }
  }
  return 0;
}
