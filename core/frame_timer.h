#pragma once
#include <cstdint>

namespace platform {
class Clock;
}

// Whole milliseconds between frames from the performance counter; the
// fraction of a millisecond is carried to the next reading.
class FrameTimer {
 public:
  explicit FrameTimer(platform::Clock* clock = nullptr);

  void Reset();
  void Init();                // chooses the clock and takes the first reading
  uint32_t ElapsedMs();       // since the previous reading
  void TakeInactiveCredit();  // on deactivation: keep the time since the last frame
  void SetClock(platform::Clock* clock) { clock_ = clock; }

  bool HighResolution() const { return highResolution_; }
  double MsPerTick() const { return msPerTick_; }
  float CarriedFraction() const { return carried_; }
  float InactiveCredit() const { return inactiveCredit_; }
  uint32_t LastElapsed() const { return lastElapsed_; }

 private:
  int64_t Read() const;

  platform::Clock* clock_;
  bool highResolution_ = false;
  double msPerTick_ = 1.0;
  int64_t previous_ = 0;
  int64_t current_ = 0;
  int64_t frequency_ = 0;
  float inactiveCredit_ = 0.0f;
  float carried_ = 0.0f;
  uint32_t lastElapsed_ = 0;
};
