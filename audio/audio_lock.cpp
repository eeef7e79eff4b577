/*
 * Returns the same function-local mutex to every caller, built on first use.
 */
#include "audio/audio_lock.h"

std::mutex& AudioLock() {
  static std::mutex lock;
  return lock;
}
