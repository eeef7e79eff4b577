#include "platform/thread.h"

#include <SDL.h>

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

bool SleepUnlessStopped(const std::atomic<bool>& stop, uint32_t ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!stop.load(std::memory_order_acquire)) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return true;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
        end - now, std::chrono::milliseconds(1)));
  }
  return false;
}

}  // namespace platform
