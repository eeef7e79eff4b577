#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Small helpers shared by the world's loaders and writers.
namespace world_util {

bool EqualsNoCase(std::string_view a, std::string_view b);
// At most max bytes of the text (the fixed-size fields of the stored formats).
std::string Bounded(std::string_view text, size_t max);
// "data\name" style path to a path on disk ("data/name").
std::string ToDiskPath(std::string_view gamePath);
// Creates the folders of the path's directory part; true when they exist.
bool MakePath(std::string_view gamePath);
// Writes the bytes to a temporary file beside the target and renames it over.
bool WriteFileAtomically(std::string_view gamePath, std::span<const uint8_t> bytes);
// The extension after the first dot that follows the last separator ("" when none).
std::string_view PathExtension(std::string_view path);

}  // namespace world_util
