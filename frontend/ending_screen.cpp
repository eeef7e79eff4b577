/*
 * Shows the end picture with the end text typed over it while the end song plays. Enter loads the
 * text and sets the screen timer to 60 ms per letter. Frame counts the timer down and shows as
 * many letters as that time has typed. Once the timer falls below zero, a Main Menu item appears
 * and fire follows it. Leave frees the text and the picture.
 */
#include "frontend/ending_screen.h"

#include <algorithm>

#include "display/display.h"
#include "frontend/frontend_state.h"
#include "frontend/screen_drawing.h"
#include "frontend/screen_steps.h"

namespace {
constexpr int32_t kTextTop = 10;
constexpr int32_t kAllShownBelowMs = 10;
constexpr char kEndSong[] = "data\\sound\\end.xm";
}  // namespace

int32_t EndingScreen::LettersShown(int32_t timeLeftMs, int32_t length) {
  if (timeLeftMs <= kAllShownBelowMs) return length;
  // Letters appear as the time left runs down: a 100-letter text starts at 6000 ms, and with 4800
  // ms left, (6000 - 4800) / 60 gives 20.
  const int64_t typed = (int64_t{kLetterMs} * length - timeLeftMs) / kLetterMs;
  return static_cast<int32_t>(std::clamp<int64_t>(typed, 0, length));
}

void EndingScreen::Frame(ScreenContext& context, uint32_t elapsedMs, bool) {
  const auto elapsed = static_cast<int32_t>(elapsedMs);
  Display& display = context.display;
  TerminalState& text = context.frontend.terminal;
  int32_t& timer = context.host.ScreenTimer();
  display.Clear(0, 0, 0);
  display.LockTextLayer();
  DrawPictureCentred(display, context.resources.Slot(kPicEndScreen));

  // The scroll offset is held within the text, so an offset past its end shows nothing.
  const size_t from = std::min(static_cast<size_t>(std::max(text.textScroll, 0)), text.pageText.size());
  const std::string_view shown = std::string_view(text.pageText).substr(from);
  const int32_t letters = LettersShown(timer, static_cast<int32_t>(shown.size()));
  if (letters > 0) {
    const int32_t s = display.Fonts().SpaceWidth(kMenuFont);
    // The whole text goes in, so a word being typed already stands on its line.
    display.DrawTextWrapped(s, kTextTop, shown, kTerminalFont, display.GetWidth() - s,
                            display.GetHeight(), letters, nullptr, nullptr);
  }

  const int32_t height = display.GetHeight();
  if (timer < 0) {
    const int32_t itemY = height - height / 8;
    DrawSelector(display, context.resources.Anim(kAnimSmallMenuSelector), itemY - 2, elapsed);
    DrawCentredText(display, itemY, "Main Menu", kMenuFont);
    if (FireEvent(context)) {
      context.host.SetScreen(ScreenId::MainMenu);
      return;
    }
  } else {
    timer -= elapsed;
  }
  DrawStatusLine(context);
  display.FlushTextLayer();
  display.Flip(true);
}

void EndingScreen::Enter(ScreenContext& context, ScreenId) {
  FadeInFromBlack(context, 2000);
  AddPictureAlways(context, kPicEndScreen, "inEndScreen", "ending.bmp");
  PlayForever(context, kEndSong);
  TerminalState& text = context.frontend.terminal;
  text.FreeText();
  text.LoadText("data\\GameEndText.txt");
  // This is set after LoadText, because LoadText clears scrollFlag through FreeText.
  text.scrollFlag = 1;
  context.host.ScreenTimer() = kLetterMs * text.textLength;
}

void EndingScreen::Leave(ScreenContext& context, ScreenId) {
  context.frontend.terminal.FreeText();
  ReleasePicture(context, kPicEndScreen);
}
