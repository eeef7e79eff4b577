/*
 * Provides ASCII case-insensitive comparisons, path splitting, folder creation, an integer clamp
 * and thin wrappers over platform file calls. Case folding only maps A to Z, so all other bytes
 * compare exactly. SplitPath feeds MakePath: MakePath walks the directory part that SplitPath
 * returns, one segment at a time, and creates each growing prefix with backslash separators.
 * KeywordMatches is the case-ignoring prefix test that the menu command parser runs against its
 * keyword table.
 */
#include "core/strings.h"

#include <cstring>

#include "platform/files.h"

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

// Stops as equal at the end of the shorter string, so "ab" and "ABC" with n = 3 give true; an n
// below 1 always gives true.
bool StrNEqualNoCase(std::string_view a, std::string_view b, int n) {
  if (n < 1) return true;
  for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
    if (i >= a.size() || i >= b.size()) return true;
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool StrEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// A null pointer counts as the empty string instead of reaching strlen.
size_t StrLength(const char* text) { return text == nullptr ? 0 : std::strlen(text); }

bool SplitPath(std::string_view path, std::string& drive, std::string& directory,
               std::string& name, std::string& extension) {
  drive.clear();
  directory.clear();
  name.clear();
  extension.clear();
  if (path.empty()) return false;
  while (!path.empty() && path.front() == ' ') path.remove_prefix(1);
  // A second character of ':' takes the first two characters as the drive, for example "C:".
  if (path.size() >= 2 && path[1] == ':') {
    drive.assign(path.substr(0, 2));
    path.remove_prefix(2);
  }
  size_t lastSep = std::string_view::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsSeparator(path[i])) lastSep = i;
  }
  const size_t tail = lastSep == std::string_view::npos ? 0 : lastSep + 1;
  // The first dot after the last separator starts the extension: "x\a.b.c" gives name "a" and
  // extension "b.c".
  const size_t dot = path.find('.', tail);
  if (dot != std::string_view::npos) extension.assign(path.substr(dot + 1));
  const size_t nameEnd = dot == std::string_view::npos ? path.size() : dot;
  // For example, "data\maps\level1.lvl" gives directory "data\maps\" and name "level1". With no
  // separator, or with nothing between the last separator and the dot, the whole path goes into
  // directory and name stays empty.
  if (lastSep != std::string_view::npos && nameEnd > tail) {
    directory.assign(path.substr(0, tail));
    name.assign(path.substr(tail, nameEnd - tail));
  } else {
    directory.assign(path);
  }
  return true;
}

// For example, "saves\slot1\game.sav" creates "saves" and then "saves\slot1". A bare "saves" has
// no separator, so it becomes the directory and is created itself.
bool MakePath(std::string_view path) {
  std::string drive, directory, name, extension;
  if (!SplitPath(path, drive, directory, name, extension) || directory.empty()) return false;
  // No drives and no absolute paths here: only folders below the working directory.
  if (!drive.empty() || IsSeparator(directory.front())) return false;
  std::string building;
  size_t start = 0;
  while (start <= directory.size()) {
    size_t end = start;
    while (end < directory.size() && !IsSeparator(directory[end])) ++end;
    const std::string_view part(directory.data() + start, end - start);
    start = end + 1;
    // Empty segments from doubled or trailing separators are skipped, as are "." segments; start
    // moves past the separator first, so the loop still ends.
    if (part.empty() || part == ".") continue;
    if (!building.empty()) building += '\\';
    building.append(part);
    // The first failure stops the walk; any folders already created stay in place.
    if (!platform::CreateDirectory(building)) return false;
  }
  return true;
}

bool SetFileAttribs(std::string_view path, uint32_t attributes) {
  return platform::SetFileAttributes(path, attributes);
}

bool GetExeDirectory(std::string& directory) { return platform::GetExecutableDirectory(directory); }

// Returns true when the value was already in range. For example, 7 with a range of 0..5 becomes 5
// and gives false.
bool ClampInt(int32_t& value, int32_t low, int32_t high) {
  const int32_t before = value;
  if (value < low) value = low;
  if (value > high) value = high;
  return value == before;
}

// Prefix test with case ignored: "STARTGAMEnow" matches "startGame", and a name shorter than the
// keyword never matches.
bool KeywordMatches(std::string_view name, std::string_view keyword) {
  if (name.size() < keyword.size()) return false;
  return StrEqualNoCase(name.substr(0, keyword.size()), keyword);
}
