/*
 * Paints each frame black with the host's status line in white at the top left, when there is one,
 * and shows it.
 */
#include "frontend/placeholder_screen.h"

#include "display/display.h"

void PlaceholderScreen::Frame(ScreenContext& context, uint32_t elapsedMs, bool paint) {
  (void)elapsedMs;
  (void)paint;
  Display& display = context.display;
  display.Clear(0, 0, 0);
  display.LockTextLayer();
  const std::string_view status = context.host.StatusLine();
  if (!status.empty()) display.DrawText(0, 0, status, Display::kWhite, 0);
  display.FlushTextLayer();
  display.Flip(true);
}
