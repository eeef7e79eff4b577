/*
 * Shows the attract pages in turn. Each frame adds the elapsed time to the page time, and a page
 * whose time passes its duration starts a fade to black. When that fade ends, the page number
 * advances and the screen fades back in. Page 0 has no picture; the other pages draw their picture
 * centred with the caption typed under it letter by letter. Going past the last page, or any of
 * six input actions, fades back in and returns to the main menu.
 */
#include "frontend/demo_screen.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/input.h"
#include "display/display.h"
#include "display/screen_fade.h"
#include "frontend/frontend_state.h"
#include "frontend/screen_drawing.h"
#include "frontend/screen_steps.h"

namespace {

constexpr std::array<DemoScreen::Page, DemoScreen::kLastPage + 1> kPages = {{
    {-1, "", 500},
    {kPicDemoScreenFirst + 4, "Fast top-down action", 4000},
    {kPicDemoScreenFirst + 3, "Tracker music and effects", 3500},
    {kPicDemoScreenFirst + 1, "Deck after deck to explore", 3500},
    {kPicDemoScreenFirst + 0, "evolved Alien AI", 3500},
    {kPicDemoScreenFirst + 2, "Deadly boss fights", 3500},
    {kPicDeveloper, "Made by", 5000},
}};

constexpr std::array<InputAction, 6> kLeaveActions = {InputAction::kRight, InputAction::kLeft,
                                                      InputAction::kDown,  InputAction::kUp,
                                                      InputAction::kMenu,  InputAction::kFire};

}  // namespace

const DemoScreen::Page& DemoScreen::PageAt(int32_t page) {
  // Indexes below 0 give page 0, and indexes above kLastPage give the last page.
  return kPages[static_cast<size_t>(std::clamp(page, 0, kLastPage))];
}

int32_t DemoScreen::CaptionLetters(int32_t pageTimeMs, bool pageChange, int32_t captionLength) {
  if (pageChange) return captionLength;
  if (pageTimeMs <= kCaptionDelayMs) return 0;
  // Letters come one per 100 ms after the first second: at 1550 ms, (1550 - 1000) / 100 gives 5,
  // never more than the caption holds.
  return std::min((pageTimeMs - kCaptionDelayMs) / kCaptionLetterMs, captionLength);
}

void DemoScreen::Frame(ScreenContext& context, uint32_t elapsedMs, bool) {
  const auto elapsed = static_cast<int32_t>(elapsedMs);
  Display& display = context.display;
  DemoState& demo = context.frontend.demo;
  BeginMenuFrame(context, elapsed);
  demo.pageTime += elapsed;

  // The range check keeps the step past the last page from starting another fade.
  if (demo.page >= 0 && demo.page <= kLastPage && demo.pageTime > PageAt(demo.page).durationMs) {
    demo.pageChange = true;
    demo.pageTime = 0;
    display.StartFade(kFadeMs, kFadeToBlack);
  }
  if (demo.pageChange && display.Fade().IsIdle()) {
    // The page time goes on from the start of the change.
    ++demo.page;
    display.StartFade(kFadeMs, kFadeToNormal);
    demo.pageChange = false;
  }

  if (demo.page >= 0 && demo.page <= kLastPage) {
    const Page& page = PageAt(demo.page);
    if (page.picture >= 0) {
      const PlacedPicture placed =
          DrawPictureCentred(display, context.resources.Slot(static_cast<PictureSlotId>(page.picture)));
      // Without a drawable picture, the caption hangs from the middle of the screen.
      const int32_t bottom = placed.valid ? placed.y + placed.height : display.GetHeight() / 2;
      const auto length = static_cast<int32_t>(page.caption.size());
      const int32_t letters = CaptionLetters(demo.pageTime, demo.pageChange, length);
      if (letters > 0) {
        // Centred for the whole caption, so the typed letters do not wander.
        const int32_t x = CentredX(display, TextWidth(display, page.caption, kMenuFont));
        display.DrawTextDefault(x, bottom + LineHeight(display, kMenuFont) + 4,
                                page.caption.substr(0, static_cast<size_t>(letters)), kMenuFont);
      }
    }
  }

  const bool key = std::any_of(kLeaveActions.begin(), kLeaveActions.end(),
                               [&](InputAction action) { return context.input.ActionEvent(action); });
  // A fade to normal is started so that leaving during a page change's fade to black does not
  // leave the main menu dark.
  if (demo.page > kLastPage || key) {
    display.StartFade(kFadeMs, kFadeToNormal);
    context.host.SetScreen(ScreenId::MainMenu);
    return;
  }
  DrawStatusLine(context);
  display.FlushTextLayer();
  display.Flip(true);
}

void DemoScreen::Enter(ScreenContext& context, ScreenId) {
  // One picture is loaded per demo slot, numbered from 1: the first slot takes demoScreen1.bmp.
  for (int32_t i = 0; i <= kPicDemoScreenLast - kPicDemoScreenFirst; ++i) {
    const std::string number = std::to_string(i + 1);
    AddPictureAlways(context, static_cast<PictureSlotId>(kPicDemoScreenFirst + i), "inDemoScreen" + number,
                     "demoScreen" + number + ".bmp");
  }
  AddPicture(context, kPicDeveloper, "inDeveloper", "developer.bmp");
  context.frontend.demo = DemoState{0, 0, true};
  context.frontend.menuBackground.phase = 0;
}

void DemoScreen::Leave(ScreenContext& context, ScreenId) {
  ReleasePictures(context, kPicDemoScreenFirst, kPicDemoScreenLast);
  ReleasePicture(context, kPicDeveloper);
}
