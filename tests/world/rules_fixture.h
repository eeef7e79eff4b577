/*
 * Supplies the base the rule tests build on. RecordingServices answers its overrides without any
 * device: sound, music, fade, shake and screen calls append short event strings that tests count,
 * input comes from the held set, and pictures come from a per-slot map or one shared 64 x 64
 * block. RulesFixture::SetUp writes the data files, loads the level through the base fixture and
 * empties it of units. It then builds the SlotOnlyAI and a GameContext over the fixture's units,
 * map, level, stats, table and these services. Helpers place units by file and position and hand
 * back their slots.
 */
#pragma once
// A small world for the game-rule tests: a 20 x 10 map of open floor with
// 16-pixel tiles, object types of every kind, and a recording fake of the
// world services.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/random.h"
#include "world/ai_hooks.h"
#include "world/game_context.h"
#include "world/world_services.h"
#include "world_fixture.h"

namespace rules_test {

class RecordingServices : public WorldServices {
 public:
  int32_t AddPicture(std::string_view, std::string_view, bool) override { return -1; }
  void ReleasePicture(int32_t& slot) override { slot = -1; }
  bool PictureSize(int32_t, int32_t&, int32_t&) override { return false; }
  // A picture a test stored for this slot wins over the default block.
  bool PicturePixelsOf(int32_t slot, PicturePixels& out) override {
    const auto it = pictures.find(slot);
    if (it != pictures.end()) {
      out = it->second;
      return true;
    }
    // Any other registered picture is opaque, so on-screen contacts behave like box contacts.
    if (slot < 0 || !opaqueByDefault) return false;
    // The 64 by 64 size matches the 4096 entries of opaque, and out holds a pointer into that
    // vector.
    out = PicturePixels{opaque.data(), 64, 64};
    return true;
  }
  bool HasSounds() override { return true; }
  bool PreloadSound(std::string_view) override { return true; }
  // The loop and pitch flags are dropped: a call for key.wav records just "sound key.wav".
  int32_t PlaySound(std::string_view name, bool, bool) override {
    Record("sound " + std::string(name));
    return 0;
  }
  bool PlayLoopSound(std::string_view name, int32_t channel, bool) override {
    Record("loop " + std::string(name) + " " + std::to_string(channel));
    return true;
  }
  bool StopLoopSound(int32_t channel) override {
    Record("stoploop " + std::to_string(channel));
    return true;
  }
  bool PlayMusic(std::string_view file) override {
    Record("music " + std::string(file));
    return true;
  }
  void SetMusicLoopCount(int32_t count) override { Record("musicloop " + std::to_string(count)); }
  void StopMusic() override { Record("stopmusic"); }
  // Kept, not recorded: the player's every move sets it.
  void SetListenerPosition(float x, float y, float z) override { listener = {x, y, z}; }
  std::array<float, 3> listener{-1.0f, -1.0f, -1.0f};
  // Kept so PreviousFadeKind reports this fade's kind until the next fade or a test's own setting.
  bool StartFade(int32_t ms, int32_t kind) override {
    previousFadeKind = kind;
    Record("fade " + std::to_string(ms) + " " + std::to_string(kind));
    return true;
  }
  // False unless a test sets fadeIdle, so a started fade does not count as done.
  bool FadeIdle() override { return fadeIdle; }
  // The fade a test lets end is the last one started, unless the test says otherwise.
  int32_t PreviousFadeKind() override { return previousFadeKind; }
  void StartShake(int32_t amplitude, int32_t time, int32_t speed) override {
    Record("shake " + std::to_string(amplitude) + " " + std::to_string(time) + " " + std::to_string(speed));
  }
  // Shakes show only as StartShake events: SetShake drops its data and GetShake always reports
  // none.
  bool GetShake(ShakeData&) override { return false; }
  void SetShake(const ShakeData&) override {}
  // Keeps the last screen asked for; it starts at InGame.
  void SetScreen(ScreenId id) override {
    screen = id;
    Record("screen " + std::to_string(ToInt(id)));
  }
  // An action is held only while its number is in held; ActionPressed is always false and the
  // clock stays at 0.
  bool ActionHeld(int32_t action) override { return held.count(action) != 0; }
  bool ActionPressed(int32_t) override { return false; }
  uint64_t NowMs() override { return 0; }
  // Rules that span the screen see 400 x 300; the countdown test expects explosionRight 400 from
  // this width.
  int32_t ScreenWidth() override { return 400; }
  int32_t ScreenHeight() override { return 300; }

  void Record(std::string event) { events.push_back(std::move(event)); }
  // Counts whole-string matches, so "sound a.wav" never matches "sound a.wav2"; Saw is a count
  // above zero.
  int32_t Count(std::string_view event) const {
    return static_cast<int32_t>(std::count(events.begin(), events.end(), event));
  }
  bool Saw(std::string_view event) const { return Count(event) > 0; }

  std::vector<std::string> events;
  std::set<int32_t> held;
  bool fadeIdle = false;
  int32_t previousFadeKind = 0;
  ScreenId screen = ScreenId::InGame;
  std::map<int32_t, PicturePixels> pictures;
  bool opaqueByDefault = true;
  std::vector<uint32_t> opaque = std::vector<uint32_t>(64 * 64, 0xff808080u);
};

class RulesFixture : public world_test::WorldFixture {
 protected:
  // Base setup comes first because the writes below go under its root_; Srand(1) makes the random
  // draws repeat from run to run.
  void SetUp() override {
    WorldFixture::SetUp();
    platform::Srand(1);
    WriteTileSet();
    WriteBytes(root_ / "data" / "cells.map", CellFileBytes());
    WriteObjectTypes();
    WriteWeapons();
    // Written after WriteWeapons, so this two-weapon text is what toolsandweapons.wep holds when
    // the game is made.
    Data("toolsandweapons.wep",
         "WEAPONS total=2\n"
         "WEAPON name=Blaster projectile=shot.uni firesound=fire.wav firetime=100 repeattime=200 nozzelflash=true\n"
         "WEAPON name=Spreader projectile=shot.uni firesound=spread.wav firetime=50 repeattime=100\n");
    WriteRuleTypes();
    Data("rules.lev",
         "MAPTILEBITMAP file=tiles.bmp tileheight=16 tilewidth=16\n"
         "MAPTILEDEFINE file=tiles.def\nMAPTILEDATA file=cells.map\n");
    // A fatal failure here ends SetUp, and gtest then skips the test body.
    ASSERT_TRUE(MakeGame());
    // On failure the level's own error text is printed.
    ASSERT_TRUE(level_->Load("data\\rules.lev")) << level_->LastError();
    // No units (the load made a gun fire unit); open floor everywhere: tests build their own.
    units_->Clear();
    level_->ClearSpecialUnits();
    GameMap().SetCellLayer(0, 3, 0, 2);
    GameMap().SetCellLayer(0, 4, 0, 2);
    // TearDown resets ctx_ and then ai_, the reverse of this order, before the base fixture tears
    // the world down.
    ai_ = std::make_unique<SlotOnlyAI>(*units_);
    ctx_ = std::make_unique<GameContext>(GameContext{*units_, GameMap(), *level_, world_->Get(),
                                                     stats_->Get(), table_->Get(), services_, *ai_});
    // Runs last, so each test starts from reset player stats whatever the load did to them.
    ResetAllPlayerStats(stats_->Get());
  }
  void TearDown() override {
    ctx_.reset();
    ai_.reset();
    WorldFixture::TearDown();
  }

  // 16 x 16 sprites unless said; every animation one frame of tile 0.
  void WriteRuleTypes() {
    // Eight move states, each carrying a fire tile at (4, 2); types that move append this text, so
    // bigalien, which does not, has no fire tile.
    std::string moves;
    for (const char* s : {"moveup", "moveupleft", "moveupright", "movedown", "movedownleft",
                          "movedownright", "moveleft", "moveright"}) {
      moves += std::string("ANIMATION state=") + s + " numframes=1 firetile=1 firex=4 firey=2\nFRAME tile=0 time=100\n";
    }
    const std::string bitmap = "BITMAP file=sprites.bmp tileheight=16 tilewidth=16\n";
    // Friendly, health 100, and its dying animation finishes into remove.
    Data("player.uni", bitmap + "OBJECTTYPE type=friendly\nSPAWN state=moveup\nSTATS health=100 speed=100 collideable=1\n" + moves +
                           "ANIMATION state=dying numframes=1 finishstate=remove\nFRAME tile=1 time=50\n");
    Data("gunfire.uni", bitmap + "OBJECTTYPE type=none\nSTATS collideable=0\n" + moves);
    // An 8 x 8 projectile whose contact deals Hurt10.
    Data("shot.uni", "BITMAP file=sprites.bmp tileheight=8 tilewidth=8\nOBJECTTYPE type=projectile\nSTATS health=1 speed=200 collideable=1\n"
                              "COLLISION action=Hurt10\n" + moves);
    Data("bouncer.uni", bitmap + "OBJECTTYPE type=projectile\nSTATS health=1 speed=200 collideable=1 ricochets=1\n" + moves);
    Data("explosionsmall.uni", bitmap + "OBJECTTYPE type=explosion\n"
                                        "ANIMATION state=idle numframes=1 finishstate=remove\nFRAME tile=0 time=50\n");
    Data("explosionbig.uni", bitmap + "OBJECTTYPE type=explosion\n"
                                      "ANIMATION state=idle numframes=1 finishstate=remove\nFRAME tile=0 time=50\n");
    Data("alien.uni", bitmap + "OBJECTTYPE type=character aitype=alien\nSPAWN state=moveleft\n"
                               "STATS health=20 speed=50 collideable=1\nCOLLISION action=Hurt10\n" + moves +
                               "ANIMATION state=dieleft numframes=1 finishstate=remove\nFRAME tile=1 time=50\n"
                               "ANIMATION state=dying numframes=1 finishstate=remove\nFRAME tile=1 time=50\n");
    // 32 pixels wide, with only a moveleft animation and no fire tile; the hit-flash test relies
    // on both.
    Data("bigalien.uni", "BITMAP file=sprites.bmp tileheight=16 tilewidth=32\n"
                         "OBJECTTYPE type=character aitype=alien\nSTATS health=20 speed=50 collideable=1\n"
                         "ANIMATION state=moveleft numframes=1\nFRAME tile=0 time=100\n");
    // Health 0: the hurt test expects a unit like this to take no damage.
    Data("hostage.uni", bitmap + "OBJECTTYPE type=character aitype=hostage\nSTATS health=0 speed=10 collideable=1\n" + moves);
    // finishstate chains closed, opening, open, closing and back to closed.
    Data("door.uni", "BITMAP file=sprites.bmp tileheight=16 tilewidth=16\nOBJECTTYPE type=door\n"
                     "STATS health=30 collideable=1\nSPAWN state=closed\n"
                     "ANIMATION state=closed numframes=1\nFRAME tile=0 time=0\n"
                     "ANIMATION state=opening numframes=1 finishstate=open\nFRAME tile=0 time=50\n"
                     "ANIMATION state=open numframes=1\nFRAME tile=1 time=0\n"
                     "ANIMATION state=closing numframes=1 finishstate=closed\nFRAME tile=0 time=50\n");
    // Locked and opened by key, with no closing animation.
    Data("keydoor.uni", "BITMAP file=sprites.bmp tileheight=16 tilewidth=16\nOBJECTTYPE type=door\n"
                        "STATS health=30 collideable=1 openswithkey=1 locked=1\nSPAWN state=closed\n"
                        "ANIMATION state=closed numframes=1\nFRAME tile=0 time=0\n"
                        "ANIMATION state=opening numframes=1 finishstate=open\nFRAME tile=0 time=50\n"
                        "ANIMATION state=open numframes=1\nFRAME tile=1 time=0\n");
    Data("key.uni", bitmap + "OBJECTTYPE type=pickup\nSTATS collideable=1\nCOLLISION action=Give1Key\n"
                             "ANIMATION state=idle numframes=1\nFRAME tile=0 time=0\n");
    Data("trigger.uni", bitmap + "OBJECTTYPE type=trigger\nSTATS collideable=1 triggerable=1\n"
                                 "ANIMATION state=idle numframes=1\nFRAME tile=0 time=0\n"
                                 "ANIMATION state=inactive numframes=1\nFRAME tile=0 time=0\n");
    // Stays idle for 500 ms, then its idle animation finishes into spawning.
    Data("spawn.uni", bitmap + "OBJECTTYPE type=spawn\nSPAWNOBJECT file=alien.uni\nSPAWN state=spawning\n"
                               "ANIMATION state=idle numframes=1 finishstate=spawning\nFRAME tile=0 time=500\n"
                               "ANIMATION state=spawning numframes=1\nFRAME tile=0 time=0\n");
  }

  // A unit standing at (x, y); its slot.
  int32_t Make(std::string_view file, float x, float y) {
    // EXPECT rather than ASSERT, so a failed create reports the file name and the test goes on
    // with slot -1.
    int32_t slot = -1;
    EXPECT_TRUE(units_->CreateUnitAtPosition(file, x, y, false, slot)) << file;
    return slot;
  }
  int32_t MakePlayer(float x, float y) {
    const int32_t slot = Make("player.uni", x, y);
    // The rules find the player through this special-unit entry.
    level_->specialUnits[static_cast<size_t>(SpecialUnit::Player)] = slot;
    return slot;
  }
  int32_t MakeGun() {
    const int32_t slot = Make("gunfire.uni", 0, 0);
    level_->specialUnits[static_cast<size_t>(SpecialUnit::GunFire)] = slot;
    return slot;
  }
  Unit& U(int32_t slot) { return *units_->GetUnit(slot); }
  PlayerStats& P() { return (*stats_)->players[0]; }
  void Wall(int32_t column, int32_t row) { GameMap().SetCellLayer(0, column, row, 1); }
  // Replaces the whole held set, so actions from an earlier Hold are let go.
  void Hold(std::initializer_list<int32_t> actions) { services_.held = actions; }

  // Declared before ai_ and ctx_, so it is destroyed after both of them.
  RecordingServices services_;
  std::unique_ptr<SlotOnlyAI> ai_;
  std::unique_ptr<GameContext> ctx_;
};

}  // namespace rules_test
