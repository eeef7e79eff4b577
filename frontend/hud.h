#pragma once
// The head-up display over the game view: the bar picture at the bottom left
// with the energy bar and rows of marks for spare lives, ammunition and keys,
// and the self-destruct countdown's two digits at the top left. The layout is
// worked out as a list of picture rectangles first, so it can be checked
// without a display.
#include <cstdint>
#include <vector>

struct ScreenContext;

inline constexpr int32_t kHudEnergyX = 32;
inline constexpr int32_t kHudLivesX = 134;
inline constexpr int32_t kHudClipsX = 206;
inline constexpr int32_t kHudShotsX = 250;
inline constexpr int32_t kHudKeysX = 337;
inline constexpr int32_t kHudMarkPitch = 4;
inline constexpr int32_t kHudRowMarks = 8;    // lives and clips
inline constexpr int32_t kHudKeyMarks = 14;
inline constexpr int32_t kHudNoPlayerKeys = 20;
inline constexpr int32_t kAmmoPerClip = 50;
inline constexpr int32_t kCountDownDigitX = 8;
inline constexpr int32_t kCountDownDigitPitch = 14;
inline constexpr int32_t kCountDownDigitY = 8;
inline constexpr int32_t kCountDownCellWidth = 12;
inline constexpr int32_t kCountDownCellHeight = 32;
inline constexpr int32_t kCountDownMaxSeconds = 99;  // two digits

// What the HUD reads: sizes of its pictures (0 for an empty slot) and the
// player's counters.
struct HudInput {
  int32_t screenHeight = 0;
  int32_t barPicture = -1, goldPicture = -1, plusPicture = -1, countDownPicture = -1;
  int32_t barWidth = 0, barHeight = 0;
  int32_t goldWidth = 0, goldHeight = 0;
  bool hasPlayer = false;
  bool playerHasType = false;
  int32_t health = 0, maxHealth = 0;
  int32_t lives = 0, ammo = 0, keys = 0;
  bool countDown = false;  // the game mode is CountDown
  int32_t countDownMs = 0;
};

// One picture rectangle to draw: (left, top, right, bottom) of `picture` at (x, y).
struct HudQuad {
  int32_t picture = -1;
  int32_t x = 0, y = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool shaken = true;  // the bar itself keeps still
  bool operator==(const HudQuad&) const = default;
};

void LayOutHud(const HudInput& in, std::vector<HudQuad>& out);

// Reads the state through the context and draws the HUD (untinted).
void DrawHud(ScreenContext& context);
