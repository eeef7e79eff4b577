/*
 * Drives the game rules through a RulesFixture context. Each test sets fields of the level, units
 * or rules, then runs UpdateGameMode, GameStep, the spawner, kill, door or level calls. It checks
 * the resulting state together with the strings the fixture's services record for sounds, fades
 * and shakes. Most mode tests advance time in 20 ms steps, so a step count times 20 gives the game
 * time reached. Cases that clear events, units or slots between rounds do so because one fixture
 * serves the whole test body.
 */
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <utility>

#include "core/variant.h"
#include "rules_fixture.h"
#include "world/game_rules.h"
#include "world/game_step.h"
#include "world/script_runner.h"

namespace {

using rules_test::RulesFixture;

class GameRulesTest : public RulesFixture {};

// Until its last ten seconds the countdown calls out the self destruct every ten seconds.
TEST_F(GameRulesTest, TheSelfDestructVoiceEveryTenSecondsBeforeTheLastTen) {
  level_->countdownTime = 40000;
  level_->countdownShake = 1;
  level_->countdownRedFade = 0;
  ScriptRunner(*ctx_).Run("SETGAMEMODE CountDown", -1);
  // The script's switch into CountDown already played one voice; clearing the events keeps it out
  // of the step counts below.
  services_.events.clear();
  std::vector<int32_t> voices;
  // 1250 steps of 20 ms cover 25000 ms, all before the last ten seconds of a 40000 ms countdown
  // begin at 30000 ms (step 1500).
  for (int32_t step = 1; step <= 1250; ++step) {
    const auto before = services_.events.size();
    UpdateGameMode(*ctx_, 20);
    level_->explosionTime = 0;
    for (auto i = before; i < services_.events.size(); ++i) {
      if (services_.events[i] == "sound vocdestruction.wav") voices.push_back(step);
    }
  }
  // Step 501 is the first to end past 10000 ms (501 × 20 = 10020); the next voice comes 501 steps
  // later, at 20040 ms, so the count restarts from the step that spoke.
  EXPECT_EQ(voices, (std::vector<int32_t>{501, 1002})) << "past 10000 ms each time";
}

TEST_F(GameRulesTest, CountdownOfFifteenSeconds) {
  level_->countdownTime = 15000;
  level_->countdownShake = 1;
  level_->countdownRedFade = 0;
  ScriptRunner(*ctx_).Run("SETGAMEMODE CountDown", -1);
  // Entering CountDown by script plays the long voice once straight away.
  EXPECT_EQ(services_.Count("sound vocdestruction.wav"), 1);
  std::vector<int32_t> secondRates;
  int32_t firstShortVoice = -1;
  int32_t steps = 0;
  services_.events.clear();
  // The cap of 2000 steps ends the loop should the mode never change.
  while (level_->gameMode == GameMode::CountDown && steps < 2000) {
    const auto before = services_.events.size();
    UpdateGameMode(*ctx_, 20);
    ++steps;
    // An explosionTime of 1000 marks a step in which an explosion was set off; its rate is kept,
    // then the time is cleared so the next one shows.
    if (level_->explosionTime == 1000) secondRates.push_back(level_->explosionRate);
    level_->explosionTime = 0;
    for (auto i = before; i < services_.events.size(); ++i) {
      if (services_.events[i] == "sound vocdestruction2.wav" && firstShortVoice == -1) firstShortVoice = steps;
    }
  }
  // 750 steps × 20 ms = 15000 ms, the whole countdown.
  EXPECT_EQ(steps, 750) << "Destruction at exactly 15000 ms";
  EXPECT_EQ(level_->gameMode, GameMode::Destruction);
  // One blip for each whole second left, from 14 down to 1.
  EXPECT_EQ(services_.Count("sound blip.wav"), 14) << "14 .. 1";
  // Step 251 starts after 5000 ms, with exactly 10000 ms left; step 252 starts after 5020 ms, with
  // 9980 ms left.
  EXPECT_EQ(firstShortVoice, 252) << "in the first step that starts with fewer than 10 s left";
  EXPECT_GE(services_.Count("sound vocdestruction2.wav"), 5);
  // Each explosion's rate is 25 below the one before, down to a floor of 100.
  EXPECT_EQ(secondRates, (std::vector<int32_t>{225, 200, 175, 150, 125, 100, 100, 100}));

  // Destruction: the white fade, then two seconds from white to black, then GameOver.
  EXPECT_TRUE(GameStep(*ctx_, 20)) << "the fade is still running";
  // With fadeIdle set, the services report no fade running, so the next step acts on the finished
  // white fade.
  services_.fadeIdle = true;
  services_.events.clear();
  EXPECT_TRUE(GameStep(*ctx_, 20));
  EXPECT_EQ(services_.events, (std::vector<std::string>{"fade 0 2", "fade 2000 1"}));
  // The two-second fade to black also counts as done under fadeIdle, so this step ends the game
  // and returns false.
  EXPECT_FALSE(GameStep(*ctx_, 20));
  EXPECT_EQ(services_.screen, ScreenId::GameOver);
}

// The white fade turns black only when it is the fade that ended last: a fade
// the radar key or the terminal started since ends the game at once.
TEST_F(GameRulesTest, DestructionLooksAtTheFadeThatEndedLast) {
  level_->gameMode = GameMode::Destruction;
  services_.fadeIdle = true;
  // Only a white fade ended last turns the screen black; a normal, black or red one sends the game
  // to GameOver within the same step.
  for (const auto& [previous, turnsBlack] : {std::pair{kFadeWhite, true}, std::pair{kFadeNormal, false},
                                              std::pair{kFadeBlack, false}, std::pair{kFadeRed, false}}) {
    services_.previousFadeKind = previous;
    services_.events.clear();
    // Reset each round because the case before may have left GameOver.
    services_.screen = ScreenId::InGame;
    EXPECT_EQ(GameStep(*ctx_, 20), turnsBlack) << previous;
    if (turnsBlack) {
      EXPECT_EQ(services_.events, (std::vector<std::string>{"fade 0 2", "fade 2000 1"}));
    } else {
      EXPECT_EQ(services_.screen, ScreenId::GameOver) << previous;
    }
  }
}

// The mode is set directly rather than by script, so no voice plays on entry; with countdownShake
// 0 none plays later, nor any shake. 150 steps × 20 ms reach the 3000 ms end, with blips for 2 and
// 1 only.
TEST_F(GameRulesTest, CountdownWithoutEffects) {
  level_->countdownTime = 3000;
  level_->countdownShake = 0;
  level_->gameMode = GameMode::CountDown;
  for (int i = 0; i < 150; ++i) UpdateGameMode(*ctx_, 20);
  EXPECT_EQ(level_->gameMode, GameMode::Destruction);
  EXPECT_EQ(services_.Count("sound blip.wav"), 2);
  EXPECT_EQ(services_.Count("sound vocdestruction.wav") + services_.Count("sound vocdestruction2.wav"), 0);
  EXPECT_EQ(services_.Count("shake 5 1000 80"), 0);
}

// A countdownDelay of 3000 ms runs out in step 150.
TEST_F(GameRulesTest, CountdownDelay) {
  struct Case {
    GameMode mode;
    bool starts;
  } cases[] = {{GameMode::Normal, true}, {GameMode::Boss, true}, {GameMode::EndGame, false},
               {GameMode::Destruction, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(GameModeName(c.mode));
    level_->gameMode = c.mode;
    level_->countdownDelay = 3000;
    level_->countdownTime = 15000;
    // After 149 steps (2980 ms) the delay is not yet used up in any mode.
    for (int i = 0; i < 149; ++i) UpdateGameMode(*ctx_, 20);
    EXPECT_EQ(level_->gameMode, c.mode);
    UpdateGameMode(*ctx_, 20);
    // Only Normal and Boss switch to CountDown when the delay runs out; EndGame and Destruction
    // keep their mode.
    EXPECT_EQ(level_->gameMode, c.starts ? GameMode::CountDown : c.mode);
  }
}

// Entering EndGame starts a 4000 ms fade; the game keeps stepping until the services report it
// finished, then shows GameEnd.
TEST_F(GameRulesTest, EndGameEndsOnceItsFadeIsOver) {
  ScriptRunner(*ctx_).Run("SETGAMEMODE EndGame", -1);
  EXPECT_TRUE(services_.Saw("fade 4000 1"));
  EXPECT_TRUE(GameStep(*ctx_, 20));
  services_.fadeIdle = true;
  EXPECT_FALSE(GameStep(*ctx_, 20));
  EXPECT_EQ(services_.screen, ScreenId::GameEnd);
}

// TakeGameTime scales each request by gameSpeed and carries the fraction: at 0.5, four 1 ms
// requests reach 0.5, 1.0, 0.5 and 1.0 and return 0, 1, 0, 1.
TEST_F(GameRulesTest, GameTimeAtTheGameSpeed) {
  ctx_->rules.gameSpeed = 0.5f;
  std::vector<int32_t> steps;
  for (int i = 0; i < 4; ++i) steps.push_back(TakeGameTime(*ctx_, 1));
  EXPECT_EQ(steps, (std::vector<int32_t>{0, 1, 0, 1}));
  ctx_->rules.gameSpeed = 1.0f;
  // With 0.9 carried, 3 ms at speed 1 makes 3.9: 3 are returned, 0.9 stays, and a request of 0
  // returns 0.
  ctx_->rules.timeFraction = 0.9f;
  EXPECT_EQ(TakeGameTime(*ctx_, 3), 3);
  EXPECT_NEAR(ctx_->rules.timeFraction, 0.9f, 1e-4);
  EXPECT_EQ(TakeGameTime(*ctx_, 0), 0);
}

// A 35 ms step lowers the countdown delay by all 35 (100 to 65), while the shot moves only as far
// as 20 ms take it, from y 200 to 196.
TEST_F(GameRulesTest, LongStepsRunTheUnitsForTwentyMilliseconds) {
  const int32_t shot = Make("shot.uni", 300, 200);
  level_->countdownDelay = 100;
  GameStep(*ctx_, 35);
  EXPECT_EQ(level_->countdownDelay, 65) << "the mode timers take the whole step";
  EXPECT_FLOAT_EQ(U(shot).y, 196.0f) << "the units only 20 ms";
}

// A spawner emits only when it is off the screen yet near, unblocked, and an AI slot is free; each
// case starts from empty units and slots.
TEST_F(GameRulesTest, Spawners) {
  struct Case {
    const char* name;
    float x, y;
    bool blocked;
    int32_t takenSlots;
    bool emits;
  } cases[] = {
      {"off the screen, near", 500, 100, false, 0, true},
      {"on the screen", 100, 100, false, 0, false},
      {"far", 700, 100, false, 0, false},
      {"blocked", 500, 100, true, 0, false},
      {"no AI slot", 500, 100, false, kMaxAISlots, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    units_->Clear();
    ai_->ClearSlots();
    const int32_t spawn = Make("spawn.uni", c.x, c.y);
    ASSERT_EQ(U(spawn).state, UnitState::Spawning);
    // A hostage 4 pixels to the right stands where the alien would appear.
    if (c.blocked) Make("hostage.uni", c.x + 4, c.y);
    // Fake unit indices from 400 up fill the first takenSlots AI slots.
    for (int32_t i = 0; i < c.takenSlots; ++i) units_->AISlots()[static_cast<size_t>(i)].unitIndex = 400 + i;
    const int32_t before = units_->CountUnits();
    UpdateSpawners(*ctx_);
    EXPECT_EQ(units_->CountUnits() - before, c.emits ? 1 : 0);
    if (!c.emits) continue;
    EXPECT_EQ(U(spawn).state, UnitState::Idle);
    // After Clear the spawner takes slot 0, so the alien it emits is expected in slot 1, holding
    // an AI slot of its own.
    const int32_t alien = units_->FindAISlot(1) >= 0 ? 1 : -1;
    ASSERT_EQ(alien, 1);
    EXPECT_FLOAT_EQ(U(alien).x, c.x);
    // 20 health at the fixture's hardness bias of 1.
    EXPECT_EQ(U(alien).Stat(UnitStat::Health), 20) << "hardness bias 1";
    const AIData* ai = ai_->FindSlot(alien);
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(ai->aiHighState, AIHighState::Charge);
    EXPECT_EQ(ai->aiState, AIState::DumbTraveling);
  }
}

// With every AI slot taken, an alien far from the view is removed, one per UpdateSpawners call;
// the near one stays.
TEST_F(GameRulesTest, FarAliensGoWhenTheAISlotsAreFull) {
  for (int32_t i = 0; i < kMaxAISlots; ++i) units_->AISlots()[static_cast<size_t>(i)].unitIndex = 400 + i;
  const int32_t near = Make("alien.uni", 300, 100);
  const int32_t far1 = Make("alien.uni", 900, 100);
  const int32_t far2 = Make("alien.uni", 900, 500);
  UpdateSpawners(*ctx_);
  EXPECT_NE(units_->GetUnit(near), nullptr);
  EXPECT_EQ(units_->GetUnit(far1), nullptr);
  // far1 and far2 are both far; only the first goes in this call.
  EXPECT_NE(units_->GetUnit(far2), nullptr) << "one per frame";
  UpdateSpawners(*ctx_);
  EXPECT_EQ(units_->GetUnit(far2), nullptr);
}

// ScaledHealth multiplies health by the bias and saturates: 20 × 1.5 = 30, while ±2e11 clamp to
// the int32 limits.
TEST_F(GameRulesTest, HardnessBiasIsClamped) {
  EXPECT_EQ(ScaledHealth(20, 1.5f), 30);
  EXPECT_EQ(ScaledHealth(2000000000, 100.0f), INT32_MAX);
  EXPECT_EQ(ScaledHealth(2000000000, -100.0f), INT32_MIN);
  level_->hardnessBias = 1e30f;
  const int32_t spawn = Make("spawn.uni", 500, 100);
  UpdateSpawners(*ctx_);
  // The emitted alien, in the slot after the spawner, gets health saturated at INT32_MAX from the
  // huge bias.
  EXPECT_EQ(U(spawn + 1).Stat(UnitStat::Health), INT32_MAX);
}

// One truncation for the rules and the AI: toward zero, held within +-2e9, and
// NaN far off the map (never on the top-left cell).
TEST(ToPixel, TruncatesAndClamps) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const std::pair<float, int32_t> cases[] = {
      {2.9f, 2},     {-2.9f, -2},  {0.0f, 0},          {1.0e9f, 1000000000},
      {3.0e9f, kPixelLimit},       {-3.0e9f, -kPixelLimit},
      {kInf, kPixelLimit},         {-kInf, -kPixelLimit}, {kNaN, -kPixelLimit},
  };
  for (const auto& [value, pixels] : cases) EXPECT_EQ(ToPixel(value), pixels) << value;
  // Room left for a size to be added without overflow.
  EXPECT_LT(static_cast<int64_t>(kPixelLimit) + 65535, static_cast<int64_t>(INT32_MAX));
}

// A plain door refuses a call with the last flag set, a close while closed and a second open; a
// non-door or out-of-range slot also returns false.
TEST_F(GameRulesTest, Doors) {
  const int32_t plain = Make("door.uni", 32, 32);
  EXPECT_FALSE(SetDoorOpen(*ctx_, plain, true, true)) << "key doors only";
  EXPECT_FALSE(SetDoorOpen(*ctx_, plain, false, false)) << "already closed";
  EXPECT_TRUE(SetDoorOpen(*ctx_, plain, true, false));
  EXPECT_EQ(U(plain).state, UnitState::Opening);
  EXPECT_EQ(P().doors, 1);
  EXPECT_FALSE(SetDoorOpen(*ctx_, plain, true, false)) << "already opening";
  EXPECT_FALSE(SetDoorOpen(*ctx_, Make("key.uni", 0, 0), true, false)) << "not a door";
  EXPECT_FALSE(SetDoorOpen(*ctx_, kMaxUnits, true, false));
  // Forced to Open so that the close below is accepted.
  U(plain).state = UnitState::Open;
  EXPECT_TRUE(SetDoorOpen(*ctx_, plain, false, false));
  // The door at 32, 32 covers cell (2, 2) with 16-pixel tiles; closing it sets layer 2 there to 1.
  EXPECT_EQ(GameMap().GetCellLayer(2, 2, 2), 1) << "a closing door marks its cells";
}

TEST_F(GameRulesTest, KillUnitByKindAndAttacker) {
  // A barrel type written into the data folder so that it can be the attacker in the chain case.
  Data("barrel.uni", "BITMAP file=sprites.bmp tileheight=16 tilewidth=16\nOBJECTTYPE type=character aitype=barrel\n"
                     "STATS health=10 collideable=1\nANIMATION state=idle numframes=1\nFRAME tile=0\n");
  // Counts the live units made from one type file, which finds the explosion each kill leaves.
  auto count = [this](std::string_view file) {
    int32_t n = 0;
    for (int32_t slot = 0; slot < kMaxUnits; ++slot) {
      if (units_->GetUnit(slot) != nullptr && U(slot).type->file == file) ++n;
    }
    return n;
  };
  struct Case {
    const char* victim;
    const char* attacker;  // null: none
    bool chain;
    UnitState state;
    const char* explosion;  // null: none
    int32_t kills;
  } cases[] = {
      {"key.uni", nullptr, false, UnitState::Remove, nullptr, 0},
      {"alien.uni", "shot.uni", false, UnitState::Dying, "explosionsmall.uni", 1},
      {"alien.uni", "player.uni", false, UnitState::DieLeft, nullptr, 1},
      {"alien.uni", "barrel.uni", true, UnitState::Dying, "explosionsmall.uni", 1},
      {"hostage.uni", "shot.uni", false, UnitState::Remove, "explosionbig.uni", 1},
      {"shot.uni", "keydoor.uni", false, UnitState::Remove, "explosionsmall.uni", 0},
  };
  // Units, player stats and events are reset so each case counts only its own kill and explosion.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.victim) + " by " + (c.attacker ? c.attacker : "nobody"));
    units_->Clear();
    ResetAllPlayerStats(stats_->Get());
    services_.events.clear();
    const int32_t victim = Make(c.victim, 100, 100);
    const int32_t attacker = c.attacker != nullptr ? Make(c.attacker, 50, 50) : -1;
    KillUnit(*ctx_, victim, attacker, c.chain);
    EXPECT_EQ(U(victim).state, c.state);
    EXPECT_EQ(P().kills, c.kills);
    if (c.explosion != nullptr) {
      EXPECT_EQ(count(c.explosion), 1);
    } else {
      EXPECT_EQ(count("explosionsmall.uni") + count("explosionbig.uni"), 0);
    }
  }
  // The shot killed by the key door played the door-hit sound.
  EXPECT_TRUE(services_.Saw("sound shotdoor.wav"));
}

TEST_F(GameRulesTest, KillingCharactersRunsTheirAction) {
  const int32_t boss = Make("alien.uni", 100, 100);
  level_->specialUnits[static_cast<size_t>(SpecialUnit::Boss)] = boss;
  U(boss).SetAction("IFNOBOSS EXPLOSION");
  KillUnit(*ctx_, boss, -1, false);
  // The boss slot is cleared before the unit's action runs, so IFNOBOSS holds and the explosion
  // starts.
  EXPECT_EQ(ctx_->BossSlot(), -1) << "forgotten before its action runs";
  // explosionLeft is the boss's x of 100.
  EXPECT_EQ(level_->explosionLeft, 100) << "the victim is the triggering unit";
  EXPECT_EQ(level_->explosionTime, 1000);
  const auto events = services_.events.size();
  KillUnit(*ctx_, boss, -1, false);
  // A second kill of the dying unit records no event.
  EXPECT_EQ(services_.events.size(), events) << "a dying unit dies once";
}

TEST_F(GameRulesTest, KillingThePlayer) {
  const int32_t player = MakePlayer(100, 100);
  P().firstAidWarningGiven = 1;
  KillUnit(*ctx_, player, -1, false);
  EXPECT_EQ(U(player).state, UnitState::Dying);
  // Killing the player clears its first-aid warning and counts no kill.
  EXPECT_EQ(P().firstAidWarningGiven, 0);
  EXPECT_EQ(P().kills, 0);
}

TEST_F(GameRulesTest, ExplosionSequence) {
  StartExplosionSequence(*ctx_, 10, 20, 0, -1, 250, 100);
  EXPECT_EQ(level_->explosionBottom, 300);
  int32_t created = 0;
  // Twenty calls of 60 ms give 1200 ms, far past the 250 ms run, so the total shows that the run
  // stops on its own.
  for (int i = 0; i < 20; ++i) {
    const int32_t before = units_->CountUnits();
    UpdateExplosionSequence(*ctx_, 60);
    created += units_->CountUnits() - before;
  }
  EXPECT_EQ(created, 3) << "250 ms at 100 ms a blast, one per call";
  StartExplosionSequence(*ctx_, 0, 0, 10, 10, 0, 100);
  EXPECT_EQ(level_->explosionTime, -50) << "a time below 1 starts nothing";
}

// After a load, slots that were finding or following a path wonder instead,
// with their state timers cleared; the others keep what the file gave.
TEST_F(GameRulesTest, LoadingALevelSettlesItsAISlots) {
  // A level of map records, six AI slots with states 2 to 7 for units 0 to 5, six aliens to hold
  // them, and a free slot 7.
  std::string text = "MAPTILEBITMAP file=tiles.bmp tileheight=16 tilewidth=16\n"
                     "MAPTILEDEFINE file=tiles.def\nMAPTILEDATA file=cells.map\n";
  const int32_t states[] = {2, 3, 4, 5, 6, 7};  // Thinking .. Firing
  for (int32_t i = 0; i < 6; ++i) {
    text += "<AIDATA index=" + std::to_string(i) + " unitindex=" + std::to_string(i) +
            " aihighstate=2 aistate=" + std::to_string(states[i]) +
            " desisionElapse=11 pathFindElapse=12 isStuckCount=13 isStuckNotify=14 isstucktimer=15 timeinstate=16>\n";
  }
  for (int32_t i = 0; i < 6; ++i) {
    text += "<UNIT file=alien.uni tileposx=" + std::to_string(32 + 20 * i) + " tileposy=64>\n";
  }
  // Slot 7 has no unit (unitindex -1), so settling leaves it alone.
  text += "<AIDATA index=7 unitindex=-1 aistate=2 timeinstate=16>\n";
  Data("slots.lev", text);
  ASSERT_TRUE(StartLevel(*ctx_, "data\\slots.lev"));
  ASSERT_TRUE(LoadCurrentLevel(*ctx_)) << level_->LastError();
  const auto& slots = units_->AISlots();
  for (int32_t i = 0; i < 6; ++i) {
    const AIData& ai = slots[static_cast<size_t>(i)];
    SCOPED_TRACE(i);
    ASSERT_EQ(ai.unitIndex, i);
    // The first three states read (2, 3, 4) are settled; 5 to 7 keep what was read.
    const bool settled = i < 3;
    EXPECT_EQ(ai.aiState, settled ? AIState::DumbWondering : static_cast<AIState>(states[i]));
    EXPECT_EQ(ai.aiHighState, AIHighState::Charge);
    EXPECT_EQ(ai.timeInState, settled ? 0 : 16);
    EXPECT_EQ(ai.desisionElapse, settled ? 0 : 11);
    EXPECT_EQ(ai.isStuckCount, settled ? 0 : 13);
    EXPECT_EQ(ai.isStuckNotify, settled ? 0 : 14);
    // pathFindElapse and isStuckTimer are kept in every slot, settled or not.
    EXPECT_EQ(ai.pathFindElapse, 12);
    EXPECT_EQ(ai.isStuckTimer, 15);
  }
  EXPECT_EQ(slots[7].aiState, AIState::Thinking) << "a free slot is left as it was read";
  EXPECT_EQ(slots[7].timeInState, 16);
}

TEST_F(GameRulesTest, StartAndLoadLevel) {
  // StartLevel refuses an empty name and one as long as kLevelFileNameCapacity.
  EXPECT_FALSE(StartLevel(*ctx_, ""));
  EXPECT_FALSE(StartLevel(*ctx_, std::string(kLevelFileNameCapacity, 'x')));
  P().keysWarningGiven = 1;
  ctx_->rules.countdownVoiceTimer = 500;
  ctx_->rules.paletteRow = 16;  // the map editor's palette scrolled down
  ASSERT_TRUE(StartLevel(*ctx_, "data\\rules.lev"));
  // Starting a level switches to the Story screen and resets the palette row; loading then clears
  // the keys warning and the countdown voice timer.
  EXPECT_EQ(services_.screen, ScreenId::Story);
  EXPECT_EQ(ctx_->rules.paletteRow, 0) << "a level started shows the palette from its top";
  ASSERT_TRUE(LoadCurrentLevel(*ctx_));
  EXPECT_EQ(P().keysWarningGiven, 0);
  EXPECT_EQ(ctx_->rules.countdownVoiceTimer, 0);
  // StartLevel accepts a missing file; only LoadCurrentLevel fails on it.
  ASSERT_TRUE(StartLevel(*ctx_, "data\\missing.lev"));
  EXPECT_FALSE(LoadCurrentLevel(*ctx_));
}

// The gameplay camera: half the unit's size, or in the second program half
// of it in whole map tiles (16 pixels here), so a one-tile unit has its
// top-left corner at the screen centre.
TEST_F(GameRulesTest, CameraCentresOnAUnitByTheProgramsRule) {
  const int32_t player = MakePlayer(100, 100);
  const int32_t big = Make("bigalien.uni", 300, 200);  // 32 x 16
  struct Case {
    int32_t slot;
    float mainX, mainY, secondX, secondY;
  } cases[] = {{player, -92, -42, -100, -50}, {big, 116, 58, 116, 50}};
  for (const Case& c : cases) {
    CentreCameraOnUnit(*ctx_, c.slot);
    EXPECT_EQ(GameMap().viewX, kDirectDrawProgram ? c.secondX : c.mainX) << c.slot;
    EXPECT_EQ(GameMap().viewY, kDirectDrawProgram ? c.secondY : c.mainY) << c.slot;
  }
  // 48 halves to 24, or to 16 as a whole number of 16-pixel tiles.
  EXPECT_EQ(CameraHalfSize(48, 16), kDirectDrawProgram ? 16 : 24);
  EXPECT_EQ(CameraHalfSize(7, 0), 3) << "no map tiles: plain halves";
}

}  // namespace
