/*
 * Runs the in-game terminal, whose pages (intro, main menu, shops, radar, mission, statistics,
 * information, entertainment, outro) share one screen and switch through menu commands such as
 * "setGameMenu menu=gmsMain". Enter calls PrepareTerminal, which sets up the current page's text,
 * menu rows, timer and pictures. Frame redraws only when the redraw flag is set, runs the page
 * timer, and handles either the text keys or the menu keys. It then ticks the cursor animation,
 * whose frame changes set redraw again. Buying spends the player's money.
 */
#include "frontend/terminal_screen.h"

#include <algorithm>
#include <array>
#include <string>

#include "audio/sound_manager.h"
#include "core/global.h"
#include "core/input.h"
#include "core/variant.h"
#include "display/display.h"
#include "frontend/frontend_state.h"
#include "frontend/menu_list.h"
#include "frontend/screen_drawing.h"
#include "frontend/screen_steps.h"
#include "platform/key_codes.h"
#include "world/game_context.h"
#include "world/level.h"
#include "world/map.h"
#include "world/player_stats.h"
#include "world/script_runner.h"
#include "world/tools_and_weapons.h"
#include "world/unit.h"

namespace {

constexpr int32_t kFont = kTerminalFont;
constexpr int32_t kIntroTimerMs = 4000;
constexpr int32_t kFirstLettersUntilMs = 2900;  // only a few letters while the timer is above
constexpr int32_t kFirstLetters = 5;
constexpr float kIntroTypingMs = 3000.0f;
constexpr int32_t kCursorGap = 20;
constexpr int32_t kWeaponPictureX = 84;
constexpr int32_t kWeaponPictureY = 135;
constexpr int32_t kMainItemGap = 4;
constexpr char kCr = '\r';

constexpr std::string_view kToMain = "setGameMenu menu=gmsMain";
constexpr std::string_view kToWeapons = "setGameMenu menu=gmsWeapons";
constexpr std::string_view kBuyWeapon = "buyWeapon";

// What the tool shop sells at each position of its list.
constexpr std::array<Action, TerminalScreen::kToolsForSale> kToolActions = {
    Action::GiveScanner, Action::Give1AmmoClip, Action::Give1FirstAid, Action::Give10Keys,
    Action::Give1Life};

// These pages draw pageText as their body; the radar page also has a page text but draws a map
// instead.
bool IsTextPage(int32_t page) {
  return page == gmsIntro || page == gmsInfo || page == gmsEntertainment || page == gmsOutro ||
         page == gmsMission || page == gmsStats;
}

PlayerStats* Player(ScreenContext& context) {
  return context.rules != nullptr ? &context.rules->Player() : nullptr;
}

const ToolsAndWeapons* Table(ScreenContext& context) {
  return context.rules != nullptr ? &context.rules->weapons : nullptr;
}

std::string Credits(std::string_view label, int32_t amount) {
  return std::string(label) + std::to_string(amount) + " cr";
}

void DrawTile(Display& display, AnimPicture& anim, int32_t tile, int32_t x, int32_t y) {
  const auto& tiles = anim.Tiles();
  if (tile < 0 || tile >= static_cast<int32_t>(tiles.size())) return;
  display.DrawPictureRect(x, y, tiles[static_cast<size_t>(tile)], anim.PictureSlot(), true);
}


// ---- the preparation of the pages

constexpr uint32_t kInfoPageRepeatMs = 50;
constexpr int32_t kTerminalToolRows = 5;
constexpr size_t kWeaponNameWidth = 16;

// Page preparation reads the weapon table and the first player of the pair from the globals, while
// the drawing and buying code reads them through context.rules; either may be null.
const ToolsAndWeapons* WeaponTable() { return GlobalOrNull<ToolsAndWeapons>(); }
const PlayerStats* FirstPlayer() {
  const PlayerStatsPair* stats = GlobalOrNull<PlayerStatsPair>();
  return stats ? &(*stats)[0] : nullptr;
}

void SetPageText(TerminalState& terminal, std::string text, bool withLength) {
  terminal.pageText = std::move(text);
  terminal.hasText = true;
  // Without withLength, textLength keeps its old value, and both ScrollForward and the intro's
  // typing measure the text by textLength.
  if (withLength) terminal.textLength = static_cast<int32_t>(terminal.pageText.size());
}

// A page text from a file; a missing file gives an empty page, which its keys still leave.
void LoadPageText(TerminalState& terminal, std::string_view path) {
  if (!terminal.LoadText(path)) SetPageText(terminal, {}, true);
}

bool PrepareWeaponPage(ScreenContext& ctx) {
  AnimPicture& pictures = ctx.resources.Anim(kAnimWeaponShop);
  // The shop's pictures are loaded once; when the load fails, the page keeps the empty menu that
  // PrepareTerminal left.
  if (!pictures.IsLoaded() && !pictures.Load("allweaps.aff")) return false;
  const ToolsAndWeapons* table = WeaponTable();
  const int32_t shown = ctx.frontend.terminal.shownShopEntry;
  const Weapon* weapon = table ? table->GetWeapon(shown) : nullptr;
  // The frame is set only when the weapon's tileImage is a frame of the animation; otherwise the
  // frame shown before stays.
  if (weapon != nullptr && weapon->tileImage >= 0 && weapon->tileImage < pictures.FrameCount()) {
    pictures.SetCurrentFrame(weapon->tileImage);
  }
  MenuList& menu = ctx.menu;
  menu.Resize(2);
  const PlayerStats* player = FirstPlayer();
  if (player != nullptr && player->OwnsWeapon(shown)) {
    menu.SetItem(0, "Already Purchased", "");
  } else {
    menu.SetItem(0, "Purchase", "buyWeapon");
  }
  menu.SetItem(1, "exit", "setGameMenu menu=gmsMain");
  return true;
}

void PrepareToolPage(ScreenContext& ctx) {
  MenuList& menu = ctx.menu;
  // The menu has five tool rows plus an exit row at row 5; a row with no tool in the table keeps
  // what Resize gave it.
  menu.Resize(kTerminalToolRows + 1);
  if (const ToolsAndWeapons* table = WeaponTable()) {
    for (int32_t row = 0; row < kTerminalToolRows; ++row) {
      if (const Tool* tool = table->GetTool(row)) menu.SetItem(row, tool->description, tool->name);
    }
  }
  menu.SetItem(kTerminalToolRows, "                 exit", "setGameMenu menu=gmsMain");
  menu.SetCursor(0);
}

void PrepareTerminal(ScreenContext& ctx) {
  // Without the cursor animation nothing else is prepared, not even the background; Enter has
  // already set redraw.
  if (!ctx.resources.Anim(kAnimTerminalCursor).Load("menucursor.aff")) return;
  AddPicture(ctx, kPicTerminalBackground, "inHalcorBG", "HalcorBG.bmp");
  TerminalState& terminal = ctx.frontend.terminal;
  terminal.redraw = true;
  terminal.scrollFlag = 0;
  // Every page starts with no timer, no scrolling, no text and no menu rows; the intro and the
  // outro set their timers below.
  ctx.host.ScreenTimer() = 0;
  terminal.FreeText();
  ctx.menu.Clear();

  switch (terminal.page) {
    case gmsIntro:
      FadeInFromBlack(ctx, 2000);
      if (ctx.sound != nullptr) ctx.sound->PlaySound("welcome.wav", false, false);
      LoadPageText(terminal, "data\\gamemenuintro.txt");
      ctx.host.ScreenTimer() = 4000;
      terminal.shownShopEntry = 0;
      break;
    case gmsMain:
      SetItems(ctx.menu, {{"halcor weapon supplies", "setGameMenu menu=gmsWeapons"},
                          {"halcor tool supplies", "setGameMenu menu=gmsTools"},
                          {"halcor radar service", "setGameMenu menu=gmsRadar"},
                          {"mission objective", "setGameMenu menu=gmsMission"},
                          {"halcor entertainment", "setGameMenu menu=gmsEntertainment"},
                          {"game statistics", "setGameMenu menu=gmsStats"},
                          {"information database", "setGameMenu menu=gmsInfo"},
                          {"abort halcor network", "setGameMenu menu=gmsOutro"}});
      ctx.menu.SetCursor(0);
      break;
    case gmsInfo:
      LoadPageText(terminal, "data\\gamemenuinfo.txt");
      terminal.scrollFlag = 1;
      // The information page repeats held keys every 50 ms; Leave puts the default interval back.
      ctx.input.SetRepeatInterval(kInfoPageRepeatMs);
      break;
    case gmsEntertainment:
      LoadPageText(terminal, "data\\gamemenuentertainment.txt");
      break;
    case gmsOutro:
      LoadPageText(terminal, "data\\gamemenuoutro.txt");
      // The outro fades to black over the same 2000 ms that its timer runs, and RunPageTimer
      // returns to the game when the timer ends.
      ctx.host.ScreenTimer() = 2000;
      ctx.display.StartFade(2000, kFadeToBlack);
      break;
    case gmsWeapons:
      PrepareWeaponPage(ctx);
      break;
    case gmsTools:
      PrepareToolPage(ctx);
      break;
    case gmsRadar: {
      AnimPicture& tiles = ctx.resources.Anim(kAnimRadarTiles);
      // The radar tiles are loaded once and kept across page changes; a leave toward another
      // screen releases them.
      if (!tiles.IsLoaded()) tiles.Load("mapbits.aff");
      // Shown as the page's mark, never drawn or scrolled: no length.
      SetPageText(terminal, "        HALCOR MAPSYSTEMS V1.01", false);
      break;
    }
    case gmsMission:
      SetPageText(terminal,
                  ctx.level.missionText.empty() ? std::string("No Mission Information Available")
                                                : ctx.level.missionText,
                  false);
      break;
    case gmsStats:
      if (const PlayerStats* player = FirstPlayer()) {
        // Without a first player the page is empty, but it is still a text page, so Fire leaves
        // it.
        SetPageText(terminal, BuildStatisticsText(*player, WeaponTable(), ctx.level, ctx.units), true);
      } else {
        SetPageText(terminal, {}, true);
      }
      break;
    default:
      break;  // an unknown page gets only the common steps
  }
}

}  // namespace

bool TerminalScreen::ScrollBack(TerminalState& terminal) {
  const std::string& text = terminal.pageText;
  // textScroll is the index of the first character shown, either 0 or just after a CR; below 2
  // there is no earlier line.
  if (terminal.textScroll < 2) return false;
  // Starting two back skips the CR that ends the line above. In "ab\rcd\ref" with textScroll 6, i
  // starts at 4 and stops at the CR at 2, so textScroll becomes 3; from 3, i runs to -1 and
  // textScroll becomes 0.
  int32_t i = std::min(terminal.textScroll - 2, static_cast<int32_t>(text.size()) - 1);
  while (i >= 0 && text[static_cast<size_t>(i)] != kCr) --i;
  terminal.textScroll = i + 1;
  return true;
}

bool TerminalScreen::ScrollForward(TerminalState& terminal) {
  const std::string& text = terminal.pageText;
  const int32_t length = std::min(terminal.textLength, static_cast<int32_t>(text.size()));
  // Moves past the first CR at or after textScroll, up to textLength. With "ab\rcd\ref" and
  // textLength 8, 0 becomes 3 and 3 becomes 6; from 6 no CR is left, so nothing moves.
  for (int32_t i = std::max(terminal.textScroll, 0); i < length; ++i) {
    if (text[static_cast<size_t>(i)] != kCr) continue;
    if (i + 1 >= length) return false;
    terminal.textScroll = i + 1;
    return true;
  }
  return false;
}

int32_t TerminalScreen::RadarDot(const Map& map, int32_t layer, int32_t value) {
  // Returns a tile of the radar animation: 0 for fixed and obstruction tiles, 1 for lifts, 3 for
  // computers, 2 for a value of 1 on layer 2, and -1 for empty cells and all other types.
  if (value == 0) return -1;
  if (layer == 2 && value == 1) return 2;
  const TileDef* def = map.GetTileDef(value);  // a number outside the tile set shows nothing
  if (def == nullptr) return -1;
  switch (def->type) {
    case TileType::Fixed:
    case TileType::Obstruction:
      return 0;
    case TileType::Lift:
      return 1;
    case TileType::Computer:
      return 3;
    default:
      return -1;
  }
}

void TerminalScreen::Frame(ScreenContext& context, uint32_t elapsedMs, bool) {
  const auto elapsed = static_cast<int32_t>(elapsedMs);
  TerminalState& terminal = context.frontend.terminal;
  // Only frames that have redraw set draw anything, while the key handling below runs on every
  // frame.
  if (terminal.redraw) {
    terminal.redraw = false;
    Draw(context);
  }
  // Deliberate: the page timer runs on drawn frames too, or cursor redraws could hold the intro for ever.
  if (RunPageTimer(context, elapsed)) return;
  const bool hasText = terminal.hasText || IsTextPage(terminal.page) || terminal.page == gmsRadar;
  // The radar page and any page with a text take the text keys; a true result means the page or
  // the screen changed, and the frame stops there.
  if (hasText ? HandleTextKeys(context) : HandleMenuKeys(context)) return;
  AdvanceCursor(context, elapsed);
}

void TerminalScreen::Draw(ScreenContext& context) {
  Display& display = context.display;
  TerminalState& terminal = context.frontend.terminal;
  display.DrawPicture(0, 0, context.resources.Slot(kPicTerminalBackground), true, true);
  display.LockTextLayer();
  Cursor cursor;
  const int32_t height = display.GetHeight();
  // On a 480 px screen the title sits at 48, and the main menu rows start at 120, one line plus 4
  // px apart.
  const int32_t top = height / 10;
  const int32_t lineHeight = LineHeight(display, kFont);
  if (IsTextPage(terminal.page)) {
    DrawTextPage(context, cursor, top);
  } else if (terminal.page == gmsMain) {
    DrawCentredText(display, top, "halcor main menu", kFont);
    DrawItems(context, cursor, (height / 8) * 2, lineHeight + kMainItemGap, -1);
  } else if (terminal.page == gmsWeapons) {
    DrawWeaponPage(context, cursor, top);
  } else if (terminal.page == gmsTools) {
    DrawToolPage(context, cursor, top);
  } else if (terminal.page == gmsRadar) {
    DrawRadarPage(context, cursor);
  }
  AnimPicture& pointer = context.resources.Anim(kAnimTerminalCursor);
  PictureRect rect;
  // The page drawers leave the pointer's position in cursor: before the chosen row, after the
  // text, or on the player's radar cell.
  if (pointer.IsLoaded() && pointer.GetCurrentRect(rect)) {
    display.BlitClipped(cursor.x, cursor.y, rect.left, rect.top, rect.right, rect.bottom,
                        pointer.PictureSlot(), true, true);
  }
  display.FlushTextLayer();
  display.Flip(true);
}

void TerminalScreen::DrawTextPage(ScreenContext& context, Cursor& cursor, int32_t top) {
  Display& display = context.display;
  const TerminalState& terminal = context.frontend.terminal;
  if (terminal.pageText.empty()) return;
  const int32_t timer = context.host.ScreenTimer();
  int32_t limit = 0;  // none
  // While the timer is above 2900 only 5 letters show. The intro then types textLength / 3000
  // letters per ms counted from 4000: 600 letters at timer 2000 give 400, and never fewer than 1.
  // Other pages draw all of their text.
  if (timer > kFirstLettersUntilMs) {
    limit = kFirstLetters;
  } else if (terminal.page == gmsIntro) {
    const float perMs = static_cast<float>(terminal.textLength) / kIntroTypingMs;
    limit = std::max(static_cast<int32_t>(perMs * static_cast<float>(kIntroTimerMs - timer)), 1);
  }
  // The scroll position is clamped to the text, and the cursor's fields are passed to
  // DrawTextWrapped so that the text drawing places the pointer.
  const size_t from = std::min(static_cast<size_t>(std::max(terminal.textScroll, 0)), terminal.pageText.size());
  const int32_t width = display.GetWidth(), height = display.GetHeight();
  display.DrawTextWrapped(TextLeft(width), top, std::string_view(terminal.pageText).substr(from), kFont,
                          TextWrapWidth(width), (height / 8) * 6, limit, &cursor.x, &cursor.y);
}

// Items centred (leftX -1) or left-aligned at leftX; the cursor goes before the chosen one.
void TerminalScreen::DrawItems(ScreenContext& context, Cursor& cursor, int32_t firstY, int32_t step,
                               int32_t leftX) {
  Display& display = context.display;
  const MenuList& menu = context.menu;
  int32_t y = firstY;
  for (int32_t row = 0; row < menu.Count(); ++row, y += step) {
    const std::string_view label = menu.Label(row);
    const int32_t x = leftX >= 0 ? leftX : CentredX(display, TextWidth(display, label, kFont));
    if (!label.empty()) display.DrawTextDefault(x, y, label, kFont);
    if (row == menu.Cursor()) cursor = {x - kCursorGap, y};
  }
}

void TerminalScreen::DrawWeaponPage(ScreenContext& context, Cursor& cursor, int32_t top) {
  Display& display = context.display;
  const int32_t width = display.GetWidth(), height = display.GetHeight();
  const int32_t lineHeight = LineHeight(display, kFont);
  DrawCentredText(display, top, "halcor weapon supplies", kFont);
  const ToolsAndWeapons* table = Table(context);
  const PlayerStats* player = Player(context);
  const Weapon* weapon = table != nullptr ? table->GetWeapon(context.frontend.terminal.shownShopEntry) : nullptr;
  if (weapon != nullptr) {
    // The cost and credit lines sit four lines below the title, at one eighth and at one half of
    // the width; without a player the credit reads 0.
    if (!weapon->description.empty()) DrawCentredText(display, top + 2 * lineHeight, weapon->description, kFont);
    const int32_t y = top + 4 * lineHeight;
    display.DrawTextDefault(width / 8, y, Credits("cost: ", weapon->cost), kFont);
    display.DrawTextDefault(width / 2, y, Credits("credit limit: ", player ? player->money : 0), kFont);
    AnimPicture& pictures = context.resources.Anim(kAnimWeaponShop);
    PictureRect rect;
    if (pictures.IsLoaded() && pictures.GetCurrentRect(rect)) {
      display.DrawPictureRect(kWeaponPictureX, kWeaponPictureY, rect, pictures.PictureSlot(), true);
    }
  }
  DrawItems(context, cursor, (height / 8) * 7, lineHeight, -1);
}

void TerminalScreen::DrawToolPage(ScreenContext& context, Cursor& cursor, int32_t top) {
  Display& display = context.display;
  const int32_t width = display.GetWidth();
  const int32_t step = 2 * LineHeight(display, kFont);
  DrawCentredText(display, top, "halcor tool supplies", kFont);
  DrawItems(context, cursor, width / 8, step, width / 8);
  const PlayerStats* player = Player(context);
  // The credit line sits one step below the last row: with a width of 640, 16 px lines and six
  // rows, it lands at 80 + 6 * 32 = 272.
  display.DrawTextDefault(width / 8, width / 8 + context.menu.Count() * step,
                          Credits("credit limit: ", player ? player->money : 0), kFont);
}

void TerminalScreen::DrawRadarPage(ScreenContext& context, Cursor& cursor) {
  Display& display = context.display;
  if (!context.level.IsMapLoaded()) {
    // Without a map only the status line is set; nothing is drawn, and the cursor keeps its
    // starting values.
    context.host.SetStatusLine("game not valid, load a level first");
    return;
  }
  const int32_t height = display.GetHeight();
  DrawCentredText(display, height / 8, "Halcor radar", kFont);
  if (context.level.scannerAllowed == 0) {
    constexpr std::string_view kNoScan = "unable to remote scan immediate area";
    const int32_t textWidth = TextWidth(display, kNoScan, kFont);
    const int32_t x = CentredX(display, textWidth);
    display.DrawTextDefault(x, height / 2, kNoScan, kFont);
    cursor = {x + textWidth, height / 2};
    return;
  }
  DrawRadarMap(context, cursor);
}

void TerminalScreen::DrawRadarMap(ScreenContext& context, Cursor& cursor) {
  Display& display = context.display;
  const Map* map = context.level.GetMap();
  AnimPicture& dots = context.resources.Anim(kAnimRadarTiles);
  if (map == nullptr) return;
  // Each cell is a 2 px dot, with the map's corner 100 px left of and 80 px above the screen's
  // centre.
  const int32_t originX = display.GetWidth() / 2 - 100, originY = display.GetHeight() / 2 - 80;
  if (dots.IsLoaded()) {
    for (int32_t row = 0; row < kRadarCells; ++row) {
      for (int32_t column = 0; column < kRadarCells; ++column) {
        // Layer 2 is drawn after layer 0 on the same dot, so it covers it.
        for (const int32_t layer : {0, 2}) {  // the overlay layer is not shown
          const int32_t dot = RadarDot(*map, layer, map->GetCellLayer(layer, column, row));
          if (dot >= 0) DrawTile(display, dots, dot, originX + 2 * column, originY + 2 * row);
        }
      }
    }
  }
  const Unit* player = context.units.GetUnit(context.level.SpecialUnitSlot(SpecialUnit::Player));
  if (player != nullptr && map->TileWidth() > 0 && map->TileHeight() > 0) {
    // Dividing the player's pixel position by the tile size gives its cell: x 330 with 32 px tiles
    // is column 10, which puts the cursor at originX + 20.
    const int32_t column = static_cast<int32_t>(player->x) / map->TileWidth();
    const int32_t row = static_cast<int32_t>(player->y) / map->TileHeight();
    cursor = {originX + 2 * column, originY + 2 * row};
  }
}

bool TerminalScreen::RunPageTimer(ScreenContext& context, int32_t elapsedMs) {
  int32_t& timer = context.host.ScreenTimer();
  // Only a positive timer runs; pinning it to 0 once it ends makes the page's action happen a
  // single time.
  if (timer <= 0) return false;
  timer -= elapsedMs;
  // A timer of 5 with a 16 ms frame falls to -11 and ends; the intro then moves to the main page
  // and the outro back to the game.
  if (timer >= 1) return false;
  timer = 0;
  const int32_t page = context.frontend.terminal.page;
  if (page == gmsIntro) {
    context.host.ExecuteMenuCommand(kToMain);
    return true;
  }
  if (page == gmsOutro) {
    LeaveForGame(context);
    return true;
  }
  return false;
}

void TerminalScreen::LeaveForGame(ScreenContext& context) {
  const Level& level = context.level;
  // Only the countdown mode with a non-zero countdownRedFade fades to red; every other case fades
  // to normal.
  const bool red = level.gameMode == GameMode::CountDown && level.countdownRedFade != 0;
  context.display.StartFade(kLeaveFadeMs, red ? kFadeToRed : kFadeToNormal);
  PlayEffect(context, "compend.wav");
  context.host.SetScreen(ScreenId::InGame);
}

bool TerminalScreen::HandleTextKeys(ScreenContext& context) {
  TerminalState& terminal = context.frontend.terminal;
  // Only a page with scrollFlag set scrolls, and each key plays the blip even when the text is
  // already at its end.
  if (terminal.scrollFlag != 0) {
    if (UpEvent(context) || LeftEvent(context)) {
      if (ScrollBack(terminal)) terminal.redraw = true;
      PlayEffect(context, "bliptype2.wav");
    }
    if (DownEvent(context) || RightEvent(context)) {
      if (ScrollForward(terminal)) terminal.redraw = true;
      PlayEffect(context, "bliptype2.wav");
    }
  }
  // The intro and the outro ignore the leave keys, because their timers move them on.
  if (terminal.page == gmsIntro || terminal.page == gmsOutro) return false;
  // When the terminal was opened from the game, M or Fire returns to the game; otherwise Fire goes
  // back to the main page while no menu is active.
  if (context.host.PreviousScreen() == ScreenId::InGame) {
    if (context.input.KeyEvent(DIK_M) || FireEvent(context)) {
      LeaveForGame(context);
      return true;
    }
  } else if (FireEvent(context) && !context.menu.IsActive()) {
    context.host.ExecuteMenuCommand(kToMain);
    return true;
  }
  return false;
}

bool TerminalScreen::HandleMenuKeys(ScreenContext& context) {
  MenuList& menu = context.menu;
  TerminalState& terminal = context.frontend.terminal;
  // With no active menu, the menu keys do nothing.
  if (!menu.IsActive()) return false;
  if (terminal.page == gmsWeapons && (LeftEvent(context) || RightEvent(context))) {
    const ToolsAndWeapons* table = Table(context);
    const int32_t count = table != nullptr ? table->WeaponCount() : 0;
    if (count > 0) {
      const int32_t shown = std::clamp(terminal.shownShopEntry, 0, count - 1);
      // The shown entry is clamped, then steps with wrap-around: with 5 weapons, left from 0 gives
      // 4 and right from 4 gives 0. The page is then prepared again, so its row and picture match
      // the new weapon.
      terminal.shownShopEntry = LeftEvent(context) ? (shown + count - 1) % count : (shown + 1) % count;
      context.host.ExecuteMenuCommand(kToWeapons);
      terminal.redraw = true;
      PlayEffect(context, "blip.wav");
      return true;
    }
  }
  if (UpEvent(context)) {
    PlayEffect(context, "blip.wav");
    menu.Prev();
  }
  if (DownEvent(context)) {
    PlayEffect(context, "blip.wav");
    menu.Next();
  }
  if (!FireEvent(context)) return false;
  const std::string command(menu.CurrentCommand());
  bool left = false;
  // On the weapon page a buy stays on the page, an empty command does nothing, and any other
  // command changes the page.
  if (terminal.page == gmsWeapons) {
    if (command == kBuyWeapon) {
      BuyWeapon(context);
    } else if (!command.empty()) {
      context.host.ExecuteMenuCommand(command);
      left = true;
    }
  } else if (terminal.page == gmsTools && menu.Cursor() < kToolsForSale) {
    BuyTool(context, menu.Cursor());
  } else {
    context.host.ExecuteMenuCommand(command);
    // The result is true only when a non-empty command ran, which tells Frame to stop.
    left = !command.empty();
  }
  PlayEffect(context, "blip.wav");
  return left;
}

void TerminalScreen::BuyWeapon(ScreenContext& context) {
  TerminalState& terminal = context.frontend.terminal;
  const ToolsAndWeapons* table = Table(context);
  PlayerStats* player = Player(context);
  const int32_t shown = terminal.shownShopEntry;
  const Weapon* weapon = table != nullptr ? table->GetWeapon(shown) : nullptr;
  if (weapon == nullptr || player == nullptr) return;
  // The player may spend down to exactly 0: 150 credits buy a weapon that costs 150, but 100
  // credits do not.
  if (player->money - weapon->cost < 0) {
    context.menu.SetItem(0, "Not Enough Credits", kBuyWeapon);
  } else {
    context.menu.SetItem(0, "Weapon Purchased", "");
    // Ownership is recorded only for an index inside ownedWeapons; the money is taken either way.
    if (shown < static_cast<int32_t>(player->ownedWeapons.size())) {
      player->ownedWeapons[static_cast<size_t>(shown)] = 1;
    }
    player->money -= weapon->cost;
    PlayEffect(context, "compstart.wav");
  }
  terminal.redraw = true;
}

void TerminalScreen::BuyTool(ScreenContext& context, int32_t position) {
  const ToolsAndWeapons* table = Table(context);
  PlayerStats* player = Player(context);
  const Tool* tool = table != nullptr ? table->GetTool(position) : nullptr;
  // A refused purchase changes nothing: no tool, no player, a row outside the five for sale, too
  // little money, a second scanner, or a missing player unit.
  if (tool == nullptr || player == nullptr || position < 0 || position >= kToolsForSale) return;
  if (player->money - tool->cost < 0) return;
  const Action action = kToolActions[static_cast<size_t>(position)];
  if (action == Action::GiveScanner && player->hasScanner != 0) return;
  // Deliberate: a tool with no player unit to take it is not sold (the second program credits the record).
  const int32_t unit = context.rules->PlayerSlot();
  if (!kCreditsWithoutPlayerUnit && context.units.GetUnit(unit) == nullptr) return;
  // The action is applied to the player's unit slot before the cost is taken, and redraw makes the
  // new credit show.
  ScriptRunner(*context.rules).ApplyAction(action, unit, -1);
  context.frontend.terminal.redraw = true;
  player->money -= tool->cost;
}

void TerminalScreen::AdvanceCursor(ScreenContext& context, int32_t elapsedMs) {
  AnimPicture& pointer = context.resources.Anim(kAnimTerminalCursor);
  if (!pointer.IsLoaded() || pointer.FrameCount() == 0) return;
  const int32_t before = pointer.CurrentFrame();
  pointer.Tick(elapsedMs);
  // Only a change in the pointer's frame sets redraw, so this animation sets the pace of the
  // intro's typing and of every page's repaint.
  if (pointer.CurrentFrame() != before) context.frontend.terminal.redraw = true;
}

std::string_view EnergyWord(int32_t health, int32_t maximum) {
  // With a maximum of 100 the borders are 25 and 50, so a health of 25 is terrible, 50 bad, 60
  // good and 75 excellent. A maximum of 0 makes any positive health excellent.
  const int32_t quarter = maximum / 4;
  const int32_t half = maximum / 2;
  if (health <= quarter) return "terrible";
  if (health <= half) return "bad";
  if (health >= 3 * quarter) return "excellent";
  return "good";
}

std::string BuildStatisticsText(const PlayerStats& player, const ToolsAndWeapons* table,
                                const Level& level, const UnitManager& units) {
  int32_t money = 0;
  int32_t ammo = 0;
  std::string_view energy = "good";
  // Money and ammo are shown only while the player unit exists; otherwise they read 0 and the
  // energy reads good.
  if (const Unit* unit = units.GetUnit(level.SpecialUnitSlot(SpecialUnit::Player))) {
    money = player.money;
    ammo = player.ammo;
    if (unit->type != nullptr) {
      energy = EnergyWord(unit->Stat(UnitStat::Health), unit->type->defaultStats[static_cast<size_t>(UnitStat::Health)]);
    }
  }
  const Weapon* current = table ? table->GetWeapon(player.currentWeapon) : nullptr;
  // The score is the sum of kills, shots and doors, added in 64 bits: 10 kills, 200 shots and 5
  // doors give 215 pts.
  const int64_t score = static_cast<int64_t>(player.kills) + player.shots + player.doors;

  std::string text;
  text += "           halcor statistics     \r";
  text += std::string(31, ' ') + "\r";
  text += "     player score:    " + std::to_string(score) + " pts\r";
  text += "    aliens killed:    " + std::to_string(player.kills) + " aliens\r";
  text += "      shots fired:    " + std::to_string(player.shots) + " bullets\r";
  text += "     doors opened:    " + std::to_string(player.doors) + " doors\r";
  text += "     credit limit:    " + std::to_string(money) + " cr\r";
  text += "       ammo packs:    " + std::to_string(ammo) + " clip\r";
  text += "     energy state:    " + std::string(energy) + "\r";
  // A loaded game may name a weapon the table does not hold.
  text += "   current weapon:    " + (current ? current->name : std::string("none")) + "\r";
  text += "weapons available:\r";
  for (int32_t i = 0; table != nullptr && i < table->WeaponCount(); ++i) {
    const std::string& name = table->GetWeapon(i)->name;
    text += "    " + name;
    // Names are padded with dots to 16 characters, so "pistol" gets 10 dots.
    if (name.size() < kWeaponNameWidth) text.append(kWeaponNameWidth - name.size(), '.');
    text += player.OwnsWeapon(i) ? "   yes\r" : "   no\r";
  }
  return text;
}

void TerminalScreen::Enter(ScreenContext& context, ScreenId) {
  // Redraw is set before PrepareTerminal, because that call may return early when the cursor
  // animation fails to load.
  context.frontend.terminal.redraw = true;
  PrepareTerminal(context);
}

void TerminalScreen::Leave(ScreenContext& context, ScreenId next) {
  context.input.SetRepeatInterval(kDefaultRepeatIntervalMs);
  // A leave toward the terminal itself keeps the background, the radar tiles and the page text.
  // The cursor, the shop pictures and the menu are released on every leave and prepared again on
  // entry.
  if (next != ScreenId::Terminal) {
    context.resources.Anim(kAnimRadarTiles).Release();
    ReleasePicture(context, kPicTerminalBackground);
    context.frontend.terminal.FreeText();  // the page text is the terminal's too
  }
  context.resources.Anim(kAnimTerminalCursor).Release();
  context.resources.Anim(kAnimWeaponShop).Release();
  context.menu.Clear();
}
