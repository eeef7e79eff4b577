#pragma once
// What the file-reading fuzz targets share: a scratch working directory with a
// data folder (the game resolves every path under the working directory) and
// the input written to a loose file there. The targets change into that
// directory, so give them corpus folders by absolute path.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace fuzz {

struct Scratch {
  Scratch() {
    char pattern[] = "/tmp/skarnwar-fuzz-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    std::filesystem::current_path(pattern);
    std::filesystem::create_directories("data");
  }
};

inline void WriteInput(const char* path, const void* data, size_t size) {
  FILE* file = std::fopen(path, "wb");
  if (!file) std::abort();
  if (size && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

inline void WriteText(const char* path, std::string_view text) { WriteInput(path, text.data(), text.size()); }

}  // namespace fuzz
