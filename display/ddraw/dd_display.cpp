/*
 * Runs the window, back buffer, text layer and picture surfaces of the DirectDraw-style display.
 * Init creates the window; SetScreenMode then builds the presenter, back buffer and text surface
 * and keys both surfaces with magenta; only after that is the picture list loaded, and its slot
 * observer makes each picture's surface. Drawing goes to back_: pictures through BlitClipped,
 * fills through ColourFill, and text into the locked text layer, which Flip blits onto back_
 * before presenting. ReleaseDevice drops the surfaces, and ToggleFullscreen rebuilds them through
 * SetScreenMode.
 */
#include "display/ddraw/dd_display.h"

#include <algorithm>

#include "display/blit_clip.h"
#include "display/ddraw/display_mode.h"
#include "display/window_icon.h"
#include "platform/clock.h"

namespace {

constexpr size_t kMaxTitleLength = 63;

// Reads an RGB byte triple in the old system's order, red first.
uint32_t ColourOf(const uint8_t colour[3]) { return Rgb(colour[0], colour[1], colour[2]); }

}  // namespace

// Both ramp calls report success, because the presenter gives no status for reading or writing the
// ramp.
bool DdDisplay::PresenterGamma::GetRamp(platform::GammaRamp& ramp) {
  ramp = presenter_.GetGammaRamp();
  return true;
}

bool DdDisplay::PresenterGamma::SetRamp(const platform::GammaRamp& ramp) {
  presenter_.SetGammaRamp(ramp);
  return true;
}

DdDisplay::DdDisplay() {
  // A slot's surface follows its picture: made when it is loaded (once the
  // mode exists), dropped when it is freed, so a reused slot never shows
  // the surface of the picture before.
  pictures_.SetSlotObserver([this](int32_t slot, const Picture* picture) {
    // A valid back_ shows that the mode exists; a picture loaded while back_ is invalid gets no
    // surface at load time.
    if (picture && picture->HasBitmap() && back_.IsValid()) {
      surfaces_.Make(slot, *picture);
    } else {
      surfaces_.Release(slot);
    }
  });
}

DdDisplay::~DdDisplay() {
  Shutdown();
  scroller_.Free();
  window_.Destroy();
}

bool DdDisplay::Init(std::string_view windowClass, std::string_view title, int32_t iconResource,
                     int32_t width, int32_t height, int32_t bitDepth,
                     std::string_view pictureListFile) {
  error_.Clear();
  // The window is the logical size times WindowScale, so 320 x 240 at scale 2 gives a 640 x 480
  // window, while the surfaces below stay at the logical size.
  const int32_t scale = WindowScale(ModeSize{width, height});
  platform::WindowDesc desc;
  desc.title = std::string(title);
  desc.windowClass = std::string(windowClass);
  desc.width = width * scale;
  desc.height = height * scale;
  desc.fullscreen = fullscreen_;
  // A title longer than 63 characters fails just like a window that cannot be made.
  if (title.size() > kMaxTitleLength || !window_.Create(desc)) {
    return error_.Fail("failed to create window");
  }
  LoadWindowIcon(window_, iconResource);
  window_.GetPosition(windowLeft_, windowTop_);
  if (!SetScreenMode(width, height, ChooseBitDepth(true, bitDepth))) return false;
  std::string listError;
  // Pictures load only after the mode exists, so the observer can make their surfaces as they
  // arrive.
  if (!pictures_.ReadListAndLoadAll(pictureListFile, listError)) return error_.Fail(listError);
  scroller_.Setup(width, kScrollerBaseLine, kScrollerCharWidth);
  initialised_ = true;
  fonts_.Reload();
  return true;
}

bool DdDisplay::InitSurfaces(int32_t width, int32_t height, int32_t bitDepth) {
  error_.Clear();
  initialised_ = SetScreenMode(width, height, bitDepth);
  return initialised_;
}

bool DdDisplay::SetScreenMode(int32_t width, int32_t height, int32_t bitDepth) {
  width_ = width;
  height_ = height;
  requestedBitDepth_ = bitDepth;
  // A text lock on the old surface cannot carry over to the one made below.
  textLocked_ = false;
  const platform::SurfaceFormat format = FormatForBitDepth(bitDepth);
  if (window_.IsOpen() && !presenter_.Create(window_, width, height)) {
    return error_.Fail("failed to initialise directdraw");
  }
  if (!back_.Create(width, height, format)) {
    return error_.Fail("failed GetAttachedSurface");
  }
  surfaces_.SetFormat(format);
  // The key value is matched against back_ once and kept; the two SetColourKey calls below match
  // it again for each surface.
  colourKeyValue_ = MatchColour(back_, kMagenta);
  if (!text_.Create(width, height, format)) {
    return error_.Fail("failed CreateSurface m_pDDSText");
  }
  SetColourKey(back_, kMagenta);
  SetColourKey(text_, kMagenta);
  // Below 16 bits no gamma control is set up, and UpdateFrame likewise drives gamma only above 15
  // bits.
  if (bitDepth < 16) return true;
  if (!gamma_.Init(gammaTarget_)) {
    return error_.Fail("failed if(!m_gammacontrol.Init(m_pDDSPrimary))");
  }
  return true;
}

bool DdDisplay::ReleaseDevice(bool releaseObject) {
  gamma_.Release();
  textLocked_ = false;
  text_.Release();
  back_.Release();
  surfaces_.ReleaseAll();
  // ToggleFullscreen passes false, so the presenter object stays and SetScreenMode creates it
  // again on the same window.
  if (releaseObject) presenter_.Destroy();
  return true;
}

bool DdDisplay::Shutdown() { return ReleaseDevice(true); }

bool DdDisplay::ToggleFullscreen() {
  if (!window_.IsOpen()) return false;
  fullscreen_ = !fullscreen_;
  ReleaseDevice(false);
  // The windowed position is saved on leaving windowed mode, before the window goes fullscreen.
  if (fullscreen_) window_.GetPosition(windowLeft_, windowTop_);
  if (!window_.SetFullscreen(fullscreen_)) return false;
  if (!SetScreenMode(width_, height_, requestedBitDepth_)) return false;
  // Deliberate: surfaces are made again from the kept pixels on their next draw, so no file is read again.
  // Reference counts stay as they are.
  return LoadPalette(kPaletteFile);
}

bool DdDisplay::LoadPalette(std::string_view file) {
  palette_ = CreatePaletteFromBitmap(file);
  return true;
}

bool DdDisplay::Present() {
  if (!presenter_.IsOpen()) return true;
  const platform::SurfaceRect source{0, 0, width_, height_};
  // A requested capture takes this one Present; hasCapture_ records whether it succeeded, and
  // TakeCapture hands the capture over once.
  if (!captureNext_) return presenter_.Present(back_, source);
  captureNext_ = false;
  hasCapture_ = presenter_.Present(back_, source, &capture_);
  return hasCapture_;
}

bool DdDisplay::Flip(bool wait) {
  if (!initialised_) return false;
  ++frames_;
  // Pending text is blitted onto back_ before presenting, so it shows in this frame.
  if (textLocked_) FlushTextLayer();
  if (Present()) return true;
  // Without wait, a failed present is not reported and the frame is simply lost.
  if (!wait) return true;
  // Waiting tries again a bounded number of times: a presenter that keeps
  // failing costs the frame, not the program.
  for (int32_t attempt = 1; attempt < kMaxFlipAttempts; ++attempt) {
    platform::SleepMs(1);
    if (Present()) return true;
  }
  return false;
}

bool DdDisplay::BlitClipped(int32_t x, int32_t y, const PictureRect& source,
                            const platform::Surface* surface) {
  if (!initialised_) return false;
  // Every picture shakes here, the HUD too.
  x += shake_.offset;
  PictureRect clipped = source;
  // Worked example: on a 320 x 240 screen, a 50 x 50 picture at x = -10 becomes source left 10
  // drawn at x = 0; the limits passed are the screen size, so no clipped rectangle is ever too
  // large.
  switch (ClipBlit(x, y, clipped, width_, height_, width_, height_)) {
    case BlitClip::kOutside: return false;
    case BlitClip::kNothing: return true;
    case BlitClip::kDraw: break;
  }
  // A picture without a surface fails only when something would be drawn; a clip to nothing still
  // gives true.
  if (!surface) return false;
  const platform::SurfaceRect rect{clipped.left, clipped.top, clipped.right, clipped.bottom};
  return back_.Blit(x, y, *surface, rect, true);
}
bool DdDisplay::DrawPicture(int32_t x, int32_t y, int32_t slot) {
  const Picture* picture = pictures_.Get(slot);
  if (!picture) return false;
  return BlitClipped(x, y, PictureRect{0, 0, picture->Width(), picture->Height()},
                     surfaces_.Get(pictures_, slot));
}

bool DdDisplay::DrawPictureRect(int32_t x, int32_t y, const PictureRect& source, int32_t slot) {
  if (!pictures_.Get(slot)) return false;
  return BlitClipped(x, y, source, surfaces_.Get(pictures_, slot));
}

void DdDisplay::PutPixel(int32_t x, int32_t y, uint32_t argb) {
  if (!initialised_) return;
  // argb is read as red in bits 16-23 and blue in the low byte, unlike the red-low layout that Rgb
  // builds.
  back_.SetPixel(x, y, back_.MapRgb(static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                                    static_cast<uint8_t>(argb)));
}

void DdDisplay::HandleRenderReset(bool deviceReset) {
  // Only a device reset rebuilds the presenter, and the gamma ramp read beforehand is put back so
  // the brightness carries over.
  if (!deviceReset || !presenter_.IsOpen()) return;
  const platform::GammaRamp ramp = presenter_.GetGammaRamp();
  if (presenter_.Create(window_, width_, height_)) presenter_.SetGammaRamp(ramp);
}

bool DdDisplay::ColourFill(const PictureRect* rect, const uint8_t colour[3],
                           platform::Surface& target) {
  if (!initialised_ || !target.IsValid()) return false;
  // The colour is matched against back_ whatever the target; text_ is created in back_'s format,
  // so the value fits it too.
  const uint32_t value = MatchColour(back_, ColourOf(colour));
  // A fill the surface refuses (it is locked) is dropped, and still gives true.
  if (!rect) {
    target.Fill(nullptr, value);
    return true;
  }
  const platform::SurfaceRect r{rect->left, rect->top, rect->right, rect->bottom};
  target.Fill(&r, value);
  return true;
}

bool DdDisplay::Clear(uint8_t red, uint8_t green, uint8_t blue) {
  const uint8_t colour[3] = {red, green, blue};
  return ColourFill(nullptr, colour, back_);
}

bool DdDisplay::FillRect(int32_t x, int32_t y, int32_t width, int32_t height,
                         const uint8_t colour[3]) {
  // In 64 bits, so a huge width cannot wrap round.
  const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(int64_t{x} + width, width_);
  const int64_t bottom = std::min<int64_t>(int64_t{y} + height, height_);
  // Example: x = -5 with width 10 fills columns 0 to 4; a rectangle wholly off screen fills
  // nothing and returns true.
  if (right <= left || bottom <= top) return true;
  const PictureRect rect{static_cast<int32_t>(left), static_cast<int32_t>(top),
                         static_cast<int32_t>(right), static_cast<int32_t>(bottom)};
  return ColourFill(&rect, colour, back_);
}

bool DdDisplay::FillRectRGB(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t red,
                            uint8_t green, uint8_t blue) {
  const uint8_t colour[3] = {red, green, blue};
  return FillRect(x, y, width, height, colour);
}

bool DdDisplay::FillRectUnclipped(const PictureRect* rect, const uint8_t colour[3]) {
  // The surface still keeps every fill inside its memory.
  return ColourFill(rect, colour, back_);
}

bool DdDisplay::DrawSolidRect(int32_t x, int32_t y, int32_t width, int32_t height,
                              uint32_t argb) {
  // Zero or negative sizes give false here, unlike FillRect, where they fill nothing and give
  // true.
  if (!initialised_ || width <= 0 || height <= 0) return false;
  const uint8_t colour[3] = {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                             static_cast<uint8_t>(argb)};
  return FillRect(x, y, width, height, colour);
}

bool DdDisplay::DrawOutline(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t argb) {
  if (width <= 0 || height <= 0) return false;
  // Each edge is drawn even if an earlier one fails; the result is true only when all four
  // succeed.
  bool drawn = DrawSolidRect(x, y, width, 1, argb);
  drawn = DrawSolidRect(x, y + height - 1, width, 1, argb) && drawn;
  drawn = DrawSolidRect(x, y, 1, height, argb) && drawn;
  drawn = DrawSolidRect(x + width - 1, y, 1, height, argb) && drawn;
  return drawn;
}

bool DdDisplay::LockTextLayer() {
  if (textLocked_) return false;
  // The layer is cleared to the magenta key, so that only drawn text covers back_ when it is
  // flushed.
  const uint8_t magenta[3] = {255, 0, 255};
  if (!ColourFill(nullptr, magenta, text_)) return false;
  if (!LockSurface(text_, textLock_)) return false;
  textLocked_ = true;
  return true;
}

void DdDisplay::FlushTextLayer() {
  // If unlocking fails, the layer stays marked locked and the flush is tried again at the next
  // Flip.
  if (!textLocked_ || !UnlockSurface(text_)) return;
  back_.Blit(0, 0, text_, platform::SurfaceRect{0, 0, text_.Width(), text_.Height()}, true);
  textLocked_ = false;
  textLock_ = platform::SurfaceLock{};
}

bool DdDisplay::LockSurface(platform::Surface& surface, platform::SurfaceLock& lock) {
  if (!initialised_) return false;
  lock = platform::SurfaceLock{};
  return surface.Lock(lock);
}

bool DdDisplay::UnlockSurface(platform::Surface& surface) {
  return initialised_ && surface.Unlock();
}

void DdDisplay::UpdateFrame(int32_t elapsedMs) {
  // A zero step updates nothing, not even the frame rate.
  if (elapsedMs == 0) return;
  if (requestedBitDepth_ > 15) gamma_.Update(elapsedMs);
  shake_.Update(elapsedMs);
  rate_.Update(TickCount(), frames_);
}

bool DdDisplay::TakeCapture(std::vector<uint32_t>& argb, int& width, int& height) {
  if (!hasCapture_) return false;
  // The pixels are moved out, so each capture can be taken once.
  argb = std::move(capture_.argb);
  width = capture_.width;
  height = capture_.height;
  hasCapture_ = false;
  return true;
}
