/*
 * Tests the unit collision checks and the contact pass that settles what happens when units touch.
 * A test creates units with the fixture's Make or MakePlayer and places them. It sets lastX one
 * pixel left of x so a pushed-back unit ends up at x - 1, then runs a contact pass and checks
 * positions, stats, player counters and the sounds or screens recorded by services_. Where the
 * expected outcome depends on which unit holds the lower slot, the tests assert that order first.
 * Some checks depend on kHasInactiveState and kHasBlastActions.
 */
#include <gtest/gtest.h>

#include "rules_fixture.h"
#include "world/contacts.h"
#include "world/game_rules.h"
#include "world/unit_update.h"

namespace {

using rules_test::RulesFixture;

// Records every pair passed to OnAIContact and counts AlertAll calls, so a test can check what the
// contact pass reported to the AI.
class RecordingAI : public SlotOnlyAI {
 public:
  using SlotOnlyAI::SlotOnlyAI;
  void OnAIContact(int32_t a, int32_t b) override { contacts.emplace_back(a, b); }
  void AlertAll() override { ++alerts; }
  std::vector<std::pair<int32_t, int32_t>> contacts;
  int32_t alerts = 0;
};

class ContactTest : public RulesFixture {
 protected:
  // Runs one contact pass over the fixture's context with 20 as the time argument. Every test uses
  // this except the one that builds its own context.
  void Contacts() { UpdateContacts(*ctx_, 20); }
  // Both units stood one pixel left of where they are now.
  void CameFromLeft(int32_t slot) { U(slot).lastX = U(slot).x - 1; }
};

// Two identical alien sprites are compared by box and centre only, since the last argument is
// false. The table pins the limits: a horizontal offset of 12 touches and 13 does not, (8, 8)
// touches and (9, 8) does not, and the fractional (0.9, 12.9) still touches.
TEST_F(ContactTest, BoxAndCentreTest) {
  const int32_t a = Make("alien.uni", 100, 100);
  const int32_t b = Make("alien.uni", 100, 100);
  struct Case {
    float dx, dy;
    bool touch;
  } cases[] = {{12, 0, true}, {13, 0, false}, {-12, 0, true}, {8, 8, true}, {9, 8, false},
               {0, 12, true}, {15, 0, false}, {16, 0, false}, {0.9f, 12.9f, true}};
  for (const Case& c : cases) {
    U(b).x = 100 + c.dx;
    U(b).y = 100 + c.dy;
    EXPECT_EQ(UnitsCollide(*ctx_, U(a), U(b), false), c.touch) << c.dx << "," << c.dy;
  }
  // Distance is the straight-line length: a 3-4 offset gives 5.
  EXPECT_FLOAT_EQ(Distance(0, 0, 3, -4), 5.0f);
}

TEST_F(ContactTest, PixelExactTestAtTheEdges) {
  // A is opaque everywhere; B is transparent in its leftmost column only.
  std::vector<uint32_t> solid(32 * 16, 0xff808080u);
  std::vector<uint32_t> holed = solid;
  // Gives column 0 of each of the 16 rows a different colour from the solid fill. Row y starts at
  // index y * 32 because the picture is 32 wide.
  for (int32_t y = 0; y < 16; ++y) holed[static_cast<size_t>(y) * 32] = 0xffff00ffu;
  services_.pictures[90] = PicturePixels{solid.data(), 32, 16};
  services_.pictures[91] = PicturePixels{holed.data(), 32, 16};
  // An 8x8 picture cannot hold a 16x16 tile, so reading the frame would run past its pixels. The
  // collision must report false instead.
  services_.pictures[92] = PicturePixels{solid.data(), 8, 8};  // smaller than a frame
  Data("solid.uni", "BITMAP file=sprites.bmp tileheight=16 tilewidth=16\nOBJECTTYPE type=friendly\n"
                    "ANIMATION state=idle numframes=1\nFRAME tile=0\n");
  Data("holed.uni", "BITMAP file=sprites.bmp tileheight=16 tilewidth=16\nOBJECTTYPE type=character\n"
                    "ANIMATION state=idle numframes=1\nFRAME tile=0\n");
  const int32_t a = Make("solid.uni", 100, 100);
  const int32_t b = Make("holed.uni", 115, 100);
  U(a).type->picture = 90;
  U(b).type->picture = 91;
  // A at x 100 covers 100..115 and B at 115 covers 115..130, so only column 115 overlaps. debugBox
  // records that overlap as left 115, right 116, and B's pixel there is in its transparent column.
  EXPECT_FALSE(UnitsCollide(*ctx_, U(a), U(b), true)) << "one column overlaps, transparent in B";
  EXPECT_EQ(ctx_->rules.debugBox.left, 115);
  EXPECT_EQ(ctx_->rules.debugBox.right, 116);
  U(b).x = 114;
  // At x 114 the overlap is two columns wide and includes B's opaque column 1.
  EXPECT_TRUE(UnitsCollide(*ctx_, U(a), U(b), true));
  U(b).y = 115;
  // At y 115 the sprites share one row; at 116 they share none.
  EXPECT_TRUE(UnitsCollide(*ctx_, U(a), U(b), true)) << "one row overlaps";
  U(b).y = 116;
  EXPECT_FALSE(UnitsCollide(*ctx_, U(a), U(b), true));
  U(b).y = 100;

  // Bad data never reads outside a picture, an animation or its frames.
  U(b).currentFrame = 5;
  EXPECT_FALSE(UnitsCollide(*ctx_, U(a), U(b), true));
  U(b).currentFrame = 0;
  U(b).state = UnitState::MoveUp;  // no animation
  EXPECT_FALSE(UnitsCollide(*ctx_, U(a), U(b), true));
  U(b).state = UnitState::Idle;
  U(b).type->picture = 92;
  EXPECT_FALSE(UnitsCollide(*ctx_, U(a), U(b), true));
  // Picture 93 has no entry in the pictures map. With opaqueByDefault off, the collision has no
  // pixels to test and reports false.
  services_.opaqueByDefault = false;
  U(b).type->picture = 93;  // no pixels kept
  EXPECT_FALSE(UnitsCollide(*ctx_, U(a), U(b), true));
}

// Each round clears the units but not the player record, so the expected kill count is 1 in the
// first round and 2 in the second. The alien is pushed back to its lastX of 107. The player is
// pushed back and loses 10 health only when not invulnerable.
TEST_F(ContactTest, PlayerAndAlien) {
  for (bool invulnerable : {false, true}) {
    SCOPED_TRACE(invulnerable);
    units_->Clear();
    const int32_t player = MakePlayer(100, 100);
    const int32_t alien = Make("alien.uni", 108, 100);
    CameFromLeft(player);
    CameFromLeft(alien);
    P().invulnerableTimer = invulnerable ? 500 : 0;
    Contacts();
    EXPECT_FLOAT_EQ(U(alien).x, 107.0f) << "the character goes back";
    EXPECT_FLOAT_EQ(U(player).x, invulnerable ? 100.0f : 99.0f);
    EXPECT_EQ(U(player).Stat(UnitStat::Health), invulnerable ? 100 : 90);
    EXPECT_EQ(U(alien).state, UnitState::DieLeft) << "killed by touch: the death of its facing";
    EXPECT_EQ(P().kills, invulnerable ? 2 : 1);
  }
}

// A pickup is taken even while invulnerable. The key count rises, the key sound plays, and the key
// stops colliding and is set to Remove. The player's health is untouched.
TEST_F(ContactTest, PickupsEvenWhileInvulnerable) {
  const int32_t player = MakePlayer(100, 100);
  const int32_t key = Make("key.uni", 104, 100);
  P().invulnerableTimer = 500;
  Contacts();
  EXPECT_EQ(P().keys, 1);
  EXPECT_TRUE(services_.Saw("sound key.wav"));
  EXPECT_EQ(U(key).Stat(UnitStat::Collideable), 0);
  EXPECT_EQ(U(key).state, UnitState::Remove);
  EXPECT_EQ(U(player).Stat(UnitStat::Health), 100);
}

TEST_F(ContactTest, TwoAliensSortThemselvesOut) {
  RecordingAI ai(*units_);
  // Builds a separate context that shares the fixture's data but uses the recording AI, so the AI
  // callbacks can be observed.
  GameContext ctx{*units_, GameMap(), *level_, world_->Get(), stats_->Get(), table_->Get(), services_, ai};
  const int32_t a = Make("alien.uni", 100, 100);
  const int32_t b = Make("alien.uni", 108, 100);
  const int32_t hostage = Make("hostage.uni", 100, 108);
  CameFromLeft(a);
  CameFromLeft(b);
  // Only a gets an AI slot, and the single recorded contact is (a, b). The hostage at (100, 108)
  // also touches a but is expected to be left with 0 health.
  const int32_t slot = ai.AddUnit(a);
  UpdateContacts(ctx, 20);
  EXPECT_EQ(ai.contacts, (std::vector<std::pair<int32_t, int32_t>>{{a, b}}));
  EXPECT_FLOAT_EQ(U(a).x, 99.0f);
  EXPECT_FLOAT_EQ(U(b).x, 107.0f);
  EXPECT_EQ(U(hostage).Stat(UnitStat::Health), 0) << "no default health: takes no action";
  EXPECT_EQ(units_->AISlots()[static_cast<size_t>(slot)].isStuckCount, 1)
      << "an enemy against a non-enemy counts as stuck";
}

// Steps through owners in order. A shot never hits its own shooter. With no Boss, an ownerless
// shot passes like a Boss shot. A Boss-owned shot passes. Once a Boss exists, an ownerless shot
// hits for 10 and is killed.
TEST_F(ContactTest, ShotsAndOwners) {
  const int32_t alien = Make("alien.uni", 100, 100);
  const int32_t shot = Make("shot.uni", 104, 104);
  U(shot).ownerUnit = alien;
  Contacts();
  EXPECT_EQ(U(alien).Stat(UnitStat::Health), 20) << "a shot never hits its shooter";
  U(shot).ownerUnit = -1;
  // Guards the precondition that no Boss has been set yet.
  ASSERT_EQ(level_->SpecialUnitSlot(SpecialUnit::Boss), -1);
  Contacts();
  EXPECT_EQ(U(alien).Stat(UnitStat::Health), 20) << "with no Boss, an ownerless shot counts as the Boss's";
  const int32_t boss = Make("alien.uni", 300, 100);
  level_->specialUnits[static_cast<size_t>(SpecialUnit::Boss)] = boss;
  U(shot).ownerUnit = boss;
  Contacts();
  EXPECT_EQ(U(alien).Stat(UnitStat::Health), 20) << "boss shots pass through characters";
  U(shot).ownerUnit = -1;
  Contacts();
  EXPECT_EQ(U(alien).Stat(UnitStat::Health), 10);
  EXPECT_TRUE(units_->IsUnitDying(shot)) << "the shot receives Kill";
}

// The Boss's shot passes a character whichever of the two has the lower slot.
TEST_F(ContactTest, BossShotsPassCharactersInEitherSlotOrder) {
  const int32_t boss = Make("alien.uni", 300, 100);
  level_->specialUnits[static_cast<size_t>(SpecialUnit::Boss)] = boss;
  const int32_t shot = Make("shot.uni", 104, 104);
  const int32_t alien = Make("alien.uni", 100, 100);
  // Here the shot holds the lower slot, the reverse of ShotsAndOwners, so both slot orders are
  // covered.
  ASSERT_LT(shot, alien);
  U(shot).ownerUnit = boss;
  Contacts();
  EXPECT_EQ(U(alien).Stat(UnitStat::Health), 20);
  EXPECT_FALSE(units_->IsUnitDying(shot));
  U(shot).ownerUnit = -1;
  Contacts();
  EXPECT_EQ(U(alien).Stat(UnitStat::Health), 10) << "anyone else's shot hits";
}

// Each shot sits inside its own door and 100 pixels from the others, so each shot touches only one
// door.
TEST_F(ContactTest, ShotsAgainstDoors) {
  const int32_t plain = Make("door.uni", 100, 100);
  const int32_t keyDoor = Make("keydoor.uni", 200, 100);
  const int32_t openDoor = Make("door.uni", 300, 100);
  U(openDoor).state = UnitState::Open;
  const int32_t s1 = Make("shot.uni", 104, 104);
  const int32_t s2 = Make("shot.uni", 204, 104);
  const int32_t s3 = Make("shot.uni", 304, 104);
  Contacts();
  EXPECT_EQ(U(plain).Stat(UnitStat::Health), 30) << "a plain door cannot be damaged";
  EXPECT_EQ(U(keyDoor).Stat(UnitStat::Health), 20);
  EXPECT_TRUE(units_->IsUnitDying(s1));
  EXPECT_TRUE(units_->IsUnitDying(s2));
  EXPECT_FALSE(units_->IsUnitDying(s3)) << "an open door lets the shot through";
  // Only one shotdoor sound is expected, even though two shots are stopped.
  EXPECT_EQ(services_.Count("sound shotdoor.wav"), 1);
}

// Without a key, each pass pushes the player back to 99, and the warning sound plays only on the
// first pass.
TEST_F(ContactTest, KeyDoors) {
  const int32_t player = MakePlayer(100, 100);
  const int32_t door = Make("keydoor.uni", 110, 100);
  for (int i = 0; i < 3; ++i) {
    // The push-back leaves x at 99, so it is reset before each pass.
    U(player).x = 100;
    CameFromLeft(player);
    Contacts();
    EXPECT_FLOAT_EQ(U(player).x, 99.0f) << "held back";
  }
  EXPECT_EQ(services_.Count("sound voc_key.wav"), 1) << "the warning plays once";
  // With one key the door starts Opening and is unlocked. The key is spent, the doors counter
  // rises to 1, and keysWarningGiven is cleared.
  P().keys = 1;
  CameFromLeft(player);
  Contacts();
  EXPECT_EQ(U(door).state, UnitState::Opening);
  EXPECT_EQ(U(door).Stat(UnitStat::Locked), 0);
  EXPECT_EQ(P().keys, 0);
  EXPECT_EQ(P().doors, 1);
  EXPECT_EQ(P().keysWarningGiven, 0);
  EXPECT_TRUE(services_.Saw("sound door.wav"));
  U(door).state = UnitState::Open;
  U(player).x = 100;
  CameFromLeft(player);
  Contacts();
  EXPECT_FLOAT_EQ(U(player).x, 100.0f) << "an open door lets him through";
}

// A plain door holds the player back only while it is closed: opening or
// closing, he walks through. A key door lets him through only once open.
TEST_F(ContactTest, APlainDoorHoldsThePlayerOnlyWhileClosed) {
  // Each case sets a door state and says whether the player keeps x 100 or is pushed back to 99.
  struct Case {
    const char* door;
    UnitState state;
    bool through;
  } cases[] = {
      {"door.uni", UnitState::Closed, false},     {"door.uni", UnitState::Opening, true},
      {"door.uni", UnitState::Closing, true},     {"door.uni", UnitState::Open, true},
      {"keydoor.uni", UnitState::Opening, false}, {"keydoor.uni", UnitState::Open, true},
  };
  for (const Case& c : cases) {
    // Names the door file and state in any failure message.
    SCOPED_TRACE(std::string(c.door) + " " + std::string(UnitStateName(c.state)));
    units_->Clear();
    const int32_t player = MakePlayer(100, 100);
    const int32_t door = Make(c.door, 110, 100);
    U(door).state = c.state;
    CameFromLeft(player);
    Contacts();
    EXPECT_FLOAT_EQ(U(player).x, c.through ? 100.0f : 99.0f);
  }
}

// The key at x 96 also touches the player at 100, so the trigger and the pickup happen in the same
// pass.
TEST_F(ContactTest, TriggersFireOnceAndReArm) {
  const int32_t player = MakePlayer(100, 100);
  const int32_t trigger = Make("trigger.uni", 104, 100);
  U(trigger).SetAction("SETGAMEMODE EndGame");
  const int32_t key = Make("key.uni", 96, 100);
  Contacts();
  EXPECT_EQ(level_->gameMode, GameMode::EndGame);
  EXPECT_EQ(P().keys, 1) << "a trigger contact does not end the player's other contacts";
  level_->gameMode = GameMode::Normal;
  (void)key;
  // While the player stays on the trigger, repeated passes do not fire it again.
  for (int i = 0; i < 3; ++i) Contacts();
  EXPECT_EQ(level_->gameMode, GameMode::Normal) << "fires once while he stands on it";
  // Moving the player off the trigger re-arms it, which sets Triggerable back to 1.
  U(player).x = 200;
  Contacts();
  EXPECT_EQ(U(trigger).Stat(UnitStat::Triggerable), 1);
  U(player).x = 100;
  Contacts();
  EXPECT_EQ(level_->gameMode, GameMode::EndGame) << "again after leaving";
  level_->gameMode = GameMode::Normal;
  U(player).x = 200;
  Contacts();
  // Stops here when kHasInactiveState is false.
  if (!kHasInactiveState) return;  // the second program has no inactive state
  U(trigger).state = UnitState::Inactive;
  U(player).x = 100;
  Contacts();
  EXPECT_EQ(level_->gameMode, GameMode::Normal) << "an inactive trigger does not fire";
}

// A trigger in the last slot with Triggerable 0 is re-armed by a pass even when nothing touches
// it.
TEST_F(ContactTest, LastSlotReArmsAndALevelChangeEndsThePass) {
  ASSERT_TRUE(units_->CreateUnitAt("trigger.uni", kMaxUnits - 1));
  U(kMaxUnits - 1).Stat(UnitStat::Triggerable) = 0;
  Contacts();
  EXPECT_EQ(U(kMaxUnits - 1).Stat(UnitStat::Triggerable), 1);

  U(kMaxUnits - 1).Stat(UnitStat::Triggerable) = 0;
  const int32_t player = MakePlayer(100, 100);
  const int32_t exit = Make("trigger.uni", 104, 100);
  U(exit).SetAction("LOADNEXTLEVEL next.lev");
  const int32_t key = Make("key.uni", 96, 100);
  // The exit holds the lower slot, so its level change happens before the key pair is reached. The
  // key is then never collected, and the last slot is not re-armed.
  ASSERT_LT(exit, key);
  Contacts();
  EXPECT_EQ(services_.screen, ScreenId::Story);
  EXPECT_EQ(P().keys, 0) << "no pair after the level change";
  EXPECT_EQ(U(kMaxUnits - 1).Stat(UnitStat::Triggerable), 0) << "and no re-arming";
  (void)player;
}

// The alien's death loads the next level in the middle of the contact; the
// player on the other side of it still takes the alien's hit.
TEST_F(ContactTest, ALevelChangeByTheFirstDeathStillServesTheSecondUnit) {
  const int32_t alien = Make("alien.uni", 108, 100);
  U(alien).SetAction("LOADNEXTLEVEL next.lev");
  const int32_t player = MakePlayer(100, 100);
  // The alien holds the lower slot. Its death loads the next level, yet the player still loses 10
  // health.
  ASSERT_LT(alien, player);
  Contacts();
  EXPECT_EQ(services_.screen, ScreenId::Story);
  EXPECT_EQ(U(player).Stat(UnitStat::Health), 90);
}

TEST_F(ContactTest, LevelChangeByADeathStopsTheUnitPass) {
  const int32_t alien = Make("alien.uni", 100, 100);
  U(alien).SetAction("LOADNEXTLEVEL next.lev");
  U(alien).state = UnitState::Remove;
  const int32_t barrel = Make("alien.uni", 100, 100);
  U(barrel).Stat(UnitStat::Health) = 0;
  U(barrel).state = UnitState::Dying;
  Data("blast.uni", "BITMAP file=sprites.bmp tileheight=16 tilewidth=16\nOBJECTTYPE type=pickup\n"
                    "BLAST action=Kill\nSPAWN state=remove\n");
  // A blast that kills the alien runs its LOADNEXTLEVEL; the shot after it stays put.
  units_->FreeUnit(barrel);
  U(alien).state = UnitState::MoveLeft;
  const int32_t blast = Make("blast.uni", 100, 100);
  U(blast).state = UnitState::Remove;
  const int32_t shot = Make("shot.uni", 300, 100);
  // Runs the full unit update rather than only the contact pass, so the blast is handled as well.
  UpdateUnits(*ctx_, 20);
  // The second program has no blasts: the alien lives and the shot moves on.
  EXPECT_EQ(services_.screen, kHasBlastActions ? ScreenId::Story : ScreenId::InGame);
  // When the level change stops the pass, the shot keeps y 100. Otherwise it is expected to move
  // from 100 to 96.
  EXPECT_FLOAT_EQ(U(shot).y, kHasBlastActions ? 100.0f : 96.0f);
}

}  // namespace
