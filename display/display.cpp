/*
 * Draws the game with scaled textured quads on a hardware device. In the normal mode the device is
 * twice the logical size and every coordinate is doubled; in supersize the two sizes are the same.
 * Drawing counts only inside a scene: each Flip lays the fade overlay, optionally reads the pixels
 * back, presents, and then begins the next scene. The fade tint and overlay are latched in Flip
 * for the whole frame. A layer picture render target is filled between BeginLayerDrawing and
 * EndLayerDrawing and drawn later in a scene; stamps tell whether its content is still the one
 * drawn.
 */
#include "display/display.h"

#include <algorithm>
#include <string>

#include "core/app_error.h"
#include "core/data_files.h"
#include "display/blit_clip.h"
#include "display/window_icon.h"
#include "platform/debug_output.h"

namespace {

// A longer title makes Init fail with the window error.
constexpr size_t kMaxTitleLength = 63;

// A failure the game cannot go on from.
void ReportFatal(std::string_view text) {
  // When an AppError is registered it takes the report; otherwise the text goes to debug output
  // and a quit is posted.
  if (AppError* error = GlobalOrNull<AppError>()) {
    error->Report(text, true);
    return;
  }
  platform::DebugOutput(std::string(text) + "\n");
  platform::GetMessagePump().PostQuit(0);
}

// Takes the per-channel minimum of the colour channels and keeps the colour's own alpha. For
// example, 0xff80ff40 limited by 0xff606060 gives 0xff606040.
uint32_t LowerTo(uint32_t colour, uint32_t limit) {
  uint32_t out = colour & 0xff000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t c = (colour >> shift) & 0xff, l = (limit >> shift) & 0xff;
    out |= std::min(c, l) << shift;
  }
  return out;
}

}  // namespace

QuadDisplay::QuadDisplay() = default;

QuadDisplay::~QuadDisplay() {
  // The device goes before the window it was created on.
  Shutdown();
  scroller_.Free();
  window_.Destroy();
}

bool QuadDisplay::Init(std::string_view windowClass, std::string_view title, int32_t iconResource,
                   int32_t width, int32_t height, int32_t /*bitDepth: not used here*/,
                   std::string_view pictureListFile, bool supersize) {
  error_.Clear();
  platform::WindowDesc desc;
  desc.title = std::string(title);
  desc.windowClass = std::string(windowClass);
  desc.width = width;
  desc.height = height;
  desc.fullscreen = fullscreen_;
  // The title is checked before Create, so a title that is too long makes no window.
  if (title.size() > kMaxTitleLength || !window_.Create(desc)) {
    return error_.Fail("failed to create window");
  }
  LoadWindowIcon(window_, iconResource);
  window_.GetPosition(windowLeft_, windowTop_);

  supersize_ = supersize;
  // The device size is the size passed in; GetWidth and GetHeight halve it unless supersize is on.
  deviceWidth_ = width;
  deviceHeight_ = height;
  if (!CreateDevice()) {
    return error_.Fail("failed to initialise directx");
  }
  std::string listError;
  // The list is read after CreateDevice has handed it the device.
  if (!pictures_.ReadListAndLoadAll(pictureListFile, listError)) return error_.Fail(listError);
  scroller_.Setup(width, kScrollerBaseLine, kScrollerCharWidth);
  // Set only after every step has succeeded; until then the draw calls return false.
  initialised_ = true;
  fonts_.Reload();
  return true;
}

bool QuadDisplay::CreateDevice() {
  // Releasing first lets repeated calls, from a toggle or a reset, drop the old textures and layer
  // picture.
  ReleaseDevice();
  if (!device_.Create(window_, deviceWidth_, deviceHeight_)) return false;
  // Every picture lands on whole 2 x 2 blocks of the doubled screen.
  device_.SetFrameScale(supersize_ ? 1 : 2);
  pictures_.SetDevice(&device_);
  // Nothing drawn before the first Flip is shown: the first scene starts there.
  inScene_ = false;
  return true;
}

void QuadDisplay::ReleaseDevice() {
  // The layer picture is a device texture, so it goes with the device.
  layerPicture_.reset();
  layerStamp_ = 0;
  drawingLayers_ = false;
  pictures_.ReleaseTextures();
  pictures_.SetDevice(nullptr);
  device_.Destroy();
  inScene_ = false;
}

bool QuadDisplay::Shutdown() {
  ReleaseDevice();
  return true;
}

bool QuadDisplay::ToggleFullscreen() {
  fullscreen_ = !fullscreen_;
  // The windowed position is recorded only on the way into fullscreen.
  if (fullscreen_) window_.GetPosition(windowLeft_, windowTop_);
  ReleaseDevice();
  if (!window_.SetFullscreen(fullscreen_)) return false;
  if (!CreateDevice()) return false;
  // The pictures' textures are made again on the new device.
  pictures_.RecreateTextures();
  return true;
}

void QuadDisplay::HandleRenderReset(bool deviceReset) {
  // Lost render targets take the layer picture's texels with them; only the
  // whole device loses our static textures.
  layerStamp_ = 0;
  // Clearing the stamp marks the layer content as gone. When the device itself is not reset or is
  // closed, nothing else is done.
  if (!deviceReset || !device_.IsOpen()) return;
  layerPicture_.reset();
  pictures_.ReleaseTextures();
  // First, the textures are made again on the existing renderer.
  if (pictures_.RecreateTextures()) return;
  // The textures cannot be made on the old renderer: make a new one.
  if (CreateDevice() && pictures_.RecreateTextures()) return;
  // Deliberate: a device that cannot be made again is reported before the quit, not silent.
  ReportFatal("failed to reset the display device");
}

// For example, an 800 x 600 device in the normal mode gives a logical width of 400.
int32_t QuadDisplay::GetWidth() const { return supersize_ ? deviceWidth_ : deviceWidth_ / 2; }
int32_t QuadDisplay::GetHeight() const { return supersize_ ? deviceHeight_ : deviceHeight_ / 2; }

bool QuadDisplay::IsVsyncPaced() const { return device_.IsOpen() && device_.IsVsyncPaced(); }

bool QuadDisplay::Clear(uint8_t, uint8_t, uint8_t) { return true; }
bool QuadDisplay::FillRect(int32_t, int32_t, int32_t, int32_t, const uint8_t*) { return true; }
bool QuadDisplay::FillRectRGB(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t red,
                          uint8_t green, uint8_t blue) {
  const uint8_t colour[3] = {red, green, blue};
  return FillRect(x, y, width, height, colour);
}
bool QuadDisplay::FillRectUnclipped(const PictureRect*, const uint8_t*) { return true; }

void QuadDisplay::PutPixel(int32_t x, int32_t y, uint32_t argb) {
  // Outside a scene points are dropped.
  if (!initialised_ || !inScene_) return;
  // A fade darkens points as it darkens pictures.
  const uint32_t colour = LowerTo(argb, frameTint_);
  const int scale = supersize_ ? 1 : 2;
  device_.DrawPoint(x * scale, y * scale, colour);
}

bool QuadDisplay::DrawSolidRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t argb) {
  if (!initialised_ || !inScene_ || width <= 0 || height <= 0) return false;
  const int scale = supersize_ ? 1 : 2;
  // The rectangle is scaled to device pixels like pictures are.
  const platform::DeviceRect rect{x * scale, y * scale, width * scale, height * scale};
  return device_.FillRect(rect, LowerTo(argb, frameTint_));
}

bool QuadDisplay::DrawOutline(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t argb) {
  // Four one-pixel strips are drawn, and each is attempted even after a failure. For example, 10 x
  // 5 at (0,0) draws rows 0 and 4 and columns 0 and 9. The result is true only when all four were
  // drawn.
  if (width <= 0 || height <= 0) return false;
  bool drawn = DrawSolidRect(x, y, width, 1, argb);
  drawn = DrawSolidRect(x, y + height - 1, width, 1, argb) && drawn;
  drawn = DrawSolidRect(x, y, 1, height, argb) && drawn;
  return DrawSolidRect(x + width - 1, y, 1, height, argb) && drawn;
}

bool QuadDisplay::DrawPicture(int32_t x, int32_t y, int32_t slot, bool tinted, bool shaken) {
  const Picture* picture = pictures_.Get(slot);
  if (!picture) return false;
  // The whole picture, from (0,0) to its size.
  return BlitClipped(x, y, 0, 0, picture->Width(), picture->Height(), slot, tinted, shaken);
}

bool QuadDisplay::DrawPictureRect(int32_t x, int32_t y, const PictureRect& source, int32_t slot,
                              bool tinted) {
  if (!pictures_.Get(slot)) return false;
  // Rectangles of pictures are always shaken.
  return BlitClipped(x, y, source.left, source.top, source.right, source.bottom, slot, tinted,
                     true);
}

bool QuadDisplay::BlitClipped(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, int32_t slot, bool tinted, bool shaken) {
  if (!initialised_) return false;
  const Picture* picture = pictures_.Get(slot);
  if (!picture) return false;
  // The shake moves pictures sideways only.
  if (shaken && shake_.offset != 0) x += shake_.offset;
  PictureRect source{left, top, right, bottom};
  // A blit wholly outside the screen returns false; one that clips to nothing returns true.
  switch (ClipBlit(x, y, source, GetWidth(), GetHeight(), deviceWidth_, deviceHeight_)) {
    case BlitClip::kOutside: return false;
    case BlitClip::kNothing: return true;
    case BlitClip::kDraw: break;
  }
  // Untinted pictures (the HUD) are translucent and a fade does not darken them.
  const uint32_t colour = tinted ? fade_.tint : (shaken ? kShakenTranslucent : kTranslucent);
  return DrawTexturedQuad(x, y, *picture, source, colour);
}

bool QuadDisplay::DrawTexturedQuad(int32_t x, int32_t y, const Picture& picture,
                               const PictureRect& wanted, uint32_t colour) {
  // Pictures without a texture are not drawn.
  if (!inScene_ || !picture.HasTexture()) return false;
  PictureRect source = wanted;
  // Deliberate: cut to the picture, so a rectangle reaching past it never samples beyond the texture.
  if (!ClipToPicture(x, y, source, picture.Pixels().Width(), picture.Pixels().Height())) return true;
  int32_t w = source.right - source.left, h = source.bottom - source.top;
  // In the normal mode the position and size are doubled to device pixels; the source stays in
  // texture pixels.
  if (!supersize_) {
    x *= 2;
    y *= 2;
    w *= 2;
    h *= 2;
  }
  const platform::DeviceRect src{source.left, source.top, source.right - source.left,
                                 source.bottom - source.top};
  return device_.DrawQuad(*picture.Texture(), src, platform::DeviceRect{x, y, w, h}, colour);
}

bool QuadDisplay::Flip(bool /*wait: presenting always waits where it can*/) {
  if (!initialised_) return false;
  // Frames are counted even when the device is closed.
  ++frames_;
  // Latched once here, so a frame is drawn with one tint; fade changes from UpdateFrame show from
  // the next frame.
  frameTint_ = fade_.tint;
  frameOverlay_ = fade_.overlay;
  if (!device_.IsOpen()) return true;
  if (inScene_) {
    // The overlay is laid only when its alpha byte is not zero.
    if ((frameOverlay_ >> 24) != 0 && !device_.FillOverlay(frameOverlay_)) return true;
    if (captureNext_) {
      // Read before Present, so the capture holds the finished frame with its overlay.
      hasCapture_ = device_.ReadPixels(capture_, captureWidth_, captureHeight_);
      captureNext_ = false;
    }
    device_.Present();
    inScene_ = false;
  }
  // The next scene opens at once, so everything drawn until the next Flip lands in it; if the
  // clear fails, draws are skipped until then.
  BeginScene();
  return true;
}

void QuadDisplay::BeginScene() { inScene_ = device_.Clear(); }

void QuadDisplay::UpdateFrame(int32_t elapsedMs, int32_t limitedMs) {
  // A zero elapsed time advances neither the fade, the shake nor the rate count.
  if (elapsedMs == 0) return;
  fade_.Update(limitedMs);
  shake_.Update(limitedMs);
  CountFrameTime(elapsedMs);
}

bool QuadDisplay::IsKeptPixelTransparent(int32_t slot, int32_t x, int32_t y) const {
  const Picture* picture = pictures_.Get(slot);
  // A pixel outside the picture, where PixelAt is negative, counts as transparent.
  return picture == nullptr || picture->PixelAt(x, y) < 0 || picture->IsTransparentAt(x, y);
}

void QuadDisplay::CountFrameTime(int32_t elapsedMs) {
  if (elapsedMs == 0) return;
  rateTime_ += elapsedMs;
  // For example, a period of 1000 with 990 counted plus 30 leaves 20 and samples the frame count.
  // A remainder still above a period is dropped, so one long pause gives a single sample.
  if (rateTime_ >= ratePeriod_) {
    rateTime_ -= ratePeriod_;
    if (rateTime_ > ratePeriod_) rateTime_ = 0;
    frameRate_ = frames_;
    frames_ = 0;
  }
}

uint64_t QuadDisplay::CreateLayerPicture(int32_t width, int32_t height) {
  // Cleared first, so any failure below leaves no valid stamp.
  layerStamp_ = 0;
  if (!initialised_ || !device_.IsOpen() || width <= 0 || height <= 0) return 0;
  // A texture of the same size is reused; otherwise a new one is made.
  if (!layerPicture_ || !layerPicture_->IsValid() || layerPicture_->Width() != width ||
      layerPicture_->Height() != height) {
    // The map is the first thing a frame draws, over the cleared frame: its
    // clear texels show black either way.
    layerPicture_ = device_.CreateTargetTexture(width, height, true);
    if (!layerPicture_) return 0;
  }
  if (!device_.SetTarget(layerPicture_.get())) return 0;
  // The whole texture is replaced with 0, transparent black, without blending.
  const bool cleared = device_.ReplaceRect(platform::DeviceRect{0, 0, width, height}, 0);
  if (!device_.SetTarget(nullptr) || !cleared) return 0;
  // Each successful call gets a new, larger stamp, so a stamp taken before it no longer matches.
  layerStamp_ = ++lastLayerStamp_;
  return layerStamp_;
}

bool QuadDisplay::BeginLayerDrawing(uint64_t stamp) {
  // The render target moves to the layer picture; EndLayerDrawing must follow before
  // DrawLayerPicture, which refuses while layer drawing is on.
  if (!HasLayerPicture(stamp) || !device_.SetTarget(layerPicture_.get())) return false;
  drawingLayers_ = true;
  return true;
}

void QuadDisplay::EndLayerDrawing() {
  if (!drawingLayers_) return;
  drawingLayers_ = false;
  device_.SetTarget(nullptr);
}

bool QuadDisplay::ClearLayerRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!drawingLayers_) return false;
  return device_.ReplaceRect(platform::DeviceRect{x, y, width, height}, 0);
}

bool QuadDisplay::DrawIntoLayerPicture(int32_t x, int32_t y, const PictureRect& source,
                                       int32_t slot) {
  const Picture* picture = pictures_.Get(slot);
  if (!drawingLayers_ || picture == nullptr || !picture->HasTexture()) return false;
  const platform::DeviceRect src{source.left, source.top, source.right - source.left,
                                 source.bottom - source.top};
  // Drawn in the layer picture's own pixels, unscaled, unshaken and untinted.
  return device_.DrawQuad(*picture->Texture(), src, platform::DeviceRect{x, y, src.w, src.h}, kWhite);
}

bool QuadDisplay::DrawLayerPicture(int32_t x, int32_t y, const PictureRect& source) {
  if (!initialised_ || !inScene_ || drawingLayers_ || !HasLayerPicture(layerStamp_)) return false;
  // The layer picture always takes the shake offset.
  if (shake_.offset != 0) x += shake_.offset;
  PictureRect clipped = source;
  switch (ClipBlit(x, y, clipped, GetWidth(), GetHeight(), deviceWidth_, deviceHeight_)) {
    case BlitClip::kOutside: return false;
    case BlitClip::kNothing: return true;
    case BlitClip::kDraw: break;
  }
  const int scale = supersize_ ? 1 : 2;
  const platform::DeviceRect src{clipped.left, clipped.top, clipped.right - clipped.left,
                                 clipped.bottom - clipped.top};
  // The picture's texels are opaque or clear black: over the cleared frame it is copied unblended.
  return device_.DrawQuadOverCleared(*layerPicture_, src,
                                     platform::DeviceRect{x * scale, y * scale, src.w * scale, src.h * scale},
                                     fade_.tint);
}

bool QuadDisplay::TakeCapture(std::vector<uint32_t>& argb, int& width, int& height) {
  if (!hasCapture_) return false;
  // The pixels are moved out and the flag is cleared, so each capture is taken once.
  argb = std::move(capture_);
  width = captureWidth_;
  height = captureHeight_;
  hasCapture_ = false;
  return true;
}
