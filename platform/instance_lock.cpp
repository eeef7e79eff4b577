#include "platform/instance_lock.h"

#include <fcntl.h>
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

// The locks this process holds, linked through their nextHeld_. A record
// lock belongs to the whole process, so the system would grant a second lock
// object here the same lock, and closing any descriptor of the file would
// drop it: a second object is refused from this list, before it opens the
// file. Each entry keeps its owner's pid, since a forked child inherits the
// list but not the locks. A plain pointer, so no exit-time destructor runs
// before that of a global lock.
InstanceLock* g_heldLocks = nullptr;

flock WholeFile(short type) {
  flock range{};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 0;  // to the end, however long the file grows
  return range;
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
  for (const InstanceLock* held = g_heldLocks; held != nullptr; held = held->nextHeld_) {
    if (held->owner_ == getpid() && held->path_ == path_) return Result::kHeldElsewhere;
  }
  const int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    DebugOutput("cannot open the instance lock " + path_ + ": " + std::strerror(errno) + "\n");
    return Result::kError;
  }
  // Deliberate: a record lock, not flock, which a forked child (SDL's message box on X11) shares and keeps.
  flock range = WholeFile(F_WRLCK);
  if (fcntl(fd, F_SETLK, &range) != 0) {
    const int error = errno;
    close(fd);
    if (error == EACCES || error == EAGAIN) return Result::kHeldElsewhere;
    DebugOutput("cannot lock " + path_ + ": " + std::strerror(error) + "\n");
    return Result::kError;
  }
  fd_ = fd;
  owner_ = getpid();
  nextHeld_ = g_heldLocks;
  g_heldLocks = this;
  return Result::kAcquired;
}

void InstanceLock::Release() {
  if (fd_ < 0) return;
  // The file stays: removing it could let a third instance lock a new file
  // while a second still waits on the old one.
  flock range = WholeFile(F_UNLCK);
  fcntl(fd_, F_SETLK, &range);
  close(fd_);
  fd_ = -1;
  for (InstanceLock** link = &g_heldLocks; *link != nullptr; link = &(*link)->nextHeld_) {
    if (*link == this) {
      *link = nextHeld_;
      break;
    }
  }
  nextHeld_ = nullptr;
}

}  // namespace platform
