/*
 * Builds the head-up display in two stages. DrawHud gathers the picture slots into a HudInput,
 * using -1 for a slot with no picture. It also gathers their sizes, the player unit's health and
 * the player counters. LayOutHud turns that input into HudQuad rectangles, clearing its output
 * first and reading nothing but its input. DrawHud then blits each quad, applying the shake flag.
 */
#include "frontend/hud.h"

#include <algorithm>

#include "core/variant.h"
#include "display/display.h"
#include "frontend/screen.h"
#include "frontend/screen_resources.h"
#include "world/game_context.h"
#include "world/level.h"
#include "world/player_stats.h"
#include "world/unit.h"

namespace {

// A row of `count` marks, 2 pixels wide; with a full row the last is the
// 4-pixel plus mark.
void MarkRow(const HudInput& in, int32_t top, int32_t x0, int32_t count, int32_t rowMax,
             std::vector<HudQuad>& out) {
  // Counts past rowMax are cut off: 11 spare lives draw 8 marks, the eighth being the plus.
  const int32_t n = std::min(count, rowMax);
  for (int32_t i = 0; i < n; ++i) {
    // The plus can only appear when n reaches rowMax, so a short row is all plain marks.
    const bool plus = i == rowMax - 1;
    const int32_t picture = plus ? in.plusPicture : in.goldPicture;
    // A missing picture skips that mark, but the others keep their places because x comes from i.
    if (picture < 0) continue;
    out.push_back(HudQuad{picture, x0 + kHudMarkPitch * i, top, 0, 0, plus ? 4 : 2, in.goldHeight, true});
  }
}

int32_t EnergyWidth(const HudInput& in) {
  int32_t width = in.goldWidth;
  // Without a unit type or a positive maximum, a living player gets the full bar width.
  if (in.playerHasType && in.maxHealth > 0 && width > 0) {
    // Example: goldWidth 64 and maxHealth 100 give 0.64 per point. Health 50 gives 32.1, so 32
    // pixels; health 100 gives 64.1, so 64. Health above the maximum is held at goldWidth. The 1e9
    // bound keeps the float-to-int cast in range.
    const float perPoint = static_cast<float>(in.goldWidth) / static_cast<float>(in.maxHealth);
    // The 0.1 keeps a full bar from losing its last pixel to rounding.
    const float scaled = perPoint * static_cast<float>(in.health) + 0.1f;
    width = scaled <= 0.0f ? 0 : std::min(static_cast<int32_t>(std::min(scaled, 1e9f)), in.goldWidth);
  }
  return in.health <= 0 ? 0 : width;  // no bar for a dead player
}

void CountDownDigit(const HudInput& in, int32_t digit, int32_t x, std::vector<HudQuad>& out) {
  // The countdown picture holds digits 0 to 9 as two rows of five 12x32 cells: digit 7 is at left
  // 24, top 32.
  const int32_t left = kCountDownCellWidth * (digit % 5);
  const int32_t top = digit < 5 ? 0 : kCountDownCellHeight;
  out.push_back(HudQuad{in.countDownPicture, x, kCountDownDigitY, left, top,
                        left + kCountDownCellWidth, top + kCountDownCellHeight, true});
}

}  // namespace

void LayOutHud(const HudInput& in, std::vector<HudQuad>& out) {
  out.clear();
  // The bar sits on the bottom edge, and every mark and tick shares its top.
  const int32_t top = in.screenHeight - in.barHeight;
  if (in.barPicture >= 0) out.push_back(HudQuad{in.barPicture, 0, top, 0, 0, in.barWidth, in.barHeight, false});
  if (in.hasPlayer && in.goldPicture >= 0) {
    const int32_t width = EnergyWidth(in);
    if (width > 0) out.push_back(HudQuad{in.goldPicture, kHudEnergyX, top, 0, 0, width, in.goldHeight, true});
  }
  // Lives count the current one, so only spare lives are marked: 3 lives give 2 marks.
  if (in.lives > 1) MarkRow(in, top, kHudLivesX, in.lives - 1, kHudRowMarks, out);
  if (in.hasPlayer && in.ammo != 0) {
    // Full clips only: 120 rounds give 2 clip marks.
    MarkRow(in, top, kHudClipsX, in.ammo / kAmmoPerClip, kHudRowMarks, out);
    // Leftover rounds show as 1-pixel ticks, one per two rounds and 2 pixels apart. 120 leaves 20
    // rounds, so 10 ticks; a single round gets 1 tick; 51 leaves 1, so none.
    const int32_t shots = in.ammo == 1 ? 1 : (in.ammo % kAmmoPerClip) / 2;
    for (int32_t i = 0; i < shots && in.goldPicture >= 0; ++i) {
      out.push_back(HudQuad{in.goldPicture, kHudShotsX + 2 * i, top, 0, 0, 1, in.goldHeight, true});
    }
  }
  // With no player unit, 20 keys are passed to a 14-mark row, which fills it and ends in the plus.
  MarkRow(in, top, kHudKeysX, in.hasPlayer ? in.keys : kHudNoPlayerKeys, kHudKeyMarks, out);
  if (in.countDown && in.countDownPicture >= 0) {
    // Deliberate: held at 99 seconds, as two digits show no more (a tens digit of 10 would draw a wrong cell).
    const int32_t seconds = std::clamp(in.countDownMs / 1000, 0, kCountDownMaxSeconds);
    CountDownDigit(in, seconds / 10, kCountDownDigitX, out);
    CountDownDigit(in, seconds % 10, kCountDownDigitX + kCountDownDigitPitch, out);
  }
}

void DrawHud(ScreenContext& context) {
  Display& display = context.display;
  ScreenResources& res = context.resources;
  PictureList& pictures = display.Pictures();
  auto slotOf = [&](PictureSlotId id) {
    const int32_t slot = res.Slot(id);
    // A slot whose picture is not loaded is reported as -1, which LayOutHud treats as absent.
    return pictures.Get(slot) != nullptr ? slot : -1;
  };
  HudInput in;
  in.screenHeight = display.GetHeight();
  in.barPicture = slotOf(kPicGameHud);
  in.goldPicture = slotOf(kPicHudGoldbar);
  in.plusPicture = slotOf(kPicHudPlus);
  in.countDownPicture = slotOf(kPicCountDown);
  if (const Picture* bar = pictures.Get(in.barPicture)) {
    in.barWidth = bar->Width();
    in.barHeight = bar->Height();
  }
  if (const Picture* gold = pictures.Get(in.goldPicture)) {
    in.goldWidth = gold->Width();
    in.goldHeight = gold->Height();
  }
  const Level& level = context.level;
  // Without a rules context, the stats of player 0 are read instead.
  const PlayerStats& player = context.rules != nullptr ? context.rules->Player() : GetPlayerStats(0);
  if (const Unit* unit = context.units.GetUnit(level.SpecialUnitSlot(SpecialUnit::Player))) {
    in.hasPlayer = true;
    in.health = unit->Stat(UnitStat::Health);
    if (unit->type != nullptr) {
      in.playerHasType = true;
      // The maximum is the type's default health stat, not a per-unit value.
      in.maxHealth = unit->type->defaultStats[static_cast<size_t>(UnitStat::Health)];
    }
  }
  in.lives = player.lives;
  in.ammo = player.ammo;
  in.keys = player.keys;
  in.countDown = level.gameMode == GameMode::CountDown;
  in.countDownMs = level.countdownTime;

  std::vector<HudQuad> quads;
  // The worst case is 58 quads: bar, energy, 8 lives, 8 clips, 24 ticks, 14 keys and 2 digits. So
  // 64 never reallocates.
  quads.reserve(64);
  LayOutHud(in, quads);
  for (const HudQuad& q : quads) {
    // The second program's blits all follow the shake, the bar's too.
    display.BlitClipped(q.x, q.y, q.left, q.top, q.right, q.bottom, q.picture, false,
                        q.shaken || kDirectDrawProgram);
  }
}
