#pragma once
#include <cstdint>

namespace platform {
class Window;
}

// Icon resource N is the data picture "data\iconN.bmp", magenta transparent;
// without the picture the window keeps no icon. Both displays use it.
void LoadWindowIcon(platform::Window& window, int32_t iconResource);
