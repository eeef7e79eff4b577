#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/global.h"
#include "core/zip_cipher.h"

#ifndef SKARNWAR_ARCHIVE_PASSWORD
#error "SKARNWAR_ARCHIVE_PASSWORD is set by the build (CMake cache variable of that name)"
#endif

// One whole file in memory, followed by one NUL byte that Size() does not count,
// so text can be parsed in place.
class FileData {
 public:
  FileData() = default;
  // Keeps the bytes and puts the NUL behind them; a capacity of size + 1 keeps
  // that from copying the file.
  explicit FileData(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) { bytes_.push_back(0); }
  // A copy of size bytes (tests and tools that build a file by hand).
  FileData(std::unique_ptr<char[]> bytes, uint32_t size) {
    if (bytes == nullptr) return;
    bytes_.reserve(size_t{size} + 1);
    bytes_.assign(bytes.get(), bytes.get() + size);
    bytes_.push_back(0);
  }

  explicit operator bool() const { return !bytes_.empty(); }
  char* Data() { return bytes_.empty() ? nullptr : reinterpret_cast<char*>(bytes_.data()); }
  const char* Data() const { return bytes_.empty() ? nullptr : reinterpret_cast<const char*>(bytes_.data()); }
  uint32_t Size() const { return bytes_.empty() ? 0u : static_cast<uint32_t>(bytes_.size() - 1); }
  std::span<const uint8_t> Bytes() const { return {bytes_.data(), Size()}; }
  std::string_view Text() const { return {Data(), Size()}; }

 private:
  std::vector<uint8_t> bytes_;
};

// The folders a load looks in, each listed once: a name in another letter
// case then costs no folder scan of its own. A name resolves as the platform
// layer resolves it (each part as written when it exists, else the first in
// name order equal to it but for case), while the folders stay as listed.
class FolderListings {
 public:
  // The host path of an existing "folder\name" game path; false when it is
  // missing or not a path the platform layer takes.
  bool Resolve(std::string_view gamePath, std::string& host);

 private:
  const std::vector<std::string>& Listing(const std::string& host);
  std::unordered_map<std::string, std::vector<std::string>> folders_;
};

// Implemented in core/data_files.cpp (the archive issue): the open data archive
// (packed "data1.qor", ZIP layout "data1.dat" or none) and its cipher keys.
class DataFiles {
 public:
  enum Mode : uint32_t { kLooseOnly = 1, kZipArchive = 2, kPackedArchive = 3 };

  DataFiles();
  ~DataFiles();
  DataFiles(const DataFiles&) = delete;
  DataFiles& operator=(const DataFiles&) = delete;

  // Names and the password the game's archive is opened with.
  static constexpr std::string_view kPackedArchiveName = "data1.qor";
  static constexpr std::string_view kZipArchiveName = "data1.dat";
  static constexpr std::string_view kArchivePassword = SKARNWAR_ARCHIVE_PASSWORD;
  // The longest "directory\name" path LoadFile accepts.
  static constexpr size_t kMaxPathLength = 255;
  // The largest file LoadFile hands out (the archives' own bound on an entry).
  static constexpr uint32_t kMaxFileSize = kMaxEntrySize;
  // The largest record text file (level, save, settings, object type, animated
  // picture, page text): the record writer stops at 1,000,000 bytes.
  static constexpr uint32_t kMaxRecordTextSize = 16u << 20;

  void SetPassword(std::string_view password);
  bool OpenPackedArchive(std::string_view path);  // mode 3 on success
  bool OpenZipArchive(std::string_view path);     // mode 2 on success
  // The same from bytes in memory (tests and fuzz targets).
  bool OpenPackedArchiveMemory(std::vector<uint8_t> bytes);
  bool OpenZipArchiveMemory(std::vector<uint8_t> bytes);
  // What start-up does: the archive password, then "data1.qor", else "data1.dat",
  // in the working directory. False when neither opens.
  bool OpenStartupArchive();
  void ResetZipIndex();
  void ResetPackedArchive();
  uint32_t GetMode() const;

  // The whole file "directory\name": packed archive first, then the loose file,
  // then the ZIP-layout archive. An empty result when it is found nowhere or is
  // larger than maxSize, which is checked before anything is allocated for it;
  // LastError() then says why, naming the file.
  FileData LoadFile(std::string_view directory, std::string_view name, uint32_t maxSize = kMaxFileSize);
  const std::string& LastError() const;
  // Which file LoadFile(directory, name) would read, without reading it: one
  // text for every spelling of the same loose file or archive entry (letter
  // case, "." folders, either separator), so a reader can tell that two names
  // give the same bytes. Empty when it cannot tell (found nowhere, or in the
  // ZIP-layout archive).
  // With `listings` the folders are listed once for many names.
  std::string SourceOf(std::string_view directory, std::string_view name,
                       FolderListings* listings = nullptr) const;

  // With the editors on, a loose file (one the editors saved) wins over the
  // archive's copy, so what was saved is what is read back.
  void SetLooseFirst(bool on);
  bool LooseFirst() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

inline DataFiles& GetDataFiles() { return Global<DataFiles>(); }
