#include "world/world_util.h"

#include "core/strings.h"

#include <algorithm>
#include <cstdio>

namespace world_util {

std::string Bounded(std::string_view text, size_t max) {
  return std::string(text.substr(0, std::min(text.size(), max)));
}

bool MakePath(std::string_view gamePath) {
  // A bare file name lives in the working directory, which exists.
  if (gamePath.find_first_of("\\/") == std::string_view::npos) return true;
  return ::MakePath(gamePath);
}

std::string_view PathExtension(std::string_view path) {
  const size_t separator = path.find_last_of("\\/");
  const size_t start = separator == std::string_view::npos ? 0 : separator + 1;
  // The last dot: a save named "v1.2" is still a ".sav".
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || dot < start) return {};
  return path.substr(dot + 1);
}

}  // namespace world_util
