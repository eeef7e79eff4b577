#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/global.h"

#ifndef SKARNWAR_ARCHIVE_PASSWORD
#error "SKARNWAR_ARCHIVE_PASSWORD is set by the build (CMake cache variable of that name)"
#endif

// One whole file in memory, followed by one NUL byte that Size() does not count,
// so text can be parsed in place.
class FileData {
 public:
  FileData() = default;
  FileData(std::unique_ptr<char[]> bytes, uint32_t size) : bytes_(std::move(bytes)), size_(size) {}

  explicit operator bool() const { return bytes_ != nullptr; }
  char* Data() { return bytes_.get(); }
  const char* Data() const { return bytes_.get(); }
  uint32_t Size() const { return size_; }
  std::span<const uint8_t> Bytes() const {
    return {reinterpret_cast<const uint8_t*>(bytes_.get()), bytes_ ? size_ : 0u};
  }
  std::string_view Text() const { return {bytes_.get(), bytes_ ? size_ : 0u}; }
  std::unique_ptr<char[]> Release() { size_ = 0; return std::move(bytes_); }

 private:
  std::unique_ptr<char[]> bytes_;
  uint32_t size_ = 0;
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
  // then the ZIP-layout archive. An empty result when it is found nowhere.
  FileData LoadFile(std::string_view directory, std::string_view name);

  // With the editors on, a loose file (one the editors saved) wins over the
  // archive's copy, so what was saved is what is read back.
  void SetLooseFirst(bool on);
  bool LooseFirst() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

inline DataFiles& GetDataFiles() { return Global<DataFiles>(); }
