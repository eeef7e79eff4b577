// Every level of the data set is winnable: each ships a route (held input per
// frame range, beside its source under data/world/levels) that the headless
// runner plays from the start; the run must end the way the route says (the
// next level's briefing, or the ending).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "tools/level_runner.h"

namespace {

namespace fs = std::filesystem;

const fs::path kLevels = fs::path(SKARNWAR_SOURCE_DIR) / "data" / "world" / "levels";

struct Route {
  std::string file;  // the route's own name, for messages
  RunOptions options;
  std::string expect;
  std::string fault;  // empty when the route reads well
};

Route ReadRoute(const fs::path& path) {
  Route route;
  route.file = path.filename().string();
  std::ifstream in(path);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    std::istringstream words(line);
    std::string key, value;
    words >> key;
    std::getline(words >> std::ws, value);
    const std::string where = route.file + ":" + std::to_string(number) + ": ";
    if (key == "level") {
      route.options.level = "data\\" + value;
    } else if (key == "seed") {
      route.options.seed = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
    } else if (key == "frames") {
      route.options.frames = std::atoi(value.c_str());
    } else if (key == "expect") {
      route.expect = value;
    } else if (key == "hold") {
      // "hold FROM-TO ACTION[+ACTION...]", the runner's own --hold with a space.
      const size_t space = value.find(' ');
      RunHold hold;
      if (space == std::string::npos || !ParseRunHold(value.substr(0, space) + ":" + value.substr(space + 1), hold)) {
        route.fault = where + "bad hold";
        return route;
      }
      route.options.holds.push_back(hold);
    } else {
      route.fault = where + "unknown line";
      return route;
    }
  }
  if (route.options.level.empty() || route.expect.empty() || route.options.frames < 1)
    route.fault = route.file + ": a route needs level, frames and expect";
  return route;
}

std::vector<fs::path> Files(const std::string& extension) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(kLevels))
    if (entry.path().extension() == extension) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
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

TEST_F(CampaignRoutes, EveryRouteReachesItsLevelsEnd) {
  const std::vector<fs::path> routes = Files(".route");
  ASSERT_FALSE(routes.empty());
  for (const fs::path& path : routes) {
    const Route route = ReadRoute(path);
    ASSERT_TRUE(route.fault.empty()) << route.fault;
    std::string out, error;
    ASSERT_EQ(RunLevel(route.options, out, error), 0) << route.file << ": " << error;
    const std::string stopped = "stopped: " + route.expect + "\n";
    EXPECT_NE(out.find(stopped), std::string::npos)
        << route.file << " no longer reaches the end of its level (" << route.expect << "); the run ended:\n"
        << out;
  }
}

// Deck 1's first terminal sits in the top wall. Holding Up into it must leave
// the player standing at it: with the map's edge open he walked off the top
// and was put back at the map's top-left corner.
TEST_F(CampaignRoutes, HoldingUpIntoADeckOneTerminalStaysAtIt) {
  RunOptions options;
  options.level = "data\\level1.lev";
  options.frames = 400;
  for (const char* hold : {"0-1:Right", "1-194:Right+Fire", "194-217:Left", "217-400:Up"}) {
    RunHold h;
    ASSERT_TRUE(ParseRunHold(hold, h)) << hold;
    options.holds.push_back(h);
  }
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
