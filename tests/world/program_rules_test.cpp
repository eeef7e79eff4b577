// The world rules in which the two programs differ, run by both test
// programs: each case says what the main program and what the second
// program does.
#include <gtest/gtest.h>

#include <string>

#include "core/variant.h"
#include "rules_fixture.h"
#include "world/game_rules.h"
#include "world/level.h"
#include "world/object_type.h"
#include "world/script_runner.h"
#include "world/tools_and_weapons.h"

namespace {

using rules_test::RulesFixture;

constexpr bool kMain = !kDirectDrawProgram;

// The names each program's files are read with, and the values they give.
TEST(ProgramTables, NamesAndNumbers) {
  struct Case {
    const char* table;
    const char* name;
    int main;  // -1: not a name of that program
    int dd;
  } cases[] = {
      {"kind", "none", 0, 0},           {"kind", "explosion", 1, -1},   {"kind", "projectile", 2, 1},
      {"kind", "friendly", 3, 2},       {"kind", "door", 6, 5},         {"kind", "trigger", 8, 7},
      {"aitype", "hostage", 8, 8},      {"aitype", "barrel", 9, -1},    {"state", "firing", 27, 27},
      {"state", "inactive", 28, -1},    {"stat", "triggerable", 8, 8},  {"stat", "fireflash", 9, -1},
      {"stat", "inteligence", -1, 9},   {"word", "IFMODECOUNTDOWN", 11, 11}, {"word", "SETVAL", 12, -1},
      {"word", "ifval", 13, -1},
  };
  for (const Case& c : cases) {
    const int expected = kMain ? c.main : c.dd;
    const std::string table = c.table;
    int value = -1;
    if (table == "kind") {
      ObjectKind kind{};
      if (ObjectKindFromName(c.name, kind)) value = static_cast<int>(kind);
    } else if (table == "aitype") {
      AIType type{};
      if (AITypeFromName(c.name, type)) value = static_cast<int>(type);
    } else if (table == "state") {
      UnitState state{};
      if (UnitStateFromName(c.name, state)) value = static_cast<int>(state);
    } else if (table == "stat") {
      UnitStat stat{};
      if (UnitStatFromName(c.name, stat)) value = static_cast<int>(stat);
    } else {
      const ScriptCommand command = FindScriptCommand(c.name);
      if (command != ScriptCommand::Nothing) value = static_cast<int>(command);
    }
    EXPECT_EQ(value, expected) << c.table << " " << c.name;
  }
  EXPECT_EQ(kObjectKindCount, kMain ? 9 : 8);
  EXPECT_EQ(kUnitStateCount, kMain ? 29 : 28);
  EXPECT_EQ(kAITypeCount, kMain ? 10 : 9);
  // The same pairs collide in both programs, whatever the numbers.
  EXPECT_TRUE(KindsCanCollide(ObjectKind::Friendly, ObjectKind::Trigger));
  EXPECT_TRUE(KindsCanCollide(ObjectKind::Projectile, ObjectKind::Door));
  EXPECT_FALSE(KindsCanCollide(ObjectKind::Projectile, ObjectKind::Pickup));
  EXPECT_FALSE(KindsCanCollide(ObjectKind::Spawn, ObjectKind::Friendly));
  EXPECT_EQ(KindsCanCollide(ObjectKind::Trigger, static_cast<ObjectKind>(kObjectKindCount)), false);
}

class ProgramRulesTest : public RulesFixture {
 protected:
  bool Run(std::string_view line, int32_t unit = -1) { return ScriptRunner(*ctx_).Run(line, unit); }
};

// One file written for both programs: each reads its own keys and names.
TEST_F(ProgramRulesTest, ObjectTypeFileOfBothPrograms) {
  Data("both.uni",
       "BITMAP file=sprites.bmp tileheight=16 tilewidth=16\n"
       "OBJECTTYPE type=explosion aitype=barrel\n"
       "STATS health=20 fireflash=5 inteligence=7\n"
       "BLAST action=Hurt50\n"
       "ANIMATION state=idle numframes=1\nFRAME tile=0 time=10\n"
       "ANIMATION state=inactive numframes=1\nFRAME tile=1 time=30\n");
  const int32_t slot = Make("both.uni", 0, 0);
  ASSERT_NE(slot, -1);
  const ObjectType& type = *U(slot).type;
  EXPECT_EQ(type.kind, kMain ? ObjectKind::Explosion : ObjectKind::None);
  EXPECT_EQ(type.aiType, kMain ? AIType::Barrel : AIType::None);
  EXPECT_EQ(type.defaultStats[static_cast<size_t>(UnitStat::FireFlash)], kMain ? 5 : 7);
  EXPECT_EQ(type.blastAction, kMain ? Action::Hurt50 : Action::Nothing);
  EXPECT_EQ(type.CountAnimations(), kMain ? 2 : 1);
  // The second program takes "inactive" for an unknown state: its FRAME
  // went on filling the idle animation.
  EXPECT_EQ(type.GetAnimation(UnitState::Idle)->frames[0].time, kMain ? 10 : 30);
}

// SETVAL and IFVAL: the main program's store keeps nothing, so IFVAL ends
// the line; the second program does not know the words and runs on.
TEST_F(ProgramRulesTest, ValueWordsOfScripts) {
  const int32_t door = Make("door.uni", 32, 32);
  units_->GetUnit(door)->SetName("vault");
  Run("SETVAL Doors 9 IFVAL Doors 9 SETUNITSTATE vault open");
  EXPECT_EQ(U(door).state, kMain ? UnitState::Closed : UnitState::Opening);
}

// The action handling: the main program deals an action to the unit it is
// given; the second program's deals only the gives, always to the player.
TEST_F(ProgramRulesTest, ActionsOnOtherUnits) {
  const int32_t player = MakePlayer(100, 100);
  const int32_t alien = Make("alien.uni", 0, 0);
  U(player).Stat(UnitStat::Health) = 10;
  U(alien).Stat(UnitStat::Health) = 5;
  ScriptRunner runner(*ctx_);
  runner.ApplyAction(Action::Give1FirstAid, alien, -1);
  EXPECT_EQ(U(alien).Stat(UnitStat::Health), kMain ? 20 : 5);
  EXPECT_EQ(U(player).Stat(UnitStat::Health), kMain ? 10 : 100);
  runner.ApplyAction(Action::Hurt10, player, -1);
  EXPECT_EQ(U(player).Stat(UnitStat::Health), kMain ? 0 : 100) << "damage only through contacts there";
  // A contact deals damage the same way in both programs.
  ScriptRunner(*ctx_).ApplyContactAction(Action::Hurt10, alien, -1);
  EXPECT_EQ(U(alien).Stat(UnitStat::Health), kMain ? 10 : -5);
  EXPECT_EQ(U(alien).state, kMain ? UnitState::MoveLeft : UnitState::DieLeft);
  // A give without a player unit: the main program hands nothing over; the
  // second credits the first record all the same.
  level_->ClearSpecialUnits();
  const int32_t keys = P().keys;
  runner.ApplyAction(Action::Give1Key, -1, -1);
  EXPECT_EQ(P().keys - keys, kMain ? 0 : 1);
}

// Kills: chain kills come only from barrels, which the second program lacks;
// a destroyed door sounds a small blast there.
TEST_F(ProgramRulesTest, KillsAndBlasts) {
  Data("barrel.uni", "BITMAP file=sprites.bmp tileheight=16 tilewidth=16\n"
                     "OBJECTTYPE type=character aitype=barrel\nSTATS health=1 collideable=1\n"
                     "BLAST action=Hurt50\nANIMATION state=idle numframes=1\nFRAME tile=0 time=0\n");
  const int32_t barrel = Make("barrel.uni", 200, 100);
  const int32_t alien = Make("alien.uni", 0, 0);
  U(alien).state = UnitState::MoveLeft;
  ScriptRunner(*ctx_).ApplyContactAction(Action::Hurt50, alien, barrel);
  // A chain kill explodes the victim; a plain one plays its dying animation.
  EXPECT_EQ(U(alien).state, kMain ? UnitState::Dying : UnitState::DieLeft);

  const int32_t keyDoor = Make("keydoor.uni", 64, 32);
  services_.events.clear();
  ScriptRunner(*ctx_).ApplyContactAction(Action::Kill, keyDoor, -1);
  EXPECT_EQ(U(keyDoor).state, UnitState::Opening);
  EXPECT_EQ(services_.Saw("sound explodesmall.wav"), kDoorKillSound);
}

// Level files: the second program neither reads nor writes ACTION lines;
// both skip GAMMADATA.
TEST_F(ProgramRulesTest, LevelRecords) {
  Data("acted.lev",
       "ACTION action=\"SETGAMEMODE EndGame\"\nGAMMADATA red=1 green=2 blue=3\n"
       "MAPTILEBITMAP file=tiles.bmp tileheight=16 tilewidth=16\n"
       "MAPTILEDEFINE file=tiles.def\nMAPTILEDATA file=cells.map\n");
  SetActionRunner([this](std::string_view line, int32_t unit) { return Run(line, unit); });
  ASSERT_TRUE(level_->Load("data\\acted.lev")) << level_->LastError();
  EXPECT_EQ(level_->action, kMain ? "SETGAMEMODE EndGame" : "");
  EXPECT_EQ(level_->gameMode, kMain ? GameMode::EndGame : GameMode::Normal);
  level_->action = "SETGAMEMODE Boss";
  ASSERT_TRUE(level_->Save("data\\again.lev", false));
  const std::string text = ReadText(root_ / "data" / "again.lev");
  EXPECT_EQ(text.find("ACTION") != std::string::npos, kHasLevelActionRecords);
}

// WEAPON records: the second program has no "pitchvary" key.
TEST_F(ProgramRulesTest, WeaponPitchVaryKey) {
  Data("pitch.wep", "WEAPONS total=1\n"
                    "WEAPON name=Blaster projectile=shot.uni firesound=fire.wav firetime=100 repeattime=200 "
                    "pitchvary=true\n");
  ToolsAndWeapons table;
  ASSERT_TRUE(table.Load("pitch.wep")) << table.LastError();
  ASSERT_NE(table.GetWeapon(0), nullptr);
  EXPECT_EQ(table.GetWeapon(0)->pitchVary, kWeaponPitchVaryKey);
}

}  // namespace
