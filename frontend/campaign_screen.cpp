/*
 * Runs the campaign choice and, with coop set, the co-op screen. Enter fills the shared menu list
 * and loads the big selector animation. Frame draws every item but the last as a list and the last
 * one centred near the bottom. The screen timer set in Enter holds back the selector, the bottom
 * item and firing until it reaches zero, while the cursor moves at any time. Leave releases the
 * animation and empties the menu.
 */
#include "frontend/campaign_screen.h"

#include <algorithm>
#include <string>

#include "display/display.h"
#include "frontend/menu_list.h"
#include "frontend/screen_drawing.h"
#include "frontend/screen_steps.h"

namespace {
constexpr int32_t kListX = 50;
}  // namespace

void CampaignScreen::Frame(ScreenContext& context, uint32_t elapsedMs, bool) {
  const auto elapsed = static_cast<int32_t>(elapsedMs);
  Display& display = context.display;
  MenuList& menu = context.menu;
  const int32_t width = display.GetWidth(), height = display.GetHeight();
  BeginMenuFrame(context, elapsed);
  DrawCentredText(display, height / 10, coop_ ? "Co-op Game" : "Select Campaign", kMenuFont);

  // The co-op list starts one tenth of the height below the title and the campaign list one tenth
  // of the width. Rows are 1.4 lines apart, so a 20-pixel font gives a step of 28.
  const int32_t y0 = height / 10 + (coop_ ? height / 10 : width / 10);
  const int32_t lineHeight = LineHeight(display, kMenuFont);
  const auto step = static_cast<int32_t>(1.4 * lineHeight);
  const int32_t last = menu.Count() - 1;
  for (int32_t row = 0; row < last; ++row) {
    display.DrawTextDefault(kListX, y0 + row * step, menu.Label(row), kMenuFont);
  }
  int32_t& timer = context.host.ScreenTimer();
  if (timer == 0 && menu.IsActive()) {
    if (menu.Cursor() < last) {
      // The selector stands 0.2 line above its row: row 2 with y0 100 and a 20-pixel font gives 56
      // + 100 - 4 = 152.
      const auto y = static_cast<int32_t>(1.4 * lineHeight * menu.Cursor() + y0 - 0.2 * lineHeight);
      DrawSelector(display, context.resources.Anim(kAnimBigMenuSelector), y, elapsed);
    } else {
      const auto y = static_cast<int32_t>(height - 0.125 * height - 0.2 * lineHeight);
      DrawSelector(display, context.resources.Anim(kAnimSmallMenuSelector), y, elapsed);
    }
  }
  if (UpEvent(context)) menu.Prev();
  if (DownEvent(context)) menu.Next();

  if (timer > 0) {
    // The timer counts down without going below zero, so the frame after it ends takes the active
    // branch.
    timer = std::max(timer - elapsed, 0);
  } else if (menu.IsActive()) {
    DrawCentredText(display, height - height / 8, menu.Label(last), kMenuFont);
    // An item with an empty label ignores fire.
    if (FireEvent(context) && !menu.Label(menu.Cursor()).empty()) {
      if (menu.Cursor() == last) {
        context.host.SetScreen(ScreenId::MainMenu);
      } else {
        context.host.ExecuteMenuCommand(std::string(menu.Command(menu.Cursor())));
      }
      // Nothing more of this frame is drawn once an item has been fired.
      return;
    }
  }
  display.FlushTextLayer();
  display.Flip(true);
}

void CampaignScreen::Enter(ScreenContext& context, ScreenId) {
  FadeInFromBlack(context, 2000);
  MenuList& menu = context.menu;
  if (coop_) {
    SetItems(menu, {{"Your IP", nullptr}, {"Partners IP", nullptr}, {"Start", nullptr},
                    {"Main Menu", "displayMainMenu"}});
    menu.SetCursor(1);
    context.host.ScreenTimer() = 500;
    ResetMenuBackground(context.frontend);
    menu.SetPhase(MenuPhase::Active);
    context.resources.Anim(kAnimBigMenuSelector).Load("bigmenuselector.aff");
    return;
  }
  menu.BuildFileMenu(FileMenuMode::Campaigns);
  if (!menu.IsActive()) return;
  // Slot 0 and the last slot are overwritten below, so a list of fewer than three entries has no
  // campaign between them.
  if (menu.Count() < 3) {
    // No campaign to choose: the first level starts at once. That change of
    // screen runs to its end inside this one, so nothing more is done here.
    context.host.ExecuteMenuCommand("startGame level=data\\level1.lev");
    return;
  }
  menu.SetItem(0, "deep space outpost VR8-T3K", "startGame level=data\\level1.lev");
  menu.SetCursor(0);
  menu.SetItem(menu.Count() - 1, "Main Menu", "displayMainMenu");
  context.host.ScreenTimer() = 100;
  context.resources.Anim(kAnimBigMenuSelector).Load("bigmenuselector.aff");
}

void CampaignScreen::Leave(ScreenContext& context, ScreenId) {
  context.resources.Anim(kAnimBigMenuSelector).Release();
  context.menu.Clear();
}
