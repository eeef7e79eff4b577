/*
 * Checks the HUD layout by filling a HudInput, calling LayOutHud into a vector of quads, and
 * sorting the output by picture and x position. Every case starts from Base() and changes only the
 * fields it tests. Row keeps the marks that fall in one x band, so the lives, clips, shots and
 * keys rows can each be counted and measured. The energy bar and the countdown digits are found by
 * their picture and x instead.
 */
#include <gtest/gtest.h>

#include <vector>

#include "frontend/hud.h"

namespace {

// Distinct picture slots, so each quad's role can be told from its picture alone.
constexpr int32_t kBar = 9, kGold = 3, kPlus = 4, kDigits = 20;

// A 300-high screen with a 30-high bar puts the bar's top at y 270, the value
// BarEnergyAndPlacement expects. Health is full and there is one life.
HudInput Base() {
  HudInput in;
  in.screenHeight = 300;
  in.barPicture = kBar;
  in.goldPicture = kGold;
  in.plusPicture = kPlus;
  in.countDownPicture = kDigits;
  in.barWidth = 400;
  in.barHeight = 30;
  in.goldWidth = 100;
  in.goldHeight = 6;
  in.hasPlayer = true;
  in.playerHasType = true;
  in.health = in.maxHealth = 200;
  in.lives = 1;
  return in;
}

// The marks of one row: x and width of every quad whose x lies in [from, to).
std::vector<std::pair<int32_t, int32_t>> Row(const std::vector<HudQuad>& quads, int32_t from, int32_t to) {
  std::vector<std::pair<int32_t, int32_t>> row;
  for (const HudQuad& q : quads) {
    // The bar, the digits and the energy quad are left out, so only counter marks remain.
    if (q.picture != kBar && q.picture != kDigits && q.x >= from && q.x < to && !(q.x == kHudEnergyX)) {
      row.push_back({q.x, q.right - q.left});
    }
  }
  return row;
}

// The input counters, the number of marks expected in each row, and whether a row's last mark is
// the 4-wide plus instead of a 2-wide mark.
struct CounterCase {
  int32_t lives, ammo, keys;
  int32_t lifeMarks, clipMarks, shotMarks, keyMarks;
  bool livesPlus, clipsPlus, keysPlus;
};

TEST(HudLayout, RowsOfMarksForATableOfCounters) {
  // Read from the rows: 1 life shows no mark and 9 lives show 8 marks ending in a plus. Ammo 51
  // gives one clip and no shots, 99 gives one clip and 24 shots, and 400 gives 8 clips ending in a
  // plus. 20 keys show 14 marks ending in a plus.
  const CounterCase cases[] = {
      {1, 0, 0, 0, 0, 0, 0, false, false, false},
      {9, 1, 14, 8, 0, 1, 14, true, false, true},
      {30, 50, 13, 8, 1, 0, 13, true, false, false},
      {2, 51, 20, 1, 1, 0, 14, false, false, true},
      {3, 99, 1, 2, 1, 24, 1, false, false, false},
      {8, 400, 0, 7, 8, 0, 0, false, true, false},
  };
  for (const CounterCase& c : cases) {
    HudInput in = Base();
    in.lives = c.lives;
    in.ammo = c.ammo;
    in.keys = c.keys;
    std::vector<HudQuad> quads;
    LayOutHud(in, quads);
    const auto lives = Row(quads, kHudLivesX, kHudClipsX);
    const auto clips = Row(quads, kHudClipsX, kHudShotsX);
    const auto shots = Row(quads, kHudShotsX, kHudKeysX);
    // The key row ends at 400, the bar's width.
    const auto keys = Row(quads, kHudKeysX, 400);
    SCOPED_TRACE(testing::Message() << "lives " << c.lives << " ammo " << c.ammo << " keys " << c.keys);
    EXPECT_EQ(static_cast<int32_t>(lives.size()), c.lifeMarks);
    EXPECT_EQ(static_cast<int32_t>(clips.size()), c.clipMarks);
    EXPECT_EQ(static_cast<int32_t>(shots.size()), c.shotMarks);
    EXPECT_EQ(static_cast<int32_t>(keys.size()), c.keyMarks);
    for (size_t i = 0; i < lives.size(); ++i) {
      // Life marks lie 4 pixels apart from kHudLivesX.
      EXPECT_EQ(lives[i].first, kHudLivesX + 4 * static_cast<int32_t>(i));
      EXPECT_EQ(lives[i].second, (c.livesPlus && i == 7) ? 4 : 2);
    }
    for (size_t i = 0; i < clips.size(); ++i) EXPECT_EQ(clips[i].second, (c.clipsPlus && i == 7) ? 4 : 2);
    for (size_t i = 0; i < shots.size(); ++i) {
      // Shot marks are 1 pixel wide and lie 2 pixels apart.
      EXPECT_EQ(shots[i].first, kHudShotsX + 2 * static_cast<int32_t>(i));
      EXPECT_EQ(shots[i].second, 1);
    }
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i].second, (c.keysPlus && i == 13) ? 4 : 2);
  }
}

TEST(HudLayout, BarEnergyAndPlacement) {
  std::vector<HudQuad> quads;
  HudInput in = Base();
  LayOutHud(in, quads);
  ASSERT_GE(quads.size(), 2u);
  // The bar keeps still; everything else shakes. All sit on the bar's top edge.
  EXPECT_EQ(quads[0], (HudQuad{kBar, 0, 270, 0, 0, 400, 30, false}));
  EXPECT_EQ(quads[1], (HudQuad{kGold, kHudEnergyX, 270, 0, 0, 100, 6, true}));  // full health: full width
  struct EnergyCase {
    int32_t health, maxHealth;
    bool hasType;
    int32_t width;  // -1: no bar
  };
  // The energy width scales 100 by health over maxHealth, so 100/200 gives 50 and 1/200 rounds to
  // 0. Health above the maximum stays at 100. A maxHealth of 0 or a player without a type shows
  // the full 100.
  for (const EnergyCase& e : {EnergyCase{100, 200, true, 50}, EnergyCase{1, 200, true, 0},
                              EnergyCase{0, 200, true, -1}, EnergyCase{-5, 200, true, -1},
                              EnergyCase{500, 200, true, 100}, EnergyCase{50, 0, true, 100},
                              EnergyCase{10, 200, false, 100}}) {
    in = Base();
    in.health = e.health;
    in.maxHealth = e.maxHealth;
    in.playerHasType = e.hasType;
    LayOutHud(in, quads);
    int32_t width = -1;
    for (const HudQuad& q : quads) {
      // The source rectangle starts at 0, so its right edge is the drawn width.
      if (q.picture == kGold && q.x == kHudEnergyX) width = q.right;
    }
    // A width of 0 means no energy quad at all, the same as -1.
    EXPECT_EQ(width, e.width <= 0 ? -1 : e.width) << e.health << "/" << e.maxHealth;
  }
}

TEST(HudLayout, WithoutAPlayerTheKeyRowIsFullAndNoEnergyOrAmmoShows) {
  HudInput in = Base();
  in.hasPlayer = false;
  in.ammo = 120;
  in.keys = 2;
  std::vector<HudQuad> quads;
  LayOutHud(in, quads);
  EXPECT_TRUE(Row(quads, kHudClipsX, kHudKeysX).empty());
  // Without a player the key row shows its full 14 marks, though keys is only 2.
  EXPECT_EQ(Row(quads, kHudKeysX, 400).size(), 14u);
  for (const HudQuad& q : quads) EXPECT_FALSE(q.picture == kGold && q.x == kHudEnergyX);
}

TEST(HudLayout, CountDownDigitsShowWholeSecondsUpToNinetyNine) {
  struct DigitCase {
    int32_t ms;
    int32_t tens, ones;
  };
  // The timer shows whole seconds only: 67999 ms shows 67, anything past 99 s shows 99, and a
  // negative time shows 00.
  for (const DigitCase& d : {DigitCase{9500, 0, 9}, DigitCase{0, 0, 0}, DigitCase{15000, 1, 5},
                             DigitCase{67999, 6, 7}, DigitCase{250000, 9, 9}, DigitCase{-400, 0, 0}}) {
    HudInput in = Base();
    in.countDown = true;
    in.countDownMs = d.ms;
    std::vector<HudQuad> quads;
    LayOutHud(in, quads);
    std::vector<HudQuad> digits;
    for (const HudQuad& q : quads) {
      if (q.picture == kDigits) digits.push_back(q);
    }
    ASSERT_EQ(digits.size(), 2u) << d.ms;
    auto cell = [](int32_t digit, int32_t x) {
      // The digit sheet has five 12x32 cells per row, digits 0–4 on top and 5–9 below. Digit 7,
      // for example, is at left 24 and top 32.
      const int32_t left = 12 * (digit % 5), top = digit < 5 ? 0 : 32;
      return HudQuad{kDigits, x, 8, left, top, left + 12, top + 32, true};
    };
    // Tens sit at x 8 and ones at x 22, both at y 8.
    EXPECT_EQ(digits[0], cell(d.tens, 8)) << d.ms;
    EXPECT_EQ(digits[1], cell(d.ones, 22)) << d.ms;
  }
  HudInput in = Base();
  // countDown stays false from Base(), so a set time alone must draw nothing.
  in.countDownMs = 5000;  // not in CountDown mode: no digits
  std::vector<HudQuad> quads;
  LayOutHud(in, quads);
  for (const HudQuad& q : quads) EXPECT_NE(q.picture, kDigits);
}

}  // namespace
