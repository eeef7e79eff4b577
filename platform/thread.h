#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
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

// What the calling thread has cost so far: how often it went off the
// processor (every sleep that blocked, and every preemption) and its CPU time.
struct ThreadUsage {
  uint64_t switches = 0;
  uint64_t cpuMicroseconds = 0;
};
ThreadUsage CurrentThreadUsage();

// A worker's stop request. SleepFor waits the whole time in one sleep and
// wakes early only when Raise is called, so a waiting thread costs no
// wake-ups in between.
class StopSignal {
 public:
  // True when the whole time was slept; false at once when raised.
  bool SleepFor(uint32_t ms);
  void Raise();
  void Reset();
  bool Raised() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable raised_;
  bool stop_ = false;
};

}  // namespace platform
