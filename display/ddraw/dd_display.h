#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/ddraw/colour_match.h"
#include "display/ddraw/frame_clock.h"
#include "display/ddraw/gamma_control.h"
#include "display/ddraw/picture_surfaces.h"
#include "core/load_error.h"
#include "display/font_set.h"
#include "display/picture_list.h"
#include "display/screen_fade.h"
#include "display/text_layout.h"
#include "platform/surface.h"
#include "platform/surface_presenter.h"
#include "platform/window.h"

// The second program's display: the picture is drawn into a software back
// buffer of the mode's size and format (RGB565 for 16 bits, XRGB8888 for 32),
// pictures are colour-keyed surface copies blitted opaque and always shaken,
// fills really fill, text masks go through a keyed text surface laid over the
// back buffer, and fades move the presenter's gamma table. The operations
// have the names of the main program's Display.
//
// Without Init (tests, headless tools) SetScreenMode alone makes the surfaces
// and the gamma control; Flip then presents nothing.
//
// Its operations are a superset of what the screens call on the main
// program's display, so the same screen code builds against either.
class DdDisplay : public TextDrawing<DdDisplay> {
 public:
  static constexpr uint32_t kWhite = 0xffffffff;
  static constexpr uint32_t kBlack = 0xff000000;
  static constexpr int32_t kRatePeriodMs = static_cast<int32_t>(FrameRateSampler::kPeriodMs);
  static constexpr size_t kMaxTextChars = ::kMaxTextChars;
  static constexpr int32_t kScrollerBaseLine = 80;
  static constexpr int32_t kScrollerCharWidth = 8;
  static constexpr int32_t kMaxFlipAttempts = 100;  // a waiting Flip gives up after these
  static constexpr const char* kPaletteFile = ".\\data\\pal.bmp";

  DdDisplay();
  ~DdDisplay();
  DdDisplay(const DdDisplay&) = delete;
  DdDisplay& operator=(const DdDisplay&) = delete;

  // Creates the window (the mode enlarged by WindowScale), the presenter and
  // the mode, then loads the pictures, the scroller and the fonts. On failure
  // the error text holds the reason.
  bool Init(std::string_view windowClass, std::string_view title, int32_t iconResource,
            int32_t width, int32_t height, int32_t bitDepth, std::string_view pictureListFile);
  // The main display's form: the mode size already says whether it is supersized.
  bool Init(std::string_view windowClass, std::string_view title, int32_t iconResource,
            int32_t width, int32_t height, int32_t bitDepth, std::string_view pictureListFile,
            bool /*supersize*/) {
    return Init(windowClass, title, iconResource, width, height, bitDepth, pictureListFile);
  }
  // The mode alone, without a window or pictures: for tests and headless tools.
  bool InitSurfaces(int32_t width, int32_t height, int32_t bitDepth);
  // Makes the back buffer and text surface (and, with a window, the
  // presenter) for the mode, and takes the gamma table for fades.
  bool SetScreenMode(int32_t width, int32_t height, int32_t bitDepth);
  bool Shutdown();
  // Puts the saved gamma table back and drops the surfaces.
  bool ReleaseDevice(bool releaseObject);
  bool ToggleFullscreen();
  // Software surfaces are never lost.
  bool RestoreSurfaces() { return true; }
  // SDL dropped the renderer's textures: the presenter is made again and
  // keeps the gamma table it had.
  void HandleRenderReset(bool deviceReset = true);

  bool IsInitialised() const { return initialised_; }
  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  int32_t GetBitsPerPixel() const { return back_.BitsPerPixel(); }
  int32_t GetBytesPerPixel() const { return back_.BytesPerPixel(); }
  int32_t GetRequestedBitDepth() const { return requestedBitDepth_; }
  // Why the last Init or mode change failed.
  const std::string& LastError() const { return error_.Text(); }
  bool IsVsyncPaced() const { return presenter_.IsOpen() && presenter_.IsVsyncPaced(); }

  void SetFullscreenFlag(bool on) { fullscreen_ = on; }
  bool IsFullscreen() const { return fullscreen_; }
  void SetWindowPosition(int32_t left, int32_t top) { windowLeft_ = left; windowTop_ = top; }
  int32_t GetWindowLeft() const { return windowLeft_; }
  int32_t GetWindowTop() const { return windowTop_; }

  // Presents the back buffer (the text layer is laid over it first).
  bool Flip(bool wait);
  bool IsFlipReady() const { return initialised_; }

  // Draws `source` of the surface at (x + shake offset, y), clipped to the
  // mode, with the source colour key.
  bool BlitClipped(int32_t x, int32_t y, const PictureRect& source,
                   const platform::Surface* surface);
  bool DrawPicture(int32_t x, int32_t y, int32_t slot);
  bool DrawPictureRect(int32_t x, int32_t y, const PictureRect& source, int32_t slot);
  // The main display's forms: this display has no tint and shakes every picture.
  bool DrawPicture(int32_t x, int32_t y, int32_t slot, bool /*tinted*/, bool /*shaken*/) {
    return DrawPicture(x, y, slot);
  }
  bool DrawPictureRect(int32_t x, int32_t y, const PictureRect& source, int32_t slot,
                       bool /*tinted*/) {
    return DrawPictureRect(x, y, source, slot);
  }
  bool BlitClipped(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                   int32_t bottom, int32_t slot, bool /*tinted*/, bool /*shaken*/) {
    return BlitClipped(x, y, PictureRect{left, top, right, bottom}, surfaces_.Get(pictures_, slot));
  }
  // One pixel of the back buffer (0xAARRGGBB; the alpha is ignored).
  void PutPixel(int32_t x, int32_t y, uint32_t argb);

  // Fills the rectangle of the target (all of it when none) with the colour
  // as the back buffer's format holds it.
  bool ColourFill(const PictureRect* rect, const uint8_t colour[3], platform::Surface& target);
  bool Clear(uint8_t red, uint8_t green, uint8_t blue);
  // Clipped to the screen on all four sides.
  bool FillRect(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t colour[3]);
  bool FillRectRGB(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t red,
                   uint8_t green, uint8_t blue);
  bool FillRectUnclipped(const PictureRect* rect, const uint8_t colour[3]);
  // The main display's really-drawn rectangle and its one-pixel outline
  // (0xAARRGGBB; the alpha is ignored: fills here are opaque).
  bool DrawSolidRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t argb);
  bool DrawOutline(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t argb);

  // Clears the text surface to magenta and locks it for glyph masks.
  bool LockTextLayer();
  // Unlocks it and lays its non-magenta pixels over the back buffer.
  void FlushTextLayer();
  bool IsTextLayerLocked() const { return textLocked_; }
  const platform::SurfaceLock& TextLayer() const { return textLock_; }

  bool LockSurface(platform::Surface& surface, platform::SurfaceLock& lock);
  bool UnlockSurface(platform::Surface& surface);

  // Once a frame with the elapsed time (limited to 30 ms by the caller):
  // the fade, the shake and the frame-rate sample.
  void UpdateFrame(int32_t elapsedMs);
  // The main display's form: this display counts the frame rate by the tick
  // clock, so only the limited time matters.
  void UpdateFrame(int32_t /*elapsedMs*/, int32_t limitedMs) { UpdateFrame(limitedMs); }
  int32_t GetFrameRate() const { return rate_.FrameRate(); }
  int32_t GetFramesThisPeriod() const { return frames_; }

  // The palette built from the file (never attached: the modes are 16 and 32 bits).
  bool LoadPalette(std::string_view file);
  const Palette& GetPalette() const { return palette_; }
  // Magenta as the back buffer holds it; kept pixels compare with it.
  uint32_t ColourKeyValue() const { return colourKeyValue_; }

  bool StartFade(int32_t durationMs, int32_t kind) {
    return gamma_.Start(FadeDurationMs(durationMs), kind);
  }
  GammaControl& Fade() { return gamma_; }
  ScreenShake& Shake() { return shake_; }
  SineScroller& Scroller() { return scroller_; }
  PictureList& Pictures() { return pictures_; }
  PictureSurfaces& Surfaces() { return surfaces_; }
  // The collision test reads the surfaces, so near-magenta in 16 bits is
  // transparent there as it is on screen.
  bool IsKeptPixelTransparent(int32_t slot, int32_t x, int32_t y) {
    return surfaces_.IsTransparentAt(pictures_, slot, x, y);
  }
  FontSet& Fonts() { return fonts_; }
  platform::Window& GetWindow() { return window_; }
  platform::Surface& BackBuffer() { return back_; }
  platform::Surface& TextSurface() { return text_; }
  platform::SurfacePresenter& Presenter() { return presenter_; }

  // Tests and screenshots: the next Flip reads the window's output back.
  void CaptureNextFrame() { captureNext_ = true; }
  bool TakeCapture(std::vector<uint32_t>& argb, int& width, int& height);

 private:
  // The presenter's table as the gamma control's target.
  class PresenterGamma final : public GammaTarget {
   public:
    explicit PresenterGamma(platform::SurfacePresenter& presenter) : presenter_(presenter) {}
    bool GetRamp(platform::GammaRamp& ramp) override;
    bool SetRamp(const platform::GammaRamp& ramp) override;

   private:
    platform::SurfacePresenter& presenter_;
  };

  bool Present();

  bool initialised_ = false;
  int32_t frames_ = 0;
  FrameRateSampler rate_;
  bool fullscreen_ = false;
  int32_t windowTop_ = 0;
  int32_t windowLeft_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t requestedBitDepth_ = 0;
  uint32_t colourKeyValue_ = kMagenta;

  platform::Window window_;
  platform::SurfacePresenter presenter_;
  PresenterGamma gammaTarget_{presenter_};
  platform::Surface back_;
  platform::Surface text_;
  Palette palette_ = DefaultPalette();
  PictureList pictures_;
  PictureSurfaces surfaces_;
  FontSet fonts_;
  GammaControl gamma_;
  ScreenShake shake_;
  SineScroller scroller_;
  bool textLocked_ = false;
  platform::SurfaceLock textLock_;
  LoadError error_;

  bool captureNext_ = false;
  bool hasCapture_ = false;
  platform::SurfacePresenter::Capture capture_;
};
