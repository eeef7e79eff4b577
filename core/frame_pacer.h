#pragma once
#include <cstdint>

// Holds about 60 frames a second when presentation does not pace the loop:
// no vsync, or vsync reported but ignored by the driver (presents return at
// once). The second case is found by measuring: when a run of frames is far
// shorter than any refresh, sleep pacing takes over for good.
class FramePacer {
 public:
  static constexpr uint32_t kTargetFrameMs = 16;
  static constexpr uint32_t kCheckFrames = 60;
  // 60 vsync'd frames take at least 250 ms even at 240 Hz; much less means no vsync.
  static constexpr uint32_t kMinCheckWindowMs = 120;

  // The time to sleep at the end of a frame that ended at `nowMs`.
  uint32_t SleepAfterFrame(uint64_t nowMs, bool vsyncReported);
  // The moment the frame (and its sleep) ended; the next frame is measured from here.
  void FrameEnded(uint64_t nowMs);
  bool VsyncIgnored() const { return vsyncIgnored_; }

 private:
  uint64_t lastEndMs_ = 0;
  bool started_ = false;
  bool vsyncIgnored_ = false;
  uint32_t windowFrames_ = 0;
  uint64_t windowStartMs_ = 0;
};
