/*
 * Runs the briefing shown before a level. Enter registers the deck, resets the menu and the
 * typewriter, and sets a 2000 ms screen timer. Frame draws the deck, the walker and the text,
 * loads the level when the timer allows, and then runs the single Continue row. A failed load sets
 * briefingError, which replaces the text and leaves Escape as the only way out.
 */
#include "frontend/story_screen.h"

#include <algorithm>
#include <string_view>

#include "audio/sound_manager.h"
#include "audio/xm_player.h"
#include "core/input.h"
#include "display/display.h"
#include "frontend/frontend_state.h"
#include "frontend/menu_list.h"
#include "frontend/screen_drawing.h"
#include "platform/key_codes.h"
#include "world/game_context.h"
#include "world/game_rules.h"
#include "world/level.h"
#include "world/world.h"
#include "frontend/screen_steps.h"

namespace {

constexpr std::string_view kReceiving = "Receiving Mission Information...";
constexpr int32_t kContinueFadeMs = 1000;
constexpr int32_t kPlayFadeMs = 2000;
constexpr std::string_view kLoadFailedStatus = "the level could not be loaded - press Escape for the main menu";

// The failure's status line belongs to the briefing that failed: it must not
// follow the player into the next deck's briefing, play and save screen.
void ClearLoadFailedStatus(ScreenContext& context) {
  if (context.host.StatusLine() == kLoadFailedStatus) context.host.SetStatusLine("");
}

}  // namespace

bool StoryScreen::Type(Typewriter& typewriter, int32_t elapsedMs, std::string_view text) {
  // A zero timer stops typing: nothing advances and no sound plays.
  if (typewriter.timer == 0) return false;
  bool sound = false;
  // Each step is capped at one letter's time, so a long frame shows at most one new letter; with
  // msPerLetter 40, a timer of 30 plus a 16 ms frame makes 46, one letter shows and 6 ms carry
  // over.
  typewriter.timer += std::min(elapsedMs, typewriter.msPerLetter);
  if (typewriter.timer > typewriter.msPerLetter) {
    typewriter.timer -= typewriter.msPerLetter;
    ++typewriter.shown;
    const auto index = static_cast<size_t>(typewriter.shown - 1);
    sound = index < text.size() && text[index] != ' ';
  }
  // Typing ends at the text's end; from then on the whole text stays shown.
  if (typewriter.shown >= static_cast<int32_t>(text.size())) {
    typewriter.shown = 0;
    typewriter.timer = 0;
  }
  return sound;
}

void StoryScreen::LoadLevel(ScreenContext& context) {
  World& world = context.world;
  // The level is marked loaded before the load runs, so Frame never tries again, even when the
  // load fails.
  world.levelLoaded = true;
  auto& fade = context.display.Fade();
  const int32_t kindBefore = fade.Kind();
  const bool loaded = context.rules != nullptr && LoadCurrentLevel(*context.rules);
  fade.SetKind(kindBefore);  // a fade the level started while loading does not run
  StopMusic(context);
  if (context.sound != nullptr) {
    context.sound->StopLoopSound(0);
    context.sound->StopLoopSound(1);
  }
  if (world.gamePhase == GamePhase::Playing) PlayEffect(context, "lift.wav");
  if (loaded) {
    ClearLoadFailedStatus(context);
  } else {
    context.host.SetStatusLine(kLoadFailedStatus);
  }
  if (!loaded || !context.level.IsMapLoaded()) {
    // Deliberate: the reason is shown on the briefing, where the player waits for it.
    // A file read without a map (a save of the other program) can never continue either.
    const std::string reason = !loaded ? context.level.LastError() : std::string("it holds no map");
    context.frontend.briefingError = "The mission could not be loaded";
    if (!reason.empty()) context.frontend.briefingError += ": " + reason;
    context.frontend.briefingError += ". Press Escape for the main menu.";
    // Deliberate: a failed load keeps the level before it, which must not be continued or saved.
    context.level.Unload();
  }
}

void StoryScreen::DrawWalker(ScreenContext& context, int32_t elapsedMs) {
  // The walker appears only on a loaded level in phase Playing, so the new game's briefing has
  // none.
  if (!context.world.levelLoaded || context.world.gamePhase != GamePhase::Playing) return;
  AnimPicture& walker = context.resources.Anim(kAnimBriefingWalker);
  if (!walker.Tick(elapsedMs)) return;
  PictureRect rect;
  if (!walker.GetCurrentRect(rect)) return;
  const int32_t height = rect.bottom - rect.top;
  float& walkerY = context.frontend.briefingWalkerY;
  // The picture's bottom edge sits at walkerY; once the whole figure is below the screen, it is
  // neither drawn nor moved again.
  if (walkerY >= static_cast<float>(context.display.GetHeight() + height)) return;
  context.display.DrawPictureRect(28, static_cast<int32_t>(walkerY) - height, rect, walker.PictureSlot(), true);
  walkerY += static_cast<float>(elapsedMs) * kWalkerPixelsPerMs;
}

void StoryScreen::DrawText(ScreenContext& context, int32_t textTop, int32_t elapsedMs) {
  Display& display = context.display;
  Typewriter& typewriter = context.frontend.typewriter;
  const std::string_view mission = context.level.missionText;
  // The error always wins; the mission text replaces the waiting line only after the screen timer
  // has gone below 0, and only if the level has a mission text.
  std::string_view text = kReceiving;
  int32_t letters = 0;  // all
  if (!context.frontend.briefingError.empty()) {
    text = context.frontend.briefingError;
  } else if (context.host.ScreenTimer() < 0 && !mission.empty()) {
    text = mission;
    if (Type(typewriter, elapsedMs, mission)) PlayEffect(context, "blip2.wav");
    // During typing, only the letters shown so far are drawn; once typing ends, shown is 0, which
    // draws all of them.
    letters = typewriter.shown;
  }
  const int32_t width = display.GetWidth();
  // With a width of 640 the text starts at x 80 for a new game and at x 160 otherwise, and it
  // wraps one space short of the right edge.
  const int32_t x = context.world.gamePhase == GamePhase::NewGame ? width / 8 : width / 4;
  const int32_t wrap = width - x - display.Fonts().SpaceWidth(kMenuFont);
  display.DrawTextWrapped(x, textTop + LineHeight(display, kMenuFont), text, kBriefingTextFont, wrap, 0,
                          letters, nullptr, nullptr);
}

bool StoryScreen::RunMenu(ScreenContext& context, int32_t elapsedMs) {
  Display& display = context.display;
  MenuList& menu = context.menu;
  const bool fadeIdle = display.Fade().IsIdle();
  if (menu.Phase() == MenuPhase::Appearing && fadeIdle) menu.SetPhase(MenuPhase::Active);
  if (menu.Phase() == MenuPhase::Active) {
    const int32_t height = display.GetHeight();
    const int32_t itemY = height - height / 8;
    DrawSelector(display, context.resources.Anim(kAnimSmallMenuSelector), itemY - 2, elapsedMs);
    DrawCentredText(display, itemY, "Continue", kMenuFont);
    // Fire does nothing without a map, so after a failed load the screen can only be left with
    // Escape.
    if (FireEvent(context) && context.level.IsMapLoaded()) {
      display.StartFade(kContinueFadeMs, kFadeToWhite);
      menu.SetPhase(MenuPhase::Closing);
    }
  } else if (menu.Phase() == MenuPhase::Closing && fadeIdle) {
    const Level& level = context.level;
    // Red needs a countdown or destruction mode and also a non-zero countdownRedFade.
    const bool red = (level.gameMode == GameMode::CountDown || level.gameMode == GameMode::Destruction) &&
                     level.countdownRedFade != 0;
    // This runs once the 1000 ms white fade is idle: the screen holds white and then clears over
    // 2000 ms into the game.
    display.StartFade(0, kFadeToWhite);
    display.StartFade(kPlayFadeMs, red ? kFadeToRed : kFadeToNormal);
    // Deliberate: back to phase 2, as left at closing the gameplay screen would take it for its quit fade.
    menu.SetPhase(MenuPhase::Active);
    context.host.SetScreen(ScreenId::InGame);
    // True tells Frame to skip its flush and flip, because the screen has already changed.
    return true;
  }
  // Deliberate: a level that did not load can never continue, so Escape leads back to the main menu.
  if (context.world.levelLoaded && !context.level.IsMapLoaded() &&
      (context.input.KeyEvent(DIK_ESCAPE) || context.input.ActionEvent(InputAction::kMenu))) {
    context.host.SetScreen(ScreenId::MainMenu);
    return true;
  }
  return false;
}

void StoryScreen::Frame(ScreenContext& context, uint32_t elapsedMs, bool) {
  // A paint message's frame comes with no time; it draws nothing here.
  if (elapsedMs == 0) return;
  const auto elapsed = static_cast<int32_t>(elapsedMs);
  Display& display = context.display;
  display.Clear(0, 0, 0);
  display.LockTextLayer();
  const int32_t height = display.GetHeight();
  int32_t textTop = height - height / 8;
  const int32_t deck = context.resources.Slot(kPicStoryDeck);
  int32_t deckWidth = 0, deckHeight = 0;
  if (display.Pictures().GetSize(deck, deckWidth, deckHeight)) {
    // With a deck, the text starts at the top of the centred deck; a 480 px screen and a 300 px
    // deck give a top of 90.
    textTop = height / 2 - deckHeight / 2;
    display.DrawPicture(0, textTop, deck, true, true);
  }
  DrawWalker(context, elapsed);
  DrawText(context, textTop, elapsed);

  int32_t& timer = context.host.ScreenTimer();
  if (!context.world.levelLoaded) {
    // The level loads on the second frame. The first frame cuts Enter's 2000 ms to 700 between
    // levels, or to 10 for a new game, and the next frame, no longer above 700, loads.
    if (timer > kBetweenLevelsDelayMs) {
      timer = context.world.gamePhase == GamePhase::Playing ? kBetweenLevelsDelayMs : kNewGameDelayMs;
    } else {
      LoadLevel(context);
    }
  } else if (timer >= 0) {
    // After the load, the timer counts those 700 or 10 ms down; once it is below 0, typing of the
    // mission text begins and the counting stops.
    timer -= elapsed;
  }
  if (RunMenu(context, elapsed)) return;
  display.FlushTextLayer();
  display.Flip(true);
}

void StoryScreen::Enter(ScreenContext& context, ScreenId) {
  FadeInFromBlack(context, 2000);
  context.frontend.briefingWalkerY = 0.0f;
  context.frontend.briefingError.clear();
  context.display.Shake().Stop();
  SetItems(context.menu, {{"Continue", "Continue"}});
  context.menu.SetCursor(0);
  context.menu.SetPhase(MenuPhase::Appearing);
  context.host.ScreenTimer() = 2000;
  context.frontend.typewriter = Typewriter{1, 1, 40};
  // The deck and the walker are registered only while the deck slot is free, and the walker only
  // for the briefing between levels.
  if (context.resources.Slot(kPicStoryDeck) == -1) {
    const bool newGame = context.world.gamePhase == GamePhase::NewGame;
    AddPicture(context, kPicStoryDeck, "inStoryDeck", newGame ? "deckstart.bmp" : "decklift.bmp");
    if (context.world.gamePhase == GamePhase::Playing) {
      context.resources.Anim(kAnimBriefingWalker).Load("deckman.aff");
    }
  }
}

void StoryScreen::Leave(ScreenContext& context, ScreenId) {
  ClearLoadFailedStatus(context);
  ReleasePicture(context, kPicStoryDeck);
  context.resources.Anim(kAnimBriefingWalker).Release();
  context.menu.Resize(0);
}
