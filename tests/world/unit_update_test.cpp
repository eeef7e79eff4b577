/*
 * Checks the per-step unit update, UpdateUnits, and the frame helper AnimateUnit against worked
 * numbers. Each test builds units through the RulesFixture helpers (Make, MakePlayer, MakeGun,
 * Wall, Data) and sets the held actions with Hold. It then advances the world with Step and reads
 * positions, states, the player's stats through P(), and the sound and screen events that
 * services_ records. Looped cases clear the unit table, and reset ctx_->rules where rules matter,
 * so no case inherits the previous case's units. At the default 20 ms step a speed of 100 moves a
 * unit 2 pixels, and most expected coordinates come from that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <tuple>

#include "rules_fixture.h"
#include "world/game_rules.h"
#include "world/unit_update.h"

namespace {

using rules_test::RulesFixture;

// Adds only a shorthand for stepping the world to the shared rules fixture.
class UnitUpdateTest : public RulesFixture {
 protected:
  // Every unit is updated once by ms milliseconds through the fixture's context. At 20 ms a speed
  // of 100 gives 100 × 0.02 = 2 pixels a step.
  void Step(int32_t ms = 20) { UpdateUnits(*ctx_, ms); }
};

TEST_F(UnitUpdateTest, HoldingRightMovesBySpeedTimesTime) {
  // Ten 20 ms steps are 0.2 s, so speed 100 carries the player 20 pixels, from x 160 to 180, while
  // y stays at 80.
  const int32_t player = MakePlayer(160, 80);
  Hold({kActionRight});
  for (int i = 0; i < 10; ++i) Step();
  EXPECT_FLOAT_EQ(U(player).x, 160.0f + 100.0f * 10 * 0.02f);
  EXPECT_FLOAT_EQ(U(player).y, 80.0f);
  EXPECT_EQ(U(player).state, UnitState::MoveRight);
}

// The listener follows the player's every move, in tiles of 16 x 16; nobody
// else moves it.
TEST_F(UnitUpdateTest, TheListenerFollowsThePlayerInTiles) {
  // A moving unit that is not the player must leave the listener where it was before any step.
  const int32_t alien = Make("alien.uni", 300, 300);
  U(alien).state = UnitState::MoveLeft;
  Step();
  EXPECT_EQ(services_.listener, (std::array<float, 3>{-1.0f, -1.0f, -1.0f})) << "not for another unit";
  const int32_t player = MakePlayer(160, 80);
  Hold({kActionRight});
  for (int i = 0; i < 10; ++i) Step();
  // Listener coordinates are the player's pixels divided by 16 with z at 0, so x 180 gives 11.25
  // and y 80 gives 5.
  EXPECT_EQ(services_.listener, (std::array<float, 3>{U(player).x / 16.0f, 80.0f / 16.0f, 0.0f}));
  EXPECT_FLOAT_EQ(services_.listener[0], 180.0f / 16.0f);
}

// Each case names the key kept and the key released when leaving a diagonal, and the diagonal and
// straight states expected.
TEST_F(UnitUpdateTest, TurningOutOfADiagonalWaitsForTheReleasedKey) {
  struct Case {
    int32_t kept, released;
    UnitState diagonal, straight;
  } cases[] = {
      {kActionUp, kActionLeft, UnitState::MoveUpLeft, UnitState::MoveUp},
      {kActionLeft, kActionUp, UnitState::MoveUpLeft, UnitState::MoveLeft},
      {kActionUp, kActionRight, UnitState::MoveUpRight, UnitState::MoveUp},
      {kActionRight, kActionUp, UnitState::MoveUpRight, UnitState::MoveRight},
      {kActionDown, kActionLeft, UnitState::MoveDownLeft, UnitState::MoveDown},
      {kActionLeft, kActionDown, UnitState::MoveDownLeft, UnitState::MoveLeft},
      {kActionDown, kActionRight, UnitState::MoveDownRight, UnitState::MoveDown},
      {kActionRight, kActionDown, UnitState::MoveDownRight, UnitState::MoveRight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(UnitStateName(c.diagonal));
    // Resetting units and rules keeps one case's turn timing from carrying into the next.
    units_->Clear();
    ctx_->rules = RulesState{};
    const int32_t player = MakePlayer(400, 400);
    U(player).state = c.diagonal;
    Hold({c.kept});
    // From a diagonal with only one key held and no prior release, the straight state comes in the
    // very first step.
    Step();
    EXPECT_EQ(U(player).state, c.straight) << "the first turn never waits";
    Hold({c.kept, c.released});
    Step();
    EXPECT_EQ(U(player).state, c.diagonal);
    // After the release the diagonal holds for four steps (80 ms) and turns straight on the fifth
    // (100 ms), so the wait lies above 80 and at most 100 ms.
    Hold({c.kept});
    for (int i = 0; i < 4; ++i) {
      Step();
      EXPECT_EQ(U(player).state, c.diagonal) << "still moving along the diagonal after " << 20 * (i + 1) << " ms";
    }
    Step();
    EXPECT_EQ(U(player).state, c.straight);
  }
}

TEST_F(UnitUpdateTest, RetreatFiring) {
  // Both retreat styles are run; only the step where fire is kept and the direction flips differs
  // between them.
  for (int32_t style : {1, 0}) {
    SCOPED_TRACE(style);
    units_->Clear();
    ctx_->rules = RulesState{};
    ctx_->rules.retreatStyle = style;
    // Clearing retreatFiring before the case lets the last check prove that releasing fire clears
    // it again.
    P().retreatFiring = 0;
    const int32_t player = MakePlayer(400, 400);
    U(player).state = UnitState::MoveUp;
    Hold({kActionFire, kActionDown});
    Step();
    EXPECT_EQ(U(player).state, UnitState::MoveUp) << "still facing up";
    // Half of the 2 pixel step: firing while moving against the facing moves at half speed, 400 to
    // 401.
    EXPECT_FLOAT_EQ(U(player).y, 401.0f) << "down at half speed";
    Hold({kActionFire, kActionUp});
    Step();
    // Style 1 ends the retreat: the player moves up a full 2 pixels, 401 to 399. Style 0 keeps
    // retreating: he faces down and moves up only 1 pixel, to 400.
    if (style == 1) {
      EXPECT_EQ(U(player).state, UnitState::MoveUp);
      EXPECT_FLOAT_EQ(U(player).y, 399.0f) << "the retreat ended";
    } else {
      EXPECT_EQ(U(player).state, UnitState::MoveDown) << "facing against his movement";
      EXPECT_FLOAT_EQ(U(player).y, 400.0f);
    }
    // With fire released the player faces his movement again and the retreat flag is back to 0.
    Hold({kActionUp});
    Step();
    EXPECT_EQ(U(player).state, UnitState::MoveUp);
    EXPECT_EQ(P().retreatFiring, 0);
  }
}

TEST_F(UnitUpdateTest, PushOutOfWalls) {
  struct Case {
    const char* name;
    // Walls are given as (column, row) cells of 16 pixels, so column 10 starts at x 160 and row 2
    // ends at y 48.
    std::vector<std::pair<int32_t, int32_t>> walls;  // cells
    std::initializer_list<int32_t> keys;
    float x, y, endX, endY;
  };
  // A full column of 10 cells or a full row of 20 cells covers the whole test area, so a unit can
  // not slip round its end.
  auto column = [](int32_t c) {
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (int32_t r = 0; r < 10; ++r) cells.emplace_back(c, r);
    return cells;
  };
  auto row = [](int32_t r) {
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (int32_t c = 0; c < 20; ++c) cells.emplace_back(c, r);
    return cells;
  };
  // Worked case "right": the player's 16 pixel body at x 143 would reach 145 after 2 pixels,
  // overlap the column at 160, and be pushed back to 144. Diagonal cases keep the free axis's 2
  // pixel move, so y 81 becomes 79 or 83 while x stops at the wall.
  const Case cases[] = {
      {"right", column(10), {kActionRight}, 143, 80, 144, 80},
      {"left", column(5), {kActionLeft}, 97, 80, 96, 80},
      {"up", row(2), {kActionUp}, 80, 49, 80, 48},
      {"down", row(8), {kActionDown}, 80, 111, 80, 112},
      {"up-left slides up the wall", column(5), {kActionUp, kActionLeft}, 97, 81, 96, 79},
      {"up-right slides up the wall", column(10), {kActionUp, kActionRight}, 143, 81, 144, 79},
      {"down-left slides down the wall", column(5), {kActionDown, kActionLeft}, 97, 81, 96, 83},
      {"down-right slides down the wall", column(10), {kActionDown, kActionRight}, 143, 81, 144, 83},
      {"up-left into a corner", {{5, 4}}, {kActionUp, kActionLeft}, 97, 81, 95, 80},
      {"right round a corner", {{10, 6}}, {kActionRight}, 144 - 3 + 3, 85, 144, 82},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    units_->Clear();
    // Every cell's layer 0 is set to the same value before each case's own walls go in, so the
    // floor is alike in all cases.
    for (int32_t x = 0; x < 20; ++x) {
      for (int32_t y = 0; y < 10; ++y) GameMap().SetCellLayer(0, x, y, 2);
    }
    for (const auto& [x, y] : c.walls) Wall(x, y);
    const int32_t player = MakePlayer(c.x, c.y);
    // Only the corner case runs at speed 150, a 3 pixel step. The player, whose lower edge at 101
    // overlaps the cell starting at y 96, ends 3 pixels higher at y 82 with x still 144.
    if (std::string_view(c.name).starts_with("right round")) U(player).Stat(UnitStat::Speed) = 150;
    Hold(c.keys);
    Step();
    EXPECT_FLOAT_EQ(U(player).x, c.endX);
    EXPECT_FLOAT_EQ(U(player).y, c.endY);
  }
}

// The walls cheat lets the player alone through walls; the editor switch
// with Use held triples his speed.
TEST_F(UnitUpdateTest, CheatsAndTheEditorSwitchMoveThePlayer) {
  struct Case {
    const char* name;
    bool walls, editor;
    std::initializer_list<int32_t> keys;
    float endX;
  };
  // Wall column 10 starts at x 160: without the cheat the player stops at 144, and with it he
  // reaches 145. Moving left, 143 − 2 gives 141, and the tripled 6 pixel move gives 137.
  const Case cases[] = {
      {"a wall holds him", false, false, {kActionRight}, 144},
      {"the cheat lets him through", true, false, {kActionRight}, 145},
      {"Use alone is no boost", false, false, {kActionLeft, kActionUse}, 141},
      {"the editor switch with Use", false, true, {kActionLeft, kActionUse}, 137},
      {"the editor switch without Use", false, true, {kActionLeft}, 141},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    units_->Clear();
    for (int32_t r = 0; r < 10; ++r) Wall(10, r);
    ctx_->rules.walkThroughWalls = c.walls;
    ctx_->rules.editorSwitch = c.editor;
    const int32_t player = MakePlayer(143, 80);
    // The alien's right edge already touches the wall at 160, so any move right would need the
    // cheat that only the player gets.
    const int32_t alien = Make("alien.uni", 144, 40);
    // An alien moves only with an AI slot in the travelling state, so the slot is added and set
    // before the step.
    const int32_t slot = ai_->AddUnit(alien);
    ASSERT_GE(slot, 0);
    units_->AISlots()[static_cast<size_t>(slot)].aiState = AIState::DumbTraveling;
    U(alien).state = UnitState::MoveRight;
    Hold(c.keys);
    Step();
    EXPECT_FLOAT_EQ(U(player).x, c.endX);
    EXPECT_FLOAT_EQ(U(alien).x, 144) << "the walls hold everyone else";
  }
}

TEST_F(UnitUpdateTest, ShotPlacementByFacing) {
  // Player 16 x 16 at (160, 80), fire point (4, 2); gun fire 16 x 16, shot 8 x 8.
  struct Case {
    UnitState state;
    // Worked example for MoveRight: weapon 0 leaves at x 160 + 16 + 4 − 8 = 172 and weapon 1 at
    // 160 + 16 + 4 = 180, both at y 80 + 2 − 4 = 78.
    int32_t x0, y0, x1, y1;  // weapon 0, weapon 1
  } cases[] = {
      {UnitState::MoveUp, 160, 82, 160, 74},        {UnitState::MoveUpLeft, 156, 74, 156, 74},
      {UnitState::MoveUpRight, 172, 82, 180, 74},   {UnitState::MoveDown, 160, 90, 160, 98},
      {UnitState::MoveDownLeft, 164, 90, 156, 98},  {UnitState::MoveDownRight, 172, 90, 180, 98},
      {UnitState::MoveLeft, 164, 78, 156, 78},      {UnitState::MoveRight, 172, 78, 180, 78},
  };
  for (const Case& c : cases) {
    for (int32_t weapon : {0, 1}) {
      SCOPED_TRACE(std::string(UnitStateName(c.state)) + " weapon " + std::to_string(weapon));
      units_->Clear();
      // Resetting the player's stats each case restores ammunition and shot counts, so the
      // per-shot checks below start from known values.
      ResetAllPlayerStats(stats_->Get());
      // Weapon 1 must be owned before it can be made the current weapon.
      P().ownedWeapons[1] = 1;
      P().currentWeapon = weapon;
      P().ammo = 3;
      MakeGun();
      const int32_t player = MakePlayer(160, 80);
      U(player).state = c.state;
      Hold({kActionFire});
      // Clearing the event log limits the sound check to this one step.
      services_.events.clear();
      Step();
      int32_t shot = -1;
      // Slots are scanned to the end, so the last slot holding a shot is the one checked.
      for (int32_t slot = 0; slot < kMaxUnits; ++slot) {
        if (units_->GetUnit(slot) != nullptr && U(slot).type->file == "shot.uni") shot = slot;
      }
      ASSERT_NE(shot, -1);
      // The shot, in a later slot, also took its first step: its last position is where it was placed.
      EXPECT_EQ(U(shot).lastX, static_cast<float>(weapon == 0 ? c.x0 : c.x1));
      EXPECT_EQ(U(shot).lastY, static_cast<float>(weapon == 0 ? c.y0 : c.y1));
      EXPECT_EQ(U(shot).state, c.state);
      EXPECT_EQ(U(shot).ownerUnit, player);
      // One shot spends one round of the three and counts one shot fired.
      EXPECT_EQ(P().ammo, 2);
      EXPECT_EQ(P().shots, 1);
      // Firing sets the player's fire flash stat to 40, and each weapon has its own firing sound.
      EXPECT_EQ(U(player).Stat(UnitStat::FireFlash), 40);
      EXPECT_TRUE(services_.Saw(weapon == 0 ? "sound fire.wav" : "sound spread.wav"));
    }
  }
}

// Moving left, the shot leaves from the player's left edge without the fire
// point's x; moving right it keeps it, as standing still.
TEST_F(UnitUpdateTest, ShotPlacementWhileMoving) {
  struct Case {
    int32_t key;
    UnitState state;
    int32_t dx0, dx1;  // the shot's x from the moved player's, weapon 0 and 1
  } cases[] = {
      {kActionLeft, UnitState::MoveLeft, 0, -8},
      {kActionRight, UnitState::MoveRight, 16 + 4 - 8, 16 + 4},
  };
  for (const Case& c : cases) {
    for (int32_t weapon : {0, 1}) {
      SCOPED_TRACE(std::string(UnitStateName(c.state)) + " weapon " + std::to_string(weapon));
      units_->Clear();
      ResetAllPlayerStats(stats_->Get());
      P().ownedWeapons[1] = 1;
      P().currentWeapon = weapon;
      P().ammo = 3;
      MakeGun();
      const int32_t player = MakePlayer(160, 80);
      U(player).state = c.state;
      Hold({c.key, kActionFire});
      Step();
      // The offsets are taken from the player's position after his move, so he must really have
      // moved.
      ASSERT_NE(U(player).x, 160.0f) << "he moved";
      int32_t shot = -1;
      for (int32_t slot = 0; slot < kMaxUnits; ++slot) {
        if (units_->GetUnit(slot) != nullptr && U(slot).type->file == "shot.uni") shot = slot;
      }
      ASSERT_NE(shot, -1);
      const int32_t px = static_cast<int32_t>(U(player).x);
      EXPECT_EQ(U(shot).lastX, static_cast<float>(px + (weapon == 0 ? c.dx0 : c.dx1)));
      // y is 80 + 2 − 4 as when standing, since the move is horizontal.
      EXPECT_EQ(U(shot).lastY, 78.0f);
      EXPECT_EQ(U(shot).state, c.state);
    }
  }
}

TEST_F(UnitUpdateTest, GunFlashAndEmptyGun) {
  const int32_t gun = MakeGun();
  const int32_t player = MakePlayer(160, 80);
  U(player).state = UnitState::MoveUp;
  // With no ammunition, holding fire plays the empty-gun sound once and adds no unit besides the
  // gun and the player.
  P().ammo = 0;
  Hold({kActionFire});
  Step();
  EXPECT_EQ(services_.Count("sound shotnoammo.wav"), 1);
  EXPECT_EQ(units_->CountUnits(), 2) << "no shot";
  // isFiring cleared and a large fireTimer let the next step fire at once.
  P().ammo = 1;
  P().isFiring = 0;
  P().fireTimer = 1000;
  Step();
  EXPECT_EQ(U(gun).state, UnitState::MoveUp);
  // Facing up, the gun-fire unit sits at the fire point less half its 16 pixel width, 160 + 4 − 8
  // = 156, and a full height above it, 80 + 2 − 16 = 66.
  EXPECT_FLOAT_EQ(U(gun).x, 160 + 4 - 8);
  EXPECT_FLOAT_EQ(U(gun).y, 80 + 2 - 16);
  EXPECT_EQ(P().ammo, 0);
  // The flash faces the way he faces; a weapon without a nozzle flash leaves it be.
  for (const auto& [weapon, facing, flash] : {std::tuple{0, UnitState::MoveRight, UnitState::MoveRight},
                                              {1, UnitState::MoveDown, UnitState::MoveRight}}) {
    P().currentWeapon = weapon;
    U(player).state = facing;
    P().ammo = 1;
    P().isFiring = 0;
    P().fireTimer = 1000;
    Step();
    EXPECT_EQ(P().ammo, 0) << "weapon " << weapon << " fired";
    EXPECT_EQ(U(gun).state, flash) << "weapon " << weapon;
  }
  P().currentWeapon = 0;

  // With no GunFire unit registered, firing is skipped entirely: ammunition stays at 5 and no
  // sound is recorded.
  level_->specialUnits[static_cast<size_t>(SpecialUnit::GunFire)] = -1;
  P().ammo = 5;
  P().isFiring = 0;
  P().fireTimer = 1000;
  services_.events.clear();
  Step();
  EXPECT_EQ(P().ammo, 5) << "no gun fire unit: no shot and no ammunition used";
  EXPECT_TRUE(services_.events.empty());
}

// Holding fire for 200 frames gives as many shots' sounds wherever the gun's
// flash falls: a fire offset inside the allowed range (firex=-200 on
// moveleft) or a marine at an edge of the world (walking through walls) puts
// the flash past the edge, and the gun-fire unit stays to show the next shot.
TEST_F(UnitUpdateTest, TheGunFiresOnWhenItsFlashFallsOutsideTheWorld) {
  std::string moves;
  // The marine shares the usual fire point on three facings; only moveleft has the far offset of
  // −200.
  for (const char* s : {"moveup", "movedown", "moveright"}) {
    moves += std::string("ANIMATION state=") + s + " numframes=1 firetile=1 firex=4 firey=2\nFRAME tile=0 time=100\n";
  }
  Data("marine.uni", "BITMAP file=sprites.bmp tileheight=16 tilewidth=16\n"
                     "OBJECTTYPE type=friendly\nSTATS health=100 speed=100 collideable=1\n" + moves +
                     "ANIMATION state=moveleft numframes=1 firetile=1 firex=-200 firey=2\nFRAME tile=0 time=100\n");
  // Positions 2 pixels inside the far edges put a standing player right at the world's border.
  const float edge = static_cast<float>(GameMap().WorldWidth()) - 2.0f;
  const float bottom = static_cast<float>(GameMap().WorldHeight()) - 2.0f;
  struct Case {
    const char* what;
    const char* type;
    float x, y;
    UnitState state;
  };
  const Case cases[] = {
      {"in the open", "player.uni", 400, 400, UnitState::MoveRight},
      {"firex=-200 facing left", "marine.uni", 100, 400, UnitState::MoveLeft},
      {"at the left edge", "player.uni", 2, 400, UnitState::MoveLeft},
      {"at the top edge", "player.uni", 400, 2, UnitState::MoveUp},
      {"at the right edge", "player.uni", edge, 400, UnitState::MoveRight},
      {"at the bottom edge", "player.uni", 400, bottom, UnitState::MoveDown},
  };
  // The first case, in the open, sets the count of fire sounds that every other case must match.
  int32_t inTheOpen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    units_->Clear();
    ResetAllPlayerStats(stats_->Get());
    P().ammo = 1000;
    const int32_t gun = MakeGun();
    const int32_t player = Make(c.type, c.x, c.y);
    level_->specialUnits[static_cast<size_t>(SpecialUnit::Player)] = player;
    U(player).state = c.state;
    Hold({kActionFire});
    services_.events.clear();
    // 200 steps of 16 ms are 3.2 s of held fire with no direction key, so the player never moves.
    for (int32_t frame = 0; frame < 200; ++frame) {
      Step(16);
      // The marine stands still (no direction held): the flash falls past the edge every shot.
      ASSERT_EQ(U(player).x, c.x);
      ASSERT_EQ(U(player).y, c.y);
    }
    const int32_t sounds = services_.Count("sound fire.wav");
    if (inTheOpen == 0) inTheOpen = sounds;
    EXPECT_GT(sounds, 1);
    EXPECT_EQ(sounds, inTheOpen);
    ASSERT_NE(units_->GetUnit(gun), nullptr);
    EXPECT_EQ(U(gun).type->file, "gunfire.uni");
    // The gun-fire unit must stay inside the world however far outside its flash would fall.
    EXPECT_TRUE(GameMap().IsInsideWorldX(U(gun).x) && GameMap().IsInsideWorldY(U(gun).y))
        << U(gun).x << ", " << U(gun).y << ": a save of this moment must load back";
  }
}

// A marine whose facing death ends as a shot leaves gives the gun-fire unit
// his remove state; the gun stays, and after the respawn holding fire for 200
// frames gives at least as many shots' sounds as before the death.
TEST_F(UnitUpdateTest, TheGunFiresOnAfterAShotAsTheMarineDies) {
  // The death animation lasts one 50 ms frame and then finishes to remove.
  Data("player.uni", "BITMAP file=sprites.bmp tileheight=16 tilewidth=16\n"
                     "OBJECTTYPE type=friendly\nSTATS health=100 speed=100 collideable=1\n"
                     "ANIMATION state=moveleft numframes=1 firetile=1 firex=4 firey=2\nFRAME tile=0 time=100\n"
                     "ANIMATION state=dieleft numframes=1 finishstate=remove\nFRAME tile=1 time=50\n");
  P().ammo = 1000;
  P().lives = 3;
  const int32_t gun = MakeGun();
  const int32_t player = MakePlayer(400, 400);
  Hold({kActionFire});
  // Counts fire sounds over 3.2 s of held fire (200 steps of 16 ms), clearing the log first so
  // runs compare alike.
  const auto soundsOver200Frames = [&] {
    services_.events.clear();
    for (int32_t frame = 0; frame < 200; ++frame) Step(16);
    return services_.Count("sound fire.wav");
  };
  U(player).state = UnitState::MoveLeft;
  const int32_t before = soundsOver200Frames();
  EXPECT_GT(before, 1);
  U(player).state = UnitState::DieLeft;
  // A frame time of 49 plus the 16 ms step passes the 50 ms frame, so the death ends in the next
  // step.
  U(player).frameTime = 49;
  P().isFiring = 0;
  P().fireTimer = 1000;  // the shot leaves in the step the death ends
  Step(16);
  ASSERT_EQ(U(player).state, UnitState::Remove);
  // Lives are not taken on the step the state becomes Remove; the following step respawns the
  // player facing left and takes one.
  EXPECT_EQ(P().lives, 3);
  Step(16);
  ASSERT_EQ(U(player).state, UnitState::MoveLeft) << "respawned";
  EXPECT_EQ(P().lives, 2);
  ASSERT_NE(units_->GetUnit(gun), nullptr);
  EXPECT_EQ(U(gun).type->file, "gunfire.uni");
  EXPECT_GE(soundsOver200Frames(), before) << "the second run starts with the gun already warm";
  ASSERT_NE(units_->GetUnit(gun), nullptr);
  EXPECT_EQ(U(gun).type->file, "gunfire.uni");
  // The same from a level or save that gives the GunFire unit state=remove.
  U(gun).state = UnitState::Remove;
  EXPECT_GE(soundsOver200Frames(), before);
  ASSERT_NE(units_->GetUnit(gun), nullptr);
  EXPECT_EQ(U(gun).type->file, "gunfire.uni");
}

// Only the plain dying state stops the gun: a marine in a facing die state
// (the shipped deaths last 640 ms) or dead still fires.
TEST_F(UnitUpdateTest, ADyingMarineFiresOutsideThePlainDyingState) {
  // Each pair gives a player state and whether holding fire in it shoots; only Dying withholds the
  // shot.
  for (const auto& [state, fires] :
       {std::pair{UnitState::Dying, false}, std::pair{UnitState::DieLeft, true},
        std::pair{UnitState::DieUp, true}, std::pair{UnitState::Dead, true},
        std::pair{UnitState::MoveLeft, true}}) {
    SCOPED_TRACE(UnitStateName(state));
    units_->Clear();
    ResetAllPlayerStats(stats_->Get());
    P().ammo = 3;
    MakeGun();
    const int32_t player = MakePlayer(160, 80);
    U(player).state = state;
    Hold({kActionFire});
    Step();
    // Firing is judged by both the shot count and the ammunition, from 3 to 2.
    EXPECT_EQ(P().shots, fires ? 1 : 0);
    EXPECT_EQ(P().ammo, fires ? 2 : 3);
  }
}

// A bounce off a wall going straight picks one of two diagonals at random; a
// diagonal bounce is fixed and leaves the random sequence alone.
TEST_F(UnitUpdateTest, OnlyStraightRicochetsDrawARandomNumber) {
  // Eight walls ring the cell at column 5, row 5 (pixels 80 to 96), trapping the bouncer placed
  // there so any direction hits a wall in the first step.
  for (int32_t column = 4; column <= 6; ++column) {
    for (int32_t row = 4; row <= 6; ++row) {
      if (column != 5 || row != 5) Wall(column, row);
    }
  }
  const UnitState diagonals[] = {UnitState::MoveUpLeft, UnitState::MoveUpRight, UnitState::MoveDownLeft,
                                 UnitState::MoveDownRight};
  for (const UnitState state : {UnitState::MoveUp, UnitState::MoveDown, UnitState::MoveLeft,
                                UnitState::MoveRight, UnitState::MoveUpLeft, UnitState::MoveUpRight,
                                UnitState::MoveDownLeft, UnitState::MoveDownRight}) {
    SCOPED_TRACE(UnitStateName(state));
    units_->Clear();
    const int32_t bouncer = Make("bouncer.uni", 80, 80);
    U(bouncer).state = state;
    // Seeding the generator just before the step makes the draws the bounce takes countable by the
    // next value read.
    platform::Srand(1);
    Step();
    ASSERT_EQ(U(bouncer).Stat(UnitStat::Ricochets), 0) << "it bounced";
    // Any state not among the four diagonals counts as straight.
    const bool straight = std::find(std::begin(diagonals), std::end(diagonals), state) == std::end(diagonals);
    // Seed 1 gives 41, 18467, 6334: a straight bounce used the first two.
    EXPECT_EQ(platform::Rand(), straight ? 6334 : 41);
  }
}

TEST_F(UnitUpdateTest, DriftCountsBelowOneHundred) {
  const int32_t shot = Make("shot.uni", 160, 80);
  // A deviation of 50 drifts the shot 0.5 pixel per ms, 10 pixels in 20 ms, from x 160 to 170,
  // while its own move takes y from 80 to 76.
  U(shot).Stat(UnitStat::Deviation) = 50;
  Step();
  EXPECT_FLOAT_EQ(U(shot).x, 170.0f) << "0.5 pixel per ms of drift";
  EXPECT_FLOAT_EQ(U(shot).y, 76.0f);
}

TEST_F(UnitUpdateTest, ShotsIntoWalls) {
  // Row 2 spans y 32 to 48, so a unit at y 49 moving up meets it in one step.
  for (int32_t x = 0; x < 20; ++x) Wall(x, 2);
  const int32_t bouncer = Make("bouncer.uni", 80, 49);
  Step();
  // The bouncer turns to a downward diagonal, uses up its ricochet, plays one ricochet sound and
  // is held at the wall's lower edge, y 48.
  EXPECT_TRUE(U(bouncer).state == UnitState::MoveDownLeft || U(bouncer).state == UnitState::MoveDownRight);
  EXPECT_EQ(U(bouncer).Stat(UnitStat::Ricochets), 0);
  EXPECT_EQ(services_.Count("sound Ricochet.wav"), 1);
  EXPECT_FLOAT_EQ(U(bouncer).y, 48.0f);

  const int32_t shot = Make("shot.uni", 40, 49);
  Step();
  // The spent shot's slot is either empty or reused by a unit of another type.
  EXPECT_TRUE(units_->GetUnit(shot) == nullptr || U(shot).type->file != "shot.uni");
  int32_t explosion = -1;
  for (int32_t slot = 0; slot < kMaxUnits; ++slot) {
    if (units_->GetUnit(slot) != nullptr && U(slot).type->file == "explosionsmall.uni") explosion = slot;
  }
  ASSERT_NE(explosion, -1) << "the spent shot leaves a small explosion";
  EXPECT_FLOAT_EQ(U(explosion).x, 40.0f);
  // The shot would stand at y 45 after its 4 pixel step, and the 16 pixel explosion is placed 8
  // above that, at 37.
  EXPECT_FLOAT_EQ(U(explosion).y, 45.0f - 8.0f) << "half its height up from the shot";
}

TEST_F(UnitUpdateTest, AnimationFrames) {
  Data("blink.uni", "BITMAP file=sprites.bmp tileheight=16 tilewidth=16\n"
                    "ANIMATION state=idle numframes=2 finishstate=moveup\nFRAME tile=0 time=30\nFRAME tile=1 time=30 sound=tick.wav\n"
                    "ANIMATION state=moveup numframes=1\nFRAME tile=0 time=0 sound=never.wav\n");
  ObjectType* type = units_->Types().Acquire("blink.uni");
  ASSERT_NE(type, nullptr);
  // AnimateUnit works on these loose variables, so the frame logic is checked without a unit in
  // the table.
  UnitState state = UnitState::Idle;
  int32_t frame = 0, time = 0;
  struct Step {
    int32_t ms;
    UnitState state;
    int32_t frame, time;
  } steps[] = {{20, UnitState::Idle, 0, 20}, {20, UnitState::Idle, 1, 10}, {25, UnitState::MoveUp, 0, 5},
               {500, UnitState::MoveUp, 0, 5}};
  for (const Step& s : steps) {
    EXPECT_TRUE(AnimateUnit(state, frame, type, time, s.ms, &services_));
    EXPECT_EQ(state, s.state);
    EXPECT_EQ(frame, s.frame);
    EXPECT_EQ(time, s.time);
  }
  // Only the sound of the frame entered plays; the moveup frame's sound is never heard.
  EXPECT_EQ(services_.events, std::vector<std::string>{"sound tick.wav"});
  // blink.uni has no Dying animation, and AnimateUnit returns false for it.
  state = UnitState::Dying;
  EXPECT_FALSE(AnimateUnit(state, frame, type, time, 20, &services_));
}

// A loose object type whose frames last 0 ms or less (time=-32768), or a
// level's unit that starts with a frame time of 1e9, plays for 70,000 steps
// (about 19 minutes): the frames still advance one a step and the frame time
// stays inside a bound, never running past the int range.
TEST_F(UnitUpdateTest, AFrameTimeOfZeroOrBelowKeepsTheFrameTimerBounded) {
  struct Case {
    int32_t time;
    int32_t startTime;
  };
  // Cases pair a frame length with a starting frame time, including non-positive frames and a
  // start at the largest magnitude a file may hold.
  const Case cases[] = {{0, 0}, {-1, 0}, {-32768, 0}, {-32768, kMaxFileMagnitude}, {1, kMaxFileMagnitude}};
  constexpr int32_t kSteps = 70'000;
  constexpr int32_t kStepMs = 16;
  int32_t round = 0;
  for (const Case& c : cases) {
    const std::string frame = "FRAME tile=0 time=" + std::to_string(c.time) + "\n";
    // A new file name each round makes Acquire load a new type instead of reusing the last
    // round's.
    const std::string file = "ammoclip" + std::to_string(++round) + ".uni";
    Data(file, "BITMAP file=sprites.bmp tileheight=16 tilewidth=16\n"
               "ANIMATION state=idle numframes=2\n" + frame + frame);
    ObjectType* type = units_->Types().Acquire(file);
    ASSERT_NE(type, nullptr);
    UnitState state = UnitState::Idle;
    int32_t frameIndex = 0, time = c.startTime;
    // The lowest and highest frame times seen across all steps are kept to check the bounds
    // afterwards.
    int32_t advanced = 0, lowest = time, highest = time;
    for (int32_t step = 0; step < kSteps; ++step) {
      const int32_t before = frameIndex;
      ASSERT_TRUE(AnimateUnit(state, frameIndex, type, time, kStepMs, &services_));
      if (frameIndex != before) ++advanced;
      lowest = std::min(lowest, time);
      highest = std::max(highest, time);
    }
    EXPECT_EQ(advanced, kSteps) << c.time << ": one frame a step";
    EXPECT_GE(lowest, 0) << c.time;
    // Across 70,000 steps of 16 ms, every step advanced the frame and the timer stayed between 0
    // and twice the file magnitude bound.
    EXPECT_LE(highest, 2 * kMaxFileMagnitude) << c.time;
  }
}

// A walk of four frames and a one-frame still firing picture: entering
// firing on the walk's third frame must not leave frame 2, which the firing
// animation does not have (it was drawn as an error and the unit vanished).
// A frame's random time puts a draw below it on the clock as the frame ends,
// so units of one type fall out of step.
TEST_F(UnitUpdateTest, ARandomFrameTimeAddsADrawBelowIt) {
  Data("flicker.uni", "BITMAP file=sprites.bmp tileheight=16 tilewidth=16\n"
                      "ANIMATION state=idle numframes=2\nFRAME tile=0 time=10 randomtime=200\nFRAME tile=1 time=1000\n");
  ObjectType* type = units_->Types().Acquire("flicker.uni");
  ASSERT_NE(type, nullptr);
  std::set<int32_t> times;
  // Twenty fresh runs each cross the 10 ms frame in one 20 ms step. Each lands on frame 1 with a
  // time from 10 up to below 210.
  for (int i = 0; i < 20; ++i) {
    UnitState state = UnitState::Idle;
    int32_t frame = 0, time = 0;
    ASSERT_TRUE(AnimateUnit(state, frame, type, time, 20, &services_));
    ASSERT_EQ(frame, 1);
    EXPECT_GE(time, 10);
    EXPECT_LT(time, 10 + 200);
    times.insert(time);
  }
  // More than five distinct times out of twenty show the random part really varies between runs.
  EXPECT_GT(times.size(), 5u);
}

TEST_F(UnitUpdateTest, StateChangeKeepsTheFrameInsideTheNewAnimation) {
  Data("boss.uni", "BITMAP file=sprites.bmp tileheight=16 tilewidth=16\n"
                   "ANIMATION state=movedown numframes=4\nFRAME tile=0 time=50\nFRAME tile=1 time=50\n"
                   "FRAME tile=0 time=50\nFRAME tile=1 time=50\n"
                   "ANIMATION state=firing numframes=1\nFRAME tile=1 time=0\n");
  ObjectType* type = units_->Types().Acquire("boss.uni");
  ASSERT_NE(type, nullptr);
  // Frame 2 does not exist in the one-frame firing animation, so AnimateUnit must bring it back to
  // 0.
  UnitState state = UnitState::Firing;
  int32_t frame = 2, time = 30;
  EXPECT_TRUE(AnimateUnit(state, frame, type, time, 20, &services_));
  EXPECT_EQ(frame, 0);

  Unit unit;
  unit.type = type;
  unit.state = UnitState::MoveDown;
  unit.currentFrame = 3;
  unit.frameTime = 40;
  // Entering firing from walk frame 3 resets both the frame and its time to 0.
  unit.EnterState(UnitState::Firing);
  EXPECT_EQ(unit.state, UnitState::Firing);
  EXPECT_EQ(unit.currentFrame, 0);
  EXPECT_EQ(unit.frameTime, 0);
  unit.currentFrame = 0;
  unit.frameTime = 25;
  // Frame 0 is inside the walk, so the frame and its 25 ms time carry over.
  unit.EnterState(UnitState::MoveDown);  // a frame the walk has is kept
  EXPECT_EQ(unit.currentFrame, 0);
  EXPECT_EQ(unit.frameTime, 25);
  unit.type = nullptr;  // the test's own unit holds no use of the type
}

TEST_F(UnitUpdateTest, OffTheWorld) {
  // A player at x −5 is brought back to (48, 48). An alien at y 5000, far below the world, is set
  // to remove and is gone after the step.
  const int32_t player = MakePlayer(-5, 100);
  const int32_t alien = Make("alien.uni", 100, 5000);
  Step();
  EXPECT_FLOAT_EQ(U(player).x, 48.0f);
  EXPECT_FLOAT_EQ(U(player).y, 48.0f);
  EXPECT_EQ(units_->GetUnit(alien), nullptr) << "set to remove, which it has no animation for";
}

TEST_F(UnitUpdateTest, PlayerDeathRespawnsOrEndsTheGame) {
  const int32_t player = MakePlayer(160, 80);
  // The shot in a later slot shows whether the rest of the table was stepped: it moves from y 100
  // to 96 in one step.
  const int32_t shot = Make("shot.uni", 300, 100);
  U(player).state = UnitState::Remove;
  U(player).Stat(UnitStat::Health) = 0;
  P().lives = 2;
  // With two lives the removed player respawns facing left at full health 100, with one life left
  // and 2000 ms of invulnerability.
  Step();
  EXPECT_EQ(U(player).state, UnitState::MoveLeft);
  EXPECT_EQ(U(player).Stat(UnitStat::Health), 100);
  EXPECT_EQ(P().lives, 1);
  EXPECT_EQ(P().invulnerableTimer, 2000);
  EXPECT_FLOAT_EQ(U(shot).y, 96.0f);
  U(player).state = UnitState::Remove;
  // With no lives left the screen turns to game over and the step stops before the shot, which
  // stays at 96.
  Step();
  EXPECT_EQ(services_.screen, ScreenId::GameOver);
  EXPECT_FLOAT_EQ(U(shot).y, 96.0f) << "later slots are not stepped";
}

// The shield after a respawn wears off with the time played, step by step.
TEST_F(UnitUpdateTest, TheRespawnShieldLastsTwoSecondsOfPlay) {
  const int32_t player = MakePlayer(160, 80);
  U(player).state = UnitState::Remove;
  U(player).Stat(UnitStat::Health) = 0;
  P().lives = 2;
  Step();
  ASSERT_EQ(P().invulnerableTimer, 2000);
  // 99 more steps of 20 ms take 1980 ms off, leaving 20; one more step reaches 0, and the timer
  // does not go below 0.
  for (int i = 0; i < 99; ++i) Step();
  EXPECT_EQ(P().invulnerableTimer, 20);
  Step();
  EXPECT_EQ(P().invulnerableTimer, 0);
  Step();
  EXPECT_EQ(P().invulnerableTimer, 0);
}

TEST_F(UnitUpdateTest, AICharactersMoveOnlyWhenTravelling) {
  const int32_t placed = Make("alien.uni", 100, 100);
  const int32_t driven = Make("alien.uni", 200, 100);
  const int32_t slot = ai_->AddUnit(driven);
  ASSERT_GE(slot, 0);
  // Only the alien with an AI slot in the travelling state moves, one pixel left in the step.
  units_->AISlots()[static_cast<size_t>(slot)].aiState = AIState::DumbTraveling;
  Step();
  EXPECT_FLOAT_EQ(U(placed).x, 100.0f) << "no AI slot: its AI state reads Error";
  EXPECT_FLOAT_EQ(U(driven).x, 199.0f);
}

TEST_F(UnitUpdateTest, UntypedSlotIsPassedOver) {
  // Slot 0 is taken without a type, so the shot lands in a later slot and the update must skip the
  // empty one to reach it.
  ASSERT_TRUE(units_->AllocUnit(0));
  const int32_t shot = Make("shot.uni", 300, 100);
  ASSERT_GT(shot, 0);
  Step();
  EXPECT_FLOAT_EQ(U(shot).y, 96.0f);
}

// Only the Boss's own removal takes its role away: scripts that ask whether a
// Boss is left see it there while any other unit goes.
TEST_F(UnitUpdateTest, OnlyTheBossesOwnRemovalForgetsTheBoss) {
  const int32_t boss = Make("alien.uni", 300, 100);
  const int32_t other = Make("alien.uni", 100, 100);
  // The Boss role is set to one alien while another alien is removed, and then the Boss itself.
  level_->specialUnits[static_cast<size_t>(SpecialUnit::Boss)] = boss;
  U(other).state = UnitState::Remove;
  Step();
  ASSERT_EQ(units_->GetUnit(other), nullptr);
  EXPECT_EQ(level_->SpecialUnitSlot(SpecialUnit::Boss), boss);
  U(boss).state = UnitState::Remove;
  Step();
  EXPECT_EQ(units_->GetUnit(boss), nullptr);
  EXPECT_EQ(level_->SpecialUnitSlot(SpecialUnit::Boss), -1);
}

TEST_F(UnitUpdateTest, RemovedUnitsBlastTheirSurroundings) {
  // The barrel's blast hurts by 20 those around it when it is removed.
  Data("barrel.uni", "BITMAP file=sprites.bmp tileheight=16 tilewidth=16\nOBJECTTYPE type=character aitype=barrel\n"
                     "STATS health=10 collideable=1\nBLAST action=Hurt20\nANIMATION state=idle numframes=1\nFRAME tile=0\n");
  const int32_t barrel = Make("barrel.uni", 100, 100);
  // Player at 23 pixels from the barrel, inside the 24 pixel reach, drops from 100 to 80 where
  // blasts are compiled in. The alien at 24 pixels keeps its health of 20.
  const int32_t near = MakePlayer(100 + 23, 100);  // radius 16 + 8
  const int32_t far = Make("alien.uni", 100, 100 + 24);
  U(barrel).state = UnitState::Remove;
  Step();
  EXPECT_EQ(units_->GetUnit(barrel), nullptr);
  EXPECT_EQ(U(near).Stat(UnitStat::Health), kHasBlastActions ? 80 : 100) << "no blasts in the second program";
  EXPECT_EQ(U(far).Stat(UnitStat::Health), 20);
}

}  // namespace
