/*
 * Tests the script layer and the rules it reaches. The first tests cover the tokenizer that splits
 * a line, the random helpers and the case-blind command lookup. Over RulesFixture, whole lines
 * then run through ScriptRunner against a live context. Because IF tests and some commands end a
 * line, most cases put a visible SETGAMEMODE after the word under test and read the mode back.
 * Contact actions go through ApplyContactAction and are judged by the stats they change and the
 * events RecordingServices kept. Some expectations branch on kHasScriptValueWords and
 * kActionsGiveOnlyToPlayer where the rules differ.
 */
#include <gtest/gtest.h>

#include "rules_fixture.h"
#include "world/game_rules.h"
#include "world/random_int.h"
#include "world/script_runner.h"
#include "world/tokenizer.h"

namespace {

using rules_test::RulesFixture;

TEST(TokenizerTest, SplitsWords) {
  Tokenizer t;
  EXPECT_FALSE(t.NextToken()) << "no text";
  // A space splits words and '\r' is only dropped: "a  bc\rd" gives "a", the empty word between
  // the two spaces, and "bcd", with 2 separators counted.
  t.SetText("a  bc\rd", ' ', '\r');
  EXPECT_EQ(t.CountSeparators(), 2);
  std::vector<std::string> words;
  while (t.NextToken()) words.push_back(t.Token());
  EXPECT_EQ(words, (std::vector<std::string>{"a", "", "bcd"}));
  // A word of kTokenCapacity characters fails and leaves Token empty; one character shorter reads.
  const std::string longWord(Tokenizer::kTokenCapacity, 'x');
  t.SetText(longWord + " next", ' ');
  EXPECT_FALSE(t.NextToken()) << "a word reaching 256 characters";
  EXPECT_TRUE(t.Token().empty());
  t.SetText(longWord.substr(1), ' ');
  EXPECT_TRUE(t.NextToken());
}

// Each of these counts gives 0 rather than a draw, and so do the zero and negative limits tried on
// RandomBelow.
TEST(RandomIntTest, DegenerateCountsGiveZero) {
  for (uint32_t n : {0u, 1u, 0x40000000u, 0x80000000u, 0xffffffffu}) EXPECT_EQ(RandomInt(n), 0) << n;
  for (int32_t n : {0, -1, -100000}) EXPECT_EQ(RandomBelow(n), 0) << n;
  for (int i = 0; i < 100; ++i) {
    const int32_t r = RandomBelow(7);
    EXPECT_TRUE(r >= 0 && r < 7);
  }
}

// Lookup ignores case; a word it lacks, or an empty one, maps to Nothing.
TEST(ScriptCommandTest, WordsIgnoreCase) {
  EXPECT_EQ(FindScriptCommand("setgamemode"), ScriptCommand::SetGameMode);
  EXPECT_EQ(FindScriptCommand("IfVal"), kHasScriptValueWords ? ScriptCommand::IfVal : ScriptCommand::Nothing);
  EXPECT_EQ(FindScriptCommand("JUMP"), ScriptCommand::Nothing);
  EXPECT_EQ(FindScriptCommand(""), ScriptCommand::Nothing);
}

class ScriptTest : public RulesFixture {
 protected:
  // A new runner for each line, so only the context carries anything from one line to the next.
  bool Run(std::string_view line, int32_t unit = -1) { return ScriptRunner(*ctx_).Run(line, unit); }
  // As a contact deals it: the same as ApplyAction in the main program; the
  // second program's action handling has no damage of its own.
  void Apply(Action action, int32_t unit, int32_t attacker = -1) {
    ScriptRunner(*ctx_).ApplyContactAction(action, unit, attacker);
  }
};

// Only an empty line is false; two spaces make a line of empty words.
TEST_F(ScriptTest, EmptyLineIsFalseEverythingElseTrue) {
  EXPECT_FALSE(Run(""));
  EXPECT_TRUE(Run("  "));
  EXPECT_TRUE(Run("IFVAL x 1 SETGAMEMODE Boss"));
  // IFVAL always ends the line; the second program does not know the word.
  EXPECT_EQ(level_->gameMode, kHasScriptValueWords ? GameMode::Normal : GameMode::Boss);
}

TEST_F(ScriptTest, LoadNextLevelOnlyWhenNoEggIsLeft) {
  // The egg is alive, so IFNOEGGS ends the first line and nothing loads.
  const int32_t egg = Make("egg.uni", 64, 64);
  world_->Get().SetLevelFileName("data\\rules.lev");
  const std::string line = "IFNOEGGS LOADNEXTLEVEL next.lev";
  EXPECT_TRUE(Run(line));
  EXPECT_EQ(services_.screen, ScreenId::InGame);
  EXPECT_EQ(world_->Get().LevelFileName(), "data\\rules.lev");
  // With the egg at health 0 the test passes: the name is taken under data\, the screen turns to
  // Story, the level is unloaded and reset, and the SETGAMEMODE after the load never runs.
  U(egg).Stat(UnitStat::Health) = 0;
  level_->countdownTime = 777;
  EXPECT_TRUE(Run(line + " SETGAMEMODE Boss"));
  EXPECT_EQ(services_.screen, ScreenId::Story);
  EXPECT_EQ(world_->Get().LevelFileName(), "data\\next.lev");
  EXPECT_FALSE(world_->Get().levelLoaded);
  EXPECT_EQ(level_->countdownTime, 0) << "the level was reset";
  EXPECT_EQ(level_->gameMode, GameMode::Normal) << "the line ends after the load";
}

TEST_F(ScriptTest, LoadNextLevelRefusesNamesOutsideData) {
  const std::string tooLong(kLevelFileNameCapacity, 'a');
  // Parent steps, absolute paths, a drive prefix and a name of kLevelFileNameCapacity characters
  // are each refused: the line ends with no event, and the old file name stays.
  for (const std::string& name : std::vector<std::string>{"..\\main.lev", "x\\..\\..\\y.lev", "\\abs.lev", "/abs.lev", "c:evil.lev", tooLong}) {
    world_->Get().SetLevelFileName("data\\rules.lev");
    services_.events.clear();
    EXPECT_TRUE(Run("LOADNEXTLEVEL " + name + " SETGAMEMODE Boss")) << name;
    EXPECT_EQ(world_->Get().LevelFileName(), "data\\rules.lev") << name;
    EXPECT_TRUE(services_.events.empty()) << name;
    EXPECT_EQ(level_->gameMode, GameMode::Normal) << name << ": the line ends";
  }
  std::string path;
  EXPECT_TRUE(MakeNextLevelPath("levels\\two.lev", path));
  EXPECT_EQ(path, "data\\levels\\two.lev");
}

TEST_F(ScriptTest, GameModeWords) {
  // countdownRedFade is 1, so the countdown brings the red fade, and the events must come in
  // exactly this order.
  level_->countdownTime = 0;
  level_->countdownRedFade = 1;
  EXPECT_TRUE(Run("setgamemode countdown"));
  EXPECT_EQ(level_->gameMode, GameMode::CountDown);
  EXPECT_EQ(services_.events,
            (std::vector<std::string>{"fade 0 3", "fade 2000 4", "music data\\sound\\endlev.xm", "musicloop -1",
                                      "stoploop 0", "loop siren.wav 1", "sound vocdestruction.wav"}));
  EXPECT_EQ(level_->countdownTime, 5) << "milliseconds, so Destruction comes at once";
  services_.events.clear();
  EXPECT_TRUE(Run("SETGAMEMODE Boss"));
  EXPECT_EQ(level_->gameMode, GameMode::CountDown) << "no boss fight during the countdown";
  EXPECT_TRUE(services_.events.empty());
  EXPECT_TRUE(Run("setgamemode countdown"));
  EXPECT_TRUE(services_.events.empty()) << "the mode it is in already starts nothing again";
  // A 20 ms step passes the 5 ms left, so the mode turns to Destruction, which stops the music,
  // fades, shakes and starts an 8000 ms explosion.
  UpdateGameMode(*ctx_, 20);
  EXPECT_EQ(level_->gameMode, GameMode::Destruction);
  EXPECT_TRUE(services_.Saw("stopmusic"));
  EXPECT_TRUE(services_.Saw("fade 6000 2"));
  EXPECT_TRUE(services_.Saw("shake 10 8000 50"));
  EXPECT_EQ(level_->explosionTime, 8000);
  EXPECT_EQ(level_->explosionRight, 400) << "the whole screen";

  // A level without the red fade counts down in its own colours.
  level_->gameMode = GameMode::Normal;
  level_->countdownRedFade = 0;
  services_.events.clear();
  EXPECT_TRUE(Run("setgamemode countdown"));
  EXPECT_TRUE(services_.Saw("fade 0 3"));
  EXPECT_FALSE(services_.Saw("fade 2000 4"));
}

TEST_F(ScriptTest, BossModeGivesTheBossAnAISlot) {
  // The alien's AI slot must go when the mode changes, and the boss gets a Dormant one.
  const int32_t alien = Make("alien.uni", 100, 100);
  const int32_t boss = Make("alien.uni", 200, 100);
  ai_->AddUnit(alien);
  level_->specialUnits[static_cast<size_t>(SpecialUnit::Boss)] = boss;
  EXPECT_TRUE(Run("NOTHING  SETGAMEMODE Boss"));
  EXPECT_EQ(level_->gameMode, GameMode::Boss);
  EXPECT_EQ(ai_->FindSlot(alien), nullptr) << "slots cleared";
  ASSERT_NE(ai_->FindSlot(boss), nullptr);
  EXPECT_EQ(ai_->FindSlot(boss)->aiHighState, AIHighState::Dormant);
  EXPECT_TRUE(services_.Saw("music data\\sound\\endlev.xm"));
  EXPECT_TRUE(services_.Saw("musicloop -1")) << "the boss song repeats for ever";
  // The boss still lives, so IFNOBOSS ends the line and the mode stays Boss.
  EXPECT_TRUE(Run("IFNOBOSS SETGAMEMODE EndGame"));
  EXPECT_EQ(level_->gameMode, GameMode::Boss);
  EXPECT_TRUE(Run("SETGAMEMODE"));
  EXPECT_EQ(level_->gameMode, GameMode::Boss) << "a missing mode word changes nothing";
}

TEST_F(ScriptTest, SetUnitStateOnUnitsAndDoors) {
  const int32_t door = Make("door.uni", 160, 32);
  U(door).SetName("Gate");
  const int32_t alien = Make("alien.uni", 32, 32);
  U(alien).SetName("Bob");
  U(alien).currentFrame = 1;
  EXPECT_TRUE(Run("SETUNITSTATE Gate opening SETUNITSTATE Bob moveup"));
  EXPECT_EQ(U(door).state, UnitState::Closed);
  EXPECT_EQ(U(alien).state, UnitState::MoveLeft) << "the line ended at the door's bad state";
  // open moves the door to Opening and clears its layer-2 cell at column 10, row 2 (160 / 16, 32 /
  // 16); Bob moves to moveup and his frame goes back to 0.
  EXPECT_TRUE(Run("SETUNITSTATE Gate open SETUNITSTATE Bob moveup SETUNITSTATE Nobody idle SETUNITSTATE Bob idle"));
  EXPECT_EQ(U(door).state, UnitState::Opening);
  EXPECT_EQ(GameMap().GetCellLayer(2, 10, 2), 0);
  EXPECT_EQ(U(alien).state, UnitState::MoveUp);
  EXPECT_EQ(U(alien).currentFrame, 0);
  // A bad state word for Bob leaves him as he was.
  EXPECT_TRUE(Run("SETUNITSTATE Bob bogus SETUNITSTATE Bob idle"));
  EXPECT_EQ(U(alien).state, UnitState::MoveUp);
}

TEST_F(ScriptTest, ExplosionShakesAndExplodesAtTheUnit) {
  const int32_t alien = Make("alien.uni", 40.7f, 50.2f);
  // Without a unit the line only shakes; with one it shakes again and places the explosion at the
  // unit's truncated position, 40.7 to 40 and 50.2 to 50.
  EXPECT_TRUE(Run("EXPLOSION", -1));
  EXPECT_EQ(level_->explosionTime, 0) << "a trigger's line only shakes";
  EXPECT_TRUE(Run("EXPLOSION", alien));
  EXPECT_EQ(services_.Count("shake 5 1000 50"), 2);
  EXPECT_EQ(level_->explosionLeft, 40);
  EXPECT_EQ(level_->explosionTop, 50);
  EXPECT_EQ(level_->explosionRight, 16);
  EXPECT_EQ(level_->explosionRate, 100);
}

TEST_F(ScriptTest, TestsEndTheLine) {
  struct Case {
    const char* test;
    bool passes;
  } cases[] = {{"IFNODOMES", true},  {"IFNOHOSTAGES", false}, {"IFBLUEPASS", false},
               {"IFMODENORMAL", true}, {"IFMODECOUNTDOWN", false}, {"IFNOBOSS", true}};
  // A living hostage makes IFNOHOSTAGES fail, and holding no blue pass yet makes IFBLUEPASS fail.
  U(Make("hostage.uni", 0, 0)).Stat(UnitStat::Health) = 5;
  for (const Case& c : cases) {
    level_->gameMode = GameMode::Normal;
    Run(std::string(c.test) + " SETGAMEMODE EndGame");
    EXPECT_EQ(level_->gameMode == GameMode::EndGame, c.passes) << c.test;
  }
  level_->gameMode = GameMode::Normal;
  // With one pass the same test lets the line go on.
  P().passes = 1;
  Run("IFBLUEPASS SETGAMEMODE EndGame");
  EXPECT_EQ(level_->gameMode, GameMode::EndGame);
}

TEST_F(ScriptTest, GiveActions) {
  const int32_t player = MakePlayer(32, 32);
  struct Case {
    Action action;
    // Member pointer to the stat the action raises, so one loop checks every give by its
    // difference.
    int32_t PlayerStats::*counter;
    int32_t gain;
    const char* sound;
  } cases[] = {
      {Action::GiveScanner, &PlayerStats::hasScanner, 1, "sound compstart.wav"},
      {Action::Give1Key, &PlayerStats::keys, 1, "sound key.wav"},
      {Action::Give10Keys, &PlayerStats::keys, 10, "sound key.wav"},
      {Action::Give1AmmoClip, &PlayerStats::ammo, 50, "sound ammo.wav"},
      {Action::Give10000Credits, &PlayerStats::money, 10000, "sound money.wav"},
      {Action::Give1000Credits, &PlayerStats::money, 1000, "sound money.wav"},
      {Action::Give100Credits, &PlayerStats::money, 100, "sound money.wav"},
      {Action::Give1Life, &PlayerStats::lives, 1, "sound life.wav"},
      {Action::GiveBluePass, &PlayerStats::passes, 1, nullptr},
  };
  for (const Case& c : cases) {
    services_.events.clear();
    const int32_t before = P().*c.counter;
    Apply(c.action, player);
    EXPECT_EQ(P().*c.counter - before, c.gain) << ActionName(c.action);
    if (c.sound != nullptr) {
      EXPECT_EQ(services_.events, std::vector<std::string>{c.sound}) << ActionName(c.action);
    } else {
      EXPECT_TRUE(services_.events.empty());
    }
  }
  // Nothing and an action number with no case change no stat: keys stay at 11, the 1 and 10 given
  // above.
  Apply(Action::Nothing, player);
  Apply(static_cast<Action>(18), player);
  EXPECT_EQ(P().keys, 11);
  if (kActionsGiveOnlyToPlayer) return;  // there every give goes to the player (a table of its own)
  const int32_t ammo = P().ammo;
  Apply(Action::Give1AmmoClip, 300);  // an empty slot has no type
  EXPECT_EQ(P().ammo, ammo);
  Apply(Action::Give1Key, -1);
  EXPECT_EQ(P().keys, 11);
}

TEST_F(ScriptTest, FirstAidWarningAndItsReArming) {
  // The warning line is 40 for a default health of 100: 45 - 20 = 25 warns, 25 - 5 = 20 stays
  // quiet, and only first aid clears the flag so 45 - 10 = 35 warns again.
  const int32_t player = MakePlayer(32, 32);
  U(player).Stat(UnitStat::Health) = 45;
  Apply(Action::Hurt20, player);
  EXPECT_EQ(U(player).Stat(UnitStat::Health), 25);
  EXPECT_EQ(services_.Count("sound voc_aid.wav"), 1);
  Apply(Action::Hurt5, player);
  EXPECT_EQ(services_.Count("sound voc_aid.wav"), 1) << "warned once";
  Apply(Action::Give1FirstAid, player);
  EXPECT_EQ(U(player).Stat(UnitStat::Health), 100);
  EXPECT_EQ(P().firstAidWarningGiven, 0);
  U(player).Stat(UnitStat::Health) = 45;
  Apply(Action::Hurt10, player);
  EXPECT_EQ(services_.Count("sound voc_aid.wav"), 2);
}

TEST_F(ScriptTest, FirstAidThresholdInFloats) {
  // 55 / 100 x 40 is 22: whole-number division would make it 0 and never warn.
  Data("medic.uni", "BITMAP file=sprites.bmp tileheight=16 tilewidth=16\nOBJECTTYPE type=friendly\n"
                    "STATS health=55 speed=10 collideable=1\nANIMATION state=idle numframes=1\nFRAME tile=0\n");
  const int32_t player = Make("medic.uni", 0, 0);
  level_->specialUnits[static_cast<size_t>(SpecialUnit::Player)] = player;
  struct Case {
    int32_t health;
    bool warns;
  } cases[] = {{32, false}, {31, true}, {15, true}};
  for (const Case& c : cases) {
    P().firstAidWarningGiven = 0;
    services_.events.clear();
    U(player).Stat(UnitStat::Health) = c.health;
    Apply(Action::Hurt10, player);
    EXPECT_EQ(services_.Saw("sound voc_aid.wav"), c.warns) << c.health;
  }
}

TEST_F(ScriptTest, HurtAndKillRules) {
  const int32_t hostage = Make("hostage.uni", 0, 0);
  Apply(Action::Hurt50, hostage);
  EXPECT_EQ(U(hostage).Stat(UnitStat::Health), 0);
  EXPECT_NE(U(hostage).state, UnitState::Remove) << "no default health: no damage";

  const int32_t plain = Make("door.uni", 32, 32);
  // Kill leaves a plain door whole and closed.
  Apply(Action::Kill, plain);
  EXPECT_EQ(U(plain).Stat(UnitStat::Health), 30);
  EXPECT_EQ(U(plain).state, UnitState::Closed);

  const int32_t keyDoor = Make("keydoor.uni", 64, 32);
  // Marks the key door's layer-2 cell at column 4, row 2 (64 / 16, 32 / 16), so the kill can be
  // seen clearing it.
  level_->MarkDoorTiles(keyDoor, false);
  ASSERT_EQ(GameMap().GetCellLayer(2, 4, 2), 1);
  const int32_t before = units_->CountUnits();
  // Kill opens a key door instead: no longer collideable, its cell cleared, and one explosion unit
  // added.
  Apply(Action::Kill, keyDoor);
  EXPECT_EQ(U(keyDoor).state, UnitState::Opening);
  EXPECT_EQ(U(keyDoor).Stat(UnitStat::Collideable), 0);
  EXPECT_EQ(GameMap().GetCellLayer(2, 4, 2), 0);
  EXPECT_EQ(units_->CountUnits(), before + 1) << "a big explosion";

  // A friendly shot does not hurt a friendly.
  const int32_t player = MakePlayer(100, 100);
  const int32_t shot = Make("shot.uni", 100, 100);
  U(shot).ownerUnit = player;
  EXPECT_FALSE(CanBeHurt(*ctx_, player, shot));
  // The shot's ownerUnit decides: owned by the player it leaves the player's 100 health alone,
  // owned by an alien it takes 10.
  Apply(Action::Hurt10, player, shot);
  EXPECT_EQ(U(player).Stat(UnitStat::Health), 100);
  const int32_t alien = Make("alien.uni", 0, 100);
  U(shot).ownerUnit = alien;
  Apply(Action::Hurt10, player, shot);
  EXPECT_EQ(U(player).Stat(UnitStat::Health), 90);
}

TEST_F(ScriptTest, HitFlashOnCharactersWithAFireTile) {
  const int32_t alien = Make("alien.uni", 0, 0);
  // alien.uni has the fire tiles of the move animations and flashes for 80; bigalien has none and
  // gets 0.
  Apply(Action::Hurt5, alien);
  EXPECT_EQ(U(alien).Stat(UnitStat::FireFlash), 80);
  const int32_t big = Make("bigalien.uni", 50, 0);
  Apply(Action::Hurt5, big);
  EXPECT_EQ(U(big).Stat(UnitStat::FireFlash), 0);
  // A blast that kills asks the state the kill left: the dying frames show, not a walk frame.
  const int32_t victim = Make("alien.uni", 100, 0);
  U(victim).Stat(UnitStat::Health) = 5;
  Apply(Action::Hurt10, victim);
  ASSERT_EQ(U(victim).state, UnitState::DieLeft);
  EXPECT_EQ(U(victim).Stat(UnitStat::FireFlash), 0);
}

}  // namespace
