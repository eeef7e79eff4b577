#include <gtest/gtest.h>

#include <vector>

#include "world/player_stats.h"
#include "world/tools_and_weapons.h"
#include "world_fixture.h"

namespace {

using world_test::WorldFixture;

class WeaponTableTest : public WorldFixture {};

TEST_F(WeaponTableTest, TableFiles) {
  struct Case {
    const char* text;
    const char* why;  // what LastError() holds; null when the table is taken
  } cases[] = {
      {"WEAPONS total=2\nWEAPON name=A\nWEAPON name=B\nWEAPON name=C\n", "WEAPON outside the table"},
      {"WEAPONS total=2\nWEAPON name=A\n", nullptr},
      {"WEAPONS total=1\nWEAPON name=A\nWEAPONS total=1\n", "table given twice"},
      {"WEAPONS total=0\n", "total out of range"},
      {"WEAPONS total=129\n", "total out of range"},
      {"WEAPON name=A\n", "WEAPON outside the table"},
      {"TOOLS total=1\nTOOL name=T\n", "no weapons"},
      {"", "no weapons"},
      {"WEAPONS total=1\nWEAPON name=\"Big gun\"\n", "cannot be a save key"},
      {"WEAPONS total=1\nWEAPON name=Ammo\n", "cannot be a save key"},  // a PLAYERSTATS key
      {"WEAPONS total=1\nWEAPON name=player\n", "cannot be a save key"},
      {"WEAPONS total=2\nWEAPON name=Gun\nWEAPON name=GUN\n", "given twice"},
      {"WEAPONS total=1\nWEAPON name=Gun\nTOOLS total=1\nTOOL name=T\nTOOL name=U\n", "TOOL outside the table"},
  };
  for (const Case& c : cases) {
    Data("t.wep", "WEAPONS total=1\nWEAPON name=Old repeattime=7\n");
    ToolsAndWeapons table;
    ASSERT_TRUE(table.Load("t.wep"));
    Data("t.wep", c.text);
    EXPECT_EQ(table.Load("t.wep"), c.why == nullptr) << c.text;
    if (c.why != nullptr) {
      EXPECT_NE(table.LastError().find(c.why), std::string::npos) << c.text << ": " << table.LastError();
      EXPECT_EQ(table.GetWeapon(0)->name, "Old") << "a refused table keeps the old one";
    } else {
      EXPECT_EQ(table.LastError(), "") << c.text;
    }
  }
  ToolsAndWeapons missing;
  EXPECT_FALSE(missing.Load("nosuch.wep"));
  EXPECT_EQ(missing.LastError(), "\"data\\nosuch.wep\" cannot be found");
  WriteWeapons();
  ToolsAndWeapons table;
  ASSERT_TRUE(table.Load("toolsandweapons.wep"));
  ASSERT_EQ(table.WeaponCount(), 2);
  const Weapon& blaster = *table.GetWeapon(0);
  EXPECT_EQ(blaster.description, "A plain gun");
  EXPECT_TRUE(blaster.nozzelFlash);
  EXPECT_FALSE(blaster.pitchVary);
  EXPECT_EQ(table.GetWeapon(1)->projectile, "") << "a key the record lacks starts empty";
  EXPECT_EQ(table.GetTool(0)->cost, 100);
}

// Cycling steps at most n times from the current weapon, wrapping at both
// ends, and stops at the first owned one; with none owned the current stays.
TEST_F(WeaponTableTest, NextOwnedWeaponSteps) {
  Data("t.wep", "WEAPONS total=5\nWEAPON name=A\nWEAPON name=B\nWEAPON name=C\nWEAPON name=D\n"
                "WEAPON name=E\n");
  ToolsAndWeapons table;
  ASSERT_TRUE(table.Load("t.wep"));
  struct Case {
    std::vector<int32_t> owned;
    int32_t current;
    bool backwards;
    int32_t expected;
  } cases[] = {
      {{1, 0, 0, 1, 0}, 3, false, 0},  // forwards past the end wraps to 0
      {{1, 0, 0, 1, 0}, 0, true, 3},   // backwards past 0 wraps to the end
      {{1, 0, 0, 1, 0}, 0, false, 3},  // skips the weapons not owned
      {{0, 1, 1, 0, 0}, 1, false, 2},  // the next one, not the last
      {{0, 1, 1, 0, 0}, 2, true, 1},
      {{0, 0, 0, 0, 1}, 0, true, 4},
      {{0, 0, 1, 0, 0}, 2, false, 2},  // the only one owned: found again after n steps
      {{0, 0, 1, 0, 0}, 2, true, 2},
      {{0, 0, 0, 0, 0}, 3, false, 3},  // none owned: unchanged
      {{0, 0, 0, 0, 0}, 3, true, 3},
      {{2, 0, 0, 0, 7}, 0, false, 4},  // any non-zero flag counts as owned
  };
  for (const Case& c : cases) {
    int32_t current = c.current;
    table.NextOwnedWeapon(c.owned, current, c.backwards);
    EXPECT_EQ(current, c.expected) << "from " << c.current << (c.backwards ? " backwards" : " forwards");
  }
  // Without a table there is nothing to step through.
  const ToolsAndWeapons empty;
  int32_t current = 3;
  empty.NextOwnedWeapon(std::vector<int32_t>{1, 1, 1, 1, 1}, current, false);
  EXPECT_EQ(current, 3);
}

TEST_F(WeaponTableTest, CyclingAndFireRhythm) {
  Data("t.wep", "WEAPONS total=4\nWEAPON name=A repeattime=200 firetime=100\nWEAPON name=B\n"
                "WEAPON name=C\nWEAPON name=D\n");
  ToolsAndWeapons table;
  ASSERT_TRUE(table.Load("t.wep"));
  const std::vector<int32_t> owned = {1, 0, 0, 1};
  int32_t current = 3;
  table.NextOwnedWeapon(owned, current, false);
  EXPECT_EQ(current, 0);
  table.NextOwnedWeapon(owned, current, true);
  EXPECT_EQ(current, 3);
  const std::vector<int32_t> none = {0, 0, 0, 0};
  table.NextOwnedWeapon(none, current, false);
  EXPECT_EQ(current, 3);

  PlayerStatsPair stats;
  AllocPlayerWeapons(stats, table);
  PlayerStats& p = stats[0];
  EXPECT_EQ(p.fireTimer, 200);
  EXPECT_TRUE(p.OwnsWeapon(0));
  EXPECT_FALSE(p.OwnsWeapon(1));
  std::vector<int> shots;
  for (int t = 20; t <= 1000; t += 20) {
    if (table.StepFire(0, p.hasFired, p.isFiring, p.fireTimer, true, true, 20)) shots.push_back(t);
  }
  // The first press fires at once, then every repeat + fire time.
  ASSERT_GE(shots.size(), 3u);
  EXPECT_EQ(shots[0], 20);
  EXPECT_EQ(shots[1] - shots[0], 300);
  EXPECT_EQ(shots[2] - shots[1], 300);
  // Let go a while, and the next press fires at once again.
  for (int t = 0; t < 400; t += 20) table.StepFire(0, p.hasFired, p.isFiring, p.fireTimer, false, true, 20);
  EXPECT_TRUE(table.StepFire(0, p.hasFired, p.isFiring, p.fireTimer, true, true, 20));
  EXPECT_EQ(p.hasFired, 1);
  int32_t hasFired = 1, isFiring = 0, timer = 500;
  EXPECT_TRUE(table.StepFire(0, hasFired, isFiring, timer, true, false, 20));
  EXPECT_EQ(hasFired, 0) << "released without ammunition";
  EXPECT_FALSE(table.StepFire(9, hasFired, isFiring, timer, true, true, 20)) << "no such weapon";
}

// Fire and repeat times are held to 0 and up, and a weapon of any such times
// held down for a long fight keeps its timer a sound int: a negative time
// would grow the timer by itself at each shot.
TEST_F(WeaponTableTest, HostileFireTimesAreHeldToTimesThatCanPass) {
  struct Case {
    const char* times;
    int32_t fireTime, repeatTime;
  };
  const Case cases[] = {
      {"firetime=-2147483648 repeattime=200", 0, 200},
      {"firetime=100 repeattime=-2147483648", 100, 0},
      {"firetime=-1 repeattime=-1", 0, 0},
      {"firetime=2147483647 repeattime=99999999999999999999", kMaxFileMagnitude, kMaxFileMagnitude},
      {"firetime=0 repeattime=0", 0, 0},
  };
  for (const Case& c : cases) {
    Data("t.wep", std::string("WEAPONS total=1\nWEAPON name=A ") + c.times + "\n");
    ToolsAndWeapons table;
    ASSERT_TRUE(table.Load("t.wep")) << c.times;
    EXPECT_EQ(table.GetWeapon(0)->fireTime, c.fireTime) << c.times;
    EXPECT_EQ(table.GetWeapon(0)->repeatTime, c.repeatTime) << c.times;
    PlayerStatsPair stats;
    AllocPlayerWeapons(stats, table);
    PlayerStats& p = stats[0];
    for (int step = 0; step < 5000; ++step) table.StepFire(0, p.hasFired, p.isFiring, p.fireTimer, true, true, 20);
  }
  // Times shorter than a step leave part of each step on the timer: from the
  // largest timer a save gives, a whole run of such steps keeps firing.
  Data("t.wep", "WEAPONS total=1\nWEAPON name=A firetime=0 repeattime=0\n");
  ToolsAndWeapons table;
  ASSERT_TRUE(table.Load("t.wep"));
  int32_t hasFired = 0, isFiring = 0, timer = kMaxFileMagnitude, shots = 0;
  constexpr int32_t kSteps = 60000000;  // 1.2e9 ms on top of the save's timer pass the int range
  for (int32_t step = 0; step < kSteps; ++step) shots += table.StepFire(0, hasFired, isFiring, timer, true, true, 20);
  EXPECT_EQ(shots, kSteps / 2) << "a shot every other step";
}

TEST(Weapons, SaveKeys) {
  EXPECT_TRUE(IsUsableWeaponKey("Blaster"));
  EXPECT_TRUE(IsUsableWeaponKey("Mk2-Gun"));
  EXPECT_FALSE(IsUsableWeaponKey(""));
  EXPECT_FALSE(IsUsableWeaponKey("_gun"));
  EXPECT_FALSE(IsUsableWeaponKey("a=b"));
  EXPECT_FALSE(IsUsableWeaponKey("currentweapon"));
}

}  // namespace
