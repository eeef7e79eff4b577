#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace platform {

enum class ThreadPriority {
  kNormal,
  kTimeCritical,  // the music thread: raised if the system allows it
};

// One worker thread. Joined by Join or the destructor.
class Thread {
 public:
  Thread() = default;
  ~Thread() { Join(); }
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // False when a thread is already running or none can be started. A
  // priority that cannot be raised is ignored; the body still runs.
  bool Start(std::function<void()> body, ThreadPriority priority);
  void Join();
  bool Running() const { return thread_.joinable(); }

 private:
  std::thread thread_;
};

// Sleeps ms milliseconds, waking early (within about a millisecond) once
// stop becomes true. True when the whole time was slept.
bool SleepUnlessStopped(const std::atomic<bool>& stop, uint32_t ms);

}  // namespace platform
