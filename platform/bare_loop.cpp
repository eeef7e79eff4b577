/*
 * Measures a baseline with SDL alone. RunBarePresentLoop makes the game's pixel renderer and a
 * streaming texture of the window's client size. Each frame it drains events, refills the texture
 * with WritePixels and presents it. The loop ends after `seconds` or on a quit or close event.
 * Without vsync, frames are paced to 60 a second from the start time.
 */
#include "platform/bare_loop.h"

#include <SDL.h>

#include <cstddef>

#include "platform/render_device.h"
#include "platform/window.h"

namespace platform {

namespace {

constexpr Uint64 kFramesPerSecond = 60;

// A pattern that moves every frame, so no pixel is the same twice running.
void WritePixels(void* pixels, int pitch, int width, int height, Uint32 frame) {
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) +
                                          static_cast<ptrdiff_t>(y) * pitch);
    for (int x = 0; x < width; ++x) {
      // Alpha is opaque. Red follows x plus the frame, green follows y and blue follows the frame,
      // each taken modulo 256.
      row[x] = 0xff000000u | ((x + frame) & 0xffu) << 16 | (y & 0xffu) << 8 | (frame & 0xffu);
    }
  }
}

}  // namespace

bool RunBarePresentLoop(Window& window, double seconds) {
  int width = 0, height = 0;
  window.GetClientSize(width, height);
  bool vsync = false;
  // If vsync is still false after this call, the loop below does its own pacing.
  SDL_Renderer* renderer = CreatePixelRenderer(window, vsync, nullptr);
  if (!renderer) return false;
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!texture) {
    SDL_DestroyRenderer(renderer);
    return false;
  }
  const Uint64 start = SDL_GetTicks64();
  const auto lengthMs = static_cast<Uint64>(seconds * 1000.0);
  bool running = true;
  for (Uint32 frame = 0; running && SDL_GetTicks64() - start < lengthMs; ++frame) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT ||
          (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
        running = false;
      }
    }
    void* pixels = nullptr;
    int pitch = 0;
    // When the lock fails, the texture's previous contents are presented again.
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
      WritePixels(pixels, pitch, width, height, frame);
      SDL_UnlockTexture(texture);
    }
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    if (!vsync) {
      // Deadlines are counted from start, not from the last frame, so a late frame does not push
      // later ones back. Frame 0 is due at start+16 ms and frame 59 at start+1000 ms.
      const Uint64 due = start + (Uint64{frame} + 1) * 1000 / kFramesPerSecond;
      const Uint64 now = SDL_GetTicks64();
      if (due > now) SDL_Delay(static_cast<Uint32>(due - now));
    }
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  return true;
}

}  // namespace platform
