/*
 * Finds and loads whole data files by a "directory\name" path from three places: a packed archive,
 * loose files on disk and a ZIP-layout archive. LoadFile joins the path, clears the error and
 * hands it to Impl::Find. Find tries the loose file first when looseFirst is set, then the packed
 * archive in packed mode, then the loose file, then the ZIP archive in ZIP mode. Each loader
 * checks sizes against maxSize before allocating and records why it failed in the shared
 * LoadError. mode says which archive Find consults, and each Reset lowers it to kLooseOnly only
 * when it names that archive.
 */
#include "core/data_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/load_error.h"
#include "core/packed_archive.h"
#include "core/strings.h"
#include "core/zip_cipher.h"
#include "core/zip_index.h"
#include "platform/allocation.h"
#include "platform/files.h"

struct DataFiles::Impl {
  // Raised only by a successful Open and lowered only by the matching Reset.
  uint32_t mode = kLooseOnly;
  bool looseFirst = false;
  ZipIndex zipIndex;
  PackedArchive packed;
  ZipCursor zipCursor;
  ZipKeys keys;
  LoadError error;

  FileData Find(const std::string& path, uint32_t maxSize);
  FileData LoadPacked(const std::string& path, uint32_t maxSize, bool& found);
  FileData LoadLoose(const std::string& path, uint32_t maxSize, bool& failed);
  FileData LoadZip(const std::string& path, uint32_t maxSize);
  bool TooLarge(const std::string& path, uint64_t size, uint64_t maxSize);
  // The buffer of a file of size bytes; false, with the reason, when the memory is not there.
  bool Allocate(const std::string& path, uint64_t size, std::vector<uint8_t>& bytes);
};

namespace {

// The most a zlib stream of a file of maxSize bytes can hold (stored blocks
// add 5 bytes a block), with the encryption header: more is damage.
uint64_t MaxStoredSize(uint32_t maxSize) {
  // For maxSize 1048576 this allows 1048576 + 1024 + kZipEncryptionHeaderSize + 64 bytes.
  return uint64_t{maxSize} + maxSize / 1024 + kZipEncryptionHeaderSize + 64;
}

// "directory\name": a "\" between them unless the name begins with one or the
// directory ends with one. False when the result is longer than the limit.
bool JoinPath(std::string_view directory, std::string_view name, std::string& path) {
  path.clear();
  // Examples: "data" and "a.txt" give "data\a.txt"; "data\" and "a.txt" give the same; an empty
  // directory leaves "a.txt" as it is.
  const bool slash = !directory.empty() && !(name.size() > 0 && name.front() == '\\') &&
                     directory.back() != '\\';
  const size_t length = directory.size() + (slash ? 1 : 0) + name.size();
  // The length is counted before anything is built, so an overlong path is never assembled;
  // exactly kMaxPathLength characters are still accepted.
  if (length > DataFiles::kMaxPathLength) return false;
  path.reserve(length);
  path.append(directory);
  if (slash) path += '\\';
  path.append(name);
  return true;
}

}  // namespace

DataFiles::DataFiles() : impl_(std::make_unique<Impl>()) {}
DataFiles::~DataFiles() = default;

void DataFiles::SetPassword(std::string_view password) { impl_->keys = ZipKeysFromPassword(password); }

bool DataFiles::OpenPackedArchive(std::string_view path) {
  // A failed open leaves no packed archive open, while an open ZIP index and a ZIP mode stay as
  // they were.
  ResetPackedArchive();
  if (!impl_->packed.Open(path)) return false;
  impl_->mode = kPackedArchive;
  return true;
}

bool DataFiles::OpenPackedArchiveMemory(std::vector<uint8_t> bytes) {
  ResetPackedArchive();
  if (!impl_->packed.OpenMemory(std::move(bytes))) return false;
  impl_->mode = kPackedArchive;
  return true;
}

bool DataFiles::OpenZipArchive(std::string_view path) {
  ResetZipIndex();
  // Build runs only once the source has opened; if either step fails, the index is reset again so
  // that no half-built index is kept.
  if (!impl_->zipIndex.OpenFile(path) || !impl_->zipIndex.Build(false)) {
    ResetZipIndex();
    return false;
  }
  impl_->mode = kZipArchive;
  return true;
}

bool DataFiles::OpenZipArchiveMemory(std::vector<uint8_t> bytes) {
  ResetZipIndex();
  if (!impl_->zipIndex.OpenMemory(std::move(bytes)) || !impl_->zipIndex.Build(false)) {
    ResetZipIndex();
    return false;
  }
  impl_->mode = kZipArchive;
  return true;
}

bool DataFiles::OpenStartupArchive() {
  SetPassword(kArchivePassword);
  // The ZIP-layout archive is tried only when the packed one fails to open.
  return OpenPackedArchive(kPackedArchiveName) || OpenZipArchive(kZipArchiveName);
}

void DataFiles::ResetZipIndex() {
  impl_->zipIndex.Close();
  // The cursor's entry pointer comes from a lookup in this index, so it is cleared with it.
  impl_->zipCursor = ZipCursor{};
  if (impl_->mode == kZipArchive) impl_->mode = kLooseOnly;
}

void DataFiles::ResetPackedArchive() {
  impl_->packed.Close();
  if (impl_->mode == kPackedArchive) impl_->mode = kLooseOnly;
}

uint32_t DataFiles::GetMode() const { return impl_->mode; }

bool DataFiles::Impl::Allocate(const std::string& path, uint64_t size, std::vector<uint8_t>& bytes) {
  // The narrowing to size_t follows a TooLarge check in every loader, so the size is already
  // bounded by maxSize or MaxStoredSize.
  const bool held = platform::TryAllocatingFileBytes(bytes, static_cast<size_t>(size));
  if (!held) error.Fail("\"" + path + "\" does not fit in the memory left (" + std::to_string(size) + " bytes)");
  return held;
}

bool DataFiles::Impl::TooLarge(const std::string& path, uint64_t size, uint64_t maxSize) {
  if (size <= maxSize) return false;
  error.Fail("\"" + path + "\" is too large (" + std::to_string(size) + " bytes; at most " +
             std::to_string(maxSize) + ")");
  return true;
}

FileData DataFiles::Impl::LoadPacked(const std::string& path, uint32_t maxSize, bool& found) {
  const PackedEntry* entry = packed.Find(path);
  // found tells Find whether to stop: while it stays true, this entry's result, file or empty, is
  // final; it is set back to false below so that the loose file is tried.
  found = entry != nullptr;
  if (!found) return {};
  // Deliberate: an entry above the loader's size limit is refused before anything is allocated for it.
  if (TooLarge(path, entry->unpackedSize, maxSize) || TooLarge(path, entry->storedSize, MaxStoredSize(maxSize))) {
    return {};
  }
  // An entry whose bytes lie past the end of the archive (or cannot be read)
  // fails alone, and the loose file is tried as for a missing one. It is
  // checked before its claimed size is allocated.
  if (!packed.Holds(*entry)) {
    found = false;
    return {};
  }
  std::vector<uint8_t> bytes;
  // Found but not held in memory gives no file, like an entry that does not decode.
  if (!Allocate(path, entry->storedSize, bytes)) return {};
  uint32_t storedSize = 0, unpackedSize = 0;
  if (!packed.ReadEntry(path, bytes, storedSize, unpackedSize)) {
    found = false;
    return {};
  }
  // A stored size of 0 or a failed decode is a found entry that gives no file, with a reason.
  if (storedSize == 0 || !DecodeEntry(unpackedSize, storedSize, packed.Enciphered(), keys, bytes)) {
    error.Fail("\"" + path + "\" cannot be unpacked from the archive");
    return {};
  }
  return FileData(std::move(bytes));
}

FileData DataFiles::Impl::LoadLoose(const std::string& path, uint32_t maxSize, bool& failed) {
  failed = false;
  platform::File file;
  uint64_t size = 0;
  if (!file.Open(path, platform::File::Mode::kRead)) {
    // Any other open failure counts as missing, and the search goes on; a device or directory gets
    // a reason but still counts as missing.
    if (errno == ENODEV || errno == EISDIR) error.Fail("\"" + path + "\" is not a regular file");
    return {};
  }
  // A size that cannot be read also counts as missing; past here, failed is true, so a loose file
  // that is too large, does not fit in memory or cannot be read ends the search.
  if (!file.Size(size)) return {};
  failed = true;
  if (TooLarge(path, size, maxSize)) return {};
  std::vector<uint8_t> bytes;
  if (!Allocate(path, size, bytes)) return {};
  if (!file.Read(bytes)) {
    error.Fail("\"" + path + "\" cannot be read");
    return {};
  }
  failed = false;
  return FileData(std::move(bytes));
}

FileData DataFiles::Impl::LoadZip(const std::string& path, uint32_t maxSize) {
  // No entry, or a cursor already at or past the entry's size, gives no file and no reason, so
  // LoadFile reports "cannot be found".
  if (!zipIndex.Find(zipCursor, path) || zipCursor.entry->size <= zipCursor.bytesRead) return {};
  const ZipEntry& e = *zipCursor.entry;
  // With compressedSize 0 the entry's size bytes are read as they are, and both size checks below
  // then use the MaxStoredSize bound.
  const uint32_t toRead = e.compressedSize != 0 ? e.compressedSize : e.size;
  if (toRead == 0) return {};
  if (TooLarge(path, e.size, e.compressedSize != 0 ? maxSize : MaxStoredSize(maxSize)) ||
      TooLarge(path, toRead, MaxStoredSize(maxSize))) {
    return {};
  }
  std::vector<uint8_t> bytes;
  if (!Allocate(path, toRead, bytes)) return {};
  if (!zipIndex.Read(zipCursor, toRead, bytes.data()) ||
      !DecodeEntry(e.size, e.compressedSize, (e.flags & ZipIndex::kFlagEnciphered) != 0, keys, bytes)) {
    error.Fail("\"" + path + "\" cannot be unpacked from the archive");
    return {};
  }
  return FileData(std::move(bytes));
}

void DataFiles::SetLooseFirst(bool on) { impl_->looseFirst = on; }
bool DataFiles::LooseFirst() const { return impl_->looseFirst; }

const std::string& DataFiles::LastError() const { return impl_->error.Text(); }

FileData DataFiles::LoadFile(std::string_view directory, std::string_view name, uint32_t maxSize) {
  // Cleared first, so LastError describes only this call.
  impl_->error.Clear();
  std::string path;
  if (!JoinPath(directory, name, path)) {
    impl_->error.Fail("the path of \"" + std::string(name) + "\" is too long");
    return {};
  }
  FileData data = impl_->Find(path, maxSize);
  // Find leaves the text empty only when no source held the file; a reason a loader set is kept.
  if (!data && impl_->error.Text().empty()) impl_->error.Fail("\"" + path + "\" cannot be found");
  return data;
}

const std::vector<std::string>& FolderListings::Listing(const std::string& host) {
  // Each host folder is listed once and then served from folders_; a folder that cannot be listed
  // is cached as empty, so no name under it resolves.
  if (const auto known = folders_.find(host); known != folders_.end()) return known->second;
  std::vector<platform::DirEntry> entries;
  std::vector<std::string> names;
  if (platform::ListDirectory(host, "", entries)) {
    names.reserve(entries.size());
    for (platform::DirEntry& entry : entries) names.push_back(std::move(entry.name));
  }
  return folders_.emplace(host, std::move(names)).first->second;
}

bool FolderListings::Resolve(std::string_view gamePath, std::string& host) {
  host.clear();
  // Absolute paths, drive letters and embedded NULs are refused before any folder is listed.
  if (gamePath.empty() || gamePath.size() > platform::kMaxHostPath) return false;
  if (gamePath.front() == '\\' || gamePath.front() == '/') return false;
  if (gamePath.size() >= 2 && gamePath[1] == ':') return false;
  if (gamePath.find('\0') != std::string_view::npos) return false;
  std::string path(gamePath);
  std::replace(path.begin(), path.end(), '\\', '/');
  // One trailing separator is dropped, so "a\b\" resolves like "a\b"; a doubled separator leaves
  // an empty part, which fails below.
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == "..") return false;
    if (part == ".") continue;
    const std::vector<std::string>& names = Listing(host);
    const std::string* found = nullptr;
    // The spelling as written is tried first, and binary_search assumes the listing is sorted;
    // failing that, the first match ignoring case, in listing order, is taken.
    if (std::binary_search(names.begin(), names.end(), part)) {
      found = &part;
    } else {
      for (const std::string& name : names) {
        if (StrEqualNoCase(name, part)) {
          found = &name;
          break;
        }
      }
    }
    if (found == nullptr) return false;
    // Example: "DATA\.\levels\One.txt" in folders listing "data", "levels" and "one.txt" becomes
    // "data/levels/one.txt", with "." skipped.
    host = host.empty() ? *found : host + '/' + *found;
  }
  return !host.empty() && host.size() <= platform::kMaxHostPath;
}

std::string DataFiles::SourceOf(std::string_view directory, std::string_view name, FolderListings* listings) const {
  std::string path;
  if (!JoinPath(directory, name, path)) return {};
  // The order Find takes them in.
  const auto loose = [&path, listings]() -> std::string {
    std::string host;
    if (listings != nullptr) {
      // The host path names each part as it is, so checking it scans no folder.
      if (!listings->Resolve(path, host) || !platform::FileExists(host)) return {};
      return "loose " + host;
    }
    // Both branches give "loose " and the resolved host path, so every spelling of one file gives
    // the same text.
    if (!platform::FileExists(path) || !platform::ResolvePath(path, host)) return {};
    return "loose " + host;
  };
  if (impl_->looseFirst) {
    if (std::string found = loose(); !found.empty()) return found;
  }
  if (impl_->mode == kPackedArchive) {
    if (const PackedEntry* entry = impl_->packed.Find(path)) {
      // The entry's address identifies the archive entry, so any two names that packed.Find maps
      // to one entry give the same text.
      return "packed " + std::to_string(reinterpret_cast<uintptr_t>(entry));
    }
  }
  // In ZIP mode only a loose file is looked for, so a name held only in that archive gives an
  // empty text.
  return loose();
}

FileData DataFiles::Impl::Find(const std::string& path, uint32_t maxSize) {
  // A loose file that exists but fails ends the search with its reason, not with the archive's
  // copy.
  if (looseFirst) {
    bool looseFailed = false;
    FileData loose = LoadLoose(path, maxSize, looseFailed);
    if (loose || looseFailed) return loose;
  }
  if (mode == kPackedArchive) {
    bool found = false;
    FileData data = LoadPacked(path, maxSize, found);
    // An entry that is found but cannot be decoded gives no file: the loose file is not tried.
    if (found) return data;
  }
  bool looseFailed = false;
  FileData loose = LoadLoose(path, maxSize, looseFailed);
  if (loose || looseFailed) return loose;
  // Reached only when no loose file opened.
  if (mode == kZipArchive) return LoadZip(path, maxSize);
  return {};
}
