#pragma once
#include <cstdlib>

// SDL runs headless in the tests even when started by hand outside CTest.
inline void UseHeadlessDrivers() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
}
