// The yardstick of the game's CPU and memory: SDL alone writing every pixel
// of one 800 x 600 streaming texture a frame and presenting it, on the
// renderer the game would choose, about 60 frames a second, for the given
// seconds (default 10). bench/play_bench.sh runs it beside each program under
// one X server. Where OpenGL runs on the CPU that is the software renderer,
// as for the game; SDL_RENDER_DRIVER=opengl measures the OpenGL path instead.
#include <cstdlib>

#include "platform/bare_loop.h"
#include "platform/window.h"

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  platform::SystemScope system;
  platform::Window window;
  platform::WindowDesc desc;
  desc.title = "bare present";
  desc.windowClass = "BarePresent";
  desc.width = 800;
  desc.height = 600;
  desc.fullscreen = false;  // the game's own window, not one stretched over the screen
  if (!system.Ok() || !window.Create(desc)) return 1;
  return platform::RunBarePresentLoop(window, seconds) ? 0 : 1;
}
