#include "platform/render_device.h"

#include <SDL.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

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

// What the OpenGL probe found, as its child process writes it down the pipe.
enum class GlProbe : char { kNotRun = 0, kCpu = 'c', kOther = 'o' };
GlProbe g_glProbe = GlProbe::kNotRun;

// Long enough for a slow driver's first context, short enough not to hang the start.
constexpr int kGlProbeTimeoutMs = 10000;

// The child never outlives the game, nor its own timeout: a display that
// never answers would otherwise keep it (its SDL catches SIGTERM) for good.
void TieGlProbeChildToParent(pid_t parent) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(0);  // the parent ended before the tie was made
  signal(SIGALRM, SIG_DFL);
  alarm(static_cast<unsigned>(kGlProbeTimeoutMs / 1000 + 1));
}

[[noreturn]] void RunGlProbeChild(pid_t parent, int answerFd) {
  TieGlProbeChildToParent(parent);
  char answer = static_cast<char>(GlProbe::kNotRun);
  if (SDL_Init(SDL_INIT_VIDEO) == 0) {
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (renderer) {
      answer = static_cast<char>(IsCpuRasterizer(GlRendererName(renderer)) ? GlProbe::kCpu
                                                                             : GlProbe::kOther);
    }
  }
  (void)!write(answerFd, &answer, 1);
  // No clean-up: the process and its display connection simply end.
  _exit(0);
}

GlProbe ReadGlProbeAnswer(pid_t child, int answerFd) {
  char answer = static_cast<char>(GlProbe::kNotRun);
  pollfd wait{answerFd, POLLIN, 0};
  const bool ready = poll(&wait, 1, kGlProbeTimeoutMs) == 1;
  if (!ready || read(answerFd, &answer, 1) != 1) kill(child, SIGKILL);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  close(answerFd);
  switch (static_cast<GlProbe>(answer)) {
    case GlProbe::kCpu: return GlProbe::kCpu;
    case GlProbe::kOther: return GlProbe::kOther;
    default: return GlProbe::kNotRun;
  }
}

SDL_Renderer* CreateSoftwareRenderer(SDL_Window* native) {
  // Straight to the window's own (shared-memory) picture, not through a GL texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(native, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

void ProbeOpenGlBeforeVideoStarts() {
  if (g_glProbe != GlProbe::kNotRun || SDL_WasInit(SDL_INIT_VIDEO) != 0) return;
  const char* chosen = std::getenv("SDL_RENDER_DRIVER");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if ((chosen && *chosen) || (driver && IsHeadlessVideoDriver(driver))) return;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    RunGlProbeChild(parent, fds[1]);
  }
  close(fds[1]);
  if (child < 0) {
    close(fds[0]);
    return;
  }
  g_glProbe = ReadGlProbeAnswer(child, fds[0]);
}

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
  if (!userChose && g_glProbe == GlProbe::kCpu) cpuGl = true;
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
  // What a measurement of the game compares: the renderer and how many device
  // pixels it fills a frame.
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer, &outW, &outH);
  DebugOutput(std::string("renderer ") + (info.name ? info.name : "?") + ", output " + std::to_string(outW) + "x" +
              std::to_string(outH) + "\n");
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
  ReleaseFrameTexture();
  alive_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  width_ = height_ = 0;
  vsync_ = false;
  onOutput_ = true;
  outputCleared_ = false;
  name_.clear();
}

void RenderDevice::ReleaseFrameTexture() {
  if (frame_ && renderer_) {
    if (scaledFrame_) SDL_SetRenderTarget(renderer_, nullptr);
    SDL_DestroyTexture(frame_);
  }
  frame_ = nullptr;
  frameFormat_ = 0;
  frameScale_ = 1;
  scaledFrame_ = false;
}

void RenderDevice::SetFrameScale(int scale) {
  if (!renderer_) return;
  ReleaseFrameTexture();
  SDL_RendererInfo info{};
  if (scale <= 1 || width_ % scale != 0 || height_ % scale != 0 ||
      SDL_GetRendererInfo(renderer_, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) == 0 ||
      !SDL_RenderTargetSupported(renderer_)) {
    return;
  }
  // The output's own format: blending into the small frame then runs the
  // same blitter, with the same rounding, as blending on the output.
  const Uint32 format = SDL_GetWindowPixelFormat(SDL_RenderGetWindow(renderer_));
  if (format == SDL_PIXELFORMAT_UNKNOWN) return;
  frame_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, width_ / scale,
                             height_ / scale);
  if (!frame_) return;
  SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
  frameScale_ = scale;
  frameFormat_ = format;
}

SDL_Rect RenderDevice::OnFrame(const DeviceRect& dest) {
  if (scaledFrame_ && onOutput_) {
    const int s = frameScale_;
    if (dest.x % s == 0 && dest.y % s == 0 && dest.w % s == 0 && dest.h % s == 0) {
      return SDL_Rect{dest.x / s, dest.y / s, dest.w / s, dest.h / s};
    }
    ResolveFrame();
  }
  return SDL_Rect{dest.x, dest.y, dest.w, dest.h};
}

void RenderDevice::ResolveFrame() {
  if (!scaledFrame_) return;
  scaledFrame_ = false;
  if (DoubleFrameOntoWindow()) return;
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
}

namespace {

// Each pixel of the w x h rows of `small` written 2 x 2 times into `out`.
// The output is only written, never read back here: streaming stores keep
// it from being fetched into the cache first, which halves the cost.
void DoubleRows(const uint32_t* small, int w, int h, uint8_t* out, int pitch) {
  const bool aligned = reinterpret_cast<uintptr_t>(out) % 16 == 0 && pitch % 16 == 0;
  for (int y = 0; y < h; ++y) {
    const uint32_t* src = small + static_cast<size_t>(y) * static_cast<size_t>(w);
    uint8_t* row = out + static_cast<size_t>(2 * y) * static_cast<size_t>(pitch);
    uint8_t* next = row + pitch;
    int x = 0;
    if (aligned) {
      for (; x + 4 <= w; x += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        const __m128i low = _mm_unpacklo_epi32(four, four), high = _mm_unpackhi_epi32(four, four);
        auto* a = reinterpret_cast<__m128i*>(row + static_cast<size_t>(x) * 8);
        auto* b = reinterpret_cast<__m128i*>(next + static_cast<size_t>(x) * 8);
        _mm_stream_si128(a, low);
        _mm_stream_si128(a + 1, high);
        _mm_stream_si128(b, low);
        _mm_stream_si128(b + 1, high);
      }
    }
    for (; x < w; ++x) {
      const uint64_t pair = static_cast<uint64_t>(src[x]) * 0x100000001ull;
      std::memcpy(row + static_cast<size_t>(x) * 8, &pair, sizeof pair);
      std::memcpy(next + static_cast<size_t>(x) * 8, &pair, sizeof pair);
    }
  }
  _mm_sfence();
}

}  // namespace

// The software renderer draws on the window's own surface: the small frame is
// doubled straight into it, where SDL's general stretch goes pixel by pixel.
bool RenderDevice::DoubleFrameOntoWindow() {
  if (frameScale_ != 2 || SDL_BYTESPERPIXEL(frameFormat_) != 4) return false;
  SDL_Surface* surface = SDL_GetWindowSurface(SDL_RenderGetWindow(renderer_));
  if (surface == nullptr || surface->format->format != frameFormat_ || surface->w != width_ ||
      surface->h != height_ || SDL_MUSTLOCK(surface) || (surface->pitch % 8) != 0) {
    return false;
  }
  const int w = width_ / 2, h = height_ / 2;
  smallPixels_.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  // Reading the target runs what is queued for it first.
  const bool read = SDL_RenderReadPixels(renderer_, nullptr, frameFormat_, smallPixels_.data(), w * 4) == 0;
  SDL_SetRenderTarget(renderer_, nullptr);
  if (!read) {
    SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
    return true;
  }
  SDL_RenderFlush(renderer_);
  DoubleRows(smallPixels_.data(), w, h, static_cast<uint8_t*>(surface->pixels), surface->pitch);
  return true;
}

bool RenderDevice::SetColourModulation(SDL_Texture* texture, uint32_t argb) {
  return SDL_SetTextureColorMod(texture, static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8),
                                static_cast<Uint8>(argb)) == 0 &&
         SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(argb >> 24)) == 0;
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

std::unique_ptr<RenderTexture> RenderDevice::CreateTargetTexture(int width, int height, bool opaque) {
  if (!renderer_ || width <= 0 || height <= 0 || !SDL_RenderTargetSupported(renderer_)) return nullptr;
  // An opaque picture in the small frame's own format is copied onto it
  // byte for byte, where an alpha channel to drop costs a pass per pixel.
  const Uint32 format = opaque && frameFormat_ != 0 ? frameFormat_ : Uint32{SDL_PIXELFORMAT_ARGB8888};
  SDL_Texture* texture = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, width, height);
  if (!texture) return nullptr;
  return WrapTexture(texture, width, height);
}

bool RenderDevice::SetTarget(const RenderTexture* target) {
  if (!renderer_) return false;
  if (target == nullptr) {
    onOutput_ = true;
    return SDL_SetRenderTarget(renderer_, scaledFrame_ ? frame_ : nullptr) == 0;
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
  if (!SetColourModulation(t, argb)) return false;
  const SDL_Rect src{source.x, source.y, source.w, source.h};
  const SDL_Rect dst = OnFrame(dest);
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
    SetColourModulation(t, q.argb);
    const SDL_Rect src{q.source.x, q.source.y, q.source.w, q.source.h};
    const SDL_Rect dst = OnFrame(q.dest);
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
  const SDL_Rect rect = OnFrame(dest);
  return SDL_RenderFillRect(renderer_, &rect) == 0;
}

bool RenderDevice::ReplaceRect(const DeviceRect& dest, uint32_t argb) {
  if (!renderer_) return false;
  Touch();
  SetDrawColour(renderer_, argb);
  const SDL_Rect rect = OnFrame(dest);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  const bool ok = SDL_RenderFillRect(renderer_, &rect) == 0;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  return ok;
}

bool RenderDevice::DrawPoint(int x, int y, uint32_t argb) {
  if (!renderer_) return false;
  Touch();
  const SDL_Rect point = OnFrame(DeviceRect{x, y, 1, 1});
  SetDrawColour(renderer_, argb);
  return SDL_RenderDrawPoint(renderer_, point.x, point.y) == 0;
}

bool RenderDevice::Clear() {
  if (!renderer_) return false;
  if (onOutput_ && frame_) {
    int w = 0, h = 0;
    // A scaled output would round the one stretch's block edges apart from
    // the quads' own: it keeps drawing on the output.
    scaledFrame_ = SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w == width_ &&
                   h == height_ && SDL_SetRenderTarget(renderer_, frame_) == 0;
    if (!scaledFrame_) SDL_SetRenderTarget(renderer_, nullptr);
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  const bool ok = SDL_RenderClear(renderer_) == 0;
  if (onOutput_) outputCleared_ = ok;
  return ok;
}

void RenderDevice::Present() {
  outputCleared_ = false;  // the next frame's output holds no known pixels until cleared
  if (!renderer_) return;
  if (!onOutput_) SetTarget(nullptr);
  ResolveFrame();
  SDL_RenderPresent(renderer_);
}

bool RenderDevice::ReadPixels(std::vector<uint32_t>& argb, int& width, int& height) {
  if (!renderer_) return false;
  if (onOutput_) ResolveFrame();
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
