#include "frontend/menu_list.h"

#include <algorithm>
#include <cstdio>
#include <array>
#include <climits>
#include <ctime>

#include "core/data_files.h"
#include "core/menu_command.h"
#include "core/strings.h"
#include "platform/debug_output.h"
#include "platform/files.h"
#include "world/world.h"

namespace {

constexpr size_t kExtensionLength = 3;
constexpr size_t kMaxPatternLength = 255;
constexpr std::string_view kCampaignMark = "01";
constexpr size_t kCampaignLabelCut = 2;  // characters a campaign's label drops before the extension
constexpr std::string_view kObjectNamesFile = "objectnames.txt";
constexpr std::string_view kCampaignCommand = "startGame level=";

struct FileMenuSpec {
  std::string_view folder;
  std::string_view commandPrefix;
  std::string_view substring;
};

FileMenuSpec SpecFor(FileMenuMode mode) {
  switch (mode) {
    case FileMenuMode::SavedGames: return {"saves\\", "saves\\", ""};
    case FileMenuMode::Levels: return {"data\\", "data\\", ""};
    case FileMenuMode::Campaigns: return {"data\\", "startGame level=data\\", kCampaignMark};
  }
  return {};
}

// The folder part of a pattern ("data\*" gives "data\") and its wildcard.
void SplitPattern(std::string_view pattern, std::string_view& folder, std::string_view& wildcard) {
  const size_t cut = pattern.find_last_of("\\/");
  folder = cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut + 1);
  wildcard = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
}

// The names of the object list file, one a line ending in "\r" ("\n" is
// dropped; the text after the last "\r" is no line), at most `limit`. A name
// too long for a label is not listed, as with folder entries.
std::vector<std::string> ReadObjectNames(std::string_view text, size_t limit) {
  std::vector<std::string> names;
  for (size_t start = 0, end = text.find('\r'); end != std::string_view::npos && names.size() < limit;
       start = end + 1, end = text.find('\r', start)) {
    std::string name;
    for (const char c : text.substr(start, end - start)) {
      if (c != '\n') name.push_back(c);
    }
    if (name.size() > kMenuLabelMax) {
      platform::DebugOutput(std::string(kObjectNamesFile) + ": a name of " + std::to_string(name.size()) +
                            " characters is longer than " + std::to_string(kMenuLabelMax) + "; not listed\n");
      continue;
    }
    names.push_back(std::move(name));
  }
  return names;
}

bool ListPattern(std::string_view pattern, std::vector<platform::DirEntry>& entries) {
  std::string full(pattern.substr(0, kMaxPatternLength));
  if (full.empty()) return false;
  if (full.back() != '*') full.push_back('*');
  std::string_view folder, wildcard;
  SplitPattern(full, folder, wildcard);
  return platform::ListDirectory(folder, wildcard, entries);
}

bool EndsWithExtension(std::string_view name, std::string_view extension) {
  if (extension.empty()) return true;
  if (name.size() < kExtensionLength) return false;
  return StrEqualNoCase(name.substr(name.size() - kExtensionLength), extension);
}

// Deliberate: a listed name holding a separator is left alone, as its game path ("a\\b" is a/b) names another file.
bool NamesItself(const platform::DirEntry& entry) {
  return !entry.isDirectory && entry.name.find_first_of("\\/") == std::string::npos;
}

bool Counts(const platform::DirEntry& entry, std::string_view extension, std::string_view substring) {
  if (!NamesItself(entry)) return false;
  if (!EndsWithExtension(entry.name, extension)) return false;
  return substring.empty() || entry.name.find(substring) != std::string::npos;
}

// The slot number of a save file: its first two characters as a decimal
// number (a leading space allowed), 0 when they hold no digits.
int32_t SaveSlotNumber(std::string_view name) {
  const std::string_view head = name.substr(0, 2);
  size_t i = 0;
  while (i < head.size() && head[i] == ' ') ++i;
  int32_t value = 0;
  for (; i < head.size() && head[i] >= '0' && head[i] <= '9'; ++i) value = value * 10 + (head[i] - '0');
  return value;
}

// The atomic writer's temporary files of saves in the folder that no writer
// holds any more: what a program killed in the middle of a save left behind.
// Those another process is still writing stay, and so does every other file.
void RemoveStaleTemporaries(std::string_view folder, std::string_view saveExtension) {
  std::vector<platform::DirEntry> entries;
  if (!platform::ListDirectory(folder, "*", entries)) return;
  for (const platform::DirEntry& entry : entries) {
    if (NamesItself(entry) && platform::IsTemporaryName(entry.name, saveExtension)) {
      platform::DeleteAbandonedTemporary(std::string(folder) + entry.name, saveExtension);
    }
  }
}

// " dd-mm-yyyy hh:mm:ss" of a modification time in UTC; empty when it cannot be converted.
std::string TimeSuffix(int64_t modified) {
  const std::time_t time = static_cast<std::time_t>(modified);
  std::tm parts{};
  if (gmtime_r(&time, &parts) == nullptr) return {};
  char text[64];
  std::snprintf(text, sizeof text, " %.2d-%.2d-%d %.2d:%.2d:%.2d", parts.tm_mday, parts.tm_mon + 1,
                parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text;
}

// The command line that starts a campaign file: the plain "startGame
// level=data\name", or with the path quoted when the command parser would
// read the plain one in pieces (a space, an "="). False when no line gives
// the path back whole (a quote in the name).
bool CampaignCommand(std::string_view prefix, std::string_view path, std::string& command) {
  const auto carries = [path](const std::string& line) {
    MenuCommandLine parsed;
    return ParseMenuCommand(line, parsed) && parsed.command == MenuCommand::StartGame && parsed.hasArgument &&
           parsed.argument == path;
  };
  command = std::string(prefix) + std::string(path);
  if (carries(command)) return true;
  command = std::string(prefix) + "\"" + std::string(path) + "\"";
  return carries(command);
}

}  // namespace

void MenuList::Next() {
  ++cursor_;
  if (cursor_ >= Count()) cursor_ = 0;
}

void MenuList::Prev() {
  --cursor_;
  if (cursor_ < 0) cursor_ = Count() - 1;
}

void MenuList::Clear() {
  rows_.clear();
  rows_.shrink_to_fit();
  cursor_ = 0;
  closing_ = false;
}

bool MenuList::Resize(int32_t n) {
  Clear();
  if (n < 1 || n > kMenuMaxRows) return false;
  rows_.resize(static_cast<size_t>(n));
  return true;
}

bool MenuList::SetItem(int32_t row, std::optional<std::string_view> label,
                       std::optional<std::string_view> command) {
  if (!label && !command) return false;
  if (!Valid(row)) return false;
  Row& target = rows_[static_cast<size_t>(row)];
  if (label) target.label.assign(*label);
  if (command) target.command.assign(*command);
  return true;
}

std::string_view MenuList::CurrentCommand() const { return Command(cursor_); }

std::string_view MenuList::Label(int32_t row) const {
  return Valid(row) ? std::string_view(rows_[static_cast<size_t>(row)].label) : std::string_view();
}

std::string_view MenuList::Command(int32_t row) const {
  return Valid(row) ? std::string_view(rows_[static_cast<size_t>(row)].command) : std::string_view();
}

void RemoveOtherSlotSaves(int32_t slot, std::string_view keep) {
  const std::string_view folder = SpecFor(FileMenuMode::SavedGames).folder;
  std::vector<platform::DirEntry> entries;
  if (!platform::ListDirectory(folder, "*", entries)) return;
  for (const platform::DirEntry& entry : entries) {
    const std::string path = std::string(folder) + entry.name;
    if (!NamesItself(entry) || !EndsWithExtension(entry.name, "sav") || SaveSlotNumber(entry.name) != slot + 1 ||
        StrEqualNoCase(path, keep)) {
      continue;
    }
    platform::DeleteFile(path);
  }
}

int32_t CountFiles(std::string_view pattern, std::string_view extension, std::string_view substring) {
  std::vector<platform::DirEntry> entries;
  if (!ListPattern(pattern, entries)) return 0;
  return static_cast<int32_t>(std::count_if(entries.begin(), entries.end(), [&](const platform::DirEntry& e) {
    return Counts(e, extension, substring);
  }));
}

bool MenuList::BuildFileMenu(FileMenuMode mode) {
  const FileMenuSpec spec = SpecFor(mode);
  const std::string pattern = std::string(spec.folder) + "*";
  constexpr std::string_view kExtension[] = {"sav", "lev", "lev"};
  const std::string_view extension = kExtension[static_cast<int32_t>(mode)];
  if (mode == FileMenuMode::SavedGames) RemoveStaleTemporaries(spec.folder, extension);
  // A save or campaign whose path the world's level file name cannot hold
  // could never be loaded, nor a campaign whose command line cannot carry its
  // path: it is not listed and takes no row, so no choice of it can fail.
  const auto tooLongToLoad = [&](std::string_view name) {
    return mode != FileMenuMode::Levels && spec.folder.size() + name.size() >= kLevelFileNameCapacity;
  };
  // Deliberate: a campaign whose name the command line would cut is started by its path quoted, or not listed.
  const auto commandOf = [&](std::string_view name, std::string& command) {
    command = std::string(spec.commandPrefix) + std::string(name);
    return mode != FileMenuMode::Campaigns ||
           CampaignCommand(kCampaignCommand, std::string(spec.folder) + std::string(name), command);
  };
  std::vector<platform::DirEntry> entries;
  const bool listed = ListPattern(pattern, entries);
  int32_t n = CountFiles(pattern, extension, spec.substring);
  for (const platform::DirEntry& entry : entries) {
    std::string command;
    if (Counts(entry, extension, spec.substring) && (tooLongToLoad(entry.name) || !commandOf(entry.name, command))) {
      --n;
    }
  }
  if (mode == FileMenuMode::Campaigns) n += 2;
  n = std::min(n, kMenuMaxRows);
  if (n < 1) return false;
  if (mode == FileMenuMode::SavedGames) {
    if (!IsActive()) return false;
  } else if (!Resize(n)) {
    return false;
  }

  if (!listed || entries.empty()) return false;
  int32_t taken = mode == FileMenuMode::Campaigns ? 1 : 0;
  std::array<int64_t, kSaveSlotCount> slotModified;  // of the save shown in each slot
  slotModified.fill(INT64_MIN);
  for (const platform::DirEntry& entry : entries) {
    if (taken >= n) break;
    if (!Counts(entry, extension, spec.substring)) continue;
    const std::string_view name = entry.name;
    // The last "." must stand right before the extension.
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 + kExtensionLength != name.size()) continue;
    if (tooLongToLoad(name)) continue;

    std::string command;
    if (!commandOf(name, command)) continue;
    std::string label(name.substr(0, dot));
    // A campaign's label loses the two characters before the extension, "01" or not.
    if (mode == FileMenuMode::Campaigns) label.resize(label.size() - std::min(label.size(), kCampaignLabelCut));
    int32_t row = taken;
    if (mode == FileMenuMode::SavedGames) {
      row = SaveSlotNumber(name) - 1;
      if (row < 0 || row >= kSaveSlotCount) continue;
      // Deliberate: of two files for one slot (a save cut short before it removed the old one) the newest is shown.
      // The next save into the slot removes the other.
      int64_t& shown = slotModified[static_cast<size_t>(row)];
      if (entry.modified < shown) continue;
      shown = entry.modified;
    }
    if (mode != FileMenuMode::Campaigns) label += TimeSuffix(entry.modified);
    // A name too long for a label or a command line is not listed.
    if (label.size() > kMenuLabelMax || command.size() > kMenuCommandMax) continue;
    SetItem(row, label, command);
    ++taken;
  }
  return true;
}

bool MenuList::BuildObjectList(DataFiles* files) {
  std::vector<std::string> names;
  if (files != nullptr && files->GetMode() == DataFiles::kPackedArchive) {
    const FileData file = files->LoadFile("data\\", kObjectNamesFile);
    if (file && file.Size() > 0) names = ReadObjectNames(file.Text(), kMenuMaxRows - 1);
  }
  const auto fromNames = static_cast<int32_t>(names.size());
  const std::string pattern = "data\\*";
  const int32_t fromFiles = CountFiles(pattern, "uni", "");
  const int32_t total = std::min(fromNames + fromFiles, kMenuMaxRows - 1);
  if (total < 1) return false;
  if (!Resize(total + 1)) return false;

  int32_t row = 0;
  for (; row < std::min(fromNames, total); ++row) {
    const std::string& name = names[static_cast<size_t>(row)];
    SetItem(row, name, name);
  }
  if (fromFiles != 0) {
    std::vector<platform::DirEntry> entries;
    if (!ListPattern(pattern, entries)) return false;
    for (const platform::DirEntry& entry : entries) {
      if (row >= total) break;
      if (!Counts(entry, "uni", "")) continue;
      SetItem(row++, entry.name, entry.name);
    }
  }
  SetItem(row, "Exit", "Exit");
  return true;
}

int32_t FindNameInTable(std::string_view name, std::span<const std::string_view> table) {
  for (size_t i = 0; i < table.size() && !table[i].empty(); ++i) {
    if (StrEqualNoCase(name, table[i])) return static_cast<int32_t>(i);
  }
  return -1;
}
