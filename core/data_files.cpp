#include "core/data_files.h"

#include <cstring>

#include "core/packed_archive.h"
#include "core/zip_cipher.h"
#include "core/zip_index.h"
#include "platform/files.h"

struct DataFiles::Impl {
  uint32_t mode = kLooseOnly;
  bool looseFirst = false;
  ZipIndex zipIndex;
  PackedArchive packed;
  ZipCursor zipCursor;
  ZipKeys keys;

  FileData LoadPacked(const std::string& path, bool& found);
  FileData LoadLoose(const std::string& path, bool& failed);
  FileData LoadZip(const std::string& path);
};

namespace {

FileData ToFileData(const std::vector<uint8_t>& bytes) {
  auto data = std::make_unique<char[]>(bytes.size() + 1);
  if (!bytes.empty()) std::memcpy(data.get(), bytes.data(), bytes.size());
  data[bytes.size()] = '\0';
  return FileData(std::move(data), static_cast<uint32_t>(bytes.size()));
}

// "directory\name": a "\" between them unless the name begins with one or the
// directory ends with one. False when the result is longer than the limit.
bool JoinPath(std::string_view directory, std::string_view name, std::string& path) {
  path.clear();
  const bool slash = !directory.empty() && !(name.size() > 0 && name.front() == '\\') &&
                     directory.back() != '\\';
  const size_t length = directory.size() + (slash ? 1 : 0) + name.size();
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
  return OpenPackedArchive(kPackedArchiveName) || OpenZipArchive(kZipArchiveName);
}

void DataFiles::ResetZipIndex() {
  impl_->zipIndex.Close();
  impl_->zipCursor = ZipCursor{};
  if (impl_->mode == kZipArchive) impl_->mode = kLooseOnly;
}

void DataFiles::ResetPackedArchive() {
  impl_->packed.Close();
  if (impl_->mode == kPackedArchive) impl_->mode = kLooseOnly;
}

uint32_t DataFiles::GetMode() const { return impl_->mode; }

FileData DataFiles::Impl::LoadPacked(const std::string& path, bool& found) {
  found = packed.Find(path) != nullptr;
  if (!found) return {};
  std::vector<uint8_t> bytes;
  uint32_t storedSize = 0, unpackedSize = 0;
  if (!packed.ReadEntry(path, bytes, storedSize, unpackedSize) || storedSize == 0) return {};
  if (!DecodeEntry(unpackedSize, storedSize, packed.Enciphered(), keys, bytes)) return {};
  return ToFileData(bytes);
}

FileData DataFiles::Impl::LoadLoose(const std::string& path, bool& failed) {
  failed = false;
  platform::File file;
  uint64_t size = 0;
  if (!file.Open(path, platform::File::Mode::kRead) || !file.Size(size)) return {};
  // Sizes are 32-bit throughout the loaders.
  if (size >= UINT32_MAX) {
    failed = true;
    return {};
  }
  auto data = std::make_unique<char[]>(static_cast<size_t>(size) + 1);
  data[size] = '\0';
  if (!file.Read(std::span<uint8_t>(reinterpret_cast<uint8_t*>(data.get()), static_cast<size_t>(size)))) {
    failed = true;  // the buffer goes with the unique_ptr
    return {};
  }
  return FileData(std::move(data), static_cast<uint32_t>(size));
}

FileData DataFiles::Impl::LoadZip(const std::string& path) {
  if (!zipIndex.Find(zipCursor, path) || zipCursor.entry->size <= zipCursor.bytesRead) return {};
  const ZipEntry& e = *zipCursor.entry;
  const uint32_t toRead = e.compressedSize != 0 ? e.compressedSize : e.size;
  if (toRead == 0) return {};
  std::vector<uint8_t> bytes(toRead);
  if (!zipIndex.Read(zipCursor, toRead, bytes.data())) return {};
  if (!DecodeEntry(e.size, e.compressedSize, (e.flags & ZipIndex::kFlagEnciphered) != 0, keys, bytes)) {
    return {};
  }
  return ToFileData(bytes);
}

void DataFiles::SetLooseFirst(bool on) { impl_->looseFirst = on; }
bool DataFiles::LooseFirst() const { return impl_->looseFirst; }

FileData DataFiles::LoadFile(std::string_view directory, std::string_view name) {
  std::string path;
  if (!JoinPath(directory, name, path)) return {};
  if (impl_->looseFirst) {
    bool looseFailed = false;
    FileData loose = impl_->LoadLoose(path, looseFailed);
    if (loose) return loose;
  }
  if (impl_->mode == kPackedArchive) {
    bool found = false;
    FileData data = impl_->LoadPacked(path, found);
    // An entry that is found but cannot be decoded gives no file: the loose file is not tried.
    if (found) return data;
  }
  bool looseFailed = false;
  FileData loose = impl_->LoadLoose(path, looseFailed);
  if (loose || looseFailed) return loose;
  if (impl_->mode == kZipArchive) return impl_->LoadZip(path);
  return {};
}
