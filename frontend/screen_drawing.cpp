/*
 * Moves and draws the star field behind the menu and story screens, and gives those screens small
 * helpers for centring, pictures, selectors, sound and input. StepStarField runs two countdowns in
 * MenuBackground. One turns a drift vector around a slow circle. The other applies that drift,
 * with a depth shear, to every star, and wraps and reseeds stars that leave the screen. DrawStars
 * then paints the stars either as tinted pixels on the text layer or as grey bytes in the locked
 * back buffer, as kStarsWrittenIntoBackBuffer selects at compile time.
 */
#include "frontend/screen_drawing.h"

#include <algorithm>
#include <cmath>

#include "audio/sound_manager.h"
#include "core/input.h"
#include "core/variant.h"
#include "display/display.h"
#include "frontend/anim_picture.h"
#include "frontend/frontend_state.h"
#include "platform/surface.h"
#include "world/random_int.h"

namespace {

// A timer fires once it drops below zero, so a 30 ms menu frame fires both timers every frame: 20
// - 30 = -10 turns the drift, and 5 - 30 moves the stars.
constexpr int32_t kDirectionStepMs = 20;
constexpr int32_t kMoveStepMs = 5;
constexpr double kAngleStep = 0.25;
constexpr double kMaxAngle = 359.0;
constexpr double kDegreesPerRadian = 57.2957795;
constexpr int32_t kStarMargin = 4;
constexpr int32_t kDimmestStar = 120;

uint32_t RandomBelow(int32_t n) { return static_cast<uint32_t>(std::max(n, 0)); }

void TurnDrift(MenuBackground& background) {
  // Past 359 the angle restarts at 0, which makes the previous angle -0.25, so the step is still a
  // quarter degree.
  background.driftAngle += kAngleStep;
  if (background.driftAngle > kMaxAngle) background.driftAngle = 0.0;
  const double a = background.driftAngle / kDegreesPerRadian;
  const double p = (background.driftAngle - kAngleStep) / kDegreesPerRadian;
  // Each drift is half the change of a truncated, scaled cosine or sine over the quarter-degree
  // step. From 0 to 0.25 degrees, 500 cos gives 499 - 500 = -1, which is halved and truncated to
  // 0, and 1000 sin gives 4 - 0 = 4, halved to 2, so the drift is {0, 2, 2}.
  const double cosStep = std::trunc(500.0 * std::cos(a)) - std::trunc(500.0 * std::cos(p));
  const double sinStep = std::trunc(1000.0 * std::sin(a)) - std::trunc(1000.0 * std::sin(p));
  background.drift[0] = static_cast<int32_t>(0.5 * cosStep);
  background.drift[1] = background.drift[2] = static_cast<int32_t>(0.5 * sinStep);
}

void MoveStar(StarPoint& star, const MenuBackground& background, int32_t width, int32_t height) {
  const auto dx = static_cast<float>(background.drift[0]);
  const auto dy = static_cast<float>(background.drift[1]);
  star.x += dx;
  star.y += dy;
  star.z += static_cast<float>(background.drift[2]);
  // f is the star's depth as a fraction of the height, so deeper stars are sheared more: x by the
  // y drift and y by the x drift. A zero height keeps f at 0 instead of dividing by it.
  const float f = height != 0 ? star.z / static_cast<float>(height) : 0.0f;
  if (f != 0.0f) {
    star.x -= dy * f;
    star.y -= dx * f;
  }
  const auto far = static_cast<float>(height - kStarMargin);
  const auto margin = static_cast<float>(kStarMargin);
  bool cameBack = false, xWrapped = false, yWrapped = false;
  // Depth stays in [4, height - 4]. A star that sinks under the margin comes back at the far
  // limit, while one beyond the far limit is only clamped and is not reseeded.
  if (star.z > far) star.z = far;
  if (star.z < margin) {
    star.z = far;
    cameBack = true;
  }
  if (star.x > static_cast<float>(width - kStarMargin)) {
    star.x = margin;
    xWrapped = true;
  } else if (star.x < margin) {
    star.x = static_cast<float>(width - kStarMargin);
    xWrapped = true;
  }
  if (star.y > far) {
    star.y = margin;
    yWrapped = true;
  } else if (star.y < margin) {
    star.y = far;
    yWrapped = true;
  }
  // Reseeding touches the axes that did not wrap: a y wrap reseeds x, an x wrap reseeds y, either
  // wrap reseeds depth, and a return from the margin reseeds both x and y.
  if (cameBack || yWrapped) star.x = static_cast<float>(RandomInt(RandomBelow(width)));
  if (cameBack || xWrapped) star.y = static_cast<float>(RandomInt(RandomBelow(height)));
  if (xWrapped || yWrapped) star.z = static_cast<float>(RandomInt(RandomBelow(height)));
}

}  // namespace

void StepStarField(MenuBackground& background, int32_t elapsedMs, int32_t width, int32_t height) {
  int32_t& moveTimer = background.stepTimers[0];
  int32_t& directionTimer = background.stepTimers[1];
  // The reset drops any overshoot, so a long frame gives at most one turn and one move. The turn
  // comes first so the move uses the new drift.
  directionTimer -= elapsedMs;
  if (directionTimer < 0) {
    directionTimer = kDirectionStepMs;
    TurnDrift(background);
  }
  moveTimer -= elapsedMs;
  if (moveTimer < 0) {
    moveTimer = kMoveStepMs;
    for (StarPoint& star : background.stars) MoveStar(star, background, width, height);
  }
}

namespace {

int32_t StarBrightness(const StarPoint& star, int32_t height) {
  // Height 480 and z 240 give 128. The byte cast keeps the low 8 bits, and values under 120 are
  // raised to 120. Callers pass only a positive height.
  const auto depth = static_cast<int32_t>(256.0f / static_cast<float>(height) * star.z);
  return std::max(static_cast<int32_t>(static_cast<uint8_t>(depth)), kDimmestStar);
}

// The main program's stars: tinted points through the display.
template <class D>
void DrawStarPoints(D& display, const MenuBackground& background, int32_t height) {
  for (const StarPoint& star : background.stars) {
    const auto b = static_cast<uint32_t>(StarBrightness(star, height));
    // The colour is opaque, with red and green at b and blue at 255 - b, so the dimmest stars get
    // blue 135 and the brightest almost none.
    const uint32_t colour = 0xff000000u | b << 16 | b << 8 | (255 - b);
    display.PutPixel(static_cast<int32_t>(star.x), static_cast<int32_t>(star.y), colour);
  }
}

// The second program's stars: bytes written into the locked back buffer,
// only where the pixel's offset lies inside the buffer (past its first byte).
template <class D>
void WriteStarBytes(D& display, const MenuBackground& background, int32_t height) {
  platform::SurfaceLock lock;
  if (!display.LockSurface(display.BackBuffer(), lock)) return;
  const int64_t end = static_cast<int64_t>(lock.pitch) * height;
  for (const StarPoint& star : background.stars) {
    const auto b = static_cast<uint8_t>(StarBrightness(star, height));
    const int64_t offset = static_cast<int64_t>(star.y) * lock.pitch +
                           static_cast<int64_t>(star.x) * lock.bytesPerPixel;
    if (offset <= 0 || offset + lock.bytesPerPixel > end) continue;
    uint8_t* pixel = lock.pixels + offset;
    for (int32_t i = 0; i < lock.bytesPerPixel; ++i) pixel[i] = b;
    if (lock.bytesPerPixel == 4) pixel[3] = 255;
  }
  display.UnlockSurface(display.BackBuffer());
}

template <class D>
void DrawStars(D& display, MenuBackground& background, int32_t elapsedMs) {
  const int32_t width = display.GetWidth(), height = display.GetHeight();
  // The back-buffer path steps the field even if its lock fails. The text-layer path returns
  // before stepping when LockTextLayer fails, so the stars stand still for that frame.
  if constexpr (kStarsWrittenIntoBackBuffer) {
    StepStarField(background, elapsedMs, width, height);
    if (height > 0) WriteStarBytes(display, background, height);
  } else {
    if (!display.LockTextLayer()) return;
    StepStarField(background, elapsedMs, width, height);
    if (height > 0) DrawStarPoints(display, background, height);
    display.FlushTextLayer();
  }
}

}  // namespace

void DrawMenuBackground(ScreenContext& context, int32_t elapsedMs) {
  DrawStars(context.display, context.frontend.menuBackground, elapsedMs);
}

void BeginMenuFrame(ScreenContext& context, int32_t elapsedMs) {
  context.display.Clear(0, 0, 0);
  context.display.LockTextLayer();
  DrawMenuBackground(context, elapsedMs);
}

int32_t CentredX(const Display& display, int32_t width) {
  // The two halves truncate separately: a 640 screen and a 101 width give 320 - 50 = 270.
  return display.GetWidth() / 2 - width / 2;
}

int32_t TextWidth(Display& display, std::string_view text, int32_t font) {
  return display.Fonts().TextWidth(font, text);
}

int32_t LineHeight(Display& display, int32_t font) {
  return display.Fonts().LineHeight(font);
}

void DrawCentredText(Display& display, int32_t y, std::string_view text, int32_t font) {
  display.DrawTextDefault(CentredX(display, TextWidth(display, text, font)), y, text, font);
}

PlacedPicture DrawPictureCentredX(Display& display, int32_t slot, int32_t y) {
  PlacedPicture placed;
  if (!display.Pictures().GetSize(slot, placed.width, placed.height)) return {};
  placed.valid = true;
  placed.x = CentredX(display, placed.width);
  placed.y = y;
  display.DrawPicture(placed.x, placed.y, slot, true, true);
  return placed;
}

PlacedPicture DrawPictureCentred(Display& display, int32_t slot) {
  int32_t width = 0, height = 0;
  if (!display.Pictures().GetSize(slot, width, height)) return {};
  // The height is read here only to find the top: a picture 100 high on a 480-high screen gets its
  // top at 190.
  return DrawPictureCentredX(display, slot, display.GetHeight() / 2 - height / 2);
}

void DrawSelector(Display& display, AnimPicture& selector, int32_t y, int32_t elapsedMs) {
  if (!selector.Tick(elapsedMs) || !selector.IsLoaded()) return;
  PictureRect rect;
  int32_t width = 0, height = 0;
  if (!selector.GetCurrentRect(rect) ||
      !display.Pictures().GetSize(selector.PictureSlot(), width, height)) {
    return;
  }
  display.DrawPictureRect(CentredX(display, width), y, rect, selector.PictureSlot(), true);
}

void DrawStatusLine(ScreenContext& context) {
  const std::string_view status = context.host.StatusLine();
  if (!status.empty()) context.display.DrawText(0, 0, status, Display::kWhite, kTinyFont);
}

void PlayEffect(ScreenContext& context, std::string_view name) {
  if (context.sound != nullptr) context.sound->PlaySound(name, false, false);
}

bool FireEvent(const ScreenContext& context) { return context.input.ActionEvent(InputAction::kFire); }
bool UpEvent(const ScreenContext& context) { return context.input.ActionEvent(InputAction::kUp); }
bool DownEvent(const ScreenContext& context) { return context.input.ActionEvent(InputAction::kDown); }
bool LeftEvent(const ScreenContext& context) { return context.input.ActionEvent(InputAction::kLeft); }
bool RightEvent(const ScreenContext& context) { return context.input.ActionEvent(InputAction::kRight); }
