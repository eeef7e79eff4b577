#include "frontend/splash_screen.h"

#include <algorithm>

#include "display/display.h"
#include "frontend/screen_drawing.h"

void SplashScreen::Frame(ScreenContext& context, uint32_t elapsedMs, bool) {
  const auto elapsed = static_cast<int32_t>(std::min(elapsedMs, kMaxStepMs));
  Display& display = context.display;
  display.Clear(0, 0, 0);
  display.LockTextLayer();
  DrawMenuBackground(context, elapsed);
  DrawPictureCentred(display, context.resources.Slot(kPicDeveloper));
  display.FlushTextLayer();
  display.Flip(true);
  int32_t& timer = context.host.ScreenTimer();
  timer -= elapsed;
  if (timer < 0) context.host.SetScreen(ScreenId::MainMenu);
}
