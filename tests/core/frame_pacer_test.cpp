// Frame pacing: sleep to about 60 frames a second unless vsync really paces.
#include "core/frame_pacer.h"

#include <gtest/gtest.h>

namespace {

// Runs `frames` frames of `frameMs` each (plus the sleeps the pacer asks for);
// the sleep asked after the last one.
uint32_t RunFrames(FramePacer& pacer, uint64_t& now, int frames, uint32_t frameMs, bool vsync) {
  uint32_t sleep = 0;
  for (int i = 0; i < frames; ++i) {
    now += frameMs;
    sleep = pacer.SleepAfterFrame(now, vsync);
    now += sleep;
    pacer.FrameEnded(now);
  }
  return sleep;
}

TEST(FramePacer, WithoutVsyncSleepsTheRestOfTheFrame) {
  FramePacer pacer;
  uint64_t now = 1000;
  EXPECT_EQ(RunFrames(pacer, now, 3, 4, false), FramePacer::kTargetFrameMs - 4);
  EXPECT_EQ(RunFrames(pacer, now, 1, 40, false), 0u) << "a long frame sleeps nothing";
}

TEST(FramePacer, VsyncThatPacesIsTrusted) {
  FramePacer pacer;
  uint64_t now = 1000;
  EXPECT_EQ(RunFrames(pacer, now, 300, 16, true), 0u);
  EXPECT_EQ(RunFrames(pacer, now, 300, 4, true), 0u) << "240 Hz is still a refresh";
  EXPECT_FALSE(pacer.VsyncIgnored());
}

TEST(FramePacer, VsyncThatReturnsAtOnceFallsBackToSleeping) {
  FramePacer pacer;
  uint64_t now = 1000;
  EXPECT_EQ(RunFrames(pacer, now, FramePacer::kCheckFrames - 1, 1, true), 0u);
  EXPECT_EQ(RunFrames(pacer, now, 1, 1, true), FramePacer::kTargetFrameMs - 1);
  EXPECT_TRUE(pacer.VsyncIgnored());
  EXPECT_EQ(RunFrames(pacer, now, 10, 1, true), FramePacer::kTargetFrameMs - 1) << "for good";
}

}  // namespace
