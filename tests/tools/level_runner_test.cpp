// The headless level runner on small levels written by the tests: a 20 x 10
// map of 16-pixel tiles with walls round the edge, and the object types the
// cases need.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/scratch_dir.h"
#include "support/special_files.h"
#include "tools/level_runner.h"
#include "world/world_fixture.h"

namespace {

constexpr int kMapW = 20, kMapH = 10;

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class LevelRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(root_ / "data" / "tiles.bmp", world_test::MakeBmp(128, 32));
    WriteBytes(root_ / "data" / "sprites.bmp", world_test::MakeBmp(32, 16));
    Data("toolsandweapons.wep",
         "WEAPONS total=1\nWEAPON name=Blaster projectile=shot.uni firesound=fire.wav firetime=100 "
         "repeattime=200\n");
    const std::string moves = MoveAnimations("firex=4 firey=4");
    const std::string bitmap = "BITMAP file=sprites.bmp tileheight=16 tilewidth=16\n";
    const std::string idle = "ANIMATION state=idle numframes=1\nFRAME tile=0 time=0\n";
    const std::string dying = "ANIMATION state=dying numframes=1 finishstate=remove\nFRAME tile=1 time=40\n";
    Data("player.uni", bitmap + "OBJECTTYPE type=friendly\nSPAWN state=moveright\n"
                                "STATS health=100 speed=100 collideable=1\n" + moves + dying);
    Data("gunfire.uni", bitmap + "OBJECTTYPE type=none\nSTATS collideable=0\n" + moves);
    Data("shot.uni", "BITMAP file=sprites.bmp tileheight=8 tilewidth=8\nOBJECTTYPE type=projectile\n"
                     "STATS health=1 speed=200 collideable=1\nCOLLISION action=Hurt10\n" + moves);
    Data("explosionbig.uni", bitmap + "OBJECTTYPE type=explosion\n"
                                      "ANIMATION state=idle numframes=1 finishstate=remove\nFRAME tile=0 time=40\n");
    Data("explosionsmall.uni", bitmap + "OBJECTTYPE type=explosion\n"
                                        "ANIMATION state=idle numframes=1 finishstate=remove\nFRAME tile=0 time=40\n");
    Data("egg.uni", bitmap + "OBJECTTYPE type=character aitype=egg\nSTATS health=5 collideable=1\n" + idle + dying);
    Data("alien.uni", bitmap + "OBJECTTYPE type=character aitype=alien\nSPAWN state=moveleft\n"
                               "STATS health=20 speed=50 collideable=1\nCOLLISION action=Hurt10\n" + moves + idle + dying);
    Data("key.uni", bitmap + "OBJECTTYPE type=pickup\nSTATS collideable=1\nCOLLISION action=Give1Key\n" + idle);
    Data("keydoor.uni", bitmap + "OBJECTTYPE type=door\nSTATS health=30 collideable=1 openswithkey=1 locked=1\n"
                                 "SPAWN state=closed\nANIMATION state=closed numframes=1\nFRAME tile=0 time=0\n"
                                 "ANIMATION state=opening numframes=1 finishstate=open\nFRAME tile=0 time=40\n"
                                 "ANIMATION state=open numframes=1\nFRAME tile=1 time=0\n"
                                 "ANIMATION state=closing numframes=1 finishstate=closed\nFRAME tile=0 time=40\n");
    Data("trigger.uni", bitmap + "OBJECTTYPE type=trigger\nSTATS collideable=1 triggerable=1 invisible=1\n" + idle +
                                 "ANIMATION state=inactive numframes=1\nFRAME tile=0 time=0\n");
    Data("spawn.uni", bitmap + "OBJECTTYPE type=spawn\nSPAWNOBJECT file=alien.uni\nSPAWN state=spawning\n"
                               "ANIMATION state=idle numframes=1 finishstate=spawning\nFRAME tile=0 time=300\n"
                               "ANIMATION state=spawning numframes=1\nFRAME tile=0 time=0\n");
    WriteCells({});
  }

  void Data(std::string_view name, std::string_view text) { WriteText(root_ / "data" / name, text); }

  // One still frame for each of the eight move states, with the fire offsets given.
  static std::string MoveAnimations(std::string_view fire) {
    std::string moves;
    for (const char* s : {"moveup", "moveupleft", "moveupright", "movedown", "movedownleft", "movedownright",
                          "moveleft", "moveright"}) {
      moves += std::string("ANIMATION state=") + s + " numframes=1 firetile=1 " + std::string(fire) +
               "\nFRAME tile=0 time=100\n";
    }
    return moves;
  }

  // Walls (tile 3) round the edge; `walls` adds wall cells (column, row).
  void WriteCells(const std::vector<std::pair<int, int>>& walls, int w = kMapW, int h = kMapH) {
    Data("tiles.def", "DIMENSIONS mapwidth=" + std::to_string(w) + " mapheight=" + std::to_string(h) +
                          "\nTILE number=3 type=obstruction\nTILE number=2 type=floor frequency=often\n");
    std::vector<uint8_t> bytes = {2, 0, 0, 0};
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        bool wall = x == 0 || y == 0 || x == w - 1 || y == h - 1;
        for (const auto& [wx, wy] : walls) wall = wall || (wx == x && wy == y);
        bytes.push_back(wall ? 3 : 2);
        bytes.push_back(0);
      }
    }
    WriteBytes(root_ / "data" / "cells.map", bytes);
  }

  // A level with the player at (x, y), its counters and more units.
  void WriteLevel(std::string_view name, float x, float y, std::string_view counters, std::string_view units) {
    char player[160];
    std::snprintf(player, sizeof player, "<UNIT name=Player file=player.uni tileposx=%f tileposy=%f>\n", x, y);
    Data(name, std::string("NAME name=Fixture\nMAPTILEBITMAP file=tiles.bmp tileheight=16 tilewidth=16\n"
                           "MAPTILEDEFINE file=tiles.def\nMAPTILEDATA file=cells.map\n"
                           "PLAYERSTATS player=0 Lives=3 ") +
                   std::string(counters) + "\n" + player + std::string(units));
  }

  std::string Run(RunOptions options, int expectedCode = 0) {
    std::string out, error;
    EXPECT_EQ(RunLevel(options, out, error), expectedCode) << error;
    return out;
  }
  static RunOptions Options(std::string level, int32_t frames, std::vector<std::string> holds = {}) {
    RunOptions o;
    o.level = std::move(level);
    o.frames = frames;
    for (const std::string& h : holds) {
      RunHold hold;
      EXPECT_TRUE(ParseRunHold(h, hold)) << h;
      o.holds.push_back(hold);
    }
    return o;
  }
  static std::string Line(const std::string& out, std::string_view key) {
    const size_t at = out.find(std::string(key) + ": ");
    if (at == std::string::npos) return "";
    return out.substr(at + key.size() + 2, out.find('\n', at) - at - key.size() - 2);
  }
  static float PlayerX(const std::string& out) { return std::stof(Line(out, "player")); }

  ScratchDir scratch_{"data", "saves"};
  const std::filesystem::path root_ = scratch_.Path();
};

TEST_F(LevelRunnerTest, HoldParsingTakesRangesAndNamesOfTheSixteenActions) {
  RunHold hold;
  ASSERT_TRUE(ParseRunHold("10-60:Right+fire", hold));
  EXPECT_EQ(hold.from, 10);
  EXPECT_EQ(hold.to, 60);
  EXPECT_EQ(hold.actions, (1u << 0) | (1u << 7));
  ASSERT_TRUE(ParseRunHold("0-1:RZMINUS", hold));
  EXPECT_EQ(hold.actions, 1u << 15);
  for (const char* bad : {"10-60", "60-10:Right", "1-2:Jump", "a-2:Up", "1-2:Up+", "-2:Up"}) {
    EXPECT_FALSE(ParseRunHold(bad, hold)) << bad;
  }
}

TEST_F(LevelRunnerTest, HoldingRightInOpenFloorMovesBySpeedTimesFrameTime) {
  WriteLevel("walk.lev", 32, 64, "", "");
  for (int frames : {1, 10, 50}) {
    const std::string out = Run(Options("data\\walk.lev", frames, {"0-" + std::to_string(frames) + ":Right"}));
    EXPECT_FLOAT_EQ(PlayerX(out), 32.0f + 100.0f * static_cast<float>(frames) * 0.02f) << out;
    EXPECT_EQ(Line(out, "screen"), "InGame");
  }
  // Nothing held: the player stays.
  EXPECT_FLOAT_EQ(PlayerX(Run(Options("walk.lev", 20))), 32.0f);
}

TEST_F(LevelRunnerTest, AKeyPickupGivesOneKeyAndPlaysTheKeySound) {
  WriteLevel("key.lev", 32, 64, "", "<UNIT file=key.uni tileposx=80.000000 tileposy=64.000000>\n");
  RunOptions options = Options("data\\key.lev", 40, {"0-40:Right"});
  options.events = true;
  const std::string out = Run(options);
  EXPECT_NE(out.find(" sound key.wav"), std::string::npos) << out;
  EXPECT_NE(out.find(" action Give1Key to unit"), std::string::npos) << out;
  EXPECT_NE(Line(out, "counters").find("Keys=1 "), std::string::npos) << out;
}

TEST_F(LevelRunnerTest, AKeyDoorOpensWithAKeyAndBlocksWithout) {
  // A wall down column 10 with the door in its gap at row 4.
  std::vector<std::pair<int, int>> wall;
  for (int row = 1; row < kMapH - 1; ++row) {
    if (row != 4) wall.push_back({10, row});
  }
  WriteCells(wall);
  const std::string door = "<UNIT file=keydoor.uni tileposx=160.000000 tileposy=64.000000>\n";
  WriteLevel("locked.lev", 112, 64, "", door);
  WriteLevel("keyed.lev", 112, 64, "Keys=1", door);
  const float blocked = PlayerX(Run(Options("locked.lev", 80, {"0-80:Right"})));
  EXPECT_LT(blocked, 160.0f - 15.0f);
  const std::string out = Run(Options("keyed.lev", 80, {"0-80:Right"}));
  EXPECT_GT(PlayerX(out), 176.0f) << out;
  EXPECT_NE(Line(out, "counters").find("Keys=0 "), std::string::npos) << out;
}

TEST_F(LevelRunnerTest, TheExitLoadsTheNextLevelOnlyOnceTheLastEggIsDead) {
  // Shots fired right along row 2; the exit lies below the start.
  const std::string exit =
      "<UNIT file=trigger.uni tileposx=32.000000 tileposy=96.000000 action=\"IFNOEGGS LOADNEXTLEVEL next.lev\">\n";
  WriteLevel("eggshot.lev", 32, 32, "Ammo=100", exit + "<UNIT file=egg.uni tileposx=200.000000 tileposy=32.000000>\n");
  WriteLevel("egghid.lev", 32, 32, "Ammo=100", exit + "<UNIT file=egg.uni tileposx=200.000000 tileposy=128.000000>\n");
  const std::vector<std::string> route = {"0-60:Fire", "60-120:Down"};
  const std::string stays = Run(Options("egghid.lev", 120, route));
  EXPECT_EQ(Line(stays, "screen"), "InGame") << stays;
  EXPECT_GT(std::stof(Line(stays, "player").substr(Line(stays, "player").find(' ') + 1)), 96.0f);
  const std::string leaves = Run(Options("eggshot.lev", 120, route));
  EXPECT_EQ(Line(leaves, "stopped"), "left InGame for Story (next level data\\next.lev)") << leaves;
  EXPECT_EQ(Line(leaves, "screen"), "Story");
  EXPECT_LT(std::stoi(Line(leaves, "frames")), 120);
}

TEST_F(LevelRunnerTest, TheSameSeedGivesTheSameBytesAndAnotherSeedDiffersWithAliensAbout) {
  // Spawn points just off the screen send aliens with AI slots that charge
  // the player, who meets them with drifting shots: every drift is a draw.
  Data("toolsandweapons.wep",
       "WEAPONS total=1\nWEAPON name=Spreader projectile=spread.uni firesound=fire.wav firetime=100 "
       "repeattime=100\n");
  Data("spread.uni", "BITMAP file=sprites.bmp tileheight=8 tilewidth=8\nOBJECTTYPE type=projectile\n"
                     "STATS health=1 speed=200 collideable=1 deviation=60\nCOLLISION action=Hurt10\n"
                     "ANIMATION state=moveright numframes=1\nFRAME tile=0 time=100\n");
  WriteCells({}, 40, 20);
  WriteLevel("aliens.lev", 32, 64, "Ammo=400",
             "<UNIT file=spawn.uni tileposx=336.000000 tileposy=64.000000>\n"
             "<UNIT file=spawn.uni tileposx=352.000000 tileposy=160.000000>\n");
  RunOptions options = Options("aliens.lev", 800, {"200-800:Fire"});
  options.events = true;
  const std::string first = Run(options);
  EXPECT_EQ(Run(options), first);
  options.seed = 99;
  EXPECT_NE(first.find(" sound "), std::string::npos);
  EXPECT_NE(Run(options), first) << first;
}

TEST_F(LevelRunnerTest, ChasingAliensFindTheirWayRoundAWallThroughTheGameStep) {
  // Spawn points off the screen beyond a wall down column 12; the player
  // stands still on the near side, level with the upper spawn point.
  const std::string spawns =
      "<UNIT file=spawn.uni tileposx=336.000000 tileposy=64.000000>\n"
      "<UNIT file=spawn.uni tileposx=352.000000 tileposy=160.000000>\n";
  struct Case {
    int gapLow, gapHigh;  // rows of the gap; none when low > high
    bool reached;
    const char* what;
  };
  const Case cases[] = {
      {8, 10, true, "a gap in the middle"},
      // Searched from level with the player a far gap lies beyond the
      // search's node limit; the aliens wander, and lower down the wall they
      // find it.
      {15, 18, true, "a gap far down the wall"},
      {1, 0, false, "no gap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<int, int>> wall;
    for (int row = 1; row < 19; ++row) {
      if (row < c.gapLow || row > c.gapHigh) wall.push_back({12, row});
    }
    WriteCells(wall, 40, 20);
    WriteLevel("wall.lev", 32, 64, "", spawns);
    RunOptions options = Options("wall.lev", 3000);  // one minute
    options.events = true;
    const std::string out = Run(options);
    const bool hurt = out.find(" action Hurt10 to unit 0 ") != std::string::npos;
    EXPECT_EQ(hurt, c.reached) << out;
  }
}

// An alien the level file puts on an AI slot, charging, comes round a wall
// to the standing player through the game's own unit update; without its
// AIDATA record it never moves.
TEST_F(LevelRunnerTest, ALevelsChargingAlienComesRoundAWallToThePlayer) {
  std::vector<std::pair<int, int>> wall;
  for (int row = 1; row < 19; ++row) {
    if (row < 8 || row > 10) wall.push_back({12, row});
  }
  WriteCells(wall, 40, 20);
  const std::string alien = "<UNIT file=alien.uni tileposx=336.000000 tileposy=64.000000>\n";
  const std::string slot = "<AIDATA index=0 unitindex=1 aihighstate=2 aistate=4>\n";
  for (const bool withSlot : {true, false}) {
    SCOPED_TRACE(withSlot ? "on an AI slot" : "without one");
    WriteLevel("charge.lev", 32, 64, "", (withSlot ? slot : "") + alien);
    RunOptions options = Options("charge.lev", 3000);  // one minute
    options.events = true;
    const std::string out = Run(options);
    EXPECT_EQ(out.find(" action Hurt10 to unit 0 from 1\n") != std::string::npos, withSlot) << out;
  }
}

TEST_F(LevelRunnerTest, AnAlienThatLosesThePlayerWandersByChance) {
  // One spawn point level with the player behind a wall whose gap lies far
  // down: the alien's search fails, it wanders, and each time it is stuck it
  // turns left or right by a draw. Nothing else in this level draws, so the
  // seed alone decides where the alien ends up.
  std::vector<std::pair<int, int>> wall;
  for (int row = 1; row < 15; ++row) wall.push_back({12, row});
  WriteCells(wall, 40, 20);
  WriteLevel("wander.lev", 32, 64, "", "<UNIT file=spawn.uni tileposx=336.000000 tileposy=64.000000>\n");
  auto finalState = [&](uint32_t seed) {
    RunOptions options = Options("wander.lev", 400);
    options.seed = seed;
    options.savePath = (root_ / "saves" / "wander.sav").string();
    Run(options);
    return ReadAll(root_ / "saves" / "wander.sav");
  };
  const std::string first = finalState(1);
  EXPECT_EQ(finalState(1), first);
  // An AI slot in DumbWondering (5) after its search found no way.
  EXPECT_NE(first.find("aistate=5 "), std::string::npos) << first;
  std::set<std::string> outcomes;
  for (uint32_t seed = 1; seed <= 6; ++seed) outcomes.insert(finalState(seed));
  EXPECT_GT(outcomes.size(), 1u) << "different seeds, different ways";
}

TEST_F(LevelRunnerTest, SavingAtTheEndThenLoadingAndSavingAgainGivesTheSameText) {
  WriteLevel("save.lev", 32, 64, "Ammo=100 Keys=2",
             "<UNIT file=alien.uni tileposx=200.000000 tileposy=64.000000>\n"
             "<UNIT file=key.uni tileposx=200.000000 tileposy=128.000000>\n");
  RunOptions options = Options("save.lev", 60, {"0-30:Right+Fire"});
  options.savePath = (root_ / "saves" / "first.sav").string();
  Run(options);
  RunOptions again = Options("saves\\first.sav", 0);
  again.savePath = (root_ / "saves" / "second.sav").string();
  const std::string out = Run(again);
  const std::string firstText = ReadAll(root_ / "saves" / "first.sav");
  ASSERT_FALSE(firstText.empty());
  EXPECT_EQ(ReadAll(root_ / "saves" / "second.sav"), firstText);
  EXPECT_NE(Line(out, "counters").find("Keys=2 "), std::string::npos) << out;
}

// A save of several hundred megabytes (sparse: it costs no disk) under a 1 GB
// address limit: refused by its size with an error naming it, before any
// allocation could fail.
TEST_F(LevelRunnerTest, AHugeSaveIsRefusedByItsSizeUnderAnAddressLimit) {
  if (!kAddressLimitsWork) GTEST_SKIP() << "address limits do not work with the address sanitizer";
  WriteText(root_ / "saves" / "s.sav", "");
  std::filesystem::resize_file(root_ / "saves" / "s.sav", uint64_t{900} << 20);
  const int code = RunInChildWithAddressLimit(uint64_t{1} << 30, [] {
    std::string out, error;
    const int ran = RunLevel(Options("saves\\s.sav", 5), out, error);
    const bool named = error.find("saves\\s.sav") != std::string::npos && error.find("too large") != std::string::npos;
    if (!named) std::fprintf(stderr, "error: %s\n", error.c_str());
    return ran == 1 && named ? 0 : 1;
  });
  EXPECT_EQ(code, 0) << "a negative code is the signal that ended the child";
}

// The data tool ignores SIGXFSZ: a save beyond the file-size limit fails
// like one onto a full disk (exit 1), and the old save stays whole.
TEST_F(LevelRunnerTest, ASaveBeyondTheFileSizeLimitFailsLikeAFullDisk) {
  WriteLevel("limit.lev", 3.0f, 3.0f, "", "");
  WriteText(root_ / "saves" / "keep.sav", "the old save");
  const std::string command = "cd '" + root_.string() + "' && ulimit -f 0 && '" SKARNWAR_DATA_EXE
                              "' run 'data\\limit.lev' --frames 2 --save saves/keep.sav > /dev/null 2> /dev/null";
  EXPECT_EQ(RunCommand(command), 1) << "killed by SIGXFSZ, the shell gives 153";
  EXPECT_EQ(ReadAll(root_ / "saves" / "keep.sav"), "the old save");
  for (const auto& entry : std::filesystem::directory_iterator(root_ / "saves")) {
    EXPECT_EQ(entry.path().filename(), "keep.sav") << "nothing left behind";
  }
}

// A save that cannot be written says why, in both commands that save: a full
// disk (the file-size limit gives the same failed write), a folder that is a
// file, a folder no one may write in.
TEST_F(LevelRunnerTest, ASaveThatCannotBeWrittenSaysTheSystemsReason) {
  WriteLevel("reason.lev", 3.0f, 3.0f, "", "");
  WriteText(root_ / "saves" / "keep.sav", "the old save");
  WriteText(root_ / "afile", "not a folder");
  struct Case {
    std::string limit, out, reason;
  };
  std::vector<Case> cases = {
      {"ulimit -f 0 && ", (root_ / "saves" / "keep.sav").string(), std::strerror(EFBIG)},
      {"", (root_ / "afile" / "x.sav").string(), std::strerror(ENOTDIR)},
  };
  // A read-only folder, where even root may not create a file.
  std::string sysTemp = "/sys/skarnwar-XXXXXX";
  const int fd = ::mkstemp(sysTemp.data());
  if (fd < 0) cases.push_back({"", "/sys/x.sav", std::strerror(errno)});
  if (fd >= 0) {
    ::close(fd);
    ::unlink(sysTemp.c_str());
  }
  for (const Case& c : cases) {
    for (const std::string command : {"run", "level"}) {
      // Standard error goes through a pipe, which the file-size limit does not reach.
      const std::string line = "cd '" + root_.string() + "' && (" + c.limit + "exec '" SKARNWAR_DATA_EXE "' " +
                               command + " 'data\\reason.lev' " + (command == "run" ? "--frames 2 " : "") +
                               "--save '" + c.out + "') 2>&1 > /dev/null";
      std::FILE* pipe = ::popen(line.c_str(), "r");
      ASSERT_NE(pipe, nullptr) << line;
      std::string told;
      char buffer[512];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) told.append(buffer, n);
      const int status = ::pclose(pipe);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << line << ": status " << status;
      EXPECT_NE(told.find("cannot write " + c.out + ": " + c.reason + "\n"), std::string::npos) << line << '\n' << told;
    }
  }
  EXPECT_EQ(ReadAll(root_ / "saves" / "keep.sav"), "the old save");
}

// Both commands that save leave a FIFO or a device at the named output as it
// is, exit 1 and say why; a symbolic link there stays a link and the file it
// names gets the save. /dev/null itself is tried only after a device of the
// test's own was refused.
TEST_F(LevelRunnerTest, ASaveOntoAFifoADeviceOrALinkKeepsWhatStandsThere) {
  WriteLevel("kinds.lev", 3.0f, 3.0f, "", "");
  std::filesystem::create_directories(root_ / "out");
  const std::filesystem::path fifo = root_ / "out" / "pipe.sav";
  const std::filesystem::path device = root_ / "out" / "null.lev";
  const std::filesystem::path link = root_ / "out" / "link.sav";
  const std::filesystem::path kept = root_ / "saves" / "kept.sav";
  ASSERT_TRUE(MakeFifo(fifo));
  const bool haveDevice = MakeNullDevice(device);
  WriteText(kept, "the old save");
  std::filesystem::create_symlink(kept, link);
  const auto save = [&](const std::string& command, const std::string& out, std::string& told) {
    const std::string line = "cd '" + root_.string() + "' && ('" SKARNWAR_DATA_EXE "' " + command +
                             " 'data\\kinds.lev' " + (command == "run" ? "--frames 2 " : "") + "--save '" + out +
                             "') 2>&1 > /dev/null";
    std::FILE* pipe = ::popen(line.c_str(), "r");
    if (pipe == nullptr) return -1;
    told.clear();
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) told.append(buffer, n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  struct Refused {
    std::filesystem::path out;
    FileKind kind;
  };
  std::vector<Refused> refused = {{fifo, FileKind::kFifo}};
  if (haveDevice) refused.push_back({device, FileKind::kCharDevice});
  for (const std::string command : {"run", "level"}) {
    for (const Refused& r : refused) {
      std::string told;
      EXPECT_EQ(save(command, r.out.string(), told), 1) << command << " " << r.out;
      EXPECT_NE(told.find("cannot write " + r.out.string() + ": not a regular file\n"), std::string::npos)
          << command << '\n' << told;
      EXPECT_EQ(KindAt(r.out), r.kind) << command << " " << r.out;
    }
    std::string told;
    WriteText(kept, "the old save");
    EXPECT_EQ(save(command, link.string(), told), 0) << command << '\n' << told;
    EXPECT_EQ(KindAt(link), FileKind::kLink) << command;
    EXPECT_EQ(LinkText(link), kept.string()) << command;
    EXPECT_EQ(ReadAll(kept).rfind("NAME", 0), 0u) << command << ": the save went to the link's file";
  }
  for (const auto& entry : std::filesystem::directory_iterator(root_ / "out")) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  }
  ASSERT_FALSE(HasFailure()) << "/dev/null is not tried while a save replaces what stands at its output";
  if (!haveDevice) GTEST_SKIP() << "no device of the test's own could be made to try first";
  for (const std::string command : {"run", "level"}) {
    std::string told;
    EXPECT_EQ(save(command, "/dev/null", told), 1) << command;
    EXPECT_EQ(KindAt("/dev/null"), FileKind::kCharDevice) << command;
  }
}

// A designer's object type with extreme sizes or fire offsets, or a weapon
// with extreme times, plays (walking and firing, the gun and its shots placed
// beside the marine every frame) without any sum leaving the int range.
TEST_F(LevelRunnerTest, ExtremeNumbersOfATypeOrAWeaponPlayThroughTheGameStep) {
  struct Type {
    const char* file;
    const char* head;  // the records before the picture's
  };
  const Type player{"player.uni", "OBJECTTYPE type=friendly\nSPAWN state=moveright\n"
                                  "STATS health=100 speed=100 collideable=1\n"};
  const Type gun{"gunfire.uni", "OBJECTTYPE type=none\nSTATS collideable=0\n"};
  const Type shot{"shot.uni", "OBJECTTYPE type=projectile\nSTATS health=1 speed=200 collideable=1\n"};
  const auto write = [&](const Type& type, std::string_view sizes, std::string_view fire) {
    Data(type.file, type.head + ("BITMAP file=sprites.bmp " + std::string(sizes) + "\n") + MoveAnimations(fire));
  };
  struct Case {
    const Type& type;  // the one given the hostile numbers
    const char* sizes;
    const char* fire;
  };
  const Case cases[] = {
      {player, "tileheight=2147483647 tilewidth=16", "firex=4 firey=4"},
      {player, "tileheight=16 tilewidth=2147483647", "firex=4 firey=4"},
      {player, "tileheight=16 tilewidth=16", "firex=2147483647 firey=-2147483648"},
      {player, "tileheight=16 tilewidth=16", "firex=-2147483648 firey=2147483647"},
      {gun, "tileheight=2147483647 tilewidth=2147483647", "firex=4 firey=4"},
      {shot, "tileheight=2147483647 tilewidth=2147483647", "firex=4 firey=4"},
  };
  WriteLevel("hostile.lev", 64, 64, "", "<UNIT file=alien.uni tileposx=200.000000 tileposy=64.000000>\n");
  for (const Case& c : cases) {
    for (const Type* type : {&player, &gun, &shot}) write(*type, "tileheight=16 tilewidth=16", "firex=4 firey=4");
    write(c.type, c.sizes, c.fire);
    for (const char* hold : {"0-50:Right+Fire", "0-50:Up+Left+Fire"}) {
      const std::string out = Run(Options("hostile.lev", 50, {hold}));
      EXPECT_EQ(Line(out, "screen"), "InGame") << c.type.file << ' ' << c.sizes << ' ' << c.fire << ' ' << hold;
    }
  }
  for (const Type* type : {&player, &gun, &shot}) write(*type, "tileheight=16 tilewidth=16", "firex=4 firey=4");
  for (const char* times : {"firetime=100 repeattime=-2147483648", "firetime=-2147483648 repeattime=200",
                            "firetime=0 repeattime=0"}) {
    Data("toolsandweapons.wep", std::string("WEAPONS total=1\nWEAPON name=Blaster projectile=shot.uni ") + times + "\n");
    const std::string out = Run(Options("hostile.lev", 50, {"0-50:Right+Fire"}));
    EXPECT_EQ(Line(out, "screen"), "InGame") << times;
    EXPECT_NE(Line(out, "counters").find("Shots="), std::string::npos) << times << '\n' << out;
  }
}

TEST_F(LevelRunnerTest, AMissingLevelIsAnErrorAndBadOptionsAreRefused) {
  std::string out, error;
  EXPECT_EQ(RunLevel(Options("data\\none.lev", 5), out, error), 1);
  EXPECT_NE(error.find("none.lev"), std::string::npos);
  RunOptions bad = Options("x.lev", 5);
  bad.frameMs = kRunMaxFrameMs + 1;
  EXPECT_EQ(RunLevel(bad, out, error), 2);
}

}  // namespace
