#pragma once
// What the menu and story screens share: the drifting star field behind
// them, centred pictures and texts, the item selectors and the status line.
#include <cstdint>
#include <string_view>

#include "display/font_set.h"
#include "frontend/screen.h"
#include "frontend/screen_resources.h"

class AnimPicture;
#include "display/display_fwd.h"
struct MenuBackground;

inline constexpr int32_t kTinyFont = 0;      // status line
inline constexpr int32_t kTerminalFont = 1;  // terminal pages, the ending, the credits' names
inline constexpr int32_t kBriefingFont = 2;  // the mission briefing, where the program has it
inline constexpr int32_t kMenuFont = 3;      // titles, items and captions
// The mission text: a program without font 2 never loads it and writes in the menu font.
inline constexpr int32_t kBriefingTextFont = FontSet::kBriefingTextFont;

// One step of the star field: each of its timers fires at most once per call.
void StepStarField(MenuBackground& background, int32_t elapsedMs, int32_t width, int32_t height);
// Moves and draws the stars.
void DrawMenuBackground(ScreenContext& context, int32_t elapsedMs);
// The opening of a menu screen's frame: the screen cleared to black, the text
// layer locked, then the stars.
void BeginMenuFrame(ScreenContext& context, int32_t elapsedMs);

// The left edge that centres something of this width on the screen.
int32_t CentredX(const Display& display, int32_t width);
int32_t TextWidth(Display& display, std::string_view text, int32_t font);
int32_t LineHeight(Display& display, int32_t font);
void DrawCentredText(Display& display, int32_t y, std::string_view text, int32_t font);

// Where a picture went; empty (valid false) when the slot holds none.
struct PlacedPicture {
  bool valid = false;
  int32_t x = 0, y = 0, width = 0, height = 0;
};
// Centred on the screen, tinted and shaken.
PlacedPicture DrawPictureCentred(Display& display, int32_t slot);
// Centred horizontally at the given top, tinted and shaken.
PlacedPicture DrawPictureCentredX(Display& display, int32_t slot, int32_t y);

// Advances a selector and draws its current tile centred on the width of its
// whole picture; nothing when it is not set up.
void DrawSelector(Display& display, AnimPicture& selector, int32_t y, int32_t elapsedMs);
// The status line at the top left in the tiny font, when there is one.
void DrawStatusLine(ScreenContext& context);
// A sound effect, once and at its own pitch; nothing without sound.
void PlayEffect(ScreenContext& context, std::string_view name);
// Fire (pressed or repeated), Up and Down as the menus read them.
bool FireEvent(const ScreenContext& context);
bool UpEvent(const ScreenContext& context);
bool DownEvent(const ScreenContext& context);
bool LeftEvent(const ScreenContext& context);
bool RightEvent(const ScreenContext& context);
