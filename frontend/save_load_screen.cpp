#include "frontend/save_load_screen.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/strings.h"
#include "core/variant.h"
#include "display/display.h"
#include "frontend/menu_list.h"
#include "frontend/screen_drawing.h"
#include "world/game_context.h"
#include "world/level.h"
#include "world/player_stats.h"
#include "world/world.h"
#include "frontend/screen_steps.h"
#include "platform/debug_output.h"

namespace {

constexpr std::string_view kSaveFolder = "saves\\";
constexpr std::string_view kSaveExtension = ".sav";
constexpr std::string_view kUnnamed = "save";
constexpr std::string_view kSaveFailedStatus = "Save failed: ";
constexpr size_t kSlotPrefix = 3;  // "%2d "
// The slot labels start just right of the big selector's left arrow, which
// would cover the slot number further left; a label with its save date and
// time then still ends before the right arrow.
constexpr int32_t kListX = 20;
// The whole path must fit the world's level file name, or it could not be loaded back.
constexpr size_t kSaveNameMax =
    kLevelFileNameCapacity - 1 - kSaveFolder.size() - kSaveExtension.size() - kSlotPrefix;

// Deliberate: a save name keeps letters, digits, space, "-" and "_", so no level name makes a path of its own.
bool SafeNameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == ' ' || c == '-' || c == '_';
}

std::string SlotLabel(int32_t slot, std::string_view text) {
  char number[16];
  std::snprintf(number, sizeof number, "%2d ", slot + 1);
  return number + std::string(text);
}

bool SameFile(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

constexpr int32_t kSmallFont = kHasBriefingFont ? kBriefingFont : kTinyFont;

// Deliberate: a failed save also says why, on the status line and standard error, so the player can mend it.
bool TellSaveFailure(ScreenContext& context, std::string_view reason) {
  const std::string text = std::string(kSaveFailedStatus) + std::string(reason);
  context.host.SetStatusLine(text);
  platform::DebugOutput(text + "\n");
  return false;
}

void DrawSlotLabel(Display& display, int32_t y, std::string_view label) {
  const SaveLoadScreen::SlotLabelParts parts =
      SaveLoadScreen::FitSlotLabel(display.Fonts(), display.GetWidth() - 2 * kListX, label);
  display.DrawTextDefault(kListX, y, parts.name, kMenuFont);
  if (parts.date.empty()) return;
  const int32_t x = kListX + TextWidth(display, parts.name, kMenuFont) + display.Fonts().SpaceWidth(kMenuFont);
  display.DrawTextDefault(x, y + LineHeight(display, kMenuFont) - LineHeight(display, kSmallFont) - 2,
                          parts.date, kSmallFont);
}

}  // namespace

SaveLoadScreen::SlotLabelParts SaveLoadScreen::FitSlotLabel(const FontSet& fonts, int32_t room,
                                                           std::string_view label) {
  auto width = [&](std::string_view text, int32_t font) {
    // The font set measures only so many characters: a longer text counts by its pieces.
    int32_t total = 0;
    for (size_t at = 0; at < text.size(); at += FontSet::kMeasuredChars) {
      total += fonts.TextWidth(font, text.substr(at, FontSet::kMeasuredChars));
    }
    return total;
  };
  if (width(label, kMenuFont) <= room) return {label, {}};
  const size_t last = label.rfind(' ');
  const size_t split = last == std::string_view::npos || last == 0 ? last : label.rfind(' ', last - 1);
  SlotLabelParts parts{label, {}};
  int32_t dateWidth = 0;
  if (split != std::string_view::npos && split != 0) {
    parts.name = label.substr(0, split);
    parts.date = label.substr(split + 1);
    dateWidth = fonts.SpaceWidth(kMenuFont) + width(parts.date, kSmallFont);
  }
  // The name gives way until the label stays on the screen.
  while (!parts.name.empty() && width(parts.name, kMenuFont) + dateWidth > room) parts.name.remove_suffix(1);
  return parts;
}

std::string SaveLoadScreen::SavePath(int32_t slot, std::string_view levelName) {
  std::string name;
  for (const char c : levelName) {
    if (SafeNameCharacter(c) && name.size() < kSaveNameMax) name += c;
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty()) name = kUnnamed;
  return std::string(kSaveFolder) + SlotLabel(slot, name) + std::string(kSaveExtension);
}

bool SaveLoadScreen::SaveIntoSlot(ScreenContext& context, int32_t slot) {
  const std::string oldPath(context.menu.Command(slot));
  // Without a map there is no game to save (the briefing of a level that failed to load).
  if (!context.level.IsMapLoaded()) return TellSaveFailure(context, "no game to save");
  const std::string path = SavePath(slot, context.level.name);
  // Deliberate: the new save is written before the old slot file goes, so a failed write keeps the old game.
  if (!context.level.Save(path, true)) {
    return TellSaveFailure(context, "cannot write " + path + ": " + context.level.LastError());
  }
  // A failure told before is over.
  if (context.host.StatusLine().substr(0, kSaveFailedStatus.size()) == kSaveFailedStatus) {
    context.host.SetStatusLine("");
  }
  // The paths resolve without regard to case: the same name in other letters is this file.
  if (!oldPath.empty() && !SameFile(oldPath, path)) DeleteFileConfirm(oldPath, false, true, 0, nullptr);
  // Deliberate: every other file of this slot number goes too, so the slot shows the game just saved.
  RemoveOtherSlotSaves(slot, path);
  return true;
}

bool SaveLoadScreen::Choose(ScreenContext& context, bool loading) {
  MenuList& menu = context.menu;
  Display& display = context.display;
  const int32_t row = menu.Cursor();
  if (row == kBackRow) {
    if (loading) {
      menu.SetPhase(MenuPhase::Closing);
      display.StartFade(kLoadFadeMs, kFadeToBlack);
    }
    menu.SetClosing(true);
    return false;
  }
  if (row < 0 || row >= kSlots) return false;
  if (!loading) {
    if (SaveIntoSlot(context, row)) {
      context.host.SetScreen(ScreenId::GameSaved);
      return true;
    }
    menu.BuildFileMenu(FileMenuMode::SavedGames);
    menu.SetItem(row, SlotLabel(row, "Save Failed"), std::nullopt);
    return false;
  }
  const std::string_view path = menu.Command(row);
  if (path.empty()) return false;  // an empty slot
  // The list leaves out a save whose path does not fit; nothing is started for one all the same.
  if (!context.world.SetLevelFileName(path)) return false;
  context.world.levelLoaded = false;
  context.world.gamePhase = GamePhase::Playing;
  menu.SetPhase(MenuPhase::Closing);
  display.StartFade(kLoadFadeMs, kFadeToBlack);
  menu.SetClosing(true);
  context.level.gameMode = GameMode::Normal;
  context.level.Reset();
  if (PlayerStatsPair* stats = context.level.Context().stats) ResetAllPlayerStats(*stats);
  // A loaded save starts its level as a new game or the next deck does: the
  // map editor's palette shows the new tile picture from its top.
  if (context.rules != nullptr) context.rules->rules.paletteRow = 0;
  return false;
}

void SaveLoadScreen::Frame(ScreenContext& context, uint32_t elapsedMs, bool) {
  const auto elapsed = static_cast<int32_t>(elapsedMs);
  Display& display = context.display;
  MenuList& menu = context.menu;
  const bool loading = context.host.CurrentScreen() == ScreenId::LoadGame;
  const int32_t width = display.GetWidth(), height = display.GetHeight();
  BeginMenuFrame(context, elapsed);
  DrawCentredText(display, height / 10, loading ? "Load Game" : "Save Game", kMenuFont);

  // Ten rows 1.4 line heights apart from a tenth of the width below the
  // title would run into the way back (and off a 300-line screen), so the
  // list starts under the title, clear of it with the selector's rail above
  // the first row, and closes up to fit above the way back.
  const int32_t lineHeight = LineHeight(display, kMenuFont);
  const int32_t backY = height - height / 8;
  const int32_t y0 = std::min(height / 10 + width / 10, height / 10 + lineHeight + 6);
  const int32_t step = std::min(static_cast<int32_t>(1.4 * lineHeight), (backY - y0) / kSlots);
  int32_t& timer = context.host.ScreenTimer();
  if (timer == 0) {
    if (menu.Cursor() < kSlots) {
      const int32_t y = y0 + static_cast<int32_t>(-0.2 * lineHeight) + menu.Cursor() * step;  // over the slot
      DrawSelector(display, context.resources.Anim(kAnimBigMenuSelector), y, elapsed);
    } else {
      const auto y = static_cast<int32_t>(height - 0.125 * height - 0.2 * lineHeight);
      DrawSelector(display, context.resources.Anim(kAnimSmallMenuSelector), y, elapsed);
    }
  }
  for (int32_t row = 0; row < kSlots; ++row) {
    DrawSlotLabel(display, y0 + row * step, menu.Label(row));
  }
  if (menu.Phase() != MenuPhase::Closing) {
    if (UpEvent(context)) menu.Prev();
    if (DownEvent(context)) menu.Next();
  }
  if (timer > 0) {
    timer = std::max(timer - elapsed, 0);
  } else {
    DrawCentredText(display, backY, menu.Label(kBackRow), kMenuFont);
    if (menu.Phase() != MenuPhase::Closing && FireEvent(context) && !menu.Label(menu.Cursor()).empty()) {
      if (Choose(context, loading)) return;
    }
  }
  if (menu.Closing() && display.Fade().IsIdle()) {
    if (menu.Cursor() == kBackRow) {
      context.host.ExecuteMenuCommand(std::string(menu.Command(kBackRow)));
    } else {
      context.host.SetScreen(ScreenId::Story);
    }
    return;
  }
  display.FlushTextLayer();
  display.Flip(true);
}

void SaveLoadScreen::Enter(ScreenContext& context, ScreenId id) {
  FadeInFromBlack(context, 2000);
  MenuList& menu = context.menu;
  menu.Resize(kSlots + 1);
  for (int32_t row = 0; row < kSlots; ++row) menu.SetItem(row, SlotLabel(row, "EMPTY"), std::nullopt);
  menu.BuildFileMenu(FileMenuMode::SavedGames);
  if (id == ScreenId::SaveGame) {
    menu.SetItem(kBackRow, "Back", "displayGameMenu");
  } else {
    menu.SetItem(kBackRow, "Main Menu", "displayMainMenu");
  }
  menu.SetCursor(kBackRow);
  context.host.ScreenTimer() = 500;
  context.resources.Anim(kAnimBigMenuSelector).Load("bigmenuselector.aff");
}

void SaveLoadScreen::Leave(ScreenContext& context, ScreenId) {
  context.resources.Anim(kAnimBigMenuSelector).Release();
  context.menu.Clear();
}
