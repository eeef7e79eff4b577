/*
 * Asks the player to confirm quitting with a Yes/No menu under the alien head picture. Enter fades
 * in from black, fills the shared menu list and sets the host's screen timer to 500 ms. Frame
 * draws the rows, moves the cursor and counts that timer down before taking Fire. A choice starts
 * a fade to black and marks the menu closing, and once the fade is idle the row's command runs
 * through the host. Leave empties the list.
 */
#include "frontend/quit_screen.h"

#include <string>

#include "display/display.h"
#include "frontend/menu_list.h"
#include "frontend/screen_drawing.h"
#include "frontend/screen_steps.h"

void QuitScreen::Frame(ScreenContext& context, uint32_t elapsedMs, bool) {
  const auto elapsed = static_cast<int32_t>(elapsedMs);
  Display& display = context.display;
  MenuList& menu = context.menu;
  const int32_t height = display.GetHeight();
  BeginMenuFrame(context, elapsed);
  DrawPictureCentredX(display, context.resources.Slot(kPicAlienHead), 0);
  DrawCentredText(display, height / 10, "Quit, Are you sure?", kMenuFont);

  int32_t& timer = context.host.ScreenTimer();
  const int32_t step = LineHeight(display, kMenuFont) + 4;
  const int32_t firstY = height / 2 + 8;
  for (int32_t row = 0; row < menu.Count(); ++row) {
    const int32_t y = firstY + row * step;
    // The selector appears only once the timer is below 1, and only on the Yes or No row.
    if (row == menu.Cursor() && timer < 1 && (row == 0 || row == 1)) {
      DrawSelector(display, context.resources.Anim(kAnimTinyMenuSelector), y - 2, elapsed);
    }
    DrawCentredText(display, y, menu.Label(row), kMenuFont);
  }

  if (menu.Phase() != MenuPhase::Closing) {
    if (UpEvent(context)) menu.Prev();
    if (DownEvent(context)) menu.Next();
    // Fire counts only once the timer is below zero: from 500 at 20 ms a frame, the 26th frame
    // takes it to -20, so the 27th frame is the first to take Fire.
    if (timer >= 0) {
      timer -= elapsed;
    } else if (FireEvent(context) && !menu.CurrentCommand().empty()) {
      menu.SetPhase(MenuPhase::Closing);
      display.StartFade(kFadeMs, kFadeToBlack);
      menu.SetClosing(true);
    }
  } else if (menu.Closing() && display.Fade().IsIdle()) {
    context.host.ExecuteMenuCommand(std::string(menu.CurrentCommand()));
    return;
  }
  display.FlushTextLayer();
  display.Flip(true);
}

void QuitScreen::Enter(ScreenContext& context, ScreenId) {
  FadeInFromBlack(context, 2000);
  SetItems(context.menu, {{"Yes", "quitGame"}, {"No", "displayMainMenu"}});
  context.host.ScreenTimer() = 500;
}

// Deliberate: leaving empties the menu, or its Yes/No would show as the next screen's menu.
void QuitScreen::Leave(ScreenContext& context, ScreenId) { context.menu.Clear(); }
