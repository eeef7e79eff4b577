#pragma once
#include <cstdint>

#include "core/settings.h"
#include "platform/surface.h"

// The second program's screen: the logical picture is the mode itself.
inline constexpr int32_t kModeWidth = 400;
inline constexpr int32_t kModeHeight = 300;
inline constexpr int32_t kSupersizeModeWidth = 800;
inline constexpr int32_t kSupersizeModeHeight = 600;
inline constexpr int32_t kDefaultBitDepth = 16;

struct ModeSize {
  int32_t width = 0;
  int32_t height = 0;
};

inline ModeSize ScreenModeSize(bool supersize) {
  return supersize ? ModeSize{kSupersizeModeWidth, kSupersizeModeHeight}
                   : ModeSize{kModeWidth, kModeHeight};
}

// Deliberate: the window shows the small mode doubled, so it is no postage stamp on today's desktops.
inline int32_t WindowScale(const ModeSize& mode) {
  return mode.width < kSupersizeModeWidth ? 2 : 1;
}

// The SCREEN setting "bitdepth": 16 when absent, below 16 or any other value
// up to 32; 32 for 32 and above.
// One rule with the settings reader's.
inline int32_t ChooseBitDepth(bool present, int32_t value) {
  return present ? NormaliseBitDepth(value) : kDefaultBitDepth;
}

inline platform::SurfaceFormat FormatForBitDepth(int32_t bitDepth) {
  return bitDepth == 32 ? platform::SurfaceFormat::kXrgb8888 : platform::SurfaceFormat::kRgb565;
}
