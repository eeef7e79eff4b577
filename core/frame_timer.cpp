#include "core/frame_timer.h"

#include "platform/clock.h"

FrameTimer::FrameTimer(platform::Clock* clock) : clock_(clock) {}

void FrameTimer::Reset() {
  highResolution_ = false;
  msPerTick_ = 1.0;
  previous_ = current_ = frequency_ = 0;
  inactiveCredit_ = 0.0f;
  carried_ = 0.0f;
  lastElapsed_ = 0;
}

int64_t FrameTimer::Read() const {
  const platform::Clock& clock = clock_ ? *clock_ : platform::GetClock();
  if (highResolution_) return static_cast<int64_t>(clock.PerformanceCounter());
  return static_cast<int64_t>(clock.Milliseconds());
}

void FrameTimer::Init() {
  const platform::Clock& clock = clock_ ? *clock_ : platform::GetClock();
  frequency_ = static_cast<int64_t>(clock.PerformanceFrequency());
  highResolution_ = frequency_ > 0;
  msPerTick_ = highResolution_ ? 1000.0 / static_cast<double>(frequency_) : 1.0;
  previous_ = current_ = Read();
}

uint32_t FrameTimer::ElapsedMs() {
  current_ = Read();
  int64_t difference = current_ - previous_;
  previous_ = current_;
  uint32_t result;
  if (highResolution_) {
    // In float, as the frame clock always was; the fraction is carried.
    const float ms = static_cast<float>(static_cast<double>(difference) * msPerTick_) + carried_;
    result = ms > 0.0f ? static_cast<uint32_t>(ms) : 0u;
    carried_ = ms - static_cast<float>(result);
  } else {
    // The millisecond clock wraps at 2^32.
    result = static_cast<uint32_t>(difference);
  }
  lastElapsed_ = result;
  return result;
}

void FrameTimer::TakeInactiveCredit() {
  // The time since the last frame is consumed; a thousandth of it is kept as
  // credit (the first frame after re-activation does not get it back).
  current_ = Read();
  const int64_t difference = current_ - previous_;
  previous_ = current_;
  inactiveCredit_ = static_cast<float>(static_cast<double>(difference) / 1000.0 / msPerTick_);
}
