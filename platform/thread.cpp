#include "platform/thread.h"

#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

#include "platform/debug_output.h"

namespace platform {

bool Thread::Start(std::function<void()> body, ThreadPriority priority) {
  if (thread_.joinable() || !body) return false;
  try {
    thread_ = std::thread([body = std::move(body), priority] {
      // A priority the system refuses is no reason not to run.
      if (priority == ThreadPriority::kTimeCritical) {
        SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL);
      }
      body();
    });
  } catch (const std::system_error&) {
    DebugOutput("thread start failed\n");
    return false;
  }
  return true;
}

void Thread::Join() {
  if (!thread_.joinable()) return;
  // A thread cannot wait for itself; it is let go instead.
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

ThreadUsage CurrentThreadUsage() {
  rusage usage{};
  if (getrusage(RUSAGE_THREAD, &usage) != 0) return {};
  auto micros = [](const timeval& t) {
    return static_cast<uint64_t>(t.tv_sec) * 1'000'000u + static_cast<uint64_t>(t.tv_usec);
  };
  return {static_cast<uint64_t>(usage.ru_nvcsw) + static_cast<uint64_t>(usage.ru_nivcsw),
          micros(usage.ru_utime) + micros(usage.ru_stime)};
}

bool StopSignal::SleepFor(uint32_t ms) {
  std::unique_lock lock(mutex_);
  // The predicate puts a spurious wake-up straight back to sleep.
  return !raised_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_; });
}

void StopSignal::Raise() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  raised_.notify_all();
}

void StopSignal::Reset() {
  std::lock_guard lock(mutex_);
  stop_ = false;
}

bool StopSignal::Raised() const {
  std::lock_guard lock(mutex_);
  return stop_;
}

}  // namespace platform
