#pragma once
#include <cstdint>

// The second program's frame clock: a millisecond tick count that runs from
// 0 to 0xffff and wraps to 0, taken from the platform's millisecond clock
// (so there is no timer thread to start or stop).
inline constexpr uint32_t kTickWrap = 0x10000;
inline constexpr uint32_t kTickMask = kTickWrap - 1;

uint32_t TickCount();

// Milliseconds from `previous` to `now`, both tick counts; a count below the
// previous one has wrapped once.
inline uint32_t ElapsedTicks(uint32_t previous, uint32_t now) {
  if (now > previous) return now - previous;
  if (now == previous) return 0;
  return now + kTickWrap - previous;
}

// The elapsed time of each frame.
class FrameClock {
 public:
  // The elapsed time since the last frame (or the last Restart).
  int32_t Advance();
  // On activation: the time spent inactive is not counted.
  void Restart();
  int32_t LastElapsed() const { return lastElapsed_; }
  uint32_t PreviousTick() const { return previousTick_; }

 private:
  uint32_t previousTick_ = 0;
  int32_t lastElapsed_ = 0;
};

// The frame-rate sample: once a second the frame rate takes the frame count.
// The deadline is a tick count, so it is compared modulo 2^16: a deadline
// past the wrap is still waited for.
class FrameRateSampler {
 public:
  static constexpr uint32_t kPeriodMs = 1000;

  // True when a sample was taken at `tick`: the rate became `frames`.
  bool Update(uint32_t tick, int32_t& frames);
  int32_t FrameRate() const { return frameRate_; }
  uint32_t Deadline() const { return deadline_; }

 private:
  uint32_t deadline_ = 0;
  bool started_ = false;  // the first update takes a sample
  int32_t frameRate_ = 0;
};
