/*
 * Runs the main menu in stages kept in frontend.menuBackground. StepLogo moves the phase on each
 * time its timer runs out: phase 1 raises the logo over kRiseMs, then items appear from phase 3.
 * Choosing an item, or idling past kIdleLimitMs, sets the Closing phase and starts a fade. When
 * the fade is idle, Frame runs the chosen command or switches to the demo. Idle time is shared in
 * frontend.demo.pageTime. Enter resets all of this, and Leave clears the menu list.
 */
#include "frontend/main_menu_screen.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "audio/xm_player.h"
#include "core/input.h"
#include "core/strings.h"
#include "core/variant.h"
#include "display/display.h"
#include "frontend/frontend_state.h"
#include "frontend/menu_list.h"
#include "frontend/screen_drawing.h"
#include "platform/key_codes.h"
#include "frontend/screen_steps.h"

namespace {

constexpr int32_t kRiseMs = 1000;
constexpr int32_t kItemsDelayMs = 100;
constexpr int32_t kItemsStage = 3;
constexpr int32_t kItemsTopGap = 10;
constexpr int32_t kItemGap = 8;
constexpr uint32_t kReadoutPeriodMs = 1000;

bool Closing(const MenuList& menu) { return menu.Phase() == MenuPhase::Closing; }

// The menu song goes on without a break between the menu screens.
void MainMenuMusic(ScreenContext& context) {
  XmPlayer* music = context.music;
  if (music == nullptr) return;
  const std::string& held = music->FileName();
  // Deliberate: a song that could not be had leaves the last name held over an empty module; the menu then plays its own song rather than resume that silence.
  const bool nothingToPlay = music->Module().header.songLength == 0;
  // The menu song is started afresh when the module is empty or a different song is held (compared
  // case-insensitively). Otherwise a stopped song is restarted from the beginning.
  if (nothingToPlay || (!held.empty() && !StrEqualNoCase(held, kMenuSong))) {
    PlayForever(context, kMenuSong);
  } else if (!music->IsPlaying()) {
    music->Restart();
    music->Resume();
    music->SetLoopCount(-1);
  }
}

}  // namespace

// Receives the unclamped elapsed time, so biggestStep records real gaps above kMaxStepMs.
void MainMenuScreen::CountReadouts(ScreenContext& context, int32_t elapsedMs) {
  GameViewState& readouts = context.frontend.view;
  ++readouts.frameCounter;
  readouts.msAccumulator += static_cast<uint32_t>(elapsedMs);
  // The period must be strictly exceeded, and the excess carries into the next second.
  if (readouts.msAccumulator > kReadoutPeriodMs) {
    readouts.msAccumulator -= kReadoutPeriodMs;
    readouts.framesLastSecond = readouts.frameCounter;
    readouts.frameCounter = 0;
  }
  if (context.input.KeyPressed(DIK_R)) readouts.biggestStep = 0.0f;
  if (static_cast<float>(elapsedMs) > readouts.biggestStep) readouts.biggestStep = static_cast<float>(elapsedMs);
}

void MainMenuScreen::DrawLogo(ScreenContext& context) {
  const MenuBackground& stage = context.frontend.menuBackground;
  if (stage.phase < 1) return;
  int32_t y = 0;
  // The fraction falls from 1 to 0 as the timer runs, so the logo rises from the bottom: on 480
  // lines with 500 ms left, y is 240. Below 1% it snaps to the top, and from phase 2 on it stays
  // there.
  if (stage.phase == 1 && stage.timer != 0) {
    const float fraction = static_cast<float>(stage.timer) / static_cast<float>(kRiseMs);
    y = fraction < 0.01f ? 0 : static_cast<int32_t>(static_cast<float>(context.display.GetHeight()) * fraction);
  }
  DrawPictureCentredX(context.display, context.resources.Slot(kPicAlienHead), y);
}

void MainMenuScreen::RunItems(ScreenContext& context, int32_t elapsedMs) {
  if (context.frontend.menuBackground.phase < kItemsStage) return;
  Display& display = context.display;
  MenuList& menu = context.menu;
  int32_t& idle = context.frontend.demo.pageTime;
  // Idle time stops counting while the menu closes, so the fade does not add to it.
  if (!Closing(menu)) idle += elapsedMs;
  const int32_t step = LineHeight(display, kMenuFont) + kItemGap;
  const int32_t firstY = display.GetHeight() / 2 + kItemsTopGap;
  for (int32_t row = 0; row < menu.Count(); ++row) {
    // Labels are still drawn during the closing fade, but the selector and the keys are not.
    DrawCentredText(display, firstY + row * step, menu.Label(row), kMenuFont);
  }
  if (Closing(menu)) return;
  DrawSelector(display, context.resources.Anim(kAnimSmallMenuSelector), firstY + menu.Cursor() * step - 2,
               elapsedMs);
  // Up and down pressed together give Prev then Next. Any move clears the status line and the idle
  // time.
  if (UpEvent(context) || DownEvent(context)) {
    if (UpEvent(context)) menu.Prev();
    if (DownEvent(context)) menu.Next();
    context.host.SetStatusLine("");
    idle = 0;
  }
  if (FireEvent(context)) {
    // Fire on a row without a command starts nothing, but still resets the idle time.
    if (!menu.CurrentCommand().empty()) {
      menu.SetPhase(MenuPhase::Closing);
      display.StartFade(kChooseFadeMs, kFadeToBlack);
    }
    idle = 0;
  }
}

void MainMenuScreen::StepLogo(ScreenContext& context, int32_t elapsedMs) {
  MenuBackground& stage = context.frontend.menuBackground;
  // The logo stops stepping once the items stage is reached, or while the menu closes.
  if (Closing(context.menu) || stage.phase >= kItemsStage) return;
  stage.timer -= elapsedMs;
  if (stage.timer < 0) {
    ++stage.phase;
    // Entering phase 1 gets the rise time; the later phases get the short items delay.
    stage.timer = stage.phase == 1 ? kRiseMs : kItemsDelayMs;
  }
}

void MainMenuScreen::Frame(ScreenContext& context, uint32_t elapsedMs, bool) {
  if (context.host.EditorEnabled()) CountReadouts(context, static_cast<int32_t>(elapsedMs));
  // Clamped so a long pause cannot jump the animations or the idle count.
  const auto elapsed = static_cast<int32_t>(std::min(elapsedMs, kMaxStepMs));
  Display& display = context.display;
  MenuList& menu = context.menu;
  BeginMenuFrame(context, elapsed);
  DrawLogo(context);
  RunItems(context, elapsed);
  StepLogo(context, elapsed);

  const int32_t idle = context.frontend.demo.pageTime;
  // An idle time past the limit means the idle fade caused the close, so the demo follows;
  // otherwise the chosen command runs.
  if (Closing(menu) && display.Fade().IsIdle()) {
    // Active again before the switch, so the next screen does not inherit Closing.
    menu.SetPhase(MenuPhase::Active);
    if (idle > kIdleLimitMs) {
      context.host.SetScreen(ScreenId::Demo);
    } else {
      context.host.ExecuteMenuCommand(std::string(menu.CurrentCommand()));
    }
    return;
  }
  // Idling past the limit starts its own fade of kIdleFadeMs.
  if (!Closing(menu) && idle > kIdleLimitMs) {
    display.StartFade(kIdleFadeMs, kFadeToBlack);
    menu.SetPhase(MenuPhase::Closing);
  }
  if (context.host.EditorEnabled()) {
    const GameViewState& readouts = context.frontend.view;
    char text[128];
    std::snprintf(text, sizeof text, "updates: %d fps:%d elapse:%d biggestgameelapse:%.2f",
                  static_cast<int>(readouts.framesLastSecond), display.GetFrameRate(), elapsed,
                  static_cast<double>(readouts.biggestStep));
    context.host.SetStatusLine(text);
  }
  DrawStatusLine(context);
  display.FlushTextLayer();
  // This flip does not wait, unlike the other menu screens' flips.
  display.Flip(false);
}

void MainMenuScreen::Enter(ScreenContext& context, ScreenId) {
  context.display.StartFade(2000, kFadeToNormal);
  MainMenuMusic(context);
  // Whether the coop item is offered is chosen at compile time.
  if constexpr (kHasCoopScreen) {
    SetItems(context.menu, {{"Start", "displayCampaignScreen"},
                            {"Play Coop", "displayNetworkScreen"},
                            {"Load Game", "displayLoadMenu"},
                            {"Credits", "displayCredits"},
                            {"Quit", "displayQuitScreen"}});
  } else {
    SetItems(context.menu, {{"Start", "displayCampaignScreen"},
                            {"Load Game", "displayLoadMenu"},
                            {"Credits", "displayCredits"},
                            {"Quit", "displayQuitScreen"}});
  }
  context.host.ScreenTimer() = 500;
  ResetMenuBackground(context.frontend);
  // The idle time and the demo page restart, so an idle-triggered demo begins at its first page.
  context.frontend.demo.pageTime = 0;
  context.frontend.demo.page = 0;
  // Set Active in case a previous screen left the shared menu closing.
  context.menu.SetPhase(MenuPhase::Active);
}

void MainMenuScreen::Leave(ScreenContext& context, ScreenId) { context.menu.Clear(); }
