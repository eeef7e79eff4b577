/*
 * FileHandle keeps the path and direction of one platform::File and passes its transfers straight
 * through. ByteSource puts either a FileHandle or an owned byte vector behind one bounds-checked
 * ReadAt. It tracks the file position so that back-to-back reads skip the seek.
 */
#include "core/file_handle.h"

#include <cstring>

bool FileHandle::Open(std::string_view path, bool write) {
  Close();
  if (path.empty()) return false;
  path_.assign(path);
  write_ = write;
  if (!file_.Open(path_, write ? platform::File::Mode::kWrite : platform::File::Mode::kRead)) {
    path_.clear();
    return false;
  }
  return true;
}

void FileHandle::Close() {
  file_.Close();
  path_.clear();
  write_ = false;
}

bool FileHandle::Read(std::span<uint8_t> bytes) { return file_.Read(bytes); }
bool FileHandle::Write(std::span<const uint8_t> bytes) { return file_.Write(bytes); }
bool FileHandle::Seek(uint64_t offset) { return file_.Seek(offset); }
bool FileHandle::Size(uint64_t& size) const { return file_.Size(size); }

bool ByteSource::OpenFile(std::string_view path) {
  Close();
  // A file whose size cannot be read is closed again, so an open source always has a known size.
  if (!file_.Open(path, false) || !file_.Size(size_)) {
    Close();
    return false;
  }
  open_ = true;
  return true;
}

void ByteSource::OpenMemory(std::vector<uint8_t> bytes) {
  Close();
  memory_ = std::move(bytes);
  size_ = memory_.size();
  inMemory_ = true;
  open_ = true;
}

void ByteSource::Close() {
  file_.Close();
  memory_.clear();
  memory_.shrink_to_fit();
  inMemory_ = false;
  open_ = false;
  size_ = 0;
  position_ = 0;
}

bool ByteSource::ReadAt(uint64_t offset, std::span<uint8_t> out) {
  // Comparing out.size() with size_ - offset only after offset <= size_ keeps the sum from
  // overflowing; with size 100 and offset 90, at most 10 bytes are allowed.
  if (!open_ || offset > size_ || out.size() > size_ - offset) return false;
  if (out.empty()) return true;
  if (inMemory_) {
    std::memcpy(out.data(), memory_.data() + offset, out.size());
    return true;
  }
  if (position_ != offset && !file_.Seek(offset)) return false;
  position_ = offset;
  if (!file_.Read(out)) {
    position_ = UINT64_MAX;  // unknown after a failed read: seek next time
    return false;
  }
  position_ += out.size();
  return true;
}
