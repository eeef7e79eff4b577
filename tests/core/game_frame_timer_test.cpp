/*
 * Drives FrameTimer with a FakeClock whose counter the tests advance by hand. ElapsedMs gives
 * whole milliseconds since the last call and carries the remainder into the next one.
 * TakeInactiveCredit drops the time that passed before it.
 */
#include <gtest/gtest.h>

#include "core/frame_timer.h"
#include "platform/clock.h"

namespace {

TEST(FrameTimer, CarriesTheFractionOfAMillisecond) {
  platform::FakeClock clock(1'000'000);  // one tick a microsecond
  FrameTimer timer(&clock);
  timer.Init();
  ASSERT_TRUE(timer.HighResolution());
  // 16.5 ms frames: every second frame gets the carried half millisecond.
  const uint32_t expected[] = {16, 17, 16, 17, 16};
  for (uint32_t ms : expected) {
    clock.AdvanceCounter(16'500);
    EXPECT_EQ(timer.ElapsedMs(), ms);
  }
  EXPECT_EQ(timer.LastElapsed(), 16u);
}

TEST(FrameTimer, NoTimePassedGivesZero) {
  platform::FakeClock clock(3'000'000);
  FrameTimer timer(&clock);
  timer.Init();
  EXPECT_EQ(timer.ElapsedMs(), 0u);
  // At 3,000,000 ticks a second, 1,500 ticks are half a millisecond; the second half makes 1.
  clock.AdvanceCounter(1'500);  // half a millisecond
  EXPECT_EQ(timer.ElapsedMs(), 0u);
  clock.AdvanceCounter(1'500);
  EXPECT_EQ(timer.ElapsedMs(), 1u);
}

TEST(FrameTimer, InactiveTimeIsConsumed) {
  platform::FakeClock clock(1'000'000);
  FrameTimer timer(&clock);
  timer.Init();
  clock.AdvanceCounter(2'000'000);  // two seconds away
  // The two seconds before this call are dropped, so only the 10 ms after it count.
  timer.TakeInactiveCredit();
  clock.AdvanceCounter(10'000);
  EXPECT_EQ(timer.ElapsedMs(), 10u);
}

}  // namespace
