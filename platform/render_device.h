#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;

namespace platform {

class Window;

// One texture of the 2D device: 32-bit ARGB texels, alpha blended.
// A texture outliving its device (or a device reset) becomes a dead handle
// that is never drawn and never freed twice.
class RenderTexture {
 public:
  RenderTexture() = default;
  ~RenderTexture();
  RenderTexture(const RenderTexture&) = delete;
  RenderTexture& operator=(const RenderTexture&) = delete;

  bool IsValid() const;
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Different for every texture made in the process, so a copy of a
  // texture's texels can tell a new texture from one that took its place.
  uint64_t Serial() const { return serial_; }

 private:
  friend class RenderDevice;
  SDL_Texture* texture_ = nullptr;
  uint64_t serial_ = 0;
  std::weak_ptr<int> device_;  // expires when the device that made it goes
  int width_ = 0;
  int height_ = 0;
};

// The renderer both displays present through: nearest-neighbour scaling (the
// game's pixels are enlarged, never smoothed), accelerated with vsync where it
// can be, else the software renderer. Where the only OpenGL is one that
// rasterises on the CPU, the software renderer is used too (unless
// SDL_RENDER_DRIVER names a renderer): it draws the same pixels for a fraction
// of the cost. `vsync` says whether presents wait for the refresh; `name` (may
// be null) receives the renderer's name. Null on failure.
SDL_Renderer* CreatePixelRenderer(Window& window, bool& vsync, std::string* name);

// Asks a child process which kind of OpenGL the display offers, before SDL's
// video starts here: the OpenGL stack that asking loads (on a CPU rasteriser
// tens of megabytes and a pool of idle threads) then never lives in the game.
// CreatePixelRenderer follows the answer; with none (no fork, a headless
// driver, SDL_RENDER_DRIVER set, a probe that hung) it asks in-process as before.
void ProbeOpenGlBeforeVideoStarts();

// Whether an OpenGL renderer string (GL_RENDERER) names a rasteriser that runs
// on the CPU: Mesa's llvmpipe and softpipe, the classic swrast.
bool IsCpuRasterizer(std::string_view glRenderer);

struct DeviceRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// One quad as DrawQuad received it, for the renderer benchmark.
struct LoggedQuad {
  const RenderTexture* texture = nullptr;
  DeviceRect source;
  DeviceRect dest;
  uint32_t argb = 0;
};

// The 2D device on SDL_Renderer: textured quads with colour and alpha
// modulation, a full-screen overlay, points, present (vsync where offered).
// Under SDL's dummy video driver it runs on the software renderer.
class RenderDevice {
 public:
  RenderDevice() = default;
  ~RenderDevice();
  RenderDevice(const RenderDevice&) = delete;
  RenderDevice& operator=(const RenderDevice&) = delete;

  // Output size in device pixels (800 x 600 in the game), nearest-neighbour.
  bool Create(Window& window, int width, int height);
  void Destroy();
  bool IsOpen() const { return renderer_ != nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // False on renderers that do not wait for the retrace (software, dummy).
  bool IsVsyncPaced() const { return vsync_; }
  const std::string& Name() const { return name_; }

  // `argb` holds width x height texels, top row first.
  std::unique_ptr<RenderTexture> CreateTexture(std::span<const uint32_t> argb, int width,
                                               int height);
  // A texture the device can draw into (SetTarget). Null where the renderer has no render targets.
  // opaque: every texel is drawn as opaque (clear texels show black), which
  // on the software renderer's small frame lets it be copied without a pass.
  std::unique_ptr<RenderTexture> CreateTargetTexture(int width, int height, bool opaque = false);
  // Draws into the target texture from now on (with no scaling), or into the
  // output again for none. False when the texture is not this device's.
  bool SetTarget(const RenderTexture* target);
  // Copies `source` (texels) to `dest` (device pixels) modulated by the ARGB colour.
  bool DrawQuad(const RenderTexture& texture, const DeviceRect& source, const DeviceRect& dest,
                uint32_t argb);
  // DrawQuad for a texture whose texels are opaque or clear black (0): while
  // nothing lies on the output since Clear, an opaque colour copies without
  // blending, the same pixels for less of the rasteriser's work.
  bool DrawQuadOverCleared(const RenderTexture& texture, const DeviceRect& source,
                           const DeviceRect& dest, uint32_t argb);
  // Alpha-blends one colour over the whole output.
  bool FillOverlay(uint32_t argb);
  bool FillRect(const DeviceRect& dest, uint32_t argb);
  bool DrawPoint(int x, int y, uint32_t argb);
  // Sets every pixel of `dest` to the colour, alpha included (no blending).
  bool ReplaceRect(const DeviceRect& dest, uint32_t argb);
  // Clears the output to opaque black.
  bool Clear();
  // Where every picture is made of whole blocks of `scale` x `scale` device
  // pixels (the game's 400 x 300 doubled), a frame on the software renderer
  // is drawn at its own size into one texture and stretched to the output
  // once at present: each copy and fill touches a scale-squared part of the
  // pixels. A draw off the blocks (a point of one device pixel) stretches
  // what is drawn so far and goes on on the output, so the picture is the
  // same either way. Other renderers and a scaled output (full screen on a
  // larger desktop) draw straight on the output. 1 turns it off.
  void SetFrameScale(int scale);
  // Whether the frame being drawn now goes into the small texture.
  bool DrawingScaledFrame() const { return scaledFrame_; }
  void Present();
  // The current output as 0xAARRGGBB, top row first (for tests and shots).
  bool ReadPixels(std::vector<uint32_t>& argb, int& width, int& height);

  // Benchmarks: while a log is set, every quad drawn is also written to it.
  void SetQuadLog(std::vector<LoggedQuad>* log) { quadLog_ = log; }
  // The logged quads issued straight through SDL (colour, alpha, copy), the
  // yardstick the game's own drawing path is measured against.
  bool DrawQuadsDirect(std::span<const LoggedQuad> quads);

 private:
  std::unique_ptr<RenderTexture> WrapTexture(SDL_Texture* texture, int width, int height);
  void ReleaseFrameTexture();
  // The output's rectangle `dest` in the frame being drawn: divided by the
  // scale while the frame is in the small texture and `dest` lies on whole
  // blocks, else on the output (stretching the small frame there first).
  SDL_Rect OnFrame(const DeviceRect& dest);
  // Stretches the small frame onto the output; drawing goes on there.
  void ResolveFrame();
  bool DoubleFrameOntoWindow();
  bool SetColourModulation(SDL_Texture* texture, uint32_t argb);
  SDL_Renderer* renderer_ = nullptr;
  std::shared_ptr<int> alive_;
  int width_ = 0;
  int height_ = 0;
  bool vsync_ = false;
  std::string name_;
  std::vector<LoggedQuad>* quadLog_ = nullptr;
  bool onOutput_ = true;       // no target texture set
  bool outputCleared_ = false; // nothing drawn on the output since Clear
  SDL_Texture* frame_ = nullptr;  // the small frame, in the output's pixel format
  uint32_t frameFormat_ = 0;
  std::vector<uint32_t> smallPixels_;  // the small frame read back for doubling
  int frameScale_ = 1;
  bool scaledFrame_ = false;  // this frame is being drawn into frame_
  void Touch() { outputCleared_ = outputCleared_ && !onOutput_; }
};

// Test oracle: SDL's own BMP decoder, giving rows of red, green, blue bytes,
// top row first. False when SDL refuses the file.
bool DecodeBmpWithSdl(std::span<const uint8_t> file, std::vector<uint8_t>& rgb, int& width,
                      int& height);

}  // namespace platform
