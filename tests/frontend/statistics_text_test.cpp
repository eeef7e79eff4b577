// The terminal's statistics page and its energy words.
#include <gtest/gtest.h>

#include <string>

#include "core/data_files.h"
#include "frontend/terminal_screen.h"
#include "support/scratch_dir.h"
#include "world/level.h"
#include "world/object_type.h"
#include "world/player_stats.h"
#include "world/tools_and_weapons.h"
#include "world/unit.h"

namespace {

// The cases mark where each energy word starts and ends: up to a quarter of the maximum is
// "terrible", up to half is "bad", below three quarters is "good", and from three quarters up is
// "excellent", with values out of range clamped to the end words. With a maximum of 10 the
// quarters fall at 2, 5 and 6, so 6 is already "excellent".
TEST(StatisticsText, EnergyWordsByQuartersOfTheDefaultHealth) {
  struct Case {
    int32_t health;
    int32_t maximum;
    const char* word;
  };
  const Case cases[] = {
      {25, 100, "terrible"}, {26, 100, "bad"},       {50, 100, "bad"},      {51, 100, "good"},
      {74, 100, "good"},     {75, 100, "excellent"}, {200, 100, "excellent"}, {-3, 100, "terrible"},
      // Quarter 2, half 5, three quarters 6: never "good".
      {2, 10, "terrible"},   {3, 10, "bad"},         {5, 10, "bad"},        {6, 10, "excellent"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EnergyWord(c.health, c.maximum), c.word) << c.health << " of " << c.maximum;
  }
}

// Builds a three-weapon table in the scratch data directory and a player whose stats appear in
// both golden texts.
class StatisticsTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteText(scratch_.Path() / "data" / "toolsandweapons.wep",
              "WEAPONS total=3\n"
              "WEAPON name=Pistol cost=0\n"
              "WEAPON name=SixteenCharsLong cost=10\n"
              "WEAPON name=AVeryLongWeaponNameIndeed cost=20\n"
              "TOOLS total=1\nTOOL name=Medkit cost=100\n");
    ASSERT_TRUE(table_.Load("toolsandweapons.wep"));
    // Each entry pairs with a table row in order, so Pistol and the long name read "yes" and
    // SixteenCharsLong reads "no".
    player_.ownedWeapons = {1, 0, 1};
    player_.kills = 7;
    player_.shots = 30;
    // A negative count is printed as it stands, as "-2 doors".
    player_.doors = -2;
    player_.money = 450;
    player_.ammo = 3;
    // Index 2 names AVeryLongWeaponNameIndeed, the current-weapon line of the expected text.
    player_.currentWeapon = 2;
  }

  ScratchDir scratch_{"data"};
  ScopedGlobal<DataFiles> files_;
  ToolsAndWeapons table_;
  PlayerStats player_;
  Level level_;
  UnitManager units_;
};

TEST_F(StatisticsTextTest, GoldenTextWithAndWithoutAPlayerUnit) {
  const std::string weapons =
      "weapons available:\r"
      "    Pistol..........   yes\r"
      "    SixteenCharsLong   no\r"
      "    AVeryLongWeaponNameIndeed   yes\r";
  auto expected = [&](const char* money, const char* ammo, const char* energy) {
    return std::string("           halcor statistics     \r") + std::string(31, ' ') + "\r" +
           "     player score:    35 pts\r"
           "    aliens killed:    7 aliens\r"
           "      shots fired:    30 bullets\r"
           "     doors opened:    -2 doors\r"
           "     credit limit:    " + money + " cr\r"
           "       ammo packs:    " + ammo + " clip\r"
           "     energy state:    " + energy + "\r"
           "   current weapon:    AVeryLongWeaponNameIndeed\r" + weapons;
  };
  // The level has no player unit yet, so credits and ammo print as 0 even though the stats hold
  // 450 and 3.
  EXPECT_EQ(BuildStatisticsText(player_, &table_, level_, units_), expected("0", "0", "good"))
      << "no player unit: no credits, no ammo, good";

  ASSERT_TRUE(units_.AllocUnit(5));
  level_.specialUnits[static_cast<size_t>(SpecialUnit::Player)] = 5;
  // Slot 5 now counts as the player, so the stats' money and ammo show, but the energy word stays
  // "good" without a type.
  EXPECT_EQ(BuildStatisticsText(player_, &table_, level_, units_), expected("450", "3", "good"))
      << "a player unit without an object type";

  ObjectType type;
  type.defaultStats[static_cast<size_t>(UnitStat::Health)] = 100;
  Unit* unit = units_.GetUnit(5);
  unit->type = &type;
  unit->Stat(UnitStat::Health) = 20;
  // 20 of the type's default 100 is at most a quarter, hence "terrible".
  EXPECT_EQ(BuildStatisticsText(player_, &table_, level_, units_), expected("450", "3", "terrible"));
  unit->type = nullptr;  // the type is this test's, not the manager's
}

// Thirty weapons give text over 1024 characters, all of which must be kept; Weapon29 still shows
// at the end, padded with 8 dots.
TEST_F(StatisticsTextTest, ALongWeaponTableIsBuiltWhole) {
  std::string wep = "WEAPONS total=30\n";
  for (int i = 0; i < 30; ++i) wep += "WEAPON name=Weapon" + std::to_string(i) + " cost=1\n";
  wep += "TOOLS total=1\nTOOL name=Medkit cost=100\n";
  WriteText(scratch_.Path() / "data" / "long.wep", wep);
  ToolsAndWeapons table;
  ASSERT_TRUE(table.Load("long.wep"));
  player_.ownedWeapons.assign(30, 0);
  player_.currentWeapon = 99;  // outside the table
  const std::string text = BuildStatisticsText(player_, &table, level_, units_);
  EXPECT_GT(text.size(), 1024u);
  EXPECT_NE(text.find("   current weapon:    none\r"), std::string::npos);
  EXPECT_NE(text.find("    Weapon29........   no\r"), std::string::npos);
}

}  // namespace
