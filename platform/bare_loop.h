#pragma once
#include <cstdint>

namespace platform {

class Window;

// The yardstick the game's CPU and memory are measured against: SDL alone on
// the renderer the game would choose for the window (CreatePixelRenderer),
// writing every pixel of one streaming texture of the window's size each
// frame and presenting it, about 60 frames a second, for `seconds`.
// False when the renderer or the texture cannot be made.
bool RunBarePresentLoop(Window& window, double seconds);

}  // namespace platform
