/*
 * SleepAfterFrame counts vsync'd frames in windows of kCheckFrames. Once a window ends under
 * kMinCheckWindowMs, it pads every later frame to kTargetFrameMs, measured from the last
 * FrameEnded.
 */
#include "core/frame_pacer.h"

uint32_t FramePacer::SleepAfterFrame(uint64_t nowMs, bool vsyncReported) {
  if (!started_) {
    started_ = true;
    lastEndMs_ = windowStartMs_ = nowMs;
  }
  if (vsyncReported && !vsyncIgnored_) {
    if (++windowFrames_ < kCheckFrames) return 0;
    vsyncIgnored_ = nowMs - windowStartMs_ < kMinCheckWindowMs;
    windowFrames_ = 0;
    windowStartMs_ = nowMs;
    if (!vsyncIgnored_) return 0;
  }
  const uint64_t spent = nowMs - lastEndMs_;
  // Example: a frame ending 10 ms after the last FrameEnded sleeps 6 ms, while one taking 20 ms
  // sleeps 0.
  return spent < kTargetFrameMs ? static_cast<uint32_t>(kTargetFrameMs - spent) : 0;
}

void FramePacer::FrameEnded(uint64_t nowMs) {
  started_ = true;
  lastEndMs_ = nowMs;
}
