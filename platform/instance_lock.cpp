#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/debug_output.h"

namespace platform {
namespace {

// The class name becomes part of a file name: keep it to one path component.
std::string FileNamePart(std::string_view windowClass) {
  std::string name(windowClass);
  for (char& c : name) {
    if (c == '/' || c == '\0') c = '_';
  }
  if (name.empty() || name == "." || name == "..") name = "_" + name;
  return name;
}

const char* NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return (value && *value) ? value : nullptr;
}

}  // namespace

InstanceLock::~InstanceLock() { Release(); }

std::string InstanceLock::LockPath(std::string_view windowClass) {
  const std::string name = FileNamePart(windowClass);
  if (const char* dir = NonEmptyEnv("SKARNWAR_LOCK_DIR")) return std::string(dir) + "/" + name + ".lock";
  if (const char* dir = NonEmptyEnv("XDG_RUNTIME_DIR")) return std::string(dir) + "/" + name + ".lock";
  return "/tmp/" + name + "-" + std::to_string(static_cast<unsigned long>(getuid())) + ".lock";
}

InstanceLock::Result InstanceLock::Acquire(std::string_view windowClass) {
  Release();
  path_ = LockPath(windowClass);
  const int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    DebugOutput("cannot open the instance lock " + path_ + ": " + std::strerror(errno) + "\n");
    return Result::kError;
  }
  int rc;
  do {
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) return Result::kHeldElsewhere;
    DebugOutput("cannot lock " + path_ + ": " + std::strerror(error) + "\n");
    return Result::kError;
  }
  fd_ = fd;
  return Result::kAcquired;
}

void InstanceLock::Release() {
  if (fd_ < 0) return;
  // The file stays: removing it could let a third instance lock a new file
  // while a second still waits on the old one.
  flock(fd_, LOCK_UN);
  close(fd_);
  fd_ = -1;
}

}  // namespace platform
