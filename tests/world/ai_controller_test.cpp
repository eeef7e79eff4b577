/*
 * These tests drive AIController over a WorldFixture: a 100 x 100 map of 16-pixel tiles, unit
 * files written by UnitFile, and a Level whose special-unit table names the Player and the Boss.
 * The controller reads time from a fake clock. Step advances that clock before each Update, so the
 * timers the tests count move in lockstep with it. The tests cover slot bookkeeping, alerts on the
 * Player's death, tile contact, the alien's traveling, thinking and looking-around states, contact
 * between aliens, and the Boss's phases and volleys. MoveAIUnits stands in for unit movement so
 * that a whole chase can run. The random generator is seeded to 1, so random turns repeat from run
 * to run.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "fake_clock_services.h"
#include "platform/random.h"
#include "world/ai_controller.h"
#include "world/game_context.h"
#include "world/game_rules.h"
#include "world/level.h"
#include "world/map.h"
#include "world/player_stats.h"
#include "world/script_runner.h"
#include "world/tools_and_weapons.h"
#include "world/world.h"
#include "world_fixture.h"

namespace {

using world_test::WorldFixture;

// Tile index made an obstruction in SetUp. Wall writes it into layer 0, the layer MoveAIUnits
// checks.
constexpr int32_t kWall = 1;
// Pixel size of a map cell. A position n * kTile puts a unit's top-left corner on cell n.
constexpr int32_t kTile = 16;

// Builds a unit definition: one square tile, its object and AI type, fixed stats with the given
// speed, and a one-frame animation for each of the ten states the AI may set. For example,
// UnitFile("small.bmp", 16, "character", "alien", 60) begins "BITMAP file=small.bmp tileheight=16
// tilewidth=16".
std::string UnitFile(std::string_view bitmap, int32_t size, std::string_view kind,
                     std::string_view aiType, int32_t speed) {
  std::string text = "BITMAP file=" + std::string(bitmap) + " tileheight=" + std::to_string(size) +
                     " tilewidth=" + std::to_string(size) + "\n";
  text += "OBJECTTYPE type=" + std::string(kind) + " aitype=" + std::string(aiType) + "\n";
  text += "STATS health=10 collideable=1 speed=" + std::to_string(speed) + "\n";
  for (const char* state : {"idle", "moveup", "moveupleft", "moveupright", "movedown",
                            "movedownleft", "movedownright", "moveleft", "moveright", "firing"}) {
    text += std::string("ANIMATION state=") + state + " numframes=1\nFRAME tile=0 time=100\n";
  }
  return text;
}

// A 100 x 100 map of 16-pixel tiles, the AI's object types, a level and the
// controller on a scripted clock.
class AITest : public WorldFixture {
 protected:
  // enemy9, enemy5 and firebossworm are written because the Boss phases spawn them and the tests
  // count them. The four bosses use the 64-pixel picture, which the minion placement checks rely
  // on. The level's context is linked before the controller takes its links, and Init follows the
  // links. The clock starts at 10000 ms.
  void SetUp() override {
    WorldFixture::SetUp();
    WriteBytes(root_ / "data" / "small.bmp", world_test::MakeBmp(16, 16));
    WriteBytes(root_ / "data" / "big.bmp", world_test::MakeBmp(64, 64));
    Data("alien.uni", UnitFile("small.bmp", 16, "character", "alien", 60));
    Data("hero.uni", UnitFile("small.bmp", 16, "friendly", "none", 0));
    Data("enemy9.uni", UnitFile("small.bmp", 16, "character", "alien", 60));
    Data("enemy5.uni", UnitFile("small.bmp", 16, "character", "alien", 60));
    Data("firebossworm.uni", UnitFile("small.bmp", 16, "projectile", "none", 100));
    for (const char* boss : {"boss1", "boss2", "boss3", "boss4"}) {
      Data(std::string(boss) + ".uni", UnitFile("big.bmp", 64, "character", boss, 30));
    }
    ASSERT_TRUE(map_.CutTiles("tiles.bmp", 64, 16, kTile, kTile, 400, 300));
    ASSERT_TRUE(map_.SetTileType(kWall, TileType::Obstruction, TileFrequency::None));
    ASSERT_TRUE(map_.SetMapSize(100, 100));
    level_ = std::make_unique<Level>();
    LevelContext context;
    context.units = &units_;
    context.map = &map_;
    level_->SetContext(context);
    ai_.SetLinks(&units_, level_.get(), clock_.Get());
    ai_.Init();
    clock_.now = 10000;
    platform::Srand(1);
  }
  void TearDown() override {
    units_.Clear();  // the units' roles point into the level
    level_.reset();
    WorldFixture::TearDown();
  }

  // Returns the new unit's slot, or -1 with a non-fatal test failure when creation fails.
  int32_t Spawn(std::string_view file, float x, float y) {
    int32_t slot = -1;
    EXPECT_TRUE(units_.CreateUnitAtPosition(file, x, y, false, slot)) << file;
    return slot;
  }
  // Registers the unit as the Player special unit, the target the AI heads for. Tests set that
  // entry to -1 to take the Player away.
  int32_t SpawnPlayer(float x, float y) {
    const int32_t slot = Spawn("hero.uni", x, y);
    level_->specialUnits[static_cast<size_t>(SpecialUnit::Player)] = slot;
    return slot;
  }
  // An alien with an AI slot in the given states.
  int32_t SpawnAlien(float x, float y, AIState state, AIHighState high = AIHighState::Charge) {
    const int32_t slot = Spawn("alien.uni", x, y);
    AIData* ai = Slot(slot, true);
    ai->aiState = state;
    ai->aiHighState = high;
    return slot;
  }
  // With add, binds an AI slot first and expects a non-negative slot index. Either way it returns
  // what FindSlot gives for the unit.
  AIData* Slot(int32_t unit, bool add = false) {
    if (add) {
      EXPECT_GE(ai_.AddUnit(unit), 0);
    }
    return ai_.FindSlot(unit);
  }
  Unit& U(int32_t slot) { return *units_.GetUnit(slot); }
  // Each update advances the clock by ms before Update(ms) runs. For example, Step(20, 5) is 100
  // ms in five updates, and 50 steps of 20 make 1000 ms.
  void Step(int32_t ms, int32_t times = 1) {
    for (int32_t i = 0; i < times; ++i) {
      clock_.now += static_cast<uint64_t>(ms);
      ai_.Update(ms);
    }
  }
  void Wall(int32_t x, int32_t y) { ASSERT_TRUE(map_.SetCellLayer(0, x, y, kWall)); }
  // Scans every unit slot up to kMaxUnits and skips empty units and units without a type.
  int32_t CountUnitsOf(std::string_view file) const {
    int32_t count = 0;
    for (int32_t s = 0; s < kMaxUnits; ++s) {
      const Unit* u = units_.GetUnit(s);
      count += (u != nullptr && u->type != nullptr && u->type->file == file) ? 1 : 0;
    }
    return count;
  }

  // The fight starts as in the game: a script line switches to the Boss mode.
  void StartBossFight() {
    GameContext ctx{units_, map_, *level_, world_, stats_, weapons_, *clock_.Get(), ai_};
    ASSERT_TRUE(ScriptRunner(ctx).Run("SETGAMEMODE Boss", -1));
    ASSERT_EQ(level_->gameMode, GameMode::Boss);
  }

  Map map_;
  UnitManager units_;
  std::unique_ptr<Level> level_;
  world_test::FakeClockServices clock_;
  AIController ai_;
  World world_;
  PlayerStatsPair stats_;
  ToolsAndWeapons weapons_;
};

// A slot pointer from FindSlot stays usable after RemoveUnit and ClearSlots, which lets the test
// look at a freed slot. An index with no unit is refused with -1. Rebinding reuses slot 0 and
// resets its stuck time and states. Filling slots 1 to kMaxAISlots - 1 leaves none free.
// ClearSlots frees the slots but leaves their states as they were.
TEST_F(AITest, SlotUpkeep) {
  const int32_t a = Spawn("alien.uni", 0, 0);
  EXPECT_EQ(ai_.GetAIState(a), AIState::Error) << "no slot yet";
  EXPECT_EQ(ai_.AddUnit(600), -1);
  EXPECT_EQ(ai_.AddUnit(a + 1), -1) << "no unit there";
  ASSERT_EQ(ai_.AddUnit(a), 0);
  AIData* slot = ai_.FindSlot(a);
  slot->isStuckNotify = 70;
  slot->pathFinder.waypoints = {{1, 1}};
  ai_.RemoveUnit(a);
  EXPECT_EQ(slot->unitIndex, -1);
  EXPECT_TRUE(slot->pathFinder.waypoints.empty());
  slot->isStuckNotify = 70;
  ASSERT_EQ(ai_.AddUnit(a), 0);
  EXPECT_EQ(slot->isStuckNotify, 0) << "a new binding carries no old slide time";
  EXPECT_EQ(slot->aiState, AIState::None);
  EXPECT_EQ(slot->aiHighState, AIHighState::Dormant);
  for (int i = 1; i < kMaxAISlots; ++i) EXPECT_EQ(ai_.AddUnit(Spawn("alien.uni", 0, 0)), i);
  EXPECT_FALSE(ai_.HasFreeSlot());
  EXPECT_EQ(ai_.AddUnit(Spawn("alien.uni", 0, 0)), -1);
  slot->aiState = AIState::Thinking;
  ai_.ClearSlots();
  EXPECT_TRUE(ai_.HasFreeSlot());
  EXPECT_EQ(slot->aiState, AIState::Thinking) << "clearing only frees the slots";
}

// The player's death: every slot whose unit exists charges and wonders, the
// Boss's only in the Boss mode.
TEST_F(AITest, AlertAllSendsEveryLivingSlotCharging) {
  // In the Normal mode, a and b go to DumbWondering and Charge with timeInState back at 0. The
  // Boss's slot and the slot whose unit was freed keep their old values. In the Boss mode the Boss
  // is alerted too.
  const int32_t a = SpawnAlien(100, 100, AIState::SmartTraveling, AIHighState::Dormant);
  const int32_t b = SpawnAlien(200, 100, AIState::Firing, AIHighState::Retreat);
  const int32_t boss = Spawn("boss1.uni", 400, 400);
  Slot(boss, true)->aiState = AIState::LookingAround;
  level_->specialUnits[static_cast<size_t>(SpecialUnit::Boss)] = boss;
  const int32_t gone = SpawnAlien(300, 100, AIState::Thinking, AIHighState::Standoff);
  for (const int32_t unit : {a, b, gone}) Slot(unit)->timeInState = 700;
  AIData* goneSlot = Slot(gone);
  // Freeing a unit leaves its AI slot bound, which the assert below checks.
  units_.FreeUnit(gone);  // the slot still names it
  ASSERT_EQ(goneSlot->unitIndex, gone);

  level_->gameMode = GameMode::Normal;
  ai_.AlertAll();
  for (const int32_t unit : {a, b}) {
    EXPECT_EQ(Slot(unit)->aiState, AIState::DumbWondering) << unit;
    EXPECT_EQ(Slot(unit)->aiHighState, AIHighState::Charge) << unit;
    EXPECT_EQ(Slot(unit)->timeInState, 0) << unit;
  }
  EXPECT_EQ(Slot(boss)->aiState, AIState::LookingAround) << "the Boss is left alone outside its fight";
  EXPECT_EQ(Slot(boss)->aiHighState, AIHighState::Dormant);
  EXPECT_EQ(goneSlot->aiState, AIState::Thinking) << "a slot without its unit";
  EXPECT_EQ(goneSlot->timeInState, 700);

  level_->gameMode = GameMode::Boss;
  ai_.AlertAll();
  EXPECT_EQ(Slot(boss)->aiState, AIState::DumbWondering);
  EXPECT_EQ(Slot(boss)->aiHighState, AIHighState::Charge);
}

// The player's death through the rules' own kill: every alien charges; an
// alien's death alerts nobody.
TEST_F(AITest, ThePlayersDeathSendsEveryAlienCharging) {
  // KillUnit(ctx, victim, killer, ...): the Player killing alien c changes nothing for a or b. The
  // alien a killing the Player sends both into DumbWondering and Charge, as AlertAll does.
  const int32_t player = SpawnPlayer(50, 50);
  const int32_t a = SpawnAlien(100, 100, AIState::SmartTraveling, AIHighState::Dormant);
  const int32_t b = SpawnAlien(200, 100, AIState::Firing, AIHighState::Retreat);
  const int32_t c = SpawnAlien(300, 100, AIState::Thinking, AIHighState::Standoff);
  level_->gameMode = GameMode::Normal;
  GameContext ctx{units_, map_, *level_, world_, stats_, weapons_, *clock_.Get(), ai_};
  KillUnit(ctx, c, player, false);
  EXPECT_EQ(Slot(a)->aiHighState, AIHighState::Dormant) << "an alien's death alerts nobody";
  EXPECT_EQ(Slot(b)->aiHighState, AIHighState::Retreat);
  KillUnit(ctx, player, a, false);
  for (const int32_t unit : {a, b}) {
    EXPECT_EQ(Slot(unit)->aiState, AIState::DumbWondering) << unit;
    EXPECT_EQ(Slot(unit)->aiHighState, AIHighState::Charge) << unit;
  }
}

// A 16-pixel unit at x = 16 covers pixels 16..31, which lie only in column 1, since column 0 is
// 0..15 and column 2 is 32..47. At y = 32 it is in row 2. At x = 15.9 the position truncates to
// 15, so it covers 15..30 and touches columns 0 and 1. A null unit or a NaN coordinate touches no
// tile.
TEST_F(AITest, UnitTouchesTileOnClosedPixelRanges) {
  const int32_t a = Spawn("alien.uni", 16, 32);
  EXPECT_TRUE(ai_.UnitTouchesTile(&U(a), {1, 2}));
  EXPECT_FALSE(ai_.UnitTouchesTile(&U(a), {0, 2}));
  EXPECT_FALSE(ai_.UnitTouchesTile(&U(a), {2, 2}));
  U(a).x = 15.9f;  // truncated to 15: pixels 15..30
  EXPECT_TRUE(ai_.UnitTouchesTile(&U(a), {0, 2}));
  EXPECT_TRUE(ai_.UnitTouchesTile(&U(a), {1, 2}));
  EXPECT_FALSE(ai_.UnitTouchesTile(nullptr, {0, 0}));
  // A position gone wild touches nothing: NaN is off the map, as in the rules.
  U(a).x = std::numeric_limits<float>::quiet_NaN();
  U(a).y = 0.0f;
  EXPECT_FALSE(ai_.UnitTouchesTile(&U(a), {0, 0}));
  EXPECT_FALSE(ai_.UnitTouchesTile(&U(a), {0, 2}));
}

// The first update turns None into DumbTraveling. The direction is only decided again after more
// than 100 ms in that state: after five more steps (100 ms) it still moves up, and on the sixth it
// turns right toward the Player on the same row. A stuck count of 2 switches it to Thinking. Sixty
// ms later the search begins with the Player's cell (20, 10) as its goal. Sixty ms after that it
// travels the path, whose next waypoint is the cell to its right.
TEST_F(AITest, AlienHeadsForThePlayerThenThinksWhenStuck) {
  SpawnPlayer(20 * kTile, 10 * kTile);
  const int32_t a = SpawnAlien(10 * kTile, 10 * kTile, AIState::None);
  AIData* ai = Slot(a);
  U(a).state = UnitState::MoveUp;
  Step(20);
  EXPECT_EQ(ai->aiState, AIState::DumbTraveling);
  Step(20, 5);
  EXPECT_EQ(U(a).state, UnitState::MoveUp) << "100 ms are not more than 100";
  Step(20);
  EXPECT_EQ(U(a).state, UnitState::MoveRight);

  ai->isStuckCount = 2;
  Step(20);
  EXPECT_EQ(ai->aiState, AIState::Thinking);
  EXPECT_EQ(ai->pathFinder.state, PathState::None);
  Step(20, 3);
  EXPECT_EQ(ai->pathFinder.state, PathState::Finding) << "the first decision begins the search";
  EXPECT_EQ(ai->pathFinder.goal, (GridPoint{20, 10}));
  Step(20, 3);
  ASSERT_EQ(ai->aiState, AIState::SmartTraveling);
  EXPECT_EQ(ai->pathFinder.state, PathState::Traveling);
  ASSERT_TRUE(ai->pathFinder.HasCursor());
  EXPECT_EQ(*ai->pathFinder.CursorWaypoint(), (Waypoint{11, 10}));
  Step(20, 3);
  EXPECT_EQ(U(a).state, UnitState::MoveRight);

  // Standing on the path's last step but one and touching the end: DumbTraveling
  // in the same decision.
  ai->pathFinder.cursor = 0;
  // x = 312 covers pixels 312..327, which lie in cells 19 (304..319) and 20 (320..335). The unit
  // therefore touches the path's end cell.
  U(a).x = 20 * kTile - 8;
  Step(20, 3);
  EXPECT_EQ(ai->aiState, AIState::DumbTraveling);
  EXPECT_EQ(ai->pathFinder.state, PathState::FinshedTraveling);
}

// No mover runs, so the unit never reaches its waypoint. It enters SmartTraveling after 120 ms;
// 4900 ms later it still travels, and by 5100 ms it has given the path up.
TEST_F(AITest, UntouchedWaypointGivesUpAfter5000Ms) {
  SpawnPlayer(20 * kTile, 10 * kTile);
  const int32_t a = SpawnAlien(10 * kTile, 10 * kTile, AIState::DumbTraveling);
  AIData* ai = Slot(a);
  ASSERT_TRUE(ai_.RestartThinking(a));
  Step(20, 6);
  ASSERT_EQ(ai->aiState, AIState::SmartTraveling);
  Step(20, 245);  // 4900 ms of standing still
  EXPECT_EQ(ai->aiState, AIState::SmartTraveling);
  Step(20, 10);
  EXPECT_EQ(ai->aiState, AIState::DumbTraveling);
  EXPECT_EQ(ai->pathFinder.state, PathState::FinshedTraveling);
}

// With no Player the decision falls back to LookingAround and restores the previous direction.
// Each turn, taken after more than 50 ms, moves one step further around the eight directions,
// starting left of up. On the 21st turn, (21 - 1) % 8 = 4 gives MoveDownRight, and the state
// returns to DumbTraveling with the stuck count cleared.
TEST_F(AITest, WithoutAPlayerItLooksAroundFor21Turns) {
  const int32_t a = SpawnAlien(10 * kTile, 10 * kTile, AIState::DumbTraveling);
  AIData* ai = Slot(a);
  U(a).state = UnitState::MoveUp;
  Step(20, 6);  // the decision finds no Player: no direction
  ASSERT_EQ(ai->aiState, AIState::LookingAround);
  EXPECT_EQ(U(a).state, UnitState::MoveUp) << "its last direction back";
  const UnitState turns[] = {UnitState::MoveUpLeft, UnitState::MoveLeft, UnitState::MoveDownLeft,
                             UnitState::MoveDown, UnitState::MoveDownRight, UnitState::MoveRight,
                             UnitState::MoveUpRight, UnitState::MoveUp};
  for (int turn = 1; turn <= 21; ++turn) {
    Step(20, 3);  // more than 50 ms
    EXPECT_EQ(U(a).state, turns[(turn - 1) % 8]) << "turn " << turn;
    EXPECT_EQ(ai->aiState, turn < 21 ? AIState::LookingAround : AIState::DumbTraveling)
        << "turn " << turn;
  }
  EXPECT_EQ(ai->isStuckCount, 0);
}

// When stuck while moving up, a wondering alien turns to left or right at random and clears the
// stuck count. Over 20 seeded rounds both turns appear. Setting desisionElapse to 5990 makes the
// next 20 ms pass 6000, which returns it to DumbTraveling.
TEST_F(AITest, WonderingTurnsAtRightAnglesAndCalmsDown) {
  SpawnPlayer(40 * kTile, 40 * kTile);
  const int32_t a = SpawnAlien(10 * kTile, 10 * kTile, AIState::DumbWondering);
  AIData* ai = Slot(a);
  bool sawLeft = false, sawRight = false;
  for (int round = 0; round < 20; ++round) {
    U(a).state = UnitState::MoveUp;
    ai->isStuckCount = 2;
    Step(20);
    EXPECT_TRUE(U(a).state == UnitState::MoveLeft || U(a).state == UnitState::MoveRight);
    sawLeft |= U(a).state == UnitState::MoveLeft;
    sawRight |= U(a).state == UnitState::MoveRight;
    EXPECT_EQ(ai->isStuckCount, 0);
  }
  EXPECT_TRUE(sawLeft && sawRight);
  // After 6000 ms it heads for the Player again.
  ai->desisionElapse = 5990;
  Step(20);
  EXPECT_EQ(ai->aiState, AIState::DumbTraveling);

  // Retreating: after more than 400 ms it charges again.
  ai->aiState = AIState::DumbWondering;
  ai->aiHighState = AIHighState::Retreat;
  ai->desisionElapse = 0;
  // 20 steps are 400 ms, which is not more than 400, so it keeps retreating. The 21st step (420
  // ms) makes it charge.
  Step(20, 20);
  EXPECT_EQ(ai->aiHighState, AIHighState::Retreat);
  Step(20);
  EXPECT_EQ(ai->aiHighState, AIHighState::Charge);
}

// OnAIContact(far, near): the second unit, which here also stands nearer the Player, keeps
// charging toward it to the right. The first wanders off to the left while retreating, and charges
// again after more than 400 ms.
TEST_F(AITest, TouchingAliensSortThemselvesOut) {
  SpawnPlayer(20 * kTile, 10 * kTile);
  const int32_t far = SpawnAlien(10 * kTile, 10 * kTile, AIState::SmartTraveling);
  const int32_t near = SpawnAlien(11 * kTile, 10 * kTile, AIState::SmartTraveling);
  ai_.OnAIContact(far, near);
  EXPECT_EQ(Slot(near)->aiState, AIState::DumbTraveling);
  EXPECT_EQ(Slot(near)->aiHighState, AIHighState::Charge);
  EXPECT_EQ(U(near).state, UnitState::MoveRight);
  EXPECT_EQ(Slot(far)->aiState, AIState::DumbWondering);
  EXPECT_EQ(Slot(far)->aiHighState, AIHighState::Retreat);
  EXPECT_EQ(U(far).state, UnitState::MoveLeft);
  Step(20, 20);
  EXPECT_EQ(Slot(far)->aiHighState, AIHighState::Retreat);
  Step(20);
  EXPECT_EQ(Slot(far)->aiHighState, AIHighState::Charge) << "more than 400 ms on";
}

// Each high state ends once its time is passed: Dormant after 1000 ms, Charge after 5000 ms, Fire
// after 3000 ms, Standoff and Retreat after 2000 ms. Starting the fight keeps the Boss's existing
// slot and resets it to Dormant. During the fire phase ShownHighState still reports Charge, and
// boss4 calls one enemy5 minion.
TEST_F(AITest, BossPhasesFollowTheirTimes) {
  const int32_t player = SpawnPlayer(50 * kTile, 50 * kTile);
  const int32_t boss = Spawn("boss4.uni", 10 * kTile, 10 * kTile);
  level_->specialUnits[static_cast<size_t>(SpecialUnit::Boss)] = boss;
  // Outside the Boss mode the Boss's slot (a saved game gives it one) is never updated.
  AIData* ai = Slot(boss, true);
  ai->aiState = AIState::DumbTraveling;
  ai->aiHighState = AIHighState::Charge;
  U(boss).state = UnitState::MoveUp;
  Step(20, 100);
  EXPECT_EQ(U(boss).state, UnitState::MoveUp);
  EXPECT_EQ(ai->timeInState, 0);

  StartBossFight();
  ASSERT_EQ(Slot(boss), ai);
  EXPECT_EQ(ai->aiHighState, AIHighState::Dormant) << "the fight starts dormant";
  Step(20, 50);
  EXPECT_EQ(ai->aiHighState, AIHighState::Dormant) << "1000 ms are not more than 1000";
  Step(20);
  EXPECT_EQ(ai->aiHighState, AIHighState::Charge) << "far from the Player";
  Step(20, 250);
  EXPECT_EQ(ai->aiHighState, AIHighState::Charge);
  Step(20);
  EXPECT_EQ(ai->aiHighState, AIHighState::Fire);
  EXPECT_EQ(ai_.ShownHighState(), AIHighState::Charge);
  EXPECT_EQ(CountUnitsOf("enemy5.uni"), 1);
  Step(20, 150);
  EXPECT_EQ(ai->aiHighState, AIHighState::Fire);
  EXPECT_EQ(CountUnitsOf("enemy5.uni"), 1) << "one minion a fire phase";
  Step(20);
  EXPECT_EQ(ai->aiHighState, AIHighState::Charge);

  // Near is below 15 pixels between the top-left corners.
  for (const auto& [offset, expected] :
       {std::pair{14.0f, AIHighState::Standoff}, std::pair{15.0f, AIHighState::Charge}}) {
    // The distance is checked as Dormant ends, at 990 + 20 = 1010 ms. An offset of 14 pixels
    // counts as near and gives Standoff; 15 counts as far and gives Charge.
    U(player).x = U(boss).x + offset;
    U(player).y = U(boss).y;
    ai->aiHighState = AIHighState::Dormant;
    ai->timeInState = 990;
    Step(20);
    EXPECT_EQ(ai->aiHighState, expected) << offset;
  }
  // Standoff backs away from the Player for 2000 ms, then charges.
  U(player).x = U(boss).x + 10;
  // The Player is 10 pixels to the right, so backing away means moving left. The first step plus
  // 99 more make 2000 ms, and the next step ends the standoff.
  ai->aiHighState = AIHighState::Standoff;
  ai->timeInState = 0;
  Step(20);
  EXPECT_EQ(U(boss).state, UnitState::MoveLeft);
  Step(20, 99);
  EXPECT_EQ(ai->aiHighState, AIHighState::Standoff) << "2000 ms are not more than 2000";
  Step(20);
  EXPECT_EQ(ai->aiHighState, AIHighState::Charge);
  // Retreat lasts 2000 ms before standoff; standoff without a Player is dormant.
  ai->aiHighState = AIHighState::Retreat;
  ai->timeInState = 1990;
  Step(20);
  EXPECT_EQ(ai->aiHighState, AIHighState::Standoff);
  level_->specialUnits[static_cast<size_t>(SpecialUnit::Player)] = -1;
  Step(20);
  EXPECT_EQ(ai->aiHighState, AIHighState::Dormant);
}

// The six aliens are meant to leave just one AI slot free. With timeInState at 5000, the next 20
// ms start the fire phase. Boss1 calls a single enemy9 into that slot, and the phase ends in the
// same update.
TEST_F(AITest, Boss1WithOneFreeSlotCallsOneMinion) {
  SpawnPlayer(50 * kTile, 50 * kTile);
  const int32_t boss = Spawn("boss1.uni", 10 * kTile, 10 * kTile);
  level_->specialUnits[static_cast<size_t>(SpecialUnit::Boss)] = boss;
  StartBossFight();
  for (int i = 0; i < 6; ++i) SpawnAlien(30 * kTile, 30 * kTile, AIState::DumbTraveling);
  AIData* ai = Slot(boss);
  ai->aiHighState = AIHighState::Charge;
  ai->timeInState = 5000;
  Step(20);
  ASSERT_EQ(CountUnitsOf("enemy9.uni"), 1);
  EXPECT_EQ(ai->aiHighState, AIHighState::Charge) << "the fire phase ended at once";
  int32_t minion = -1;
  for (int32_t s = 0; s < kMaxUnits; ++s) {
    const Unit* u = units_.GetUnit(s);
    if (u != nullptr && u->type->file == "enemy9.uni") minion = s;
  }
  EXPECT_EQ(U(minion).ownerUnit, boss);
  // The minion is centred on the boss's width: 160 + 64 / 2 - 16 / 2 = 184.
  EXPECT_EQ(U(minion).x, 10 * kTile + 32 - 8);
  EXPECT_EQ(U(minion).y, 10 * kTile + 16) << "a quarter of the boss's height down";
  ASSERT_NE(Slot(minion), nullptr);
  EXPECT_EQ(Slot(minion)->aiHighState, AIHighState::Charge);
  EXPECT_FALSE(ai_.HasFreeSlot());
}

// Boss3 fires one worm at once and then one each time more than 300 ms have passed, 16 in all. The
// directions run from MoveDown through the eight directions twice. After the 16th worm, no more
// come, the phase returns to Charge and the volley counter is back at 0.
TEST_F(AITest, Boss3FiresSixteenWormsClockwise) {
  SpawnPlayer(50 * kTile, 50 * kTile);
  const int32_t boss = Spawn("boss3.uni", 10 * kTile, 10 * kTile);
  level_->specialUnits[static_cast<size_t>(SpecialUnit::Boss)] = boss;
  StartBossFight();
  AIData* ai = Slot(boss);
  ai->aiHighState = AIHighState::Charge;
  ai->timeInState = 5000;
  std::vector<UnitState> directions;
  // The unit's touched field marks worms already collected, so each call records only the worms
  // that are new since the last call.
  auto collect = [&] {
    for (int32_t s = 0; s < kMaxUnits; ++s) {
      Unit* u = units_.GetUnit(s);
      if (u != nullptr && u->type->file == "firebossworm.uni" && u->touched == 0) {
        u->touched = 1;
        directions.push_back(u->state);
      }
    }
  };
  Step(20);
  collect();
  ASSERT_EQ(directions.size(), 1u);
  EXPECT_EQ(U(boss).state, UnitState::Firing);
  // Each round waits 15 steps (300 ms) and checks that no worm has appeared yet. One more step
  // (320 ms) brings the next worm.
  for (int i = 0; i < 16 && directions.size() < 16; ++i) {
    Step(20, 15);  // 300 ms: not yet
    collect();
    EXPECT_EQ(directions.size(), static_cast<size_t>(i + 1));
    Step(20);
    collect();
  }
  const UnitState round[] = {UnitState::MoveDown, UnitState::MoveDownLeft, UnitState::MoveLeft,
                             UnitState::MoveUpLeft, UnitState::MoveUp, UnitState::MoveUpRight,
                             UnitState::MoveRight, UnitState::MoveDownRight};
  ASSERT_EQ(directions.size(), 16u);
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(directions[i], round[i % 8]) << i;
  Step(20, 17);
  EXPECT_EQ(CountUnitsOf("firebossworm.uni"), 16);
  EXPECT_EQ(ai->aiHighState, AIHighState::Charge) << "the volley ended the fire phase";
  EXPECT_EQ(ai_.VolleyCounter(), 0);
}

// Boss2 fires four worms at a time. The second volley comes only after more than 500 ms (26 steps,
// 520 ms), and the update after it ends the fire phase.
TEST_F(AITest, Boss2FiresTwoVolleysOfFour) {
  SpawnPlayer(50 * kTile, 50 * kTile);
  const int32_t boss = Spawn("boss2.uni", 10 * kTile, 10 * kTile);
  level_->specialUnits[static_cast<size_t>(SpecialUnit::Boss)] = boss;
  StartBossFight();
  AIData* ai = Slot(boss);
  ai->aiHighState = AIHighState::Charge;
  ai->timeInState = 5000;
  Step(20);
  EXPECT_EQ(CountUnitsOf("firebossworm.uni"), 4);
  Step(20, 25);
  EXPECT_EQ(CountUnitsOf("firebossworm.uni"), 4) << "500 ms are not more than 500";
  Step(20);
  EXPECT_EQ(CountUnitsOf("firebossworm.uni"), 8);
  Step(20);
  EXPECT_EQ(ai->aiHighState, AIHighState::Charge);
}

// Path marks go into the controller's own grid, not the map. Five cells are marked, and map layer
// 1 keeps its tile 3 at (12, 10) and its empty cell at (11, 10).
TEST_F(AITest, DebugMarksStayOffTheMap) {
  SpawnPlayer(14 * kTile, 10 * kTile);
  map_.SetCellLayer(1, 12, 10, 3);  // a real tile numbered 3 on the way
  const int32_t a = SpawnAlien(10 * kTile, 10 * kTile, AIState::DumbTraveling);
  ai_.debugEnabled = true;
  ASSERT_TRUE(ai_.RestartThinking(a));
  Step(20, 6);
  ASSERT_EQ(Slot(a)->aiState, AIState::SmartTraveling);
  EXPECT_EQ(ai_.DebugMarks().Count(AIDebugMarks::kPath), 5);
  EXPECT_EQ(ai_.DebugMarks().At(12, 10), AIDebugMarks::kPath);
  EXPECT_EQ(map_.GetCellLayer(1, 12, 10), 3);
  EXPECT_EQ(map_.GetCellLayer(1, 11, 10), 0);
}

// A stand-in for the unit update: AI units in the moving states go their way
// at their speed; a blocked move is undone and counted as stuck.
void MoveAIUnits(AIController& ai, UnitManager& units, const Map& map, int32_t e) {
  // Moves only the units whose AI slot is in a traveling or wondering state. Other states, and
  // unit states that are not moves, are left alone. Before moving, it saves the unit's last
  // position.
  for (AIData& slot : units.AISlots()) {
    Unit* u = units.GetUnit(slot.unitIndex);
    if (u == nullptr) continue;
    const AIState s = slot.aiState;
    if (s != AIState::SmartTraveling && s != AIState::DumbTraveling && s != AIState::DumbWondering) {
      continue;
    }
    // Pixels per update: an alien at speed 60 over 20 ms moves 60 * 20 / 1000 = 1.2 pixels. A
    // diagonal move takes d on both axes.
    const float d = static_cast<float>(u->Stat(UnitStat::Speed)) * static_cast<float>(e) / 1000.0f;
    float dx = 0, dy = 0;
    switch (u->state) {
      case UnitState::MoveUp: dy = -d; break;
      case UnitState::MoveDown: dy = d; break;
      case UnitState::MoveLeft: dx = -d; break;
      case UnitState::MoveRight: dx = d; break;
      case UnitState::MoveUpLeft: dx = -d; dy = -d; break;
      case UnitState::MoveUpRight: dx = d; dy = -d; break;
      case UnitState::MoveDownLeft: dx = -d; dy = d; break;
      case UnitState::MoveDownRight: dx = d; dy = d; break;
      default: continue;
    }
    auto free = [&](float x, float y) {
      return x >= 0 && y >= 0 &&
             !IsUnitOnTile(map, *u, 0, 0, true, TileType::Obstruction, true, false, x, y);
    };
    u->lastX = u->x;
    u->lastY = u->y;
    if (free(u->x + dx, u->y + dy)) {
      u->x += dx;
      u->y += dy;
    } else if (dx != 0 && dy != 0 && free(u->x + dx, u->y)) {
      u->x += dx;  // slides along the wall
    } else if (dx != 0 && dy != 0 && free(u->x, u->y + dy)) {
      u->y += dy;
    } else if (dx == 0 || dy == 0) {
      // Straight into a wall: slide sideways toward the nearer cell line, as the
      // push-out of the unit update does.
      const float along = dx != 0 ? u->y : u->x;
      // This is the fractional cell position across the blocked direction. For example, moving
      // right at y = 168 gives 168 / 16 = 10.5 and a fraction of 0.5, so the unit slides down by
      // d. At a fraction of exactly 0 no slide is tried.
      const float fraction = along / kTile - static_cast<float>(static_cast<int32_t>(along / kTile));
      const float slide = fraction >= 0.5f ? d : -d;
      const float sx = dx != 0 ? 0.0f : slide;
      const float sy = dx != 0 ? slide : 0.0f;
      if (fraction != 0.0f && free(u->x + sx, u->y + sy)) {
        u->x += sx;
        u->y += sy;
      } else {
        // With e = 20, each blocked update passes the 10 ms threshold and adds one to the stuck
        // count that the AI reacts to.
        slot.isStuckTimer += e;
        if (slot.isStuckTimer > 10) {
          ++slot.isStuckCount;
          slot.isStuckTimer = 0;
        }
      }
    } else {
      slot.isStuckTimer += e;
      if (slot.isStuckTimer > 10) {
        ++slot.isStuckCount;
        slot.isStuckTimer = 0;
      }
    }
  }
  (void)ai;
}

// A wall on column 12 from row 6 to row 14 stands between the alien in cell 9 and the Player in
// cell 15, both on row 10. The alien must take the path through SmartTraveling at least once and
// end within one tile of the Player.
TEST_F(AITest, AlienBehindAWallReachesAStandingPlayer) {
  for (int32_t y = 6; y <= 14; ++y) Wall(12, y);
  const int32_t player = SpawnPlayer(15 * kTile, 10 * kTile);
  const int32_t a = SpawnAlien(9 * kTile, 10 * kTile, AIState::DumbTraveling);
  bool thought = false;
  bool reached = false;
  for (int step = 0; step < 3000 && !reached; ++step) {  // one minute of game time
    Step(20);
    thought |= Slot(a)->aiState == AIState::SmartTraveling;
    MoveAIUnits(ai_, units_, map_, 20);
    // The distance is measured between truncated top-left corners. Under 16 pixels on both axes
    // counts as reached.
    reached = ChebyshevDistance({static_cast<int32_t>(U(a).x), static_cast<int32_t>(U(a).y)},
                                {static_cast<int32_t>(U(player).x), static_cast<int32_t>(U(player).y)}) <
              kTile;
  }
  EXPECT_TRUE(thought) << "it found a path";
  EXPECT_TRUE(reached) << "alien at " << U(a).x << "," << U(a).y;
}

}  // namespace
