// The 16-bit tick clock and the frame-rate sample.
#include "display/ddraw/frame_clock.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace {

// Ticks are 16 bits. From 0xfff0 to 0x0010 is 16 steps up to the wrap plus 16 after it, 32 in all.
TEST(FrameClockTest, ElapsedTimeAcrossTheWrap) {
  struct Case {
    uint32_t previous, now, elapsed;
  } cases[] = {{0xfff0, 0x0010, 32}, {0x0010, 0x0010, 0}, {5, 10, 5}, {0xffff, 0, 1}};
  for (const Case& c : cases) EXPECT_EQ(ElapsedTicks(c.previous, c.now), c.elapsed) << c.previous;

  platform::FakeClock fake;
  platform::ScopedClock scoped(fake);
  // Restart keeps only the low 16 bits of the platform milliseconds, so 0xfffffff0 gives the tick
  // 0xfff0.
  fake.SetMilliseconds(0xfffffff0u);  // the platform clock wraps in 32 bits too
  FrameClock clock;
  clock.Restart();
  EXPECT_EQ(clock.PreviousTick(), 0xfff0u);
  fake.AdvanceMs(32);
  EXPECT_EQ(clock.Advance(), 32);
  EXPECT_EQ(clock.Advance(), 0) << "a second frame in the same millisecond";
  fake.AdvanceMs(5000);  // inactive: Restart drops the time
  clock.Restart();
  fake.AdvanceMs(7);
  EXPECT_EQ(clock.Advance(), 7);
}

TEST(FrameClockTest, RateDeadlinePastTheWrapIsWaitedFor) {
  FrameRateSampler sampler;
  int32_t frames = 3;
  // A first update with no deadline sets one. The deadline is 65000 + 1000 = 66000, wrapped to 16
  // bits: 464.
  EXPECT_TRUE(sampler.Update(65000, frames));
  EXPECT_EQ(sampler.Deadline(), 464u);
  EXPECT_EQ(frames, 0);
  frames = 60;
  EXPECT_FALSE(sampler.Update(65500, frames));
  // 100 is numerically below 65000 yet before the deadline, so the comparison must allow for the
  // wrap.
  EXPECT_FALSE(sampler.Update(100, frames)) << "the tick has wrapped; the deadline is still ahead";
  EXPECT_FALSE(sampler.Update(463, frames));
  EXPECT_TRUE(sampler.Update(464, frames));
  EXPECT_EQ(sampler.FrameRate(), 60);
  EXPECT_EQ(frames, 0);
}

}  // namespace
