#pragma once
// Allocation by a size a file gave. The sizes are bounded before anything is
// allocated, yet the system may still refuse the memory (an address-space
// limit, a crowded machine); a loader then fails like for any bad file
// instead of ending the process.
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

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

// `size` bytes for a file's contents, with room for the NUL a loaded file
// gets after them, so adding it makes no second copy; false when the memory
// is refused.
inline bool TryAllocatingFileBytes(std::vector<uint8_t>& bytes, size_t size) noexcept {
  return TryAllocating([&] {
    bytes.reserve(size + 1);
    bytes.resize(size);
  });
}

}  // namespace platform
