/*
 * Draws the credits: a picture at the top, the title, and the role and name lines placed on rows
 * by RowY. Once the screen timer set in Enter runs below zero, a Main Menu item appears, and fire
 * on it fades to black before going back to the main menu. The greetings scroller runs under this
 * whenever it holds text.
 */
#include "frontend/credits_screen.h"

#include "display/display.h"
#include "frontend/menu_list.h"
#include "frontend/screen_drawing.h"
#include "frontend/screen_steps.h"

namespace {

// The roles in the menu font with their trailing spaces, the names centred in
// the terminal font; the last two names are padded on the left so that they
// stand to the right of their roles on the same rows (and stay within the 60
// characters a text is measured by).
constexpr std::array<CreditsScreen::Line, 7> kLines = {{
    {0, kMenuFont, "all code+data+levels,test"},
    {1, kMenuFont, "additional gfx+audio+design+story"},
    {2, kTerminalFont, "the outpost crew"},
    {3, kMenuFont, "additional design,test,docs               "},
    {3, kTerminalFont, "                                                 deck crew"},
    {4, kMenuFont, "gfx rework & new player gfx           "},
    {4, kTerminalFont, "                                                   art yard"},
}};

}  // namespace

const std::array<CreditsScreen::Line, 7>& CreditsScreen::Lines() { return kLines; }

int32_t CreditsScreen::RowY(int32_t row, int32_t height, int32_t lineHeight) {
  // Rows are 1.4 lines apart (truncated) and start below the middle of the screen. Height 480 and
  // lineHeight 20 give a spacing of 28, so row 3 lies at 240 + 10 + 84 = 334.
  const auto spacing = static_cast<int32_t>(1.4f * static_cast<float>(lineHeight));
  return height / 2 + lineHeight / 2 + row * spacing;
}

void CreditsScreen::Frame(ScreenContext& context, uint32_t elapsedMs, bool) {
  const auto elapsed = static_cast<int32_t>(elapsedMs);
  Display& display = context.display;
  MenuList& menu = context.menu;
  const int32_t width = display.GetWidth(), height = display.GetHeight();
  BeginMenuFrame(context, elapsed);
  DrawPictureCentredX(display, context.resources.Slot(kPicAlienHead), 0);
  DrawCentredText(display, height / 20, "Credits", kMenuFont);

  const int32_t lineHeight = LineHeight(display, kMenuFont);
  for (const Line& line : kLines) {
    DrawCentredText(display, RowY(line.row, height, lineHeight), line.text, line.font);
  }

  int32_t& timer = context.host.ScreenTimer();
  if (timer < 0) {
    const int32_t itemY = height - height / 8;
    DrawSelector(display, context.resources.Anim(kAnimSmallMenuSelector), itemY - 2, elapsed);
    DrawCentredText(display, itemY, "Main Menu", kMenuFont);
    // The phase check lets only the first fire start the closing fade.
    if (FireEvent(context) && menu.Phase() != MenuPhase::Closing) {
      menu.SetPhase(MenuPhase::Closing);
      display.StartFade(kCloseFadeMs, kFadeToBlack);
      menu.SetClosing(true);
    }
  } else {
    timer -= elapsed;
  }
  // The change of screen waits until the fade started on fire has finished.
  if (menu.Closing() && display.Fade().IsIdle()) {
    context.host.SetScreen(ScreenId::MainMenu);
    return;
  }
  DrawStatusLine(context);

  SineScroller& scroller = display.Scroller();
  if (scroller.TextLength() > 0) {
    scroller.Update(elapsed);
    for (const SineScroller::Slot& slot : scroller.Slots()) {
      // Slots at or past the right edge are not drawn.
      if (slot.x < width) display.DrawTextDefault(slot.x, slot.y, slot.text, kTerminalFont);
    }
  }
  display.FlushTextLayer();
  display.Flip(true);
}

void CreditsScreen::Enter(ScreenContext& context, ScreenId) {
  FadeInFromBlack(context, 1000);
  // The developer picture is registered here and given back in Leave.
  AddPicture(context, kPicDeveloper, "inDeveloper", "developer.bmp");
  context.host.ScreenTimer() = 500;
  context.menu.Clear();
}

void CreditsScreen::Leave(ScreenContext& context, ScreenId) { ReleasePicture(context, kPicDeveloper); }
