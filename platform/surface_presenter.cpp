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

uint32_t SurfacePresenter::ToXrgb(SurfaceFormat format, uint32_t value, const GammaRamp& ramp) {
  uint8_t r, g, b;
  Surface::UnmapRgb(format, value, r, g, b);
  return (uint32_t(ramp.red[r] >> 8) << 16) | (uint32_t(ramp.green[g] >> 8) << 8) |
         uint32_t(ramp.blue[b] >> 8);
}

SurfacePresenter::SurfacePresenter() { Rebuild(); }

SurfacePresenter::~SurfacePresenter() { Destroy(); }

bool SurfacePresenter::Create(Window& window, int32_t width, int32_t height) {
  Destroy();
  SDL_Window* native = window.Native();
  if (!native || width <= 0 || height <= 0 || width > Surface::kMaxDimension ||
      height > Surface::kMaxDimension) {
    return false;
  }
  renderer_ = CreatePixelRenderer(window, vsync_, nullptr);
  if (!renderer_) return false;
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                               width, height);
  if (!texture_) {
    DebugOutput(std::string("SDL_CreateTexture failed: ") + SDL_GetError() + "\n");
    Destroy();
    return false;
  }
  SDL_RenderSetLogicalSize(renderer_, width, height);
  width_ = width;
  height_ = height;
  staging_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  return true;
}

void SurfacePresenter::Destroy() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
  width_ = height_ = 0;
  vsync_ = false;
  staging_.clear();
}

void SurfacePresenter::SetGammaRamp(const GammaRamp& ramp) {
  ramp_ = ramp;
  Rebuild();
}

void SurfacePresenter::Rebuild() {
  for (int i = 0; i < GammaRamp::kEntries; ++i) {
    table_[0][i] = static_cast<uint8_t>(ramp_.red[i] >> 8);
    table_[1][i] = static_cast<uint8_t>(ramp_.green[i] >> 8);
    table_[2][i] = static_cast<uint8_t>(ramp_.blue[i] >> 8);
  }
}

bool SurfacePresenter::Present(const Surface& surface, const SurfaceRect& source,
                               Capture* capture) {
  if (!renderer_ || !surface.IsValid()) return false;
  const int32_t left = std::clamp(source.left, 0, surface.Width());
  const int32_t top = std::clamp(source.top, 0, surface.Height());
  const int32_t w = std::min({source.right, surface.Width(), left + width_}) - left;
  const int32_t h = std::min({source.bottom, surface.Height(), top + height_}) - top;
  std::fill(staging_.begin(), staging_.end(), 0u);
  const auto bytes = surface.Bytes();
  const int32_t bpp = surface.BytesPerPixel();
  const SurfaceFormat format = surface.Format();
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* src = bytes.data() + static_cast<size_t>(top + y) * surface.Pitch() +
                         static_cast<size_t>(left) * bpp;
    uint32_t* dst = staging_.data() + static_cast<size_t>(y) * width_;
    for (int32_t x = 0; x < w; ++x, src += bpp) {
      uint32_t v;
      if (format == SurfaceFormat::kRgb565) {
        uint16_t p;
        std::memcpy(&p, src, sizeof p);
        v = p;
      } else {
        std::memcpy(&v, src, sizeof v);
      }
      uint8_t r, g, b;
      Surface::UnmapRgb(format, v, r, g, b);
      dst[x] = (uint32_t(table_[0][r]) << 16) | (uint32_t(table_[1][g]) << 8) | table_[2][b];
    }
  }
  if (SDL_UpdateTexture(texture_, nullptr, staging_.data(), width_ * 4) != 0) return false;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  if (SDL_RenderClear(renderer_) != 0) return false;
  if (SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) != 0) return false;
  if (capture && !ReadPixels(*capture)) return false;
  SDL_RenderPresent(renderer_);
  return true;
}

bool SurfacePresenter::ReadPixels(Capture& capture) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
  capture.argb.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, capture.argb.data(),
                           w * 4) != 0) {
    return false;
  }
  capture.width = w;
  capture.height = h;
  return true;
}

}  // namespace platform
