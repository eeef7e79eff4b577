#include "display/ddraw/frame_clock.h"

#include "platform/clock.h"

uint32_t TickCount() { return platform::GetClock().Milliseconds() & kTickMask; }

int32_t FrameClock::Advance() {
  const uint32_t now = TickCount();
  lastElapsed_ = static_cast<int32_t>(ElapsedTicks(previousTick_, now));
  previousTick_ = now;
  return lastElapsed_;
}

void FrameClock::Restart() {
  lastElapsed_ = 0;
  previousTick_ = TickCount();
}

bool FrameRateSampler::Update(uint32_t tick, int32_t& frames) {
  // Compared modulo 2^16, so a deadline past the tick count's wrap is not taken as passed at once.
  const uint32_t ahead = (deadline_ - tick) & kTickMask;
  if (started_ && ahead >= 1 && ahead <= kPeriodMs) return false;
  started_ = true;
  deadline_ = (tick + kPeriodMs) & kTickMask;
  frameRate_ = frames;
  frames = 0;
  return true;
}
