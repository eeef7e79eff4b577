#pragma once
// A file written as it is made: the bytes go to a temporary file beside the
// target, and Commit flushes it and renames it over the target. Until then the
// old file stays whole; a writer dropped without Commit removes its temporary
// file. For outputs too large to hold in memory first (the song tool's WAV);
// WriteHostFileAtomically is this with one block. The temporary file is named
// like the atomic writer's (target + kTemporaryMark + six characters) and held
// locked (flock) until it is committed or abandoned. A symbolic link at the
// target is written through (the link stays, the file it names is replaced);
// a device, a FIFO, a socket (errno ENODEV) or a folder (EISDIR) there is
// refused, at Open and again at Commit.
#include <cstdint>
#include <span>
#include <string>

namespace platform {

class StreamedFile {
 public:
  StreamedFile() = default;
  ~StreamedFile();
  StreamedFile(const StreamedFile&) = delete;
  StreamedFile& operator=(const StreamedFile&) = delete;

  // Host paths taken as they are. False with errno set on every failure.
  bool Open(const std::string& hostPath);
  bool Write(std::span<const uint8_t> bytes);
  // Overwrites bytes already written (a header whose sizes come last).
  bool WriteAt(uint64_t offset, std::span<const uint8_t> bytes);
  // syncFolder: also make the rename itself durable (a tool's output may skip it).
  bool Commit(bool syncFolder);
  bool IsOpen() const { return fd_ >= 0; }

 private:
  static constexpr int kOpenAttempts = 8;
  bool LockAndCheck();
  void Abandon();
  bool WriteAll(std::span<const uint8_t> bytes, int64_t offset);

  int fd_ = -1;
  std::string target_;
  std::string temp_;
};

}  // namespace platform
