/*
 * Turns a software surface into an SDL streaming XRGB8888 texture and shows it. Create makes the
 * renderer and the scale-1 texture and sets the logical size. Each Present clips the source to the
 * picture, picks scale 2 when the software renderer's output is exactly double, locks the texture,
 * lets WritePicture convert every pixel through the gamma tables, then clears if letterboxed,
 * copies, may read the output back, and presents. SetGammaRamp rebuilds the per-channel byte
 * tables at once but only marks the 65536-entry RGB565 table stale; that table is made on the next
 * RGB565 present.
 */
#include "platform/surface_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/debug_output.h"
#include "platform/render_device.h"
#include "platform/window.h"

namespace platform {

void CalculateIdentityRampWithSdl(GammaRamp::Channel& channel) {
  SDL_CalculateGammaRamp(1.0f, channel.data());
}

// Works from the ramp passed in, not from this presenter's tables, yet it gives what WritePicture
// writes for that same ramp: for RGB565 0xF800 the result is (ramp.red[255] >> 8) << 16.
uint32_t SurfacePresenter::ToXrgb(SurfaceFormat format, uint32_t value, const GammaRamp& ramp) {
  uint8_t r, g, b;
  Surface::UnmapRgb(format, value, r, g, b);
  return (uint32_t(ramp.red[r] >> 8) << 16) | (uint32_t(ramp.green[g] >> 8) << 8) |
         uint32_t(ramp.blue[b] >> 8);
}

// Builds the tables from the identity ramp, so a presenter shows the right colours before any
// SetGammaRamp.
SurfacePresenter::SurfacePresenter() { Rebuild(); }

SurfacePresenter::~SurfacePresenter() { Destroy(); }

bool SurfacePresenter::Create(Window& window, int32_t width, int32_t height) {
  // Destroy also resets vsync_ and software_.
  Destroy();
  SDL_Window* native = window.Native();
  if (!native || width <= 0 || height <= 0 || width > Surface::kMaxDimension ||
      height > Surface::kMaxDimension) {
    return false;
  }
  renderer_ = CreatePixelRenderer(window, vsync_, nullptr);
  if (!renderer_) return false;
  width_ = width;
  height_ = height;
  SDL_RendererInfo info{};
  // Doubling is tried only when the query succeeds and names the software renderer.
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  // The scale-1 texture is made here so a failure shows at Create; the doubled one waits for the
  // first present that needs it.
  texture_ = TextureFor(1);
  if (!texture_) {
    DebugOutput(std::string("SDL_CreateTexture failed: ") + SDL_GetError() + "\n");
    Destroy();
    return false;
  }
  SDL_RenderSetLogicalSize(renderer_, width, height);
  return true;
}

void SurfacePresenter::Destroy() {
  // Textures go before the renderer they belong to; the null resets let Destroy run any number of
  // times.
  if (texture_) SDL_DestroyTexture(texture_);
  if (doubled_) SDL_DestroyTexture(doubled_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  doubled_ = nullptr;
  renderer_ = nullptr;
  width_ = height_ = 0;
  // The ramp and its tables are left alone, as they outlive the renderer.
  vsync_ = false;
  software_ = false;
}

void SurfacePresenter::SetGammaRamp(const GammaRamp& ramp) {
  ramp_ = ramp;
  Rebuild();
}

void SurfacePresenter::Rebuild() {
  for (int i = 0; i < GammaRamp::kEntries; ++i) {
    // The top byte of each 16-bit ramp entry: an entry of 0x8080 gives 0x80.
    table_[0][i] = static_cast<uint8_t>(ramp_.red[i] >> 8);
    table_[1][i] = static_cast<uint8_t>(ramp_.green[i] >> 8);
    table_[2][i] = static_cast<uint8_t>(ramp_.blue[i] >> 8);
  }
  rgb565Stale_ = true;
}

// Reads table_, so it must run after Rebuild; 65536 entries of 4 bytes each come to 256 KiB.
void SurfacePresenter::RebuildRgb565Table() {
  constexpr uint32_t kValues = 0x10000;
  rgb565_.resize(kValues);
  for (uint32_t v = 0; v < kValues; ++v) {
    uint8_t r, g, b;
    Surface::UnmapRgb(SurfaceFormat::kRgb565, v, r, g, b);
    rgb565_[v] = (uint32_t(table_[0][r]) << 16) | (uint32_t(table_[1][g]) << 8) | table_[2][b];
  }
  rgb565Stale_ = false;
}

SDL_Texture* SurfacePresenter::TextureFor(int scale) {
  // A reference to the member, so the texture made below is kept; any scale other than 1 uses
  // doubled_.
  SDL_Texture*& texture = scale == 1 ? texture_ : doubled_;
  if (!texture) {
    texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                width_ * scale, height_ * scale);
  }
  return texture;
}

// The picture's w x h pixels from (left, top), through the gamma table, each
// written scale x scale times; the texture's rest is black.
void SurfacePresenter::WritePicture(const Surface& surface, int32_t left, int32_t top, int32_t w,
                                    int32_t h, int scale, uint8_t* pixels, int pitch) {
  const auto bytes = surface.Bytes();
  const bool rgb565 = surface.Format() == SurfaceFormat::kRgb565;
  if (rgb565 && rgb565Stale_) RebuildRgb565Table();
  // The bytes of one texture row in use: a 400-pixel picture at scale 2 gives 3200.
  const size_t rowBytes = static_cast<size_t>(width_) * scale * 4;
  for (int32_t y = 0; y < height_; ++y) {
    auto* out = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * scale * pitch);
    // Rows past the clipped height are black.
    if (y >= h) {
      std::memset(out, 0, rowBytes);
    } else {
      // Present clips left, top, w and h to the surface, so these reads stay inside its memory.
      const uint8_t* src = bytes.data() + static_cast<size_t>(top + y) * surface.Pitch();
      for (int32_t x = 0; x < w; ++x) {
        uint32_t v;
        if (rgb565) {
          uint16_t p;
          std::memcpy(&p, src + static_cast<size_t>(left + x) * 2, sizeof p);
          v = rgb565_[p];
        } else {
          // XRGB: the masks below ignore whatever the unused top byte holds.
          std::memcpy(&v, src + static_cast<size_t>(left + x) * 4, sizeof v);
          v = (uint32_t(table_[0][(v >> 16) & 0xff]) << 16) |
              (uint32_t(table_[1][(v >> 8) & 0xff]) << 8) | table_[2][v & 0xff];
        }
        for (int i = 0; i < scale; ++i) out[x * scale + i] = v;
      }
      // Columns from w up to the picture's width are black.
      std::memset(out + static_cast<size_t>(w) * scale, 0,
                  static_cast<size_t>(width_ - w) * scale * 4);
    }
    // At scale 2 each finished row is copied once more into the texture row below it.
    for (int i = 1; i < scale; ++i) {
      std::memcpy(pixels + (static_cast<size_t>(y) * scale + i) * pitch, out, rowBytes);
    }
  }
}

bool SurfacePresenter::Present(const Surface& surface, const SurfaceRect& source,
                               Capture* capture) {
  if (!renderer_ || !surface.IsValid()) return false;
  // A 640 x 480 surface in a 400 x 300 picture with source {100, 50, 640, 480} gives left 100, top
  // 50, w = min(640, 640, 500) - 100 = 400 and h 300. A right edge left of left gives w 0, an
  // all-black picture.
  const int32_t left = std::clamp(source.left, 0, surface.Width());
  const int32_t top = std::clamp(source.top, 0, surface.Height());
  const int32_t w = std::max(std::min({source.right, surface.Width(), left + width_}) - left, 0);
  const int32_t h = std::max(std::min({source.bottom, surface.Height(), top + height_}) - top, 0);
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const int scale = software_ && outW == 2 * width_ && outH == 2 * height_ ? 2 : 1;
  SDL_Texture* texture = TextureFor(scale);
  if (!texture) return false;
  void* pixels = nullptr;
  int pitch = 0;
  // If the texture cannot be locked, nothing is drawn or presented.
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
  WritePicture(surface, left, top, w, h, scale, static_cast<uint8_t*>(pixels), pitch);
  SDL_UnlockTexture(texture);
  // Only a letterboxed output shows more than the texture covers.
  if (outW != width_ * scale || outH != height_ * scale) {
    // The bars left and right of, or above and below, the picture are cleared to black.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (SDL_RenderClear(renderer_) != 0) return false;
  }
  // Null rectangles copy the whole texture onto the whole logical area.
  if (SDL_RenderCopy(renderer_, texture, nullptr, nullptr) != 0) return false;
  // The output is read before SDL_RenderPresent, while it still holds this frame.
  if (capture && !ReadPixels(*capture)) return false;
  SDL_RenderPresent(renderer_);
  return true;
}

bool SurfacePresenter::ReadPixels(Capture& capture) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
  // One 32-bit value per output pixel; the rows are w * 4 bytes apart, as passed below.
  capture.argb.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, capture.argb.data(),
                           w * 4) != 0) {
    return false;
  }
  // Width and height are only set once the read has succeeded.
  capture.width = w;
  capture.height = h;
  return true;
}

}  // namespace platform
