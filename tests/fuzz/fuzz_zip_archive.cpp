// ZIP-layout archive index and loader over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/data_files.h"
#include "core/zip_index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // This is a copy, because the same bytes are later moved into the data-file set.
  std::vector<uint8_t> bytes(data, data + size);
  ZipIndex index;
  if (index.OpenMemory(bytes) && index.Build(true)) {
    for (const ZipEntry& e : index.Entries()) {
      ZipCursor cursor;
      if (!index.Find(cursor, e.name)) continue;
      // The buffer follows the compressed size when that is nonzero and the stored size otherwise;
      // an entry where both are 0 reads nothing.
      std::vector<uint8_t> buffer(e.compressedSize != 0 ? e.compressedSize : e.size);
      if (!buffer.empty()) index.Read(cursor, static_cast<uint32_t>(buffer.size()), buffer.data());
    }
  }
  DataFiles files;
  files.SetPassword(DataFiles::kArchivePassword);
  if (files.OpenZipArchiveMemory(std::move(bytes))) {
    for (const char* name : {"a", "./a", "data\\a.txt", "data/b.bmp"}) {
      const FileData file = files.LoadFile("", name);
      // A loaded file must end with a zero byte just past its data; anything else traps.
      if (file && file.Data()[file.Size()] != '\0') __builtin_trap();
    }
  }
  return 0;
}
