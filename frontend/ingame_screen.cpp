/*
 * Runs the gameplay screen. Each Frame needs rules and a loaded map, turns real elapsed time into
 * a game step and handles editor and cheat keys. Then it either reads play keys and runs one rules
 * step, or, with the menu open, reads menu keys only. When drawing is allowed, it draws the map,
 * units, HUD, menu overlay and read-outs. Read-out counters persist in frontend.view, and text
 * reaches the screen through the host's status line. Enter starts the game mode's loop sound and
 * moves a new game into play; Leave stops the loops unless the next screen is the story.
 */
#include "frontend/ingame_screen.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "audio/sound_manager.h"
#include "core/input.h"
#include "core/variant.h"
#include "display/display.h"
#include "frontend/frontend_state.h"
#include "frontend/hud.h"
#include "frontend/menu_list.h"
#include "frontend/screen_resources.h"
#include "frontend/world_view.h"
#include "world/ai_controller.h"
#include "world/ai_hooks.h"
#include "world/game_context.h"
#include "world/game_rules.h"
#include "world/game_step.h"
#include "world/level.h"
#include "world/player_stats.h"
#include "world/script_runner.h"
#include "world/tools_and_weapons.h"
#include "world/unit.h"
#include "world/unit_update.h"
#include "frontend/screen_steps.h"

namespace {

constexpr int32_t kMenuFont = 3;
// Background and siren use separate channels so that both can be stopped whichever one a level
// started.
constexpr int32_t kLoopChannelBackground = 0;
constexpr int32_t kLoopChannelSiren = 1;

// Both channels are stopped whatever the mode, so a siren from a countdown level does not continue
// into the next level's loop.
void StopLoopSounds(ScreenContext& context) {
  if (context.sound == nullptr) return;
  context.sound->StopLoopSound(kLoopChannelBackground);
  context.sound->StopLoopSound(kLoopChannelSiren);
}
constexpr int32_t kTextFont = 0;
constexpr int32_t kNoLevelTextPos = 100;
constexpr int32_t kMenuItemGap = 4;
constexpr int32_t kSelectorRise = 2;
constexpr uint32_t kReadoutPeriodMs = 1000;
constexpr int16_t kRadarFadeMs = 2000;

// Tested in this order; the last key found wins.
struct CheatKey {
  int key;
  Action action;
};
// Example for the one-action mode: with L and A both pressed, only the ammo clip is given.
constexpr CheatKey kCheatKeys[] = {{DIK_L, Action::Give1Life},
                                   {DIK_C, Action::Give10000Credits},
                                   {DIK_K, Action::Give1Key},
                                   {DIK_A, Action::Give1AmmoClip}};

void DrawNoLevel(Display& display) {
  display.Clear(0, 0, 0);
  display.LockTextLayer();
  display.DrawTextDefault(kNoLevelTextPos, kNoLevelTextPos, "No Level Loaded - press F1", kTextFont);
  display.FlushTextLayer();
  display.Flip(true);
}

void DrawCentred(Display& display, int32_t y, std::string_view text, int32_t font) {
  const int32_t width = display.Fonts().TextWidth(font, text);
  display.DrawTextDefault((display.GetWidth() - width) / 2, y, text, font);
}

// Whether a frame without a menu or paint is drawn: the software display
// draws once the previous flip has finished.
template <class D>
bool MayDrawFrame(const D& display) {
  // The check is chosen at compile time by the display variant.
  if constexpr (kSoftwareSurfaceDisplay) {
    return display.IsFlipReady();
  } else {
    return display.IsInitialised();
  }
}

}  // namespace

void InGameScreen::Frame(ScreenContext& context, uint32_t elapsedMs, bool paint) {
  Display& display = context.display;
  // Without rules or a map, only the message is drawn: no time is taken and no keys are read.
  if (context.rules == nullptr || !context.level.IsMapLoaded()) {
    DrawNoLevel(display);
    return;
  }
  GameContext& ctx = *context.rules;
  GameViewState& view = context.frontend.view;
  MenuList& menu = context.menu;
  // Counted before the draw decision, so every frame counts, drawn or not.
  if (context.host.EditorEnabled()) ++view.frameCounter;

  const bool menuOpen = menu.IsActive();
  // The frame is drawn with the menu open, on a paint request, or when the display is ready; Flip
  // waits only for the first two.
  const bool draw = menuOpen || paint || MayDrawFrame(display);
  const bool wait = menuOpen || paint;
  // Clamps elapsedMs so a huge unsigned value cannot wrap negative in the cast.
  const auto elapsed = static_cast<int32_t>(
      std::min<uint32_t>(elapsedMs, static_cast<uint32_t>(std::numeric_limits<int32_t>::max())));
  // A step below 1 ms is carried whole into the next frame.
  const int32_t step = TakeGameTime(ctx, elapsed);
  if (context.host.EditorEnabled()) EditorReadouts(context, elapsedMs, step);
  if (context.host.CheatsEnabled()) CheatKeys(context);

  // The step the selector and the read-out see: the units' limit applies only
  // when the rules ran; with the menu open the whole step is shown.
  int32_t shownStep = step;
  if (!menuOpen) {
    // A false from PlayKeys (the radar opening) skips the rules step and all drawing for this
    // frame.
    if (!PlayKeys(context)) return;
    if (!GameStep(ctx, step)) return;  // the game left for another screen
    shownStep = std::min(step, kMaxUnitStepMs);
  } else if (menu.Phase() == MenuPhase::Active) {
    MenuKeys(context);  // the world stands still while the menu is open
  }
  if (!draw) return;

  // kCameraNothing leaves the camera where it is. The debug unit target falls back to the player
  // when no unit is selected (-1).
  if (view.cameraTarget != kCameraNothing) {
    const int32_t selected = context.frontend.selectedUnit;
    const bool debugUnit = view.cameraTarget == kCameraDebugUnit && selected != -1;
    CentreCameraOnUnit(ctx, debugUnit ? selected : ctx.PlayerSlot());
  }
  // The draw order puts the map under the units, then the HUD and the menu overlay on top.
  display.Clear(0, 0, 0);
  DrawMap(context, false);
  DrawUnits(context, false);
  DrawHud(context);
  if (menu.IsActive()) DrawMenuOverlay(context, shownStep);
  // Deliberate: closing needs an open menu, or a briefing's leftover closing phase would end play.
  if (menu.IsActive() && menu.Phase() == MenuPhase::Closing && display.Fade().IsIdle()) {
    // The phase is set back to Active before the main menu command runs, so the next menu does not
    // start out closing.
    menu.SetPhase(MenuPhase::Active);
    context.host.ExecuteMenuCommand("displayMainMenu");
  }
  // Read-outs run before the status line is read, so the editor line they set appears in this
  // frame.
  DrawReadouts(context, elapsedMs, shownStep);
  const std::string_view status = context.host.StatusLine();
  if (!status.empty()) display.DrawTextDefault(0, 0, status, kTextFont);
  display.FlushTextLayer();
  display.Flip(wait);
}

bool InGameScreen::PlayKeys(ScreenContext& context) {
  GameContext& ctx = *context.rules;
  Input& input = context.input;
  // Deliberate: no menu, terminal or radar opens as the level ends, under a fade that hid it and held the ending.
  const GameMode mode = context.level.gameMode;
  const bool ending = mode == GameMode::Destruction || mode == GameMode::EndGame;
  // menuOpen was captured earlier in Frame, so the frame that opens the menu still runs its rules
  // step.
  if (!ending && input.ActionPressed(InputAction::kMenu)) {
    context.host.ExecuteMenuCommand("displayGameMenu");
    context.menu.SetPhase(MenuPhase::Active);
  }
  PlayerStats& player = ctx.Player();
  // The radar needs a scanner. It starts a 0 ms fade to black, then a kRadarFadeMs fade to normal,
  // and returns false to end the frame before the rules step.
  if (!ending && input.KeyPressed(DIK_M) && player.hasScanner != 0) {
    context.display.StartFade(0, kFadeBlack);
    context.display.StartFade(kRadarFadeMs, kFadeNormal);
    context.host.ExecuteMenuCommand("setGameMenu menu=gmsRadar");
    return false;
  }
  // Weapon cycling is left open during the ending modes.
  if (input.ActionPressed(InputAction::kNextWeapon)) {
    ctx.weapons.NextOwnedWeapon(player.ownedWeapons, player.currentWeapon, false);
  }
  // Unlike the radar, the terminal returns true, so this frame's rules step still runs.
  if (!ending && input.ActionPressed(InputAction::kUse) && IsPlayerAtComputer(ctx)) {
    ctx.PlaySound("compstart.wav");
    context.host.ExecuteMenuCommand("setGameMenu menu=gmsIntro");
  }
  return true;
}

void InGameScreen::MenuKeys(ScreenContext& context) {
  Input& input = context.input;
  MenuList& menu = context.menu;
  // The menu key resumes play, and the other keys are ignored for this frame.
  if (input.ActionPressed(InputAction::kMenu)) {
    context.host.ExecuteMenuCommand("continueGame");
    return;
  }
  if (input.ActionEvent(InputAction::kUp)) menu.Prev();
  if (input.ActionEvent(InputAction::kDown)) menu.Next();
  if (input.ActionEvent(InputAction::kFire)) {
    const std::string command(menu.CurrentCommand());
    // Rows without a command do nothing on fire.
    if (!command.empty()) context.host.ExecuteMenuCommand(command);
  }
}

void InGameScreen::CheatKeys(ScreenContext& context) {
  GameContext& ctx = *context.rules;
  const int32_t player = ctx.PlayerSlot();
  // The compile-time variant chooses between acting on every pressed key and acting on only one.
  if constexpr (kEveryCheatKeyActs) {
    // Every key pressed acts, and the first record is credited even without a player unit.
    for (const CheatKey& cheat : kCheatKeys) {
      if (context.input.KeyPressed(cheat.key)) ScriptRunner(ctx).ApplyAction(cheat.action, player, -1);
    }
    return;
  }
  const CheatKey* found = nullptr;
  for (const CheatKey& cheat : kCheatKeys) {
    if (context.input.KeyPressed(cheat.key)) found = &cheat;
  }
  // In the one-action mode, nothing is given unless a player unit exists.
  if (found == nullptr || ctx.units.GetUnit(player) == nullptr) return;
  ScriptRunner(ctx).ApplyAction(found->action, player, -1);
}

void InGameScreen::EditorReadouts(ScreenContext& context, uint32_t elapsedMs, int32_t step) {
  GameViewState& view = context.frontend.view;
  view.msAccumulator += elapsedMs;
  // The period must be strictly exceeded, and the excess is carried: 1016 ms leaves 16 and records
  // that second's frame count.
  if (view.msAccumulator > kReadoutPeriodMs) {
    view.msAccumulator -= kReadoutPeriodMs;
    view.framesLastSecond = view.frameCounter;
    view.frameCounter = 0;
  }
  if (context.input.KeyPressed(DIK_R)) view.biggestStep = 0.0f;
  // R clears the record, and this frame's step then becomes the new maximum. The comparison
  // truncates the float record to an integer.
  if (step > static_cast<int32_t>(view.biggestStep)) view.biggestStep = static_cast<float>(step);
}

void InGameScreen::DrawMenuOverlay(ScreenContext& context, int32_t step) {
  Display& display = context.display;
  MenuList& menu = context.menu;
  const int32_t lineHeight = display.Fonts().LineHeight(kMenuFont);
  // While asking to quit, the question goes a quarter of the way down the screen and the tiny
  // selector is used.
  const bool queryQuit = context.world.gamePhase == GamePhase::QueryQuit;
  if (queryQuit) DrawCentred(display, display.GetHeight() / 4, "Exit, Are you sure?", kMenuFont);
  AnimPicture& selector =
      context.resources.Anim(queryQuit ? kAnimTinyMenuSelector : kAnimSmallMenuSelector);
  // Rows start at mid-screen, each lineHeight plus 4 below the last.
  int32_t y = display.GetHeight() / 2;
  for (int32_t row = 0; row < menu.Count(); ++row) {
    const std::string_view label = menu.Label(row);
    // A cursor on an empty row gets no selector.
    if (label.empty()) continue;  // takes no room
    DrawCentred(display, y, label, kMenuFont);
    if (row == menu.Cursor()) {
      // The animation advances only while drawn at the cursor, by the shown step.
      selector.Tick(step);
      PictureRect rect;
      const Picture* picture = display.Pictures().Get(selector.PictureSlot());
      // The selector is centred on the whole picture's width, not the current frame rectangle's,
      // and drawn 2 pixels above the text.
      if (selector.IsLoaded() && picture != nullptr && selector.GetCurrentRect(rect)) {
        display.DrawPictureRect((display.GetWidth() - picture->Width()) / 2, y - kSelectorRise, rect,
                                selector.PictureSlot(), true);
      }
    }
    y += lineHeight + kMenuItemGap;
  }
}

void InGameScreen::DrawReadouts(ScreenContext& context, uint32_t elapsedMs, int32_t step) {
  GameViewState& view = context.frontend.view;
  GameContext& ctx = *context.rules;
  char text[512];
  // With no selected unit or no AI slot, defaults are shown with state Error. The high state is
  // read only when the AI is an AIController, else Dormant.
  if (view.aiDebug) {
    const int32_t selected = context.frontend.selectedUnit;
    const AIData* ai = selected != -1 && context.units.GetUnit(selected) != nullptr
                           ? ctx.ai.FindSlot(selected)
                           : nullptr;
    const AIData none{};
    const AIData& shown = ai != nullptr ? *ai : none;
    const AIState aiState = ai != nullptr ? shown.aiState : AIState::Error;
    const PathState pathState = ai != nullptr ? shown.pathFinder.state : PathState{};
    const auto* controller = dynamic_cast<const AIController*>(&ctx.ai);
    const AIHighState high = controller != nullptr ? controller->ShownHighState() : AIHighState::Dormant;
    std::snprintf(text, sizeof text,
                  "Debug AI Showing \n\t\t\t\t\t\t\t\tGame State %s \n\t\t\t\t\t\t\t\tAI State %s "
                  "\n\t\t\t\t\t\t\t\tPath Find State %s\n\t\t\t\t\t\t\t\tdesition elapse "
                  "%d\n\t\t\t\t\t\t\t\tfindpath elapse %d\n\t\t\t\t\t\t\t\tAIHT State %s, "
                  "%d\n\t\t\t\t\t\t\t\tStuck Count %d",
                  std::string(GameModeName(context.level.gameMode)).c_str(),
                  std::string(AIStateName(aiState)).c_str(),
                  std::string(PathStateName(pathState)).c_str(), ai ? shown.desisionElapse : 0,
                  ai ? shown.pathFindElapse : 0, std::string(AIHighStateName(high)).c_str(),
                  static_cast<int32_t>(high), ai ? shown.isStuckCount : 0);
    // The text passes through the status line to be drawn at (100, 100). It is then cleared, so
    // Frame does not draw it again at the top left.
    context.host.SetStatusLine(text);
    context.display.DrawTextDefault(kNoLevelTextPos, kNoLevelTextPos, context.host.StatusLine(), kTextFont);
    context.host.SetStatusLine("");
  }
  // The main program forms the editor's frame read-out only with the AI read-out on.
  if ((view.aiDebug || !kReadoutLineNeedsAIDebug) && context.host.EditorEnabled()) {
    // Replaces the status line with the frame count for the last second, the display's frame rate,
    // the real elapsed time, the largest step and this step.
    std::snprintf(text, sizeof text, "updates: %u fps:%d elapse:%u biggestgameelapse:%.2f gameelapse:%d ",
                  view.framesLastSecond, context.display.GetFrameRate(), elapsedMs,
                  static_cast<double>(view.biggestStep), step);
    context.host.SetStatusLine(text);
  }
}

void InGameScreen::Enter(ScreenContext& context, ScreenId) {
  // The countdown digits are loaded here; the game-over screen releases them.
  AddPicture(context, kPicCountDown, "inCountDown", "countdown.bmp");
  // Stopping first keeps a re-entered level from carrying an old loop into the new mode.
  StopLoopSounds(context);
  if (context.sound != nullptr) {
    // Only the Normal and CountDown modes have a loop sound; other modes play none.
    if (context.level.gameMode == GameMode::Normal) {
      context.sound->PlayLoopSound("background.wav", kLoopChannelBackground, true);
    } else if (context.level.gameMode == GameMode::CountDown) {
      context.sound->PlayLoopSound("siren.wav", kLoopChannelSiren, true);
    }
  }
  // Only a new game is moved to Playing; any other phase, such as QueryQuit, is kept.
  if (context.world.gamePhase == GamePhase::NewGame) context.world.gamePhase = GamePhase::Playing;
}

void InGameScreen::Leave(ScreenContext& context, ScreenId next) {
  // A level change keeps the loop sounds through the briefing.
  if (next != ScreenId::Story) StopLoopSounds(context);
}
