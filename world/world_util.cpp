#include "world/world_util.h"

#include "core/strings.h"
#include "platform/files.h"

#include <algorithm>
#include <cstdio>

namespace world_util {

namespace {
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::string Bounded(std::string_view text, size_t max) {
  return std::string(text.substr(0, std::min(text.size(), max)));
}

std::string ToDiskPath(std::string_view gamePath) {
  std::string path(gamePath);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

bool MakePath(std::string_view gamePath) {
  // A bare file name lives in the working directory, which exists.
  if (gamePath.find_first_of("\\/") == std::string_view::npos) return true;
  return ::MakePath(gamePath);
}

bool WriteFileAtomically(std::string_view gamePath, std::span<const uint8_t> bytes) {
  return platform::WriteFileAtomically(gamePath, bytes);
}

std::string_view PathExtension(std::string_view path) {
  const size_t separator = path.find_last_of("\\/");
  const size_t start = separator == std::string_view::npos ? 0 : separator + 1;
  const size_t dot = path.find('.', start);
  if (dot == std::string_view::npos) return {};
  return path.substr(dot + 1);
}

}  // namespace world_util
