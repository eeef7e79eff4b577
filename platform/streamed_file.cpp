#include "platform/streamed_file.h"

#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace platform {
namespace {

// Links followed from a writer's target before it gives up (the kernel's own limit).
constexpr int kMaxLinkHops = 40;

bool IsWritableKind(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return true;
  errno = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
  return false;
}

// The file a write to path replaces: the path itself when nothing or a
// regular file stands there, the end of the chain when it is a symbolic link
// (the link stays a link and the file it names gets the bytes). A device, a
// FIFO, a socket (ENODEV) or a folder (EISDIR) there is never replaced.
bool ResolveWriteTarget(std::string path, std::string& target) {
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
      target = std::move(path);
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      if (!IsWritableKind(st)) return false;
      target = std::move(path);
      return true;
    }
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n < 0) return false;
    if (n == 0 || static_cast<size_t>(n) >= link.size()) {
      errno = n == 0 ? ENOENT : ENAMETOOLONG;
      return false;
    }
    link.resize(static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    path = link.front() == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
  }
  errno = ELOOP;
  return false;
}

// Nothing or a regular file still at a resolved target; a link put there
// since is refused like the other kinds.
bool StillReplaceable(const std::string& target) {
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISLNK(st.st_mode)) {
    errno = ENODEV;
    return false;
  }
  return IsWritableKind(st);
}

}  // namespace

StreamedFile::~StreamedFile() { Abandon(); }

void StreamedFile::Abandon() {
  if (fd_ < 0) return;
  const int saved = errno;
  ::close(fd_);
  ::unlink(temp_.c_str());
  fd_ = -1;
  errno = saved;
}

bool StreamedFile::Open(const std::string& hostPath) {
  Abandon();
  if (hostPath.empty() || hostPath.back() == '/') {
    errno = EINVAL;
    return false;
  }
  if (!ResolveWriteTarget(hostPath, target_)) return false;
  if (target_.back() == '/') {
    errno = EINVAL;
    return false;
  }
  // The temporary file is held locked while it is written, so a clean-up of
  // abandoned temporaries (DeleteAbandonedTemporary) passes it by. One that
  // clean-up removed before the lock was taken is made anew. It stands beside
  // the file a link names, as a rename cannot cross file systems.
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    temp_ = TemporaryNameTemplate(target_);
    fd_ = ::mkstemp(temp_.data());
    if (fd_ < 0) return false;
    ::fchmod(fd_, 0644);  // mkstemp makes 0600; written files are readable like any other
    if (LockAndCheck()) return true;
    const int saved = errno;
    ::close(fd_);
    fd_ = -1;
    errno = saved;
  }
  return false;
}

// The lock, then the name still naming this file (it was not removed before the lock).
bool StreamedFile::LockAndCheck() {
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) return false;
  }
  struct stat held {}, named {};
  if (::fstat(fd_, &held) != 0) return false;
  if (::stat(temp_.c_str(), &named) != 0 || named.st_dev != held.st_dev || named.st_ino != held.st_ino) {
    errno = ENOENT;
    return false;
  }
  return true;
}

bool StreamedFile::Write(std::span<const uint8_t> bytes) { return WriteAll(bytes, -1); }

bool StreamedFile::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
  return WriteAll(bytes, static_cast<int64_t>(offset));
}

// Every byte, at the end (offset -1) or from offset on: a short write goes on,
// an interrupted one is retried, any failure abandons the file.
bool StreamedFile::WriteAll(std::span<const uint8_t> bytes, int64_t offset) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const uint8_t* data = bytes.data() + done;
    const size_t size = bytes.size() - done;
    const ssize_t n = offset < 0 ? ::write(fd_, data, size)
                                 : ::pwrite(fd_, data, size, static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Abandon();
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool StreamedFile::Commit(bool syncFolder) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  if (::fsync(fd_) != 0) {
    Abandon();
    return false;
  }
  const int fd = fd_;
  fd_ = -1;
  // Renamed while still open and locked: a clean-up never finds it unheld.
  // What was put at the target since Open is not replaced either.
  if (!StillReplaceable(target_) || ::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temp_.c_str());
    ::close(fd);
    errno = saved;
    return false;
  }
  if (::close(fd) != 0) return false;
  if (syncFolder) {
    const size_t slash = target_.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target_.substr(0, slash);
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      ::fsync(dfd);
      ::close(dfd);
    }
  }
  return true;
}

}  // namespace platform
