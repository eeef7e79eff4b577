/*
 * Checks the platform clock and thread helpers. The fake clock's counter, milliseconds and
 * frequency move only through its own calls, and a scoped clock swaps what GetClock returns,
 * putting the previous one back when it ends, even when nested. The thread tests run a body at
 * both priorities, refuse a null body or a second body while one runs, and show a raised stop
 * signal cutting a long sleep short.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "platform/clock.h"
#include "platform/thread.h"

namespace {

TEST(Clock, FakeClockMovesOnlyWhenTold) {
  platform::FakeClock clock(10'000);
  EXPECT_EQ(clock.PerformanceCounter(), 0u);
  // At a frequency of 10'000 per second one millisecond is 10 counts, so advancing 25 ms puts the
  // counter at 250.
  clock.AdvanceMs(25);
  EXPECT_EQ(clock.PerformanceCounter(), 250u);
  EXPECT_EQ(clock.Milliseconds(), 25u);
  clock.SetCounter(1'000'000);
  clock.AdvanceCounter(5);
  EXPECT_EQ(clock.PerformanceCounter(), 1'000'005u);
  clock.SetFrequency(0);  // a frequency of 0 would divide by zero in the frame timer
  EXPECT_EQ(clock.PerformanceFrequency(), 1u);
  clock.SetMilliseconds(0xFFFFFFFF);
  // Adding 2 to 0xFFFFFFFF wraps in 32 bits to 1.
  clock.AdvanceMs(2);
  EXPECT_EQ(clock.Milliseconds(), 1u);  // wraps like the system tick count
}

TEST(Clock, ScopedClockReplacesTheSystemClock) {
  EXPECT_EQ(&platform::GetClock(), &platform::GetSystemClock());
  platform::FakeClock fake;
  {
    platform::ScopedClock scoped(fake);
    EXPECT_EQ(&platform::GetClock(), &fake);
    platform::FakeClock inner;
    {
      platform::ScopedClock nested(inner);
      EXPECT_EQ(&platform::GetClock(), &inner);
    }
    EXPECT_EQ(&platform::GetClock(), &fake);
  }
  // Leaving the outer scope restores the system clock.
  EXPECT_EQ(&platform::GetClock(), &platform::GetSystemClock());
}

TEST(Clock, SystemClockRuns) {
  const platform::Clock& clock = platform::GetSystemClock();
  EXPECT_GT(clock.PerformanceFrequency(), 0u);
  const uint64_t first = clock.PerformanceCounter();
  platform::SleepMs(2);
  // A real sleep of 2 ms must move the system counter past its first reading.
  EXPECT_GT(clock.PerformanceCounter(), first);
}

TEST(Thread, RunsTheBodyAtEitherPriority) {
  for (platform::ThreadPriority priority :
       {platform::ThreadPriority::kNormal, platform::ThreadPriority::kTimeCritical}) {
    std::atomic<int> runs{0};
    platform::Thread thread;
    ASSERT_TRUE(thread.Start([&] { ++runs; }, priority));
    thread.Join();
    EXPECT_FALSE(thread.Running());
    EXPECT_EQ(runs.load(), 1);
  }
}

TEST(Thread, OneBodyAtATime) {
  platform::StopSignal stop;
  platform::Thread thread;
  // A null body is refused outright.
  EXPECT_FALSE(thread.Start(nullptr, platform::ThreadPriority::kNormal));
  ASSERT_TRUE(thread.Start([&] { stop.SleepFor(60'000); }, platform::ThreadPriority::kNormal));
  // Refused because the first body is still sleeping.
  EXPECT_FALSE(thread.Start([] {}, platform::ThreadPriority::kNormal));
  stop.Raise();  // wakes the sleeper long before its time
  thread.Join();
  EXPECT_FALSE(thread.Running());
}

TEST(Thread, StopSignal) {
  platform::StopSignal stop;
  EXPECT_FALSE(stop.Raised());
  // SleepFor returns true when the whole wait passes without the signal being raised, including a
  // wait of 0.
  EXPECT_TRUE(stop.SleepFor(1));
  EXPECT_TRUE(stop.SleepFor(0));
  stop.Raise();
  EXPECT_TRUE(stop.Raised());
  EXPECT_FALSE(stop.SleepFor(60'000)) << "a raised signal never sleeps";
  stop.Reset();
  EXPECT_FALSE(stop.Raised());
  EXPECT_TRUE(stop.SleepFor(1));
}

}  // namespace
