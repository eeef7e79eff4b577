/*
 * Shows "Game Saved" above the disk picture, with a single "Back" item that runs
 * "displayGameMenu". Enter loads the disk picture, sets that item and a 250 ms timer. Frame counts
 * the timer down and draws the item and its selector only once the timer is 0. On fire it starts a
 * fade and runs the item's command. Leave releases the disk picture but keeps the menu list.
 */
#include "frontend/game_saved_screen.h"

#include <algorithm>
#include <string>

#include "display/display.h"
#include "frontend/menu_list.h"
#include "frontend/screen_drawing.h"
#include "world/level.h"
#include "frontend/screen_steps.h"

void GameSavedScreen::Frame(ScreenContext& context, uint32_t elapsedMs, bool) {
  const auto elapsed = static_cast<int32_t>(elapsedMs);
  Display& display = context.display;
  MenuList& menu = context.menu;
  const int32_t height = display.GetHeight();
  BeginMenuFrame(context, elapsed);

  int32_t& timer = context.host.ScreenTimer();
  // The item sits one eighth of the height above the bottom, e.g. 420 on a 480-line screen.
  const int32_t itemY = height - height / 8;
  if (timer == 0) {
    DrawSelector(display, context.resources.Anim(kAnimSmallMenuSelector), itemY - 2, elapsed);
    DrawCentredText(display, itemY, menu.Label(0), kMenuFont);
  } else {
    timer = std::max(timer - elapsed, 0);
  }
  const PlacedPicture disk = DrawPictureCentred(display, context.resources.Slot(kPicDisk));
  // With no disk picture in the slot, the title is placed as if the picture's top were mid-screen.
  const int32_t pictureTop = disk.valid ? disk.y : height / 2;
  DrawCentredText(display, pictureTop - 2 * LineHeight(display, kMenuFont), "Game Saved", kMenuFont);

  // The cursor row must have both a label and a command before anything happens.
  if (FireEvent(context) && !menu.Label(menu.Cursor()).empty() && !menu.CurrentCommand().empty()) {
    const Level& level = context.level;
    // The fade targets red only in the CountDown or Destruction mode with countdownRedFade set;
    // otherwise it targets normal.
    const bool red = (level.gameMode == GameMode::CountDown || level.gameMode == GameMode::Destruction) &&
                     level.countdownRedFade != 0;
    menu.SetClosing(true);
    display.StartFade(0, red ? kFadeToRed : kFadeToNormal);
    context.host.ExecuteMenuCommand(std::string(menu.CurrentCommand()));
    // Ends the frame here, without drawing the status line, flushing text or flipping.
    return;
  }
  DrawStatusLine(context);
  display.FlushTextLayer();
  display.Flip(true);
}

void GameSavedScreen::Enter(ScreenContext& context, ScreenId) {
  AddPicture(context, kPicDisk, "inDisk", "disk.bmp");
  SetItems(context.menu, {{"Back", "displayGameMenu"}});
  context.host.ScreenTimer() = 250;
}

// The menu list stays: its "Back" builds the in-game menu.
void GameSavedScreen::Leave(ScreenContext& context, ScreenId) { ReleasePicture(context, kPicDisk); }
