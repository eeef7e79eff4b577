#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>

namespace platform {

// The single-instance lock: a record lock (fcntl) on a file named after the
// window class. It belongs to this process alone, never to a child it forks,
// and lives until the object is destroyed or the process ends.
class InstanceLock {
 public:
  enum class Result {
    kAcquired,       // this process is the only instance
    kHeldElsewhere,  // another instance (or another lock object) holds it
    kError,          // the lock file could not be opened: nothing is known
  };

  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  Result Acquire(std::string_view windowClass);
  void Release();
  bool Held() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

  // "<folder>/<class>.lock": the folder from SKARNWAR_LOCK_DIR, else
  // $XDG_RUNTIME_DIR; without either "/tmp/<class>-<uid>.lock".
  static std::string LockPath(std::string_view windowClass);

 private:
  int fd_ = -1;
  std::string path_;
  pid_t owner_ = 0;                    // the process that took the lock
  InstanceLock* nextHeld_ = nullptr;   // the next lock this process holds
};

}  // namespace platform
