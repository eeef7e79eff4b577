// The yardstick of the game's CPU use: a bare program that presents one
// full-screen 800 x 600 texture a frame through the same renderer set-up and
// the same frame pacing as the game, for the given seconds (default 10).
// Run it beside the game under the same X server and compare their CPU time.
// Where OpenGL runs on the CPU the device picks the software renderer, as the
// game does; SDL_RENDER_DRIVER=opengl measures the OpenGL path instead.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/frame_pacer.h"
#include "platform/clock.h"
#include "platform/render_device.h"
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
  platform::RenderDevice device;
  if (!window.Create(desc) || !device.Create(window, 800, 600)) return 1;
  const std::vector<uint32_t> texels(800 * 600, 0xff406080u);
  const auto texture = device.CreateTexture(texels, 800, 600);
  if (!texture) return 1;
  platform::Clock& clock = platform::GetClock();
  FramePacer pacer;
  const uint64_t end = clock.Milliseconds() + static_cast<uint64_t>(seconds * 1000.0);
  platform::MessagePump& pump = platform::GetMessagePump();
  while (clock.Milliseconds() < end) {
    platform::Message message;
    while (pump.Peek(message)) {
      if (message.kind == platform::MessageKind::kClose ||
          message.kind == platform::MessageKind::kEndSession) {
        return 0;
      }
    }
    device.Clear();
    device.DrawQuad(*texture, {0, 0, 800, 600}, {0, 0, 800, 600}, 0xffffffffu);
    device.Present();
    const uint32_t sleep = pacer.SleepAfterFrame(clock.Milliseconds(), device.IsVsyncPaced());
    if (sleep > 0) platform::SleepMs(sleep);
    pacer.FrameEnded(clock.Milliseconds());
  }
  return 0;
}
