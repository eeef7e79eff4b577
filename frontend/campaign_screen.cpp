#include "frontend/campaign_screen.h"

#include <algorithm>
#include <string>

#include "display/display.h"
#include "frontend/menu_list.h"
#include "frontend/screen_drawing.h"

namespace {
constexpr int32_t kListX = 50;
}  // namespace

void CampaignScreen::Frame(ScreenContext& context, uint32_t elapsedMs, bool) {
  const auto elapsed = static_cast<int32_t>(elapsedMs);
  Display& display = context.display;
  MenuList& menu = context.menu;
  const int32_t width = display.GetWidth(), height = display.GetHeight();
  display.Clear(0, 0, 0);
  display.LockTextLayer();
  DrawMenuBackground(context, elapsed);
  DrawCentredText(display, height / 10, coop_ ? "Co-op Game" : "Select Campaign", kMenuFont);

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
    timer = std::max(timer - elapsed, 0);
  } else if (menu.IsActive()) {
    DrawCentredText(display, height - height / 8, menu.Label(last), kMenuFont);
    if (FireEvent(context) && !menu.Label(menu.Cursor()).empty()) {
      if (menu.Cursor() == last) {
        context.host.SetScreen(ScreenId::MainMenu);
      } else {
        context.host.ExecuteMenuCommand(std::string(menu.Command(menu.Cursor())));
      }
      return;
    }
  }
  display.FlushTextLayer();
  display.Flip(true);
}
