#include "display/display.h"

#include <algorithm>
#include <string>

#include "core/app_error.h"
#include "core/data_files.h"
#include "platform/debug_output.h"

namespace {

constexpr size_t kMaxTitleLength = 63;

// A failure the game cannot go on from.
void ReportFatal(std::string_view text) {
  if (AppError* error = GlobalOrNull<AppError>()) {
    error->Report(text, true);
    return;
  }
  platform::DebugOutput(std::string(text) + "\n");
  platform::GetMessagePump().PostQuit(0);
}

uint32_t LowerTo(uint32_t colour, uint32_t limit) {
  uint32_t out = colour & 0xff000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t c = (colour >> shift) & 0xff, l = (limit >> shift) & 0xff;
    out |= std::min(c, l) << shift;
  }
  return out;
}

}  // namespace

Display::Display() = default;

Display::~Display() {
  Shutdown();
  scroller_.Free();
  window_.Destroy();
}

bool Display::Init(std::string_view windowClass, std::string_view title, int32_t iconResource,
                   int32_t width, int32_t height, int32_t /*bitDepth: not used here*/,
                   std::string_view pictureListFile, bool supersize) {
  errorText_.clear();
  platform::WindowDesc desc;
  desc.title = std::string(title);
  desc.windowClass = std::string(windowClass);
  desc.width = width;
  desc.height = height;
  desc.fullscreen = fullscreen_;
  if (title.size() > kMaxTitleLength || !window_.Create(desc)) {
    errorText_ = "failed to create window";
    return false;
  }
  if (iconResource != 0) LoadIcon(iconResource);
  window_.GetPosition(windowLeft_, windowTop_);

  supersize_ = supersize;
  deviceWidth_ = width;
  deviceHeight_ = height;
  if (!CreateDevice()) {
    errorText_ = "failed to initialise directx";
    return false;
  }
  if (!pictures_.ReadListFile(pictureListFile)) {
    errorText_ = "failed to laod image information";
    return false;
  }
  if (!pictures_.LoadAll(false)) {
    errorText_ = "failed to create images";
    return false;
  }
  scroller_.Setup(width, kScrollerBaseLine, kScrollerCharWidth);
  initialised_ = true;
  fonts_.Reload();
  return true;
}

void Display::LoadIcon(int32_t iconResource) {
  // Icon resource N is the data picture "data\iconN.bmp"; no picture, no icon.
  Bitmap bitmap;
  if (!bitmap.LoadBmp("", "data\\icon" + std::to_string(iconResource) + ".bmp")) return;
  bitmap.ConvertTo24Bit();
  bitmap.FlipRows();
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  std::vector<uint32_t> argb(size_t(w) * size_t(h));
  for (int32_t y = 0; y < h; ++y) {
    const auto row = bitmap.Row(y);
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t b = row[x * 3], g = row[x * 3 + 1], r = row[x * 3 + 2];
      const bool key = r == 255 && g == 0 && b == 255;
      argb[size_t(y) * w + x] = (key ? 0u : 0xff000000u) | (r << 16) | (g << 8) | b;
    }
  }
  window_.SetIcon(argb, w, h);
}

bool Display::CreateDevice() {
  ReleaseDevice();
  if (!device_.Create(window_, deviceWidth_, deviceHeight_)) return false;
  pictures_.SetDevice(&device_);
  // Nothing drawn before the first Flip is shown: the first scene starts there.
  inScene_ = false;
  return true;
}

void Display::ReleaseDevice() {
  pictures_.ReleaseTextures();
  pictures_.SetDevice(nullptr);
  device_.Destroy();
  inScene_ = false;
}

bool Display::Shutdown() {
  ReleaseDevice();
  return true;
}

bool Display::ToggleFullscreen() {
  fullscreen_ = !fullscreen_;
  if (fullscreen_) window_.GetPosition(windowLeft_, windowTop_);
  ReleaseDevice();
  if (!window_.SetFullscreen(fullscreen_)) return false;
  if (!CreateDevice()) return false;
  pictures_.RecreateTextures();
  return true;
}

void Display::HandleRenderReset(bool deviceReset) {
  // Only the whole device loses our (static) textures; a lost render target
  // holds nothing of ours.
  if (!deviceReset || !device_.IsOpen()) return;
  pictures_.ReleaseTextures();
  if (pictures_.RecreateTextures()) return;
  // The textures cannot be made on the old renderer: make a new one.
  if (CreateDevice() && pictures_.RecreateTextures()) return;
  ReportFatal("failed to reset the display device");
}

int32_t Display::GetWidth() const { return supersize_ ? deviceWidth_ : deviceWidth_ / 2; }
int32_t Display::GetHeight() const { return supersize_ ? deviceHeight_ : deviceHeight_ / 2; }

bool Display::IsVsyncPaced() const { return device_.IsOpen() && device_.IsVsyncPaced(); }

bool Display::Clear(uint8_t, uint8_t, uint8_t) { return true; }
bool Display::FillRect(int32_t, int32_t, int32_t, int32_t, const uint8_t*) { return true; }
bool Display::FillRectRGB(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t red,
                          uint8_t green, uint8_t blue) {
  const uint8_t colour[3] = {red, green, blue};
  return FillRect(x, y, width, height, colour);
}
bool Display::FillRectUnclipped(const PictureRect*, const uint8_t*) { return true; }

void Display::PutPixel(int32_t x, int32_t y, uint32_t argb) {
  if (!initialised_ || !inScene_) return;
  // A fade darkens points as it darkens pictures.
  const uint32_t colour = LowerTo(argb, frameTint_);
  const int scale = supersize_ ? 1 : 2;
  device_.DrawPoint(x * scale, y * scale, colour);
}

bool Display::DrawSolidRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t argb) {
  if (!initialised_ || !inScene_ || width <= 0 || height <= 0) return false;
  const int scale = supersize_ ? 1 : 2;
  const platform::DeviceRect rect{x * scale, y * scale, width * scale, height * scale};
  return device_.FillRect(rect, LowerTo(argb, frameTint_));
}

bool Display::DrawOutline(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t argb) {
  if (width <= 0 || height <= 0) return false;
  bool drawn = DrawSolidRect(x, y, width, 1, argb);
  drawn = DrawSolidRect(x, y + height - 1, width, 1, argb) && drawn;
  drawn = DrawSolidRect(x, y, 1, height, argb) && drawn;
  return DrawSolidRect(x + width - 1, y, 1, height, argb) && drawn;
}

bool Display::DrawPicture(int32_t x, int32_t y, int32_t slot, bool tinted, bool shaken) {
  const Picture* picture = pictures_.Get(slot);
  if (!picture) return false;
  return BlitClipped(x, y, 0, 0, picture->Width(), picture->Height(), slot, tinted, shaken);
}

bool Display::DrawPictureRect(int32_t x, int32_t y, const PictureRect& source, int32_t slot,
                              bool tinted) {
  if (!pictures_.Get(slot)) return false;
  return BlitClipped(x, y, source.left, source.top, source.right, source.bottom, slot, tinted,
                     true);
}

bool Display::BlitClipped(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, int32_t slot, bool tinted, bool shaken) {
  if (!initialised_) return false;
  const Picture* picture = pictures_.Get(slot);
  if (!picture) return false;
  if (shaken && shake_.offset != 0) x += shake_.offset;
  const int32_t width = GetWidth(), height = GetHeight();
  // Clipping is done in 64 bits: offsets and sizes come from data files.
  int64_t X = x, Y = y, L = left, T = top, R = right, B = bottom;
  if (Y >= 0 && Y > height) return false;
  if (Y < 0) {
    if (B - T + Y > 0) {
      T -= Y;
      Y = 0;
    } else {
      return false;
    }
  }
  if (X < 0) {
    if (R - L + X > 0) {
      L -= X;
      X = 0;
    } else {
      return false;
    }
  }
  if (X >= 0 && X > width) return false;
  if (B - T + Y > height) B = height - Y + T;
  if (R - L + X > width) R = width - X + L;
  if (T < 0 || L < 0 || X < 0 || Y < 0 || R < 1 || B < 1 || L >= R || T >= B ||
      R - L > deviceWidth_ || B - T > deviceHeight_) {
    return true;  // nothing to draw
  }
  // Untinted pictures (the HUD) are translucent and a fade does not darken them.
  const uint32_t colour = tinted ? fade_.tint : (shaken ? kShakenTranslucent : kTranslucent);
  const PictureRect source{static_cast<int32_t>(L), static_cast<int32_t>(T),
                           static_cast<int32_t>(R), static_cast<int32_t>(B)};
  return DrawTexturedQuad(static_cast<int32_t>(X), static_cast<int32_t>(Y), *picture, source,
                          colour);
}

bool Display::DrawTexturedQuad(int32_t x, int32_t y, const Picture& picture,
                               const PictureRect& source, uint32_t colour) {
  if (!inScene_ || !picture.HasTexture()) return false;
  int32_t w = source.right - source.left, h = source.bottom - source.top;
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

bool Display::DrawTextEx(int32_t x, int32_t y, std::string_view text, uint32_t /*colour*/,
                         int32_t fontSlot, int32_t wrapWidth, int32_t maxHeight, int32_t maxChars,
                         int32_t* endX, int32_t* endY) {
  // The colour only chose the mask value of masked fonts; glyphs drawn from
  // the font picture show its own colours, tinted by the fade.
  if (!initialised_ || text.data() == nullptr || text.empty()) return false;
  const Font* font = fonts_.Get(fontSlot);
  if (!font || !font->loaded) return false;
  const int32_t lineHeight = fonts_.LineHeight(fontSlot);
  size_t n = std::min(text.size(), kMaxTextChars);
  n = std::min(n, text.substr(0, n).find('\0'));  // a C string ends at its NUL
  constexpr char kCr = 13, kLf = 10;
  int32_t penX = x, penY = y;
  for (size_t i = 0; i < n; ++i) {
    if (maxChars > 0 && i >= static_cast<size_t>(maxChars)) break;
    const char c = text[i];
    const bool hasPrev = i > 0, hasNext = i + 1 < n;
    if (c == kCr) {
      penY += lineHeight;
      if (hasPrev && text[i - 1] != kLf && hasNext && text[i + 1] != kLf) penX = x;
      continue;
    }
    if (c == kLf) {
      penX = x;
      if (hasPrev && text[i - 1] != kCr && hasNext && text[i + 1] != kCr) penY += lineHeight;
      continue;
    }
    if (maxHeight > 0 && penY - y > maxHeight) break;
    const auto u = static_cast<unsigned char>(c);
    if (!Font::IsPrintable(u)) continue;
    const Glyph& glyph = font->GlyphOf(u);
    if (font->picture == 0) {
      DrawPicture(penX, penY, 0, true, true);  // no font picture yet: the error image
    } else {
      const PictureRect rect{glyph.x, glyph.y, glyph.x + glyph.width, glyph.y + glyph.height};
      if (!DrawPictureRect(penX, penY, rect, font->picture, true)) return false;
    }
    penX += glyph.width;
    if (wrapWidth <= 0) continue;
    if (penX - x > wrapWidth) {
      penX = x;  // the character that crossed stays where it was drawn
      penY += lineHeight;
    } else if (c == ' ') {
      int32_t word = 0;
      for (size_t j = i + 1; j < n && text[j] != ' ' && text[j] != kCr && text[j] != kLf; ++j) {
        const auto w = static_cast<unsigned char>(text[j]);
        if (Font::IsPrintable(w)) word += font->GlyphOf(w).width;
      }
      if (penX - x + word > wrapWidth) {
        penX = x;
        penY += lineHeight;
      }
    }
  }
  if (endX) *endX = penX;
  if (endY) *endY = penY;
  return true;
}

bool Display::DrawTextWrapped(int32_t x, int32_t y, std::string_view text, int32_t font,
                              int32_t wrapWidth, int32_t maxHeight, int32_t maxChars,
                              int32_t* endX, int32_t* endY) {
  return DrawTextEx(x, y, text, kWhite, font, wrapWidth, maxHeight, maxChars, endX, endY);
}

bool Display::DrawText(int32_t x, int32_t y, std::string_view text, uint32_t colour,
                       int32_t font) {
  return DrawTextEx(x, y, text, colour, font, 0, 0, 0, nullptr, nullptr);
}

bool Display::DrawTextDefault(int32_t x, int32_t y, std::string_view text, int32_t font) {
  return DrawText(x, y, text, kWhite, font);
}

bool Display::Flip(bool /*wait: presenting always waits where it can*/) {
  if (!initialised_) return false;
  ++frames_;
  frameTint_ = fade_.tint;
  frameOverlay_ = fade_.overlay;
  if (!device_.IsOpen()) return true;
  if (inScene_) {
    if ((frameOverlay_ >> 24) != 0 && !device_.FillOverlay(frameOverlay_)) return true;
    if (captureNext_) {
      hasCapture_ = device_.ReadPixels(capture_, captureWidth_, captureHeight_);
      captureNext_ = false;
    }
    device_.Present();
    inScene_ = false;
  }
  BeginScene();
  return true;
}

void Display::BeginScene() { inScene_ = device_.Clear(); }

void Display::CountFrameTime(int32_t elapsedMs) {
  if (elapsedMs == 0) return;
  rateTime_ += elapsedMs;
  if (rateTime_ >= ratePeriod_) {
    rateTime_ -= ratePeriod_;
    if (rateTime_ > ratePeriod_) rateTime_ = 0;
    frameRate_ = frames_;
    frames_ = 0;
  }
}

bool Display::TakeCapture(std::vector<uint32_t>& argb, int& width, int& height) {
  if (!hasCapture_) return false;
  argb = std::move(capture_);
  width = captureWidth_;
  height = captureHeight_;
  hasCapture_ = false;
  return true;
}
