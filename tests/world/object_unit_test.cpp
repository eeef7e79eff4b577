/*
 * Tests how object type files are loaded, checking the BITMAP, ANIMATION, FRAME and SPAWN records,
 * the tables that turn names into values and back, and how the UnitManager creates, names and
 * removes units. ObjectTypeTest writes a file's text with Data and then acquires it from a shared
 * ObjectTypeList, so a name that loaded once comes back from the list instead of being read again.
 * UnitManagerTest adds a UnitManager that loads types by file name on its own. Two tests depend on
 * the platform: the memory-limit test runs its loads in a child process, and the file-open test
 * skips itself where opens cannot be watched.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <string_view>

#include "platform/random.h"
#include "support/bmp_builder.h"
#include "support/child_process.h"
#include "support/file_opens.h"
#include "world/level.h"
#include "world/map.h"
#include "world/object_type.h"
#include "world/unit.h"
#include "each_registry.h"
#include "world_fixture.h"

namespace {

using world_test::WorldFixture;

// A fixture that writes the standard type files first, so files such as hero.uni and egg.uni can
// be acquired without a Data call. Load writes the given text and acquires it in one step.
class ObjectTypeTest : public WorldFixture {
 protected:
  // The base setup runs first, and the type files are written after it. Each test therefore starts
  // with the same files on disk.
  void SetUp() override {
    WorldFixture::SetUp();
    WriteObjectTypes();
  }
  // Returns null when the file is refused. A name that loaded before comes back from list_
  // unchanged even if its text was rewritten, so a test that reuses a name must either fail the
  // earlier load or free the list.
  ObjectType* Load(std::string_view name, std::string_view text) {
    Data(name, text);
    return list_.Acquire(name);
  }
  // This list lasts for the whole test, and every Load call shares it.
  ObjectTypeList list_;
};

TEST_F(ObjectTypeTest, AnimationRecords) {
  // Traced through the records: the second moveup record resets the count to 2. Its frames then
  // land at 0 (time 7), at 1 (time 8), and at 0 again (time 9). The record for the unknown state
  // sideways is skipped, so its FRAME writes frame 1 of moveup. Moveup and dying are the only
  // states counted.
  const ObjectType* t = Load("a.uni",
                             "BITMAP file=sprites.bmp tileheight=16 tilewidth=16\n"
                             "ANIMATION state=moveup numframes=1\nFRAME tile=0 time=5\n"
                             "ANIMATION state=moveup numframes=2\nFRAME tile=1 time=7\n"
                             "FRAME tile=0 time=8\nFRAME tile=1 time=9 randomtime=3\n"
                             "ANIMATION state=sideways numframes=4\nFRAME tile=0 time=11\n"
                             "ANIMATION state=dying numframes=1\n");
  ASSERT_NE(t, nullptr);
  const Animation* up = t->GetAnimation(UnitState::MoveUp);
  ASSERT_NE(up, nullptr);
  // The second record's numframes=2 replaces the first record's 1.
  ASSERT_EQ(up->numFrames, 2);
  // The third FRAME wrapped round onto frame 0; the one after the unknown state
  // went on filling the moveup animation.
  EXPECT_EQ(up->frames[0].time, 9);
  EXPECT_EQ(up->frames[0].randomTime, 3);
  EXPECT_EQ(up->frames[1].time, 11);
  EXPECT_EQ(t->CountAnimations(), 2);
  EXPECT_EQ(t->spawnState, UnitState::Dying) << "lowest animated state";
  // Sprites.bmp holds two 16-pixel tiles across, so tile 1's rectangle starts at 1 × 16 = 16.
  EXPECT_EQ(t->tilesAcross, 2);
  EXPECT_EQ(t->GetTileRect(1)->left, 16);
  EXPECT_EQ(t->file, "a.uni");
}

// Each case is one reason a file is refused: a count that is missing or zero, a zero tile width, a
// picture that cannot be opened, and a size with no file named.
TEST_F(ObjectTypeTest, RefusedFiles) {
  const char* cases[] = {
      "ANIMATION state=idle\n",                                          // no numframes
      "ANIMATION state=idle numframes=0\n",
      "BITMAP file=sprites.bmp tileheight=16 tilewidth=0\n",
      "BITMAP file=missing.bmp tileheight=16 tilewidth=16\n",
      "BITMAP tileheight=16 tilewidth=16\n",                              // no picture at all
  };
  for (const char* text : cases) {
    EXPECT_EQ(Load("bad.uni", text), nullptr) << text;
    // A refused type is not left in the list, so the same name can be loaded again on the next
    // pass.
    EXPECT_EQ(list_.Find("bad.uni"), nullptr) << text;
  }
  EXPECT_NE(Load("empty.uni", ""), nullptr) << "a file without records is an empty type";
}

// Tiles the picture does not have load (they fail only when drawn), and a
// huge frame count costs only the frames the file fills.
TEST_F(ObjectTypeTest, FramesOutsideThePictureAndHugeFrameCountsLoad) {
  // A 64-pixel tile does not fit across the picture, so the type has no tile rectangles at all,
  // yet it still loads.
  const ObjectType* wide = Load("wide.uni", "BITMAP file=sprites.bmp tileheight=16 tilewidth=64\n"
                                            "ANIMATION state=idle numframes=1\nFRAME tile=0 time=5\n");
  ASSERT_NE(wide, nullptr) << "a tile wider than the picture";
  EXPECT_EQ(wide->tilesAcross, 0);
  EXPECT_EQ(wide->GetTileRect(0), nullptr);

  // The frame count of 2000000000 is kept exactly as written, but only the one FRAME that follows
  // it is stored. Frame(i) returns a zeroed frame for any index inside the count that was never
  // filled, and null outside 0 to numFrames − 1.
  const ObjectType* t = Load("far.uni", "BITMAP file=sprites.bmp tileheight=16 tilewidth=16\n"
                                        "ANIMATION state=idle numframes=1 firetile=5\nFRAME tile=2 time=5\n"
                                        "ANIMATION state=moveup numframes=2000000000\nFRAME tile=1 time=7\n"
                                        "ANIMATION state=movedown numframes=40000\n");
  ASSERT_NE(t, nullptr);
  const Animation* idle = t->GetAnimation(UnitState::Idle);
  EXPECT_EQ(idle->frames[0].tile, 2);
  EXPECT_EQ(idle->fireTile, 5);
  EXPECT_EQ(t->GetTileRect(2), nullptr) << "only tiles 0 and 1";
  const Animation* up = t->GetAnimation(UnitState::MoveUp);
  EXPECT_EQ(up->numFrames, 2000000000);
  EXPECT_EQ(up->frames.size(), 1u);
  EXPECT_EQ(up->Frame(0)->time, 7);
  ASSERT_NE(up->Frame(1999999999), nullptr);
  EXPECT_EQ(up->Frame(1999999999)->time, 0) << "unfilled frames are all zero";
  EXPECT_EQ(up->Frame(2000000000), nullptr);
  EXPECT_EQ(up->Frame(-1), nullptr);
  EXPECT_EQ(t->GetAnimation(UnitState::MoveDown)->numFrames, 40000);

  // Tile numbers are not checked against any picture at load time, even when the file has no
  // BITMAP.
  EXPECT_NE(Load("bare.uni", "ANIMATION state=idle numframes=1\nFRAME tile=1\n"), nullptr)
      << "no picture, tile 1";
}

// Sizes and offsets the rules add to a unit's place are held to what a
// picture can have, so those sums stay inside 32 bits; sizes below 1 are
// still refused.
TEST_F(ObjectTypeTest, HostileSizesAndOffsetsAreHeldToWhatAPictureCanHave) {
  // Each case pairs numbers that go into a record with the size and fire offset that should come
  // back after clamping.
  struct Case {
    const char* bitmap;     // the BITMAP record's numbers
    const char* animation;  // the idle ANIMATION record's numbers
    int32_t tileWidth, tileHeight, fireX, fireY;
  };
  const int32_t side = kMaxObjectTileSide, offset = kMaxFireOffset;
  // Values too large for 32 bits, and even for 64 bits, are clamped to the limit instead of
  // failing. An offset of ±16384 is kept as written, which shows the fire offset limit is at least
  // 16384.
  const Case cases[] = {
      {"tileheight=2147483647 tilewidth=16", "", 16, side, 0, 0},
      {"tileheight=16 tilewidth=2147483647", "", side, 16, 0, 0},
      {"tileheight=99999999999999999999 tilewidth=16384", "", side, side, 0, 0},
      {"tileheight=16 tilewidth=16", "firex=2147483647 firey=-2147483648", 16, 16, offset, -offset},
      {"tileheight=16 tilewidth=16", "firex=-2147483648 firey=99999999999999999999", 16, 16, -offset, offset},
      {"tileheight=16 tilewidth=16", "firex=-16384 firey=16384", 16, 16, -16384, 16384},
      {"tileheight=16 tilewidth=16", "firex=-3 firey=7", 16, 16, -3, 7},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("BITMAP file=sprites.bmp ") + c.bitmap +
                             "\nANIMATION state=idle numframes=1 firetile=1 " + c.animation + "\nFRAME tile=0\n";
    const ObjectType* t = Load("hostile.uni", text);
    ASSERT_NE(t, nullptr) << text;
    EXPECT_EQ(t->tileWidth, c.tileWidth) << text;
    EXPECT_EQ(t->tileHeight, c.tileHeight) << text;
    const Animation* idle = t->GetAnimation(UnitState::Idle);
    ASSERT_NE(idle, nullptr) << text;
    EXPECT_EQ(idle->fireX, c.fireX) << text;
    EXPECT_EQ(idle->fireY, c.fireY) << text;
    // Without this call, the next Acquire of hostile.uni would return the first case's cached
    // type.
    list_.FreeAll();
  }
  // Sizes below 1 are refused rather than raised, even −2147483648, which is the most negative
  // 32-bit value.
  for (const char* sizes : {"tileheight=-2147483648 tilewidth=16", "tileheight=16 tilewidth=-1"}) {
    EXPECT_EQ(Load("small.uni", std::string("BITMAP file=sprites.bmp ") + sizes + "\n"), nullptr) << sizes;
  }
}

// A sprite sheet cut into more tile rectangles than there is memory for
// (a 4096 x 4096 picture of 1-pixel tiles asks for 256 MB) fails that load
// with a reason instead of ending the program.
TEST_F(ObjectTypeTest, TileRectanglesWithoutTheMemoryForThemFailTheLoadWithAReason) {
  // The child's memory limit is not applied under the address sanitizer, so the test cannot prove
  // anything there.
  if (!kAddressLimitsWork) GTEST_SKIP() << "address limits do not work with the address sanitizer";
  constexpr int kSide = 4096;  // 8 MB of 4-bit pixels on disk, 64 MB of kept pixels
  WriteBytes(root_ / "data" / "huge.bmp", testsupport::BmpWithHeader(kSide, kSide, 4, 54 + 16 * 4, kSide / 2));
  Data("dust.uni", "BITMAP file=huge.bmp tileheight=1 tilewidth=1\nANIMATION state=idle numframes=1\n");
  // The load runs in a child process, so an allocation failure that ends the program ends only the
  // child. Each return code names a different failure: 2 means the load succeeded, 3 means
  // rectangles were left behind, and 1 means the reason was wrong.
  const int code = RunInChild([&] {
    // This caps the address space at 200 MB, which is more than the 64 MB of kept pixels but less
    // than the 256 MB that 16777216 rectangles would need.
    const AddressLimitAbove limit(uint64_t{200} << 20);
    ObjectType type;
    if (type.Load("dust.uni")) return 2;
    if (!type.tileRects.empty()) return 3;
    return type.LastError().find("no memory for 16777216 tile rectangles") != std::string::npos ? 0 : 1;
  });
  EXPECT_EQ(code, 0) << "a negative code is the signal that ended the child";

  // Only the last line's rectangles are built: earlier lines of 1-pixel tiles
  // cost neither the memory nor the time.
  std::string lines;
  // Each of these 20 lines would need 4096 × 4096 rectangles if it were built.
  for (int i = 0; i < 20; ++i) lines += "BITMAP file=huge.bmp tileheight=1 tilewidth=1\n";
  // The last line cuts 4096 / 256 = 16 tiles across and 16 down, giving the 256 rectangles checked
  // below, all under the same 200 MB cap.
  Data("dusty.uni", lines + "BITMAP file=huge.bmp tileheight=256 tilewidth=256\nANIMATION state=idle numframes=1\n");
  const int built = RunInChild([&] {
    const AddressLimitAbove limit(uint64_t{200} << 20);
    ObjectType type;
    if (!type.Load("dusty.uni")) return 2;
    return type.tileRects.size() == 256 ? 0 : 1;
  });
  EXPECT_EQ(built, 0) << "a negative code is the signal that ended the child";
}

// A type that names its picture again on every BITMAP line, or names two in
// turn, decodes each picture once and keeps the last one named.
TEST_F(ObjectTypeTest, RepeatedBitmapLinesDecodeEachPictureOnce) {
  // Other.bmp is 64 pixels wide, against the 32 of sprites.bmp, so the width checked below shows
  // which picture was kept.
  WriteBytes(root_ / "data" / "other.bmp", world_test::MakeBmp(64, 48));
  FileOpens spriteOpens(root_ / "data" / "sprites.bmp"), otherOpens(root_ / "data" / "other.bmp");
  if (!spriteOpens.Watching() || !otherOpens.Watching()) GTEST_SKIP() << "no inotify here";
  const std::string sprites = "BITMAP file=sprites.bmp tileheight=16 tilewidth=16\n";
  const std::string other = "BITMAP file=other.bmp tileheight=16 tilewidth=16\n";
  const std::string bare = "BITMAP tileheight=8 tilewidth=8\n";
  auto times = [](const std::string& text, int32_t n) {
    std::string out;
    for (int32_t i = 0; i < n; ++i) out += text;
    return out;
  };
  struct Case {
    const char* name;
    std::string bitmaps;
    bool otherNamed;
    int32_t tilesAcross;
  };
  // Expected widths: 16-pixel tiles on sprites.bmp give 32 / 16 = 2 across. The bare 8-pixel line
  // keeps sprites.bmp and gives 32 / 8 = 4. Other.bmp last gives 64 / 16 = 4.
  const Case cases[] = {
      {"the same line 1000 times", times(sprites, 1000), false, 2},
      {"two pictures in turn", times(other + sprites, 300), true, 2},
      {"lines without a file between", times(sprites + bare, 300), false, 4},
      {"the other picture last", times(sprites + other, 300), true, 4},
  };
  // The body runs once for each registry, and pictures counts the pictures that are currently
  // registered in it.
  world_test::OnEachRegistry([&](const std::function<int32_t()>& pictures) {
    {
      // Loading hero.uni on its own measures how many opens one decode of sprites.bmp takes. Every
      // case below is held to that count.
      ObjectTypeList plain;
      ASSERT_NE(plain.Acquire("hero.uni"), nullptr);
    }
    const int32_t once = spriteOpens.Take();
    ASSERT_GT(once, 0);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      Data("marine.uni", c.bitmaps + "ANIMATION state=idle numframes=1\nFRAME tile=0 time=5\n");
      {
        ObjectTypeList list;
        const ObjectType* type = list.Acquire("marine.uni");
        ASSERT_NE(type, nullptr);
        EXPECT_LE(spriteOpens.Take(), once) << "each picture is decoded once at the most";
        EXPECT_LE(otherOpens.Take(), c.otherNamed ? once : 0);
        EXPECT_EQ(type->tilesAcross, c.tilesAcross);
        int32_t width = 0, height = 0;
        ASSERT_TRUE(GetWorldServices().PictureSize(type->picture, width, height));
        // Only the case that ends on other.bmp keeps a 64-pixel picture, and every other case
        // keeps sprites.bmp.
        EXPECT_EQ(width, c.tilesAcross == 4 && c.otherNamed ? 64 : 32) << "the last picture named";
        EXPECT_EQ(pictures(), 1) << "only the kept picture stays registered";
      }
      // When the list is destroyed at the end of the block, its picture is no longer registered.
      EXPECT_EQ(pictures(), 0);
    }
  });
}

TEST_F(ObjectTypeTest, ListSharesTypesByNameHash) {
  ObjectType* hero = list_.Acquire("hero.uni");
  ASSERT_NE(hero, nullptr);
  // The first Acquire loads the type with a use count of 0, each further Acquire adds 1, and
  // Release takes 1 away.
  EXPECT_EQ(hero->useCount, 0);
  EXPECT_EQ(list_.Acquire("hero.uni"), hero);
  EXPECT_EQ(hero->useCount, 1);
  list_.Release(hero);
  EXPECT_EQ(hero->useCount, 0);
  // This copies hero.uni under a name that differs only in letter case.
  Data("HERO.UNI", ReadText(root_ / "data" / "hero.uni"));
  ObjectType* upper = list_.Acquire("HERO.UNI");
  EXPECT_NE(upper, hero) << "the hash is of the name as written";
  // PrevType steps back through the list in load order, and the first type returns itself.
  EXPECT_EQ(list_.PrevType(upper), hero);
  EXPECT_EQ(list_.PrevType(hero), hero);
  EXPECT_EQ(hero->kind, ObjectKind::Friendly);
  EXPECT_EQ(hero->defaultStats[static_cast<size_t>(UnitStat::Speed)], 120);
  EXPECT_EQ(hero->GetAnimation(UnitState::Idle)->frames[1].sound, "step.wav");
  // Hero and HERO already fill two places, so this loop brings the list to kMaxObjectTypes.
  for (int i = 2; i < kMaxObjectTypes; ++i) {
    ASSERT_NE(Load("t" + std::to_string(i) + ".uni", ""), nullptr);
  }
  EXPECT_EQ(Load("t64.uni", ""), nullptr) << "the 65th type";
}

// Every table a file's names are read with: each value has a name and the
// name, in any letter case, gives the value back.
TEST(ObjectTables, EveryNameReadsBackInAnyCase) {
  // Each char goes through unsigned char because std::toupper needs a value that is EOF or fits in
  // unsigned char.
  const auto upper = [](std::string_view name) {
    std::string text(name);
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  };
  // For each index below count, this checks that the value has a name that is not empty, and that
  // the upper-case form of that name reads back to the same index. The index equal to count must
  // have an empty name.
  const auto check = [&upper]<class Enum>(const char* table, int count, auto name, auto fromName) {
    for (int i = 0; i < count; ++i) {
      const std::string_view text = name(static_cast<Enum>(i));
      ASSERT_FALSE(text.empty()) << table << " " << i;
      Enum value{};
      EXPECT_TRUE(fromName(upper(text), value)) << table << " " << text;
      EXPECT_EQ(static_cast<int>(value), i) << table << " " << text;
    }
    EXPECT_TRUE(name(static_cast<Enum>(count)).empty()) << table;
  };
  // UnitStateName is wrapped because it also has a two-argument form, used below, so the bare name
  // would be ambiguous.
  check.operator()<UnitState>("unit states", kUnitStateCount, [](UnitState v) { return UnitStateName(v); },
                              UnitStateFromName);
  check.operator()<ObjectKind>("object kinds", kObjectKindCount, ObjectKindName, ObjectKindFromName);
  check.operator()<UnitStat>("unit stats", kUnitStatCount, UnitStatName, UnitStatFromName);
  check.operator()<AIType>("AI types", kAITypeCount, AITypeName, AITypeFromName);
  check.operator()<Action>("actions", kActionCount, ActionName, FindAction);
  check.operator()<SpecialUnit>("special units", kSpecialUnitCount, SpecialUnitName, SpecialUnitFromName);
  check.operator()<TileType>("tile types", kTileTypeCount, TileTypeName, TileTypeFromName);
  check.operator()<TileFrequency>("tile frequencies", kTileFrequencyCount, TileFrequencyName,
                                  TileFrequencyFromName);
  // GameModeFromName returns the mode itself, so it is wrapped to match the reader signature, and
  // the wrapper always reports success.
  check.operator()<GameMode>("game modes", kGameModeCount, GameModeName,
                             [](std::string_view text, GameMode& mode) {
                               mode = GameModeFromName(text);
                               return true;
                             });
}

TEST(ObjectTables, NamesAndMatrix) {
  UnitState s = UnitState::None;
  EXPECT_TRUE(UnitStateFromName("MoveUp", s));
  EXPECT_EQ(s, UnitState::MoveUp);
  std::string_view name;
  // There is no unit state with index 29, so the lookup fails.
  EXPECT_FALSE(UnitStateName(static_cast<UnitState>(29), name));
  EXPECT_EQ(UnitStateName(UnitState::Inactive, name), kHasInactiveState);  // the main program's only
  EXPECT_EQ(name, kHasInactiveState ? "inactive" : "");
  Action a = Action::Nothing;
  // Action names are matched without regard to case, and Hurt15 is not among them.
  EXPECT_TRUE(FindAction("give10000credits", a));
  EXPECT_EQ(a, Action::Give10000Credits);
  EXPECT_FALSE(FindAction("Hurt15", a));
  // Collisions must not depend on which kind comes first.
  for (int i = 0; i < kObjectKindCount; ++i) {
    for (int j = 0; j < kObjectKindCount; ++j) {
      EXPECT_EQ(KindsCanCollide(static_cast<ObjectKind>(i), static_cast<ObjectKind>(j)),
                KindsCanCollide(static_cast<ObjectKind>(j), static_cast<ObjectKind>(i)));
    }
  }
  EXPECT_TRUE(KindsCanCollide(ObjectKind::Friendly, ObjectKind::Trigger));
  EXPECT_FALSE(KindsCanCollide(ObjectKind::Projectile, ObjectKind::Pickup));
  EXPECT_TRUE(GetAITypeFlags(AIType::Alien).alien);
  EXPECT_TRUE(GetAITypeFlags(AIType::Boss4).enemy);
  EXPECT_FALSE(GetAITypeFlags(AIType::Barrel).enemy);
}

class UnitManagerTest : public ObjectTypeTest {
 protected:
  UnitManager units_;
};

// Boom's single tile is 64 × 48. Placed at (100, 100) with centring on, it lands at x = 100 − 64/2
// = 68 and y = 100 − 48/2 = 76.
TEST_F(UnitManagerTest, CreationAndSlots) {
  Data("boom.uni", "BITMAP file=big.bmp tileheight=48 tilewidth=64\nANIMATION state=idle numframes=1\n");
  WriteBytes(root_ / "data" / "big.bmp", world_test::MakeBmp(64, 48));
  int32_t slot = -1;
  ASSERT_TRUE(units_.CreateUnitAtPosition("boom.uni", 100, 100, true, slot));
  const Unit* boom = units_.GetUnit(slot);
  EXPECT_FLOAT_EQ(boom->x, 68);
  EXPECT_FLOAT_EQ(boom->y, 76);
  EXPECT_FLOAT_EQ(boom->lastX, 68) << "a new unit's last position is where it stands";
  EXPECT_EQ(boom->state, UnitState::Idle);
  EXPECT_EQ(boom->type->useCount, 1);

  // No spawn state and no idle animation: state none.
  Data("still.uni", "ANIMATION state=dying numframes=1\nSPAWN state=none\n");
  ASSERT_TRUE(units_.CreateUnit("still.uni", slot));
  EXPECT_EQ(units_.GetUnit(slot)->state, UnitState::Dying) << "the lowest animated state";
  Data("bare.uni", "");
  ASSERT_TRUE(units_.CreateUnit("bare.uni", slot));
  EXPECT_EQ(units_.GetUnit(slot)->state, UnitState::None);

  // Creating in a taken slot, at −1 or at kMaxUnits fails, and so do the other calls that take an
  // out-of-range slot.
  EXPECT_FALSE(units_.CreateUnitAt("bare.uni", slot)) << "taken slot";
  EXPECT_FALSE(units_.CreateUnitAt("bare.uni", -1));
  EXPECT_FALSE(units_.CreateUnitAt("bare.uni", kMaxUnits));
  EXPECT_FALSE(units_.SetUnitStat(kMaxUnits, UnitStat::Health, 1));
  EXPECT_FALSE(units_.IsUnitDying(-1));
  // Filling every remaining slot makes the next creation fail, and the slot is then set to −1.
  for (int i = units_.CountUnits(); i < kMaxUnits; ++i) ASSERT_TRUE(units_.CreateUnit("bare.uni", slot));
  EXPECT_FALSE(units_.CreateUnit("bare.uni", slot));
  EXPECT_EQ(slot, -1);
}

TEST_F(UnitManagerTest, NamesRolesAndRemoval) {
  int32_t hero = -1, egg = -1, egg2 = -1;
  ASSERT_TRUE(units_.CreateUnit("hero.uni", hero));
  ASSERT_TRUE(units_.CreateUnit("egg.uni", egg));
  ASSERT_TRUE(units_.CreateUnit("egg.uni", egg2));
  units_.GetUnit(hero)->SetName("Hero");
  EXPECT_EQ(units_.FindUnit("Hero"), hero);
  // Names are matched with their letter case, and an empty name never matches.
  EXPECT_EQ(units_.FindUnit("hero"), -1) << "names compare with their case";
  EXPECT_EQ(units_.FindUnit(""), -1);

  EXPECT_FALSE(AllOfAITypeDead(units_, AIType::Egg));
  // A health of 0 makes an egg count as dying, and this is enough for AllOfAITypeDead.
  units_.GetUnit(egg)->Stat(UnitStat::Health) = 0;
  units_.GetUnit(egg2)->Stat(UnitStat::Health) = 0;
  EXPECT_TRUE(AllOfAITypeDead(units_, AIType::Egg)) << "dying eggs count as dead";

  ScopedGlobal<World> world;
  Level level;
  LevelContext context;
  context.units = &units_;
  context.map = &world->map;
  level.SetContext(context);
  level.specialUnits[static_cast<size_t>(SpecialUnit::Player)] = hero;
  level.specialUnits[static_cast<size_t>(SpecialUnit::Boss)] = egg;
  // Slot 3 is pointed at a unit so the test can check what removal does to it.
  units_.AISlots()[3].unitIndex = egg;
  units_.AISlots()[3].aiState = AIState::Thinking;
  // Freeing a unit clears the roles naming its slot, so a new unit there inherits none.
  units_.FreeUnit(egg);
  EXPECT_EQ(level.SpecialUnitSlot(SpecialUnit::Boss), -1);
  // Removing a unit frees its slot and clears the Player role that named it.
  RemoveUnitFromGame(units_, level, hero);
  EXPECT_EQ(units_.GetUnit(hero), nullptr);
  EXPECT_EQ(level.SpecialUnitSlot(SpecialUnit::Player), -1);
  // Slot 3 now points at egg2, so removing egg2 must reset both its unit index and its state.
  units_.AISlots()[3].unitIndex = egg2;
  RemoveUnitFromGame(units_, level, egg2);
  EXPECT_EQ(units_.AISlots()[3].unitIndex, -1);
  EXPECT_EQ(units_.AISlots()[3].aiState, AIState::None);
  // A slot of −1 is accepted and does nothing.
  RemoveUnitFromGame(units_, level, -1);
}

TEST_F(UnitManagerTest, RandomSpawnStatePicksAnimatedStates) {
  Data("r.uni", "SPAWN state=random\nANIMATION state=idle numframes=1\n"
                "ANIMATION state=movedown numframes=1\nANIMATION state=dying numframes=1\n");
  // A fixed seed makes the 300 draws repeat exactly on every run.
  platform::Srand(1);
  std::map<UnitState, int> seen;
  for (int i = 0; i < 300; ++i) {
    int32_t slot = -1;
    ASSERT_TRUE(units_.CreateUnit("r.uni", slot));
    ++seen[units_.GetUnit(slot)->state];
    // Each unit is freed straight away, so 300 creations never reach kMaxUnits.
    units_.FreeUnit(slot);
  }
  EXPECT_EQ(seen.size(), 3u);
  for (auto [state, count] : seen) {
    EXPECT_TRUE(state == UnitState::Idle || state == UnitState::MoveDown || state == UnitState::Dying);
    // Three states over 300 draws average 100 each, so a count above 60 shows that no state is
    // starved.
    EXPECT_GT(count, 60);
  }
}

}  // namespace
