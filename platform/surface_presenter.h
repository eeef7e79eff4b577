#pragma once
#include <cstdint>
#include <vector>

#include "platform/gamma_ramp.h"
#include "platform/surface.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

class Window;

// Shows a software surface in the window: one streaming XRGB8888 texture of
// the picture's size, scaled to the window by SDL's logical size (which also
// scales the mouse coordinates), with the gamma table applied per pixel.
// Where the software renderer's output is exactly twice the picture (the
// 400 x 300 mode in its 800 x 600 window) the pixels are written doubled into
// a texture of the output's size instead, which is then copied unscaled: the
// same pixels as SDL's stretch, for less work.
class SurfacePresenter {
 public:
  SurfacePresenter();
  ~SurfacePresenter();
  SurfacePresenter(const SurfacePresenter&) = delete;
  SurfacePresenter& operator=(const SurfacePresenter&) = delete;

  // The picture is width x height surface pixels, whatever the window's size.
  bool Create(Window& window, int32_t width, int32_t height);
  void Destroy();
  bool IsOpen() const { return renderer_ != nullptr; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // False on renderers that do not wait for the retrace (software, dummy).
  bool IsVsyncPaced() const { return vsync_; }

  // The table starts as the identity and lives as long as the presenter.
  const GammaRamp& GetGammaRamp() const { return ramp_; }
  void SetGammaRamp(const GammaRamp& ramp);

  // The window's output as 0xAARRGGBB, top row first (tests and shots).
  struct Capture {
    std::vector<uint32_t> argb;
    int width = 0;
    int height = 0;
  };

  // Converts `source` of the surface (clipped to the picture's size) through
  // the gamma table and presents it; with `capture`, the finished output is
  // read back first.
  bool Present(const Surface& surface, const SurfaceRect& source, Capture* capture = nullptr);

  // One surface value through the gamma table, as 0x00RRGGBB.
  static uint32_t ToXrgb(SurfaceFormat format, uint32_t value, const GammaRamp& ramp);

 private:
  void Rebuild();
  bool ReadPixels(Capture& capture);
  // The texture this present writes (scale 1 or 2), null when it cannot be made.
  SDL_Texture* TextureFor(int scale);
  void WritePicture(const Surface& surface, int32_t left, int32_t top, int32_t w, int32_t h,
                    int scale, uint8_t* pixels, int pitch);
  void RebuildRgb565Table();

  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* doubled_ = nullptr;  // made on first use
  bool software_ = false;
  int32_t width_ = 0;
  int32_t height_ = 0;
  bool vsync_ = false;
  GammaRamp ramp_ = GammaRamp::Identity();
  // Output byte of each input byte and channel: ramp >> 8.
  uint8_t table_[3][GammaRamp::kEntries] = {};
  // Every RGB565 value through the gamma table, as 0x00RRGGBB; made again when the ramp changes.
  std::vector<uint32_t> rgb565_;
  bool rgb565Stale_ = true;
};

}  // namespace platform
