/*
 * Shows the developer picture with the menu song for a fixed time, then moves to the main menu.
 */
#include "frontend/splash_screen.h"

#include <algorithm>

#include "display/display.h"
#include "frontend/screen_drawing.h"
#include "frontend/screen_steps.h"

void SplashScreen::Frame(ScreenContext& context, uint32_t elapsedMs, bool) {
  // Each frame counts at most 20 ms, so the 5000 ms timer needs at least 251 frames: 250 steps of
  // 20 bring it to 0, and the screen changes only once the timer is below 0.
  const auto elapsed = static_cast<int32_t>(std::min(elapsedMs, kMaxStepMs));
  Display& display = context.display;
  BeginMenuFrame(context, elapsed);
  DrawPictureCentred(display, context.resources.Slot(kPicDeveloper));
  display.FlushTextLayer();
  display.Flip(true);
  int32_t& timer = context.host.ScreenTimer();
  timer -= elapsed;
  if (timer < 0) context.host.SetScreen(ScreenId::MainMenu);
}

void SplashScreen::Enter(ScreenContext& context, ScreenId) {
  FadeInFromBlack(context, 4000);
  AddPicture(context, kPicDeveloper, "inDeveloper", "developer.bmp");
  PlayForever(context, kMenuSong);
  context.host.ScreenTimer() = 5000;
}

void SplashScreen::Leave(ScreenContext& context, ScreenId) { ReleasePicture(context, kPicDeveloper); }
