#pragma once
// Runs a piece of a test in a child process, so that a limit set there (an
// address-space or file-size limit) or a signal it takes ends only the child.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>

// Address-space limits cannot work with the address sanitizer's shadow memory.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressLimitsWork = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressLimitsWork = false;
#else
inline constexpr bool kAddressLimitsWork = true;
#endif
#else
inline constexpr bool kAddressLimitsWork = true;
#endif

// A child process running `body` beside the test; -1 when none could start.
inline pid_t StartChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  return pid;
}

// How a started child ended: its exit code (0 to 255), or minus the signal that ended it.
inline int WaitForChild(pid_t pid) {
  if (pid < 0) return -1000;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return WEXITSTATUS(status);
}

// How the child ended: its exit code (0 to 255), or minus the signal that ended it.
inline int RunInChild(const std::function<int()>& body) { return WaitForChild(StartChild(body)); }

// The same with the child's address space limited to `bytes`.
inline int RunInChildWithAddressLimit(uint64_t bytes, const std::function<int()>& body) {
  return RunInChild([&] {
    const rlimit limit{bytes, bytes};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) return 200;
    return body();
  });
}

// While it lives, the process's soft address-space limit is `extra` bytes above
// what it maps when made (the hard limit stays, so the old limit comes back).
class AddressLimitAbove {
 public:
  explicit AddressLimitAbove(uint64_t extra) {
    ::getrlimit(RLIMIT_AS, &saved_);
    unsigned long long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    rlimit limit = saved_;
    limit.rlim_cur = static_cast<rlim_t>(pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE)) + extra);
    if (saved_.rlim_max != RLIM_INFINITY && limit.rlim_cur > saved_.rlim_max) limit.rlim_cur = saved_.rlim_max;
    ::setrlimit(RLIMIT_AS, &limit);
  }
  ~AddressLimitAbove() { ::setrlimit(RLIMIT_AS, &saved_); }
  AddressLimitAbove(const AddressLimitAbove&) = delete;
  AddressLimitAbove& operator=(const AddressLimitAbove&) = delete;

 private:
  rlimit saved_{};
};
