/*
 * Draws one loading frame: the menu background, the logo at the top, "Loading" near the bottom and
 * the status line, then a waiting flip.
 */
#include "frontend/loading_screen.h"

#include "display/display.h"
#include "frontend/screen_drawing.h"

void LoadingScreen::Frame(ScreenContext& context, uint32_t elapsedMs, bool) {
  Display& display = context.display;
  BeginMenuFrame(context, static_cast<int32_t>(elapsedMs));
  DrawPictureCentredX(display, context.resources.Slot(kPicAlienHead), 0);
  const int32_t height = display.GetHeight();
  DrawCentredText(display, height - height / 8, "Loading", kMenuFont);
  DrawStatusLine(context);
  display.FlushTextLayer();
  display.Flip(true);
}
