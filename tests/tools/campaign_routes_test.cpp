// Every level of the data set is winnable, and each campaign as a chain:
// every level ships a route (held input per frame range, beside its source
// under data/world/levels) that the headless runner plays; a campaign's first
// route starts a new game and each next level's route goes on with what the
// level before it left (lives, ammunition, credits, weapons). Each run must
// end the way its route says (the next level's briefing, or the ending).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/input.h"
#include "support/scratch_dir.h"
#include "tools/level_runner.h"
#include "world/headless_world_services.h"

namespace {

namespace fs = std::filesystem;

const fs::path kLevels = fs::path(SKARNWAR_SOURCE_DIR) / "data" / "world" / "levels";
constexpr int kHalfMinuteFrames = 30'000 / kRunDefaultFrameMs;
constexpr char kNextLevel[] = "(next level data\\";
// Half the game's view: both programs show the headless screen's size.
constexpr int kHalfViewWidth = HeadlessWorldServices::kScreenWidth / 2;
constexpr int kHalfViewHeight = HeadlessWorldServices::kScreenHeight / 2;

// The level a route's expected end loads next; empty at a campaign's end.
std::string NextLevel(const std::string& expect) {
  const size_t at = expect.find(kNextLevel);
  if (at == std::string::npos) return {};
  const size_t from = at + sizeof kNextLevel - 1;
  return expect.substr(from, expect.find(')', from) - from);
}

// The counter `name` in the first line of `out` that starts with `title`, after `from`.
int Counter(const std::string& out, const std::string& title, const std::string& name, size_t from = 0) {
  const size_t line = out.find(title, from);
  if (line == std::string::npos) return -1;
  const size_t at = out.find(" " + name + "=", line);
  if (at == std::string::npos || at > out.find('\n', line)) return -1;
  return std::atoi(out.c_str() + at + name.size() + 2);
}

std::vector<fs::path> Files(const std::string& extension) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(kLevels))
    if (entry.path().extension() == extension) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// A boss dies where the player can see it: its centre inside the view around
// the marine (the camera follows him), not shot down off screen. Looks at the
// run's output between `from` and `to` (npos: its end).
void ExpectBossDiesInView(const std::string& out, size_t from, size_t to, const std::string& what) {
  const size_t died = out.find("boss: died at frame ", from);
  if (died == std::string::npos || (to != std::string::npos && died > to)) return;
  int frame = 0, dx = 0, dy = 0;
  ASSERT_EQ(std::sscanf(out.c_str() + died, "boss: died at frame %d, %d %d", &frame, &dx, &dy), 3) << out;
  EXPECT_TRUE(std::abs(dx) < kHalfViewWidth && std::abs(dy) < kHalfViewHeight)
      << "the boss of " << what << " dies off screen at frame " << frame << ", " << dx << " " << dy
      << " px from the marine";
}

RunHold Hold(const char* text) {
  RunHold hold;
  EXPECT_TRUE(ParseRunHold(text, hold)) << text;
  return hold;
}

class CampaignRoutes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = std::make_unique<ScratchDir>(std::initializer_list<std::string_view>{}, ScratchDir::Enter::kNo);
    const std::string command = std::string("\"") + SKARNWAR_DATA_EXE + "\" build -o \"" + root_->Path().string() +
                                "\" -s \"" + (fs::path(SKARNWAR_SOURCE_DIR) / "data").string() + "\" >/dev/null 2>&1";
    built_ = std::system(command.c_str()) == 0;
  }
  static void TearDownTestSuite() { root_.reset(); }
  void SetUp() override {
    ASSERT_TRUE(built_) << "the build of data/ failed";
    previous_ = fs::current_path();
    fs::current_path(root_->Path());
  }
  void TearDown() override { fs::current_path(previous_); }

  static inline std::unique_ptr<ScratchDir> root_;
  static inline bool built_ = false;
  fs::path previous_;
};

TEST_F(CampaignRoutes, EveryLevelHasARoute) {
  for (const fs::path& source : Files(".txt")) {
    fs::path route = source;
    route.replace_extension(".route");
    EXPECT_TRUE(fs::is_regular_file(route)) << source.filename() << " has no route beside it";
  }
}

// The campaigns as chains, first level first; every route takes part in one.
struct Chain {
  RunOptions options;
  std::vector<std::string> expects;
};

std::vector<Chain> Chains(std::vector<std::string>& faults) {
  std::map<std::string, RouteFile> byLevel;
  for (const fs::path& path : Files(".route")) {
    RouteFile route;
    std::string error;
    if (!ReadRouteFile(path.string(), route, error)) {
      faults.push_back(error);
      continue;
    }
    byLevel[route.leg.level] = route;
  }
  std::vector<Chain> chains;
  std::set<std::string> used;
  for (const char* first : {"level1.lev", "training01.lev"}) {
    if (!byLevel.count(first)) {
      faults.push_back(std::string(first) + " has no route");
      continue;
    }
    Chain chain;
    std::string level = first;
    // A campaign that leads into another ends where the other's first level starts.
    while (!level.empty() && !(level != first && (level == "level1.lev" || level == "training01.lev"))) {
      if (!byLevel.count(level) || !used.insert(level).second) {
        faults.push_back("the chain from " + std::string(first) + " breaks at " + level);
        break;
      }
      const RouteFile& route = byLevel[level];
      if (chain.expects.empty()) {
        chain.options.level = "data\\" + route.leg.level;
        chain.options.seed = route.seed;
        chain.options.frames = route.leg.frames;
        chain.options.holds = route.leg.holds;
        chain.options.buys = route.leg.buys;
      } else {
        chain.options.then.push_back(route.leg);
      }
      chain.expects.push_back(route.expect);
      level = NextLevel(route.expect);
    }
    chains.push_back(chain);
  }
  for (const auto& [level, route] : byLevel)
    if (!used.count(level)) faults.push_back(level + "'s route is in no campaign's chain");
  return chains;
}

TEST_F(CampaignRoutes, EveryCampaignWinsAsAChain) {
  std::vector<std::string> faults;
  const std::vector<Chain> chains = Chains(faults);
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
  ASSERT_EQ(chains.size(), 2u);
  for (const Chain& chain : chains) {
    std::string out, error;
    ASSERT_EQ(RunLevel(chain.options, out, error), 0) << chain.options.level << ": " << error << out;
    size_t from = 0;
    for (size_t leg = 0; leg < chain.expects.size(); ++leg) {
      const std::string stopped = "stopped: " + chain.expects[leg] + "\n";
      const size_t at = out.find(stopped, from);
      ASSERT_NE(at, std::string::npos) << "leg " << leg + 1 << " of the chain from " << chain.options.level
                                       << " no longer ends as its route says (" << chain.expects[leg]
                                       << "); the run:\n" << out;
      from = at + stopped.size();
      // Live enemies: an AI-driven alien is about within the first half minute of every level.
      int first = -1;
      const size_t ai = out.find("ai units: first at frame ", at);
      ASSERT_NE(ai, std::string::npos) << out;
      ASSERT_EQ(std::sscanf(out.c_str() + ai, "ai units: first at frame %d", &first), 1);
      EXPECT_GE(first, 0) << "no AI-driven alien in leg " << leg + 1 << " of the chain from " << chain.options.level;
      EXPECT_LT(first, kHalfMinuteFrames) << "the first AI-driven alien of leg " << leg + 1 << " of the chain from "
                                          << chain.options.level << " comes at frame " << first;
      ExpectBossDiesInView(out, at, out.find("stopped: ", from),
                           "leg " + std::to_string(leg + 1) + " of the chain from " + chain.options.level);
    }
  }
}

// Each boss deck's way to the panel that wakes its boss, as its route walks it.
const std::map<std::string, std::vector<const char*>>& BossPanels() {
  static const std::map<std::string, std::vector<const char*>> panels = {
      {"level6.lev", {"0-1:Right", "1-91:Right+Fire", "91-92:Down", "92-114:Down+Fire", "114-115:Right",
                      "115-126:Right+Fire"}},
      {"level7.lev", {"0-1:Right", "1-46:Right+Fire", "46-47:Down", "47-115:Down+Fire", "115-116:Down",
                      "116-126:Down+Fire", "126-127:Down", "127-172:Down+Fire", "172-173:Right", "173-240:Right+Fire",
                      "240-241:Down", "241-263:Down+Fire", "263-264:Right", "264-275:Right+Fire"}},
      {"level8.lev", {"0-1:Right", "1-91:Right+Fire", "91-92:Up", "92-114:Up+Fire", "114-115:Right",
                      "115-297:Right+Fire", "297-298:Up", "298-343:Up+Fire", "343-344:Right", "344-389:Right+Fire",
                      "389-390:Down", "390-481:Down+Fire", "481-482:Down", "482-619:Down+Fire", "619-620:Down",
                      "620-653:Down+Fire", "653-654:Down", "654-699:Down+Fire", "699-700:Right"}},
      {"training2.lev", {"0-1:Right", "1-91:Right+Fire", "91-92:Down", "92-160:Down+Fire", "160-161:Right"}},
  };
  return panels;
}

// A run of the campaign's chain up to `leg`'s deck, with `leg` in place of that deck's route.
bool ChainUpTo(const std::vector<Chain>& chains, const RunLeg& leg, RunOptions& options) {
  const Chain* chain = nullptr;
  size_t at = 0;
  for (const Chain& c : chains)
    for (size_t i = 0; i < c.options.then.size(); ++i)
      if (c.options.then[i].level == leg.level) chain = &c, at = i;
  if (chain == nullptr) return false;
  options = chain->options;
  options.then.resize(at);
  options.then.push_back(leg);
  return true;
}

// Plays the campaign up to `leg`'s deck and then `leg`; `start` is where the
// leg's own lines begin in `out`.
::testing::AssertionResult PlayLeg(const std::vector<Chain>& chains, const RunLeg& leg, std::string& out,
                                   size_t& start) {
  RunOptions options;
  if (!ChainUpTo(chains, leg, options))
    return ::testing::AssertionFailure() << leg.level << " is no later level of a campaign";
  std::string error;
  if (RunLevel(options, out, error) != 0) return ::testing::AssertionFailure() << leg.level << ": " << error << out;
  start = out.rfind("start counters:");
  if (start == std::string::npos) return ::testing::AssertionFailure() << leg.level << " was never reached:\n" << out;
  return ::testing::AssertionSuccess();
}

// Holds a walk of DIRECTION[:FRAMES] steps from frame `from`, the last step up
// to frame `end`; gives the holds as text for the messages.
std::string AddWalk(RunLeg& leg, const std::vector<const char*>& walk, int32_t from, int32_t end) {
  std::string described;
  for (size_t i = 0; i < walk.size(); ++i) {
    const std::string step = walk[i];
    const size_t colon = step.find(':');
    const int32_t to = i + 1 == walk.size() ? end : from + std::atoi(step.c_str() + colon + 1);
    const std::string hold = std::to_string(from) + "-" + std::to_string(to) + ":" + step.substr(0, colon);
    leg.holds.push_back(Hold(hold.c_str()));
    described += " " + hold;
    from = to;
  }
  return described;
}

// A player who wakes a boss, walks away from it along the deck and then turns
// and fires back: the shots fly the whole line of fire and a boss is slower
// than a walking marine, so where a deck leaves a long line open the boss dies
// far off screen (on deck 6 the brood mother fell 400 px away). Each leg plays
// its deck from where the campaign's routes bring the player.
TEST_F(CampaignRoutes, ABossShotAfterWalkingAwayDiesInView) {
  struct WalkAway {
    const char* level;
    int32_t frames;
    std::vector<const char*> holds;  // from the panel that wakes the boss on
  };
  const std::vector<WalkAway> legs = {
      // Into the chamber, down past the boss, right along a row to the far wall, then fire back.
      {"level6.lev", 2000, {"126-160:Right", "160-240:Down", "240-640:Right", "640-641:Left", "641-2000:Fire"}},
      {"level6.lev", 2000, {"126-160:Right", "160-200:Down", "200-640:Right", "640-641:Left", "641-2000:Fire"}},
      // Back across the first room to its far wall, then fire back at the door.
      {"level6.lev", 2000, {"126-206:Fire", "206-480:Left", "480-481:Right", "481-2000:Fire"}},
      // Decks 7 and 8 and the pen: through the boss's door, away across its chamber, then fire back.
      {"level7.lev", 2500, {"275-300:Right", "300-380:Down", "380-830:Right", "830-831:Left", "831-2500:Fire"}},
      // A shorter walk into the pit that the marine lives through, and back across the gallery to its west wall.
      {"level7.lev", 2500, {"275-300:Right", "300-380:Down", "380-600:Right", "600-601:Left", "601-2500:Fire"}},
      {"level7.lev", 2500, {"275-600:Left", "600-601:Right", "601-2500:Fire"}},
      {"level8.lev", 3000, {"700-760:Down", "760-1160:Right", "1160-1161:Left", "1161-3000:Fire"}},
      // The queen charges the reactor's door along her row, the marine backs down the arena, then fires up.
      {"level8.lev", 3000, {"700-900:Fire", "900-1300:Down", "1300-1301:Up", "1301-3000:Fire"}},
      {"training2.lev", 4000, {"161-190:Right", "190-270:Down", "270-680:Right", "680-681:Left", "681-4000:Fire"}},
      // The pen's crate lanes to the lift, then along the lift's rows to the east wall, then fire back.
      {"training2.lev", 4000, {"161-188:Right", "188-208:Up", "208-301:Right", "301-324:Up", "324-369:Right",
                               "369-392:Down", "392-415:Right", "415-438:Down", "438-560:Right", "560-561:Left",
                               "561-4000:Fire"}},
      {"training2.lev", 4000, {"161-188:Right", "188-208:Up", "208-301:Right", "301-324:Up", "324-369:Right",
                               "369-392:Down", "392-415:Right", "415-438:Down", "438-478:Right", "478-503:Down",
                               "503-620:Right", "620-621:Left", "621-4000:Fire"}},
      // Back across the pen's start room from its panel: a short step back
      // along the door's row, a walk to the start room's west wall, and the
      // rows beside the door's, then fire back through the door.
      {"training2.lev", 4000, {"161-221:Left", "221-222:Right", "222-4000:Fire"}},
      {"training2.lev", 4000, {"161-201:Fire", "201-480:Left", "480-481:Right", "481-4000:Fire"}},
      {"training2.lev", 4000, {"161-190:Up", "190-400:Left", "400-430:Down", "430-431:Right", "431-4000:Fire"}},
      {"training2.lev", 4000, {"161-190:Down", "190-400:Left", "400-401:Right", "401-4000:Fire"}},
      // Up and back to the start room's top corner, then fire back down the diagonal.
      {"training2.lev", 4000, {"161-400:Left+Up", "400-401:Right+Down", "401-4000:Fire"}},
      {"training2.lev", 4000, {"161-330:Left+Up", "330-331:Right+Down", "331-4000:Fire"}},
      {"training2.lev", 4000, {"161-400:Left+Down", "400-401:Right+Up", "401-4000:Fire"}},
  };
  std::vector<std::string> faults;
  const std::vector<Chain> chains = Chains(faults);
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
  for (const WalkAway& walk : legs) {
    RunLeg leg;
    leg.level = walk.level;
    leg.frames = walk.frames;
    for (const char* hold : BossPanels().at(walk.level)) leg.holds.push_back(Hold(hold));
    for (const char* hold : walk.holds) leg.holds.push_back(Hold(hold));
    std::string out;
    size_t from = 0;
    ASSERT_TRUE(PlayLeg(chains, leg, out, from));
    EXPECT_TRUE(out.find("game mode: Boss", from) != std::string::npos || out.find("boss: died", from) != std::string::npos)
        << walk.level << "'s boss never woke:\n" << out;
    ExpectBossDiesInView(out, from, std::string::npos, std::string("a walk away on ") + walk.level);
  }
}

// A marine who stands at the panel until the boss has him dies under it and
// comes back blinking where he fell, still inside its box: while he blinks
// nothing holds him, after it the touch holds him where he stands. Walking
// away (without firing) at once in each open direction must free him for
// good: one life lost, no second death. West of the pen's panel a crate pair
// stands two cells back, so that walk turns up the lane beside it.
TEST_F(CampaignRoutes, AMarineCaughtByABossWalksFreeWhileHeBlinks) {
  struct Caught {
    const char* level;
    int32_t walkFrom;  // shortly after he fell: the dying animation, then the blink
    std::vector<std::vector<const char*>> walks;
  };
  constexpr int32_t kWalkFrames = 270, kAfterFrames = 100;
  const std::vector<Caught> decks = {
      {"training2.lev", 740, {{"Left:30", "Up"}, {"Up"}, {"Down"}, {"Right"}}},
      {"level6.lev", 430, {{"Left"}, {"Up"}, {"Down"}, {"Right"}}},
      {"level7.lev", 635, {{"Left"}, {"Up"}, {"Down"}, {"Right"}}},
      {"level8.lev", 1430, {{"Left"}, {"Up"}, {"Down"}, {"Right"}}},
  };
  std::vector<std::string> faults;
  const std::vector<Chain> chains = Chains(faults);
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
  for (const Caught& deck : decks) {
    for (const std::vector<const char*>& walk : deck.walks) {
      RunLeg leg;
      leg.level = deck.level;
      leg.frames = deck.walkFrom + kWalkFrames + kAfterFrames;
      for (const char* hold : BossPanels().at(deck.level)) leg.holds.push_back(Hold(hold));
      const std::string described = AddWalk(leg, walk, deck.walkFrom, deck.walkFrom + kWalkFrames);
      std::string out;
      size_t start = 0;
      ASSERT_TRUE(PlayLeg(chains, leg, out, start));
      const int before = Counter(out, "start counters:", "Lives", start);
      const int after = Counter(out, "counters:", "Lives", out.find('\n', start));
      EXPECT_EQ(after, before - 1) << "on " << deck.level << " the marine caught by the boss, walking" << described
                                   << ", lost " << before - after << " lives (one: he dies, then walks free)";
    }
  }
}

// A marine who follows the boss decks' briefing backs away firing across the
// first room (deck 7: the lower room) to its west side, stops firing there
// and waits for the boss to come up, then walks away along that side, either
// way, and out into the room again by an end she is not waiting at (on deck 6
// she goes round to the south end). He must do it with the life he has: a
// flat west wall let her come up level with him, and her touch held him
// there (a step along the wall still met her) until he died, so those rooms
// end west in a one-cell passage open at both ends, behind a row of pillars
// a cell apart that he passes between and she cannot.
TEST_F(CampaignRoutes, AMarineCaughtAtAWallByABossWalksFreeAlongIt) {
  struct AtTheWall {
    const char* level;
    std::vector<const char*> holds;  // from the panel that wakes the boss on
    int32_t walkFrom;                // she has come up to the west side by then
    std::vector<std::vector<const char*>> walks;
  };
  constexpr int32_t kWalkFrames = 300, kAfterFrames = 100;
  constexpr float kOutOfThePassage = 96.0f;  // the passage and its wall are the two cells east of the outer wall
  // Each deck twice: along the row the panel left him in, and a cell lower,
  // the door's other row.
  const std::vector<AtTheWall> decks = {
      {"level6.lev", {"126-250:Fire", "250-525:Left+Fire"}, 1100, {{"Down"}, {"Up"}, {"Up:100", "Right"}}},
      {"level6.lev", {"126-250:Fire", "250-262:Down", "262-537:Left+Fire"}, 1100, {{"Down"}, {"Up"}}},
      {"level7.lev", {"275-400:Fire", "400-720:Left+Fire"}, 1200,
       {{"Down"}, {"Up"}, {"Up:100", "Right"}, {"Down:100", "Right"}}},
      {"level7.lev", {"275-400:Fire", "400-412:Down", "412-732:Left+Fire"}, 1200, {{"Down"}, {"Up"}}},
  };
  std::vector<std::string> faults;
  const std::vector<Chain> chains = Chains(faults);
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
  for (const AtTheWall& deck : decks) {
    for (const std::vector<const char*>& walk : deck.walks) {
      RunLeg leg;
      leg.level = deck.level;
      leg.frames = deck.walkFrom + kWalkFrames + kAfterFrames;
      for (const char* hold : BossPanels().at(deck.level)) leg.holds.push_back(Hold(hold));
      for (const char* hold : deck.holds) leg.holds.push_back(Hold(hold));
      const std::string described = AddWalk(leg, walk, deck.walkFrom, deck.walkFrom + kWalkFrames);
      std::string out;
      size_t start = 0;
      ASSERT_TRUE(PlayLeg(chains, leg, out, start));
      const int before = Counter(out, "start counters:", "Lives", start);
      const int after = Counter(out, "counters:", "Lives", out.find('\n', start));
      EXPECT_EQ(after, before) << "on " << deck.level << " the marine who backed away to the west wall ("
                               << deck.holds.back() << "), walking" << described << ", lost " << before - after << " lives";
      if (walk.size() < 2) continue;
      const size_t at = out.find("player: ", start);
      ASSERT_NE(at, std::string::npos) << out.substr(start);
      EXPECT_GT(std::strtof(out.c_str() + at + 8, nullptr), kOutOfThePassage)
          << "on " << deck.level << " walking" << described
          << " did not lead out: " << out.substr(at, out.find('\n', at) - at);
    }
  }
}

// The firing range hands the plasma rifle out drawn, and the pen after it
// starts with it still drawn when the player never changed weapon: a new hand
// who missed what Shift does fought the behemoth with the pistol.
TEST_F(CampaignRoutes, TheTestPenStartsWithTheRangesRifleDrawn) {
  constexpr int kPlasmaRifle = 4;  // its place in the weapon table
  std::vector<std::string> faults;
  const std::vector<Chain> chains = Chains(faults);
  ASSERT_EQ(chains.size(), 2u);
  const Chain& training = chains[1];
  ASSERT_EQ(training.options.level, "data\\training01.lev");
  for (const RunHold& hold : training.options.holds)
    ASSERT_EQ(hold.actions & (1u << static_cast<int>(InputAction::kNextWeapon)), 0u) << "the range's route changes weapon";
  std::string out, error;
  ASSERT_EQ(RunLevel(training.options, out, error), 0) << error;
  // The first level's start is the level file's own; the pen's is what the range left.
  const size_t pen = out.find("start counters:");
  ASSERT_NE(pen, std::string::npos) << out;
  EXPECT_EQ(Counter(out, "start counters:", "CurrentWeapon", pen), kPlasmaRifle) << out;
}

// A level change keeps what the player had: each later level starts with the
// lives, ammunition and credits the level before it ended with (the
// levels used to set their own counters, so extra lives and clips were lost).
TEST_F(CampaignRoutes, LaterLevelsKeepThePlayersCounters) {
  std::vector<std::string> faults;
  const std::vector<Chain> chains = Chains(faults);
  ASSERT_FALSE(chains.empty());
  std::string out, error;
  ASSERT_EQ(RunLevel(chains[0].options, out, error), 0) << error;
  size_t from = 0;
  int legs = 0;
  while (true) {
    const size_t end = out.find("\ncounters:", from);
    const size_t next = out.find("start counters:", end == std::string::npos ? from : end);
    if (end == std::string::npos || next == std::string::npos) break;
    for (const char* name : {"Lives", "Ammo", "Money"}) {
      EXPECT_EQ(Counter(out, "counters:", name, end), Counter(out, "start counters:", name, next))
          << name << " changed over the level change after leg " << legs + 1;
    }
    from = next + 1;
    ++legs;
  }
  EXPECT_EQ(legs, static_cast<int>(chains[0].expects.size()) - 1) << out;
}

// A route may buy at a terminal only while the player stands at one.
TEST_F(CampaignRoutes, ARouteBuysOnlyAtATerminal) {
  RunOptions options;
  options.level = "data\\level1.lev";
  options.frames = 10;
  options.buys.push_back({5, "MachineGun"});
  std::string out, error;
  EXPECT_EQ(RunLevel(options, out, error), 1);
  EXPECT_NE(error.find("away from a terminal"), std::string::npos) << error;
}

// Deck 1's first terminal sits in the top wall. Holding Up into it must leave
// the player standing at it: with the map's edge open he walked off the top
// and was put back at the map's top-left corner.
TEST_F(CampaignRoutes, HoldingUpIntoADeckOneTerminalStaysAtIt) {
  RunOptions options;
  options.level = "data\\level1.lev";
  options.frames = 400;
  for (const char* hold : {"0-1:Right", "1-194:Right+Fire", "194-217:Left", "217-400:Up"}) options.holds.push_back(Hold(hold));
  std::string out, error;
  ASSERT_EQ(RunLevel(options, out, error), 0) << error;
  const size_t at = out.find("player: ");
  ASSERT_NE(at, std::string::npos) << out;
  float x = 0.0f, y = 0.0f;
  ASSERT_EQ(std::sscanf(out.c_str() + at, "player: %f %f", &x, &y), 2) << out;
  constexpr int kTile = 32, kTerminalColumn = 20, kTerminalRow = 1;
  EXPECT_EQ(static_cast<int>(x) / kTile, kTerminalColumn) << out;
  EXPECT_EQ(static_cast<int>(y) / kTile, kTerminalRow) << out;
}

}  // namespace
