#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

// An open game file ("data\name" style path) for reading or for writing
// (created or truncated). Transfers are exact: a short read or write fails.
class FileHandle {
 public:
  FileHandle() = default;
  ~FileHandle() { Close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool Open(std::string_view path, bool write);  // an empty path fails
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }
  bool Read(std::span<uint8_t> bytes);
  bool Write(std::span<const uint8_t> bytes);
  bool Seek(uint64_t offset);
  bool Size(uint64_t& size) const;
  const std::string& Path() const { return path_; }
  bool IsWrite() const { return write_; }

 private:
  platform::File file_;
  std::string path_;
  bool write_ = false;
};

// Read-only random access to an archive: an open file or bytes in memory
// (tests and fuzz targets open archives from memory).
class ByteSource {
 public:
  bool OpenFile(std::string_view path);  // false when missing or unreadable
  void OpenMemory(std::vector<uint8_t> bytes);
  void Close();
  bool IsOpen() const { return open_; }
  uint64_t Size() const { return size_; }
  // Exactly out.size() bytes at offset; false when they do not lie within the source.
  bool ReadAt(uint64_t offset, std::span<uint8_t> out);

 private:
  FileHandle file_;
  std::vector<uint8_t> memory_;
  bool inMemory_ = false;
  bool open_ = false;
  uint64_t size_ = 0;
  uint64_t position_ = 0;  // of the file, so consecutive reads need no seek
};
