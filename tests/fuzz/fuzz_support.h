#pragma once
// What the file-reading fuzz targets share: a scratch working directory with a
// data folder (the game resolves every path under the working directory) and
// the input written to a loose file there. The targets change into that
// directory, so give them corpus folders by absolute path. The folder is
// removed when the target ends normally (libFuzzer's time or run limit).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace fuzz {

struct Scratch {
  explicit Scratch(const char* name = "skarnwar-fuzz") {
    const std::filesystem::path pattern = std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX");
    std::string path = pattern.string();
    if (!::mkdtemp(path.data())) std::abort();
    path_ = path;
    std::filesystem::current_path(path_);
    std::filesystem::create_directories("data");
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

 private:
  std::filesystem::path path_;
};

inline void WriteInput(const char* path, const void* data, size_t size) {
  FILE* file = std::fopen(path, "wb");
  if (!file) std::abort();
  if (size && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

inline void WriteText(const char* path, std::string_view text) { WriteInput(path, text.data(), text.size()); }

}  // namespace fuzz
