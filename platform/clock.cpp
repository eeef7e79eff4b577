/*
 * Backs the system clock with SDL's timers. ScopedClock stores the previous override and puts its
 * clock into g_override, so nested scopes restore each other in reverse order.
 */
#include "platform/clock.h"

#include <SDL.h>

namespace platform {
namespace {
Clock* g_override = nullptr;
}

uint64_t SystemClock::PerformanceCounter() const { return SDL_GetPerformanceCounter(); }

uint64_t SystemClock::PerformanceFrequency() const {
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  // SDL reporting zero becomes 1000, keeping the frequency nonzero for callers that divide by it.
  return frequency ? frequency : 1000;
}

uint32_t SystemClock::Milliseconds() const { return SDL_GetTicks(); }

SystemClock& GetSystemClock() {
  static SystemClock clock;
  return clock;
}

Clock& GetClock() { return g_override ? *g_override : GetSystemClock(); }

ScopedClock::ScopedClock(Clock& clock) : previous_(g_override) { g_override = &clock; }

ScopedClock::~ScopedClock() { g_override = previous_; }

void SleepMs(uint32_t ms) { SDL_Delay(ms); }

}  // namespace platform
