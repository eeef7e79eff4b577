#pragma once
#include <cstdint>

namespace platform {

// The clocks the game times itself with: a high-resolution performance
// counter with its frequency, and a millisecond clock.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint64_t PerformanceCounter() const = 0;
  virtual uint64_t PerformanceFrequency() const = 0;  // counts per second, never 0
  virtual uint32_t Milliseconds() const = 0;          // wraps after 49.7 days
};

// The system's clocks (SDL's performance counter and tick count).
class SystemClock final : public Clock {
 public:
  uint64_t PerformanceCounter() const override;
  uint64_t PerformanceFrequency() const override;
  uint32_t Milliseconds() const override;
};

// A clock that stands still until a test moves it.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(uint64_t frequency = 1'000'000) : frequency_(frequency ? frequency : 1) {}
  uint64_t PerformanceCounter() const override { return counter_; }
  uint64_t PerformanceFrequency() const override { return frequency_; }
  uint32_t Milliseconds() const override { return milliseconds_; }

  void SetCounter(uint64_t counter) { counter_ = counter; }
  void SetFrequency(uint64_t frequency) { frequency_ = frequency ? frequency : 1; }
  void SetMilliseconds(uint32_t ms) { milliseconds_ = ms; }
  void AdvanceCounter(uint64_t ticks) { counter_ += ticks; }
  // Moves both clocks on by whole milliseconds.
  void AdvanceMs(uint32_t ms) {
    counter_ += frequency_ * ms / 1000;
    milliseconds_ += ms;
  }

 private:
  uint64_t counter_ = 0;
  uint64_t frequency_;
  uint32_t milliseconds_ = 0;
};

// The system clock, unless a ScopedClock has put another in its place.
Clock& GetClock();
SystemClock& GetSystemClock();

// Puts a clock (a test's FakeClock) in place of the system clock while it lives.
class ScopedClock {
 public:
  explicit ScopedClock(Clock& clock);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  Clock* previous_;
};

void SleepMs(uint32_t ms);

}  // namespace platform
