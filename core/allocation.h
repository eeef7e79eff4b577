#pragma once
#include <new>
#include <stdexcept>
#include <utility>

// Runs `allocate`, which sizes memory by what a file asked for. An allocation
// the system refuses gives false in place of the exception, so that a loader
// can fail that load with a reason and the program goes on.
template <typename Allocate>
bool TryAllocate(Allocate&& allocate) {
  try {
    std::forward<Allocate>(allocate)();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}
