#pragma once
// Allocation by a size a file gave. The sizes are bounded before anything is
// allocated, yet the system may still refuse the memory (an address-space
// limit, a crowded machine); a loader then fails like for any bad file
// instead of ending the process.
#include <new>
#include <stdexcept>

namespace platform {

// Runs step; false when an allocation inside it failed. What step leaves half
// built is for the caller to drop.
template <class Step>
bool TryAllocating(Step&& step) noexcept {
  try {
    step();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

}  // namespace platform
