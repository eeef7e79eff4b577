// The data tool's held-input option of "run" (ParseRunHold, also what a
// level's route lines become) over arbitrary text: an accepted hold names a
// frame range in order and only input actions that exist.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/input.h"
#include "tools/level_runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunHold hold;
  if (!ParseRunHold(std::string_view(reinterpret_cast<const char*>(data), size), hold)) return 0;
  if (hold.from < 0 || hold.to < hold.from || hold.actions == 0) __builtin_trap();
  if (hold.actions >> kInputActionCount != 0) __builtin_trap();
  return 0;
}
