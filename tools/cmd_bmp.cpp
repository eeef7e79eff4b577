// skarnwar-data bmp IN.bmp OUT.ppm: decodes a picture with the game's own BMP
// decoder and writes the 24-bit result as a binary PPM.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/allocation.h"
#include "core/bitmap.h"
#include "core/data_files.h"
#include "platform/files.h"
#include "tools/commands.h"

int CmdBmp(int argc, char** argv) {
  // Exit code 2 means wrong usage, and 1 means any failure once the arguments are accepted.
  if (argc != 3) {
    std::fprintf(stderr, "usage: skarnwar-data bmp IN.bmp OUT.ppm\n");
    return 2;
  }
  std::vector<uint8_t> file;
  // The read is capped at the largest file the game itself would load.
  if (!platform::ReadHostFile(argv[1], DataFiles::kMaxFileSize, file)) {
    std::fprintf(stderr, "bmp: cannot open %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  Bitmap bitmap;
  if (!bitmap.Decode(file)) {
    std::fprintf(stderr, "bmp: %s refused: %s\n", argv[1], bitmap.LastError().c_str());
    return 1;
  }
  // FlipRows reverses the row order of the bottom-up BMP, because a PPM stores its top row first.
  if (!bitmap.ConvertTo24Bit() || !bitmap.FlipRows()) {
    std::fprintf(stderr, "bmp: %s refused: %s\n", argv[1], bitmap.LastError().c_str());
    return 1;
  }
  std::string ppm = "P6\n" + std::to_string(bitmap.Width()) + " " +
                    std::to_string(bitmap.Height()) + "\n255\n";
  // The size is computed in size_t so a large picture cannot overflow int. For example, 128 x 32
  // pixels need 12288 bytes.
  const size_t pixelBytes = size_t(bitmap.Width()) * size_t(bitmap.Height()) * 3;
  // Reserving up front turns an out-of-memory failure into a message here instead of a failure
  // partway through the loop.
  if (!platform::TryAllocating([&] { ppm.reserve(ppm.size() + pixelBytes); })) {
    std::fprintf(stderr, "bmp: no memory to write %s as a picture of %d x %d pixels\n", argv[2],
                 bitmap.Width(), bitmap.Height());
    return 1;
  }
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    const auto row = bitmap.Row(y);
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      // The 24-bit rows hold blue, green, red for each pixel; PPM wants red first, so the bytes
      // are written in reverse.
      ppm += static_cast<char>(row[x * 3 + 2]);
      ppm += static_cast<char>(row[x * 3 + 1]);
      ppm += static_cast<char>(row[x * 3]);
    }
  }
  if (!platform::WriteHostFileAtomically(argv[2], ppm)) {
    std::fprintf(stderr, "bmp: cannot write %s: %s\n", argv[2], platform::FileErrorText(errno).c_str());
    return 1;
  }
  return 0;
}
