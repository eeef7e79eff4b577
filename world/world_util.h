#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Small helpers shared by the world's loaders and writers.
namespace world_util {

// At most max bytes of the text (the fixed-size fields of the stored formats).
std::string Bounded(std::string_view text, size_t max);
// Creates the folders of the path's directory part; true when they exist.
bool MakePath(std::string_view gamePath);
// The extension after the last dot of the file name ("" when none).
std::string_view PathExtension(std::string_view path);

}  // namespace world_util
