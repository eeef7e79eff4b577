/*
 * Shows a timed run of game-over pictures over the menu background. Enter loads the numbered
 * pictures, starts the menu song and sets the host's shared screen timer to 3250 ms. Each Frame
 * picks a picture from the time left, draws it, then counts the timer down. Once the timer goes
 * below zero, Frame switches to the main menu. Leave releases these pictures and the countdown
 * digits picture loaded by the gameplay screen.
 */
#include "frontend/game_over_screen.h"

#include <array>
#include <string>

#include "display/display.h"
#include "frontend/screen_drawing.h"
#include "frontend/screen_steps.h"

int32_t GameOverScreen::PictureFor(int32_t timeLeftMs) {
  // The lowest time left at which each picture still shows, first to last.
  static constexpr std::array<int32_t, 8> kFrom = {2901, 2801, 2701, 2621, 2551, 2501, 2451, 2401};
  // Above 3000 ms no picture is chosen, so the first 250 ms of the 3250 ms timer show only the
  // background.
  if (timeLeftMs > 3000) return -1;
  for (size_t i = 0; i < kFrom.size(); ++i) {
    // The first threshold met wins: 2850 ms fails 2901, meets 2801 and gives picture 1. Anything
    // below 2401 falls through to 8, the ninth picture.
    if (timeLeftMs >= kFrom[i]) return static_cast<int32_t>(i);
  }
  return static_cast<int32_t>(kFrom.size());
}

void GameOverScreen::Frame(ScreenContext& context, uint32_t elapsedMs, bool) {
  const auto elapsed = static_cast<int32_t>(elapsedMs);
  Display& display = context.display;
  BeginMenuFrame(context, elapsed);
  int32_t& timer = context.host.ScreenTimer();
  const int32_t picture = PictureFor(timer);
  if (picture >= 0) {
    DrawPictureCentred(display, context.resources.Slot(static_cast<PictureSlotId>(kPicGameOverFirst + picture)));
  }
  display.FlushTextLayer();
  display.Flip(true);
  timer -= elapsed;
  // A timer that lands exactly on 0 stays for one more frame; only a negative value switches
  // screens.
  if (timer < 0) {
    timer = 0;
    context.host.SetScreen(ScreenId::MainMenu);
  }
}

void GameOverScreen::Enter(ScreenContext& context, ScreenId) {
  FadeInFromBlack(context, 1000);
  // Loads every slot from first to last inclusive, with names and files numbered from 1, e.g.
  // "gameover1.bmp".
  for (int32_t i = 0; i <= kPicGameOverLast - kPicGameOverFirst; ++i) {
    const std::string number = std::to_string(i + 1);
    AddPicture(context, static_cast<PictureSlotId>(kPicGameOverFirst + i), "inGameOver" + number,
               "gameover" + number + ".bmp");
  }
  PlayForever(context, kMenuSong);
  context.host.ScreenTimer() = 3250;
}

void GameOverScreen::Leave(ScreenContext& context, ScreenId) {
  ReleasePictures(context, kPicGameOverFirst, kPicGameOverLast);
  ReleasePicture(context, kPicCountDown);
}
