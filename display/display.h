#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/global.h"
#include "display/ddraw/dd_display.h"
#include "core/load_error.h"
#include "display/font_set.h"
#include "display/display_fwd.h"
#include "display/picture_list.h"
#include "display/screen_fade.h"
#include "display/text_layout.h"
#include "platform/render_device.h"
#include "platform/window.h"

// The display: the game window, the 2D device, the picture registry, the
// fonts, the fade, the shake and the credits scroller. Every screen draws a
// frame as Clear, LockTextLayer, drawing, FlushTextLayer, Flip.
//
// Coordinates are logical pixels: a 400 x 300 screen doubled to the 800 x 600
// output, or 800 x 600 drawn 1:1 with "supersize".
class QuadDisplay : public TextDrawing<QuadDisplay> {
 public:
  static constexpr uint32_t kWhite = 0xffffffff;
  static constexpr uint32_t kBlack = 0xff000000;
  static constexpr uint32_t kTranslucent = 0xd0ffffff;       // untinted pictures (the HUD)
  static constexpr uint32_t kShakenTranslucent = 0x80ffffff;  // untinted and shaken
  static constexpr int32_t kScrollerBaseLine = 80;
  static constexpr int32_t kScrollerCharWidth = 8;
  static constexpr int32_t kRatePeriodMs = 1000;
  static constexpr size_t kMaxTextChars = ::kMaxTextChars;

  QuadDisplay();
  ~QuadDisplay();
  QuadDisplay(const QuadDisplay&) = delete;
  QuadDisplay& operator=(const QuadDisplay&) = delete;

  // Creates the window (centred; windowed or desktop full screen from the
  // fullscreen flag), the device, the scroller and the fonts. On failure the
  // error text holds the reason.
  bool Init(std::string_view windowClass, std::string_view title, int32_t iconResource,
            int32_t width, int32_t height, int32_t bitDepth, std::string_view pictureListFile,
            bool supersize);
  bool Shutdown();
  // Alt+Enter: re-creates the device and every picture texture in place.
  bool ToggleFullscreen();
  // The device lost its textures (an SDL render reset): re-make them. A
  // failure is reported as fatal.
  void HandleRenderReset(bool deviceReset = true);

  bool IsInitialised() const { return initialised_; }
  int32_t GetWidth() const;
  int32_t GetHeight() const;
  int32_t GetBytesPerPixel() const { return 4; }
  // Why the last Init or mode change failed.
  const std::string& LastError() const { return error_.Text(); }
  // False where presenting does not wait for the retrace: the frame loop
  // then sleeps to hold about 60 frames per second.
  bool IsVsyncPaced() const;

  // Set from the "fullscreen" setting before Init; flipped by ToggleFullscreen.
  void SetFullscreenFlag(bool on) { fullscreen_ = on; }
  bool IsFullscreen() const { return fullscreen_; }
  // The window position kept for leaving full screen (and read after a move).
  void SetWindowPosition(int32_t left, int32_t top) { windowLeft_ = left; windowTop_ = top; }
  int32_t GetWindowLeft() const { return windowLeft_; }
  int32_t GetWindowTop() const { return windowTop_; }

  // These draw nothing here (the device clears every frame itself).
  bool Clear(uint8_t red, uint8_t green, uint8_t blue);
  bool FillRect(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t colour[3]);
  bool FillRectRGB(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t red,
                   uint8_t green, uint8_t blue);
  bool FillRectUnclipped(const PictureRect* rect, const uint8_t colour[3]);
  bool LockTextLayer() { return true; }
  void FlushTextLayer() {}

  void PutPixel(int32_t x, int32_t y, uint32_t argb);
  // A filled rectangle that is really drawn (the fills above are not): the
  // editors' selection outlines and tile box.
  bool DrawSolidRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t argb);
  // A one-pixel outline of that rectangle.
  bool DrawOutline(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t argb);
  bool DrawPicture(int32_t x, int32_t y, int32_t slot, bool tinted, bool shaken);
  bool DrawPictureRect(int32_t x, int32_t y, const PictureRect& source, int32_t slot,
                       bool tinted);
  bool BlitClipped(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                   int32_t bottom, int32_t slot, bool tinted, bool shaken);

  bool Flip(bool wait);
  bool StartFade(int32_t durationMs, int32_t kind) {
    return fade_.Start(FadeDurationMs(durationMs), kind);
  }

  // Once a frame: the fade and the shake on the limited time, the frame-rate
  // count on the unlimited one; nothing for a frame of 0 ms.
  void UpdateFrame(int32_t elapsedMs, int32_t limitedMs);
  // The frame-rate count alone.
  void CountFrameTime(int32_t elapsedMs);
  int32_t GetFrameRate() const { return frameRate_; }
  int32_t GetFramesThisPeriod() const { return frames_; }

  platform::Window& GetWindow() { return window_; }
  PictureList& Pictures() { return pictures_; }
  FontSet& Fonts() { return fonts_; }
  ScreenFade& Fade() { return fade_; }
  ScreenShake& Shake() { return shake_; }
  SineScroller& Scroller() { return scroller_; }
  platform::RenderDevice& Device() { return device_; }
  // The collision test: a kept pixel of the picture is the colour key, or outside it.
  bool IsKeptPixelTransparent(int32_t slot, int32_t x, int32_t y) const;

  // The map layers' picture: a render target the world view draws the map's
  // still layers into (untinted, unshaken, one texel per picture pixel,
  // transparent where nothing lies) and copies to the screen each frame.
  // Create gives the picture's stamp, 0 where the device has none; the stamp
  // stays good until the picture is made again or the device loses it.
  uint64_t CreateLayerPicture(int32_t width, int32_t height);
  bool HasLayerPicture(uint64_t stamp) const { return stamp != 0 && stamp == layerStamp_; }
  // Between Begin and End the drawing below goes into the picture.
  bool BeginLayerDrawing(uint64_t stamp);
  void EndLayerDrawing();
  bool ClearLayerRect(int32_t x, int32_t y, int32_t width, int32_t height);
  bool DrawIntoLayerPicture(int32_t x, int32_t y, const PictureRect& source, int32_t slot);
  // Draws `source` of the picture at (x, y) as a tinted, shaken picture is drawn.
  bool DrawLayerPicture(int32_t x, int32_t y, const PictureRect& source);
  // On by default; off draws the map tile by tile (tests compare the two).
  void SetLayerPictureEnabled(bool on) { layerPictureEnabled_ = on; }
  bool LayerPictureEnabled() const { return layerPictureEnabled_; }

  // Tests and screenshots: the next Flip copies the finished frame (overlay
  // included) before presenting it.
  void CaptureNextFrame() { captureNext_ = true; }
  bool TakeCapture(std::vector<uint32_t>& argb, int& width, int& height);

 private:
  bool CreateDevice();
  void ReleaseDevice();
  bool DrawTexturedQuad(int32_t x, int32_t y, const Picture& picture, const PictureRect& source,
                        uint32_t colour);
  void BeginScene();

  // Frame-rate count.
  int32_t rateTime_ = 0;
  int32_t ratePeriod_ = kRatePeriodMs;
  bool initialised_ = false;
  int32_t frames_ = 0;
  int32_t frameRate_ = 0;
  bool fullscreen_ = false;
  int32_t windowTop_ = 0;
  int32_t windowLeft_ = 0;

  // The registry comes after the window and device, so its textures go first.
  platform::Window window_;
  platform::RenderDevice device_;
  PictureList pictures_;
  FontSet fonts_;
  ScreenFade fade_;
  ScreenShake shake_;
  SineScroller scroller_;
  LoadError error_;

  // Renderer state.
  int32_t deviceWidth_ = 0;
  int32_t deviceHeight_ = 0;
  bool supersize_ = false;
  bool inScene_ = false;
  uint32_t frameTint_ = kWhite;
  uint32_t frameOverlay_ = kWhite;
  bool captureNext_ = false;
  bool hasCapture_ = false;
  std::unique_ptr<platform::RenderTexture> layerPicture_;
  uint64_t layerStamp_ = 0;
  uint64_t lastLayerStamp_ = 0;
  bool layerPictureEnabled_ = true;
  bool drawingLayers_ = false;
  std::vector<uint32_t> capture_;
  int captureWidth_ = 0;
  int captureHeight_ = 0;
};

// The display of the program being built (display_fwd.h), and its global.
inline Display& GetDisplay() { return Global<Display>(); }
