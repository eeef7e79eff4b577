#include "frontend/credits_screen.h"

#include "display/display.h"
#include "frontend/menu_list.h"
#include "frontend/screen_drawing.h"
#include "frontend/screen_steps.h"

namespace {

// Each role in the menu font with who did it just below in the terminal
// font: names padded onto a role's own line would run into it, the two
// fonts being of different widths.
constexpr std::array<CreditsScreen::Line, 6> kLines = {{
    {0, kMenuFont, "code, data and decks"},
    {0, kTerminalFont, "the outpost crew"},
    {1, kMenuFont, "art, sound and story"},
    {1, kTerminalFont, "deck officer"},
    {2, kMenuFont, "tests and new player art"},
    {2, kTerminalFont, "sprite yard"},
}};

}  // namespace

const std::array<CreditsScreen::Line, 6>& CreditsScreen::Lines() { return kLines; }

void CreditsScreen::Frame(ScreenContext& context, uint32_t elapsedMs, bool) {
  const auto elapsed = static_cast<int32_t>(elapsedMs);
  Display& display = context.display;
  MenuList& menu = context.menu;
  const int32_t width = display.GetWidth(), height = display.GetHeight();
  BeginMenuFrame(context, elapsed);
  DrawPictureCentredX(display, context.resources.Slot(kPicAlienHead), 0);
  DrawCentredText(display, height / 20, "Credits", kMenuFont);

  const int32_t lineHeight = LineHeight(display, kMenuFont);
  const int32_t nameHeight = LineHeight(display, kTerminalFont);
  const int32_t step = lineHeight + nameHeight + 2;
  const int32_t firstY = height / 2 + lineHeight / 2;
  for (const Line& line : kLines) {
    const int32_t y = firstY + line.step * step + (line.font == kMenuFont ? 0 : lineHeight);
    DrawCentredText(display, y, line.text, line.font);
  }

  int32_t& timer = context.host.ScreenTimer();
  if (timer < 0) {
    const int32_t itemY = height - height / 8;
    DrawSelector(display, context.resources.Anim(kAnimSmallMenuSelector), itemY - 2, elapsed);
    DrawCentredText(display, itemY, "Main Menu", kMenuFont);
    if (FireEvent(context) && menu.Phase() != MenuPhase::Closing) {
      menu.SetPhase(MenuPhase::Closing);
      display.StartFade(kCloseFadeMs, kFadeToBlack);
      menu.SetClosing(true);
    }
  } else {
    timer -= elapsed;
  }
  if (menu.Closing() && display.Fade().IsIdle()) {
    context.host.SetScreen(ScreenId::MainMenu);
    return;
  }
  DrawStatusLine(context);

  SineScroller& scroller = display.Scroller();
  if (scroller.TextLength() > 0) {
    scroller.Update(elapsed);
    for (const SineScroller::Slot& slot : scroller.Slots()) {
      if (slot.x < width) display.DrawTextDefault(slot.x, slot.y, slot.text, kTerminalFont);
    }
  }
  display.FlushTextLayer();
  display.Flip(true);
}

void CreditsScreen::Enter(ScreenContext& context, ScreenId) {
  FadeInFromBlack(context, 1000);
  AddPicture(context, kPicDeveloper, "inDeveloper", "developer.bmp");
  context.host.ScreenTimer() = 500;
  context.menu.Clear();
}

void CreditsScreen::Leave(ScreenContext& context, ScreenId) { ReleasePicture(context, kPicDeveloper); }
