#include "platform/render_device.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <atomic>

#include "platform/debug_output.h"
#include "platform/window.h"

namespace platform {

namespace {

void SetDrawColour(SDL_Renderer* renderer, uint32_t argb) {
  SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8),
                         static_cast<Uint8>(argb), static_cast<Uint8>(argb >> 24));
}

uint64_t NextTextureSerial() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

}  // namespace

RenderTexture::~RenderTexture() {
  // A texture of a device that is gone was freed with it.
  if (texture_ && !device_.expired()) SDL_DestroyTexture(texture_);
}

bool RenderTexture::IsValid() const { return texture_ && !device_.expired(); }

bool IsCpuRasterizer(std::string_view glRenderer) {
  std::string lower(glRenderer);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const std::string_view name : {"llvmpipe", "softpipe", "software rasterizer", "swrast"}) {
    if (lower.find(name) != std::string::npos) return true;
  }
  return false;
}

namespace {

// The GL_RENDERER string of an OpenGL renderer just made (its context is
// current), or empty for any other kind of renderer.
std::string GlRendererName(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return {};
  if (std::string_view(info.name).find("opengl") == std::string_view::npos) return {};
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* text = getString ? getString(kGlRenderer) : nullptr;
  return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

SDL_Renderer* CreateSoftwareRenderer(SDL_Window* native) {
  // Straight to the window's own (shared-memory) picture, not through a GL texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(native, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

SDL_Renderer* CreatePixelRenderer(Window& window, bool& vsync, std::string* name) {
  // Decided once per process: a renderer made again after a device reset or a
  // full-screen switch need not try OpenGL again.
  static bool cpuGl = false;
  vsync = false;
  SDL_Window* native = window.Native();
  if (!native) return nullptr;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool userChose = chosen && *chosen;
  SDL_Renderer* renderer = nullptr;
  if (!cpuGl || userChose) {
    renderer = SDL_CreateRenderer(native, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer && !userChose && IsCpuRasterizer(GlRendererName(renderer))) {
      DebugOutput("OpenGL rasterises on the CPU here: drawing with the software renderer\n");
      SDL_DestroyRenderer(renderer);
      renderer = nullptr;
      cpuGl = true;
    }
  }
  if (!renderer) renderer = CreateSoftwareRenderer(native);
  if (!renderer) {
    DebugOutput(std::string("SDL_CreateRenderer failed: ") + SDL_GetError() + "\n");
    return nullptr;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) == 0) {
    if (name) *name = info.name ? info.name : "";
    vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && (info.flags & SDL_RENDERER_SOFTWARE) == 0;
  }
  return renderer;
}

RenderDevice::~RenderDevice() { Destroy(); }

bool RenderDevice::Create(Window& window, int width, int height) {
  Destroy();
  if (!window.Native() || width <= 0 || height <= 0) return false;
  renderer_ = CreatePixelRenderer(window, vsync_, &name_);
  if (!renderer_) return false;
  // The output is always width x height device pixels, whatever the window's
  // real size in full screen.
  SDL_RenderSetLogicalSize(renderer_, width, height);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  width_ = width;
  height_ = height;
  alive_ = std::make_shared<int>(0);
  return true;
}

void RenderDevice::Destroy() {
  alive_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  width_ = height_ = 0;
  vsync_ = false;
  onOutput_ = true;
  outputCleared_ = false;
  name_.clear();
}

// A new texture blends and scales to the nearest texel; the device owns its lifetime.
std::unique_ptr<RenderTexture> RenderDevice::WrapTexture(SDL_Texture* texture, int width, int height) {
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  auto result = std::make_unique<RenderTexture>();
  result->texture_ = texture;
  result->device_ = alive_;
  result->width_ = width;
  result->height_ = height;
  result->serial_ = NextTextureSerial();
  return result;
}

std::unique_ptr<RenderTexture> RenderDevice::CreateTexture(std::span<const uint32_t> argb,
                                                           int width, int height) {
  if (!renderer_ || width <= 0 || height <= 0 ||
      argb.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
    return nullptr;
  }
  SDL_Texture* texture =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
  if (!texture) return nullptr;
  if (SDL_UpdateTexture(texture, nullptr, argb.data(), width * 4) != 0) {
    SDL_DestroyTexture(texture);
    return nullptr;
  }
  return WrapTexture(texture, width, height);
}

std::unique_ptr<RenderTexture> RenderDevice::CreateTargetTexture(int width, int height) {
  if (!renderer_ || width <= 0 || height <= 0 || !SDL_RenderTargetSupported(renderer_)) return nullptr;
  SDL_Texture* texture =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
  if (!texture) return nullptr;
  return WrapTexture(texture, width, height);
}

bool RenderDevice::SetTarget(const RenderTexture* target) {
  if (!renderer_) return false;
  if (target == nullptr) {
    onOutput_ = true;
    return SDL_SetRenderTarget(renderer_, nullptr) == 0;
  }
  if (!target->IsValid() || target->device_.lock() != alive_) return false;
  onOutput_ = false;
  return SDL_SetRenderTarget(renderer_, target->texture_) == 0;
}

bool RenderDevice::DrawQuad(const RenderTexture& texture, const DeviceRect& source,
                            const DeviceRect& dest, uint32_t argb) {
  if (!renderer_ || !texture.IsValid() || texture.device_.lock() != alive_) return false;
  if (quadLog_ != nullptr) quadLog_->push_back(LoggedQuad{&texture, source, dest, argb});
  Touch();
  SDL_Texture* t = texture.texture_;
  if (SDL_SetTextureColorMod(t, static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8),
                             static_cast<Uint8>(argb)) != 0 ||
      SDL_SetTextureAlphaMod(t, static_cast<Uint8>(argb >> 24)) != 0) {
    return false;
  }
  const SDL_Rect src{source.x, source.y, source.w, source.h};
  const SDL_Rect dst{dest.x, dest.y, dest.w, dest.h};
  return SDL_RenderCopy(renderer_, t, &src, &dst) == 0;
}

bool RenderDevice::DrawQuadOverCleared(const RenderTexture& texture, const DeviceRect& source,
                                       const DeviceRect& dest, uint32_t argb) {
  const bool copy = renderer_ && onOutput_ && outputCleared_ && (argb >> 24) == 0xff &&
                    texture.IsValid() && texture.device_.lock() == alive_;
  if (copy) SDL_SetTextureBlendMode(texture.texture_, SDL_BLENDMODE_NONE);
  const bool ok = DrawQuad(texture, source, dest, argb);
  if (copy) SDL_SetTextureBlendMode(texture.texture_, SDL_BLENDMODE_BLEND);
  return ok;
}

bool RenderDevice::DrawQuadsDirect(std::span<const LoggedQuad> quads) {
  if (!renderer_) return false;
  Touch();
  bool ok = true;
  for (const LoggedQuad& q : quads) {
    SDL_Texture* t = q.texture->texture_;
    SDL_SetTextureColorMod(t, static_cast<Uint8>(q.argb >> 16), static_cast<Uint8>(q.argb >> 8),
                           static_cast<Uint8>(q.argb));
    SDL_SetTextureAlphaMod(t, static_cast<Uint8>(q.argb >> 24));
    const SDL_Rect src{q.source.x, q.source.y, q.source.w, q.source.h};
    const SDL_Rect dst{q.dest.x, q.dest.y, q.dest.w, q.dest.h};
    ok = SDL_RenderCopy(renderer_, t, &src, &dst) == 0 && ok;
  }
  return ok;
}

bool RenderDevice::FillOverlay(uint32_t argb) {
  if (!renderer_) return false;
  Touch();
  SetDrawColour(renderer_, argb);
  return SDL_RenderFillRect(renderer_, nullptr) == 0;
}

bool RenderDevice::FillRect(const DeviceRect& dest, uint32_t argb) {
  if (!renderer_) return false;
  Touch();
  SetDrawColour(renderer_, argb);
  const SDL_Rect rect{dest.x, dest.y, dest.w, dest.h};
  return SDL_RenderFillRect(renderer_, &rect) == 0;
}

bool RenderDevice::ReplaceRect(const DeviceRect& dest, uint32_t argb) {
  if (!renderer_) return false;
  Touch();
  SetDrawColour(renderer_, argb);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  const SDL_Rect rect{dest.x, dest.y, dest.w, dest.h};
  const bool ok = SDL_RenderFillRect(renderer_, &rect) == 0;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  return ok;
}

bool RenderDevice::DrawPoint(int x, int y, uint32_t argb) {
  if (!renderer_) return false;
  Touch();
  SetDrawColour(renderer_, argb);
  return SDL_RenderDrawPoint(renderer_, x, y) == 0;
}

bool RenderDevice::Clear() {
  if (!renderer_) return false;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  const bool ok = SDL_RenderClear(renderer_) == 0;
  if (onOutput_) outputCleared_ = ok;
  return ok;
}

void RenderDevice::Present() {
  outputCleared_ = false;  // the next frame's output holds no known pixels until cleared
  if (renderer_) SDL_RenderPresent(renderer_);
}

bool RenderDevice::ReadPixels(std::vector<uint32_t>& argb, int& width, int& height) {
  if (!renderer_) return false;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
  argb.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), w * 4) != 0) {
    return false;
  }
  width = w;
  height = h;
  return true;
}

bool DecodeBmpWithSdl(std::span<const uint8_t> file, std::vector<uint8_t>& rgb, int& width,
                      int& height) {
  SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
  if (!rw) return false;
  SDL_Surface* surface = SDL_LoadBMP_RW(rw, 1);
  if (!surface) return false;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(surface);
  if (!converted) return false;
  width = converted->w;
  height = converted->h;
  rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  const auto* pixels = static_cast<const uint8_t*>(converted->pixels);
  for (int y = 0; y < height; ++y) {
    std::copy_n(pixels + static_cast<size_t>(y) * converted->pitch, static_cast<size_t>(width) * 3,
                rgb.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * width * 3));
  }
  SDL_FreeSurface(converted);
  return true;
}

}  // namespace platform
