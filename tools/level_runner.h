#pragma once
// The headless level runner behind "skarnwar-data run": plays a level or a
// saved game through the gameplay screen's own step with held input and no
// display or sound card, and reports what happened. Same options, same bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int32_t kRunDefaultFrames = 500;
inline constexpr int32_t kRunDefaultFrameMs = 20;
inline constexpr int32_t kRunMaxFrames = 10'000'000;
inline constexpr int32_t kRunMaxFrameMs = 1000;

// Input actions held from frame `from` up to (not including) frame `to`.
struct RunHold {
  int32_t from = 0;
  int32_t to = 0;
  uint32_t actions = 0;  // bit n: input action n
};

// A weapon bought at frame `frame`, as the terminal sells it: the player must
// stand at a terminal and have the credits, or the run fails.
struct RunBuy {
  int32_t frame = 0;
  std::string weapon;
};

// One level of a chain: its frames and held input, frames counted from its own start.
struct RunLeg {
  std::string level;  // the name the previous level's LOADNEXTLEVEL gives, e.g. "level2.lev"
  int32_t frames = kRunDefaultFrames;
  std::vector<RunHold> holds;
  std::vector<RunBuy> buys;
};

struct RunOptions {
  std::string level;  // "data\x.lev", "saves\x.sav" or a bare name under those
  uint32_t seed = 1;
  int32_t frames = kRunDefaultFrames;
  int32_t frameMs = kRunDefaultFrameMs;
  std::vector<RunHold> holds;
  std::vector<RunBuy> buys;
  // The levels that follow: when a level loads the next one and it is the next
  // leg's, the run goes on there with the player's counters and weapons as the
  // level change leaves them (a campaign played as a chain).
  std::vector<RunLeg> then;
  std::string savePath;  // empty: no save
  bool events = false;
};

// "FROM-TO:ACTION[+ACTION...]" with the input actions' names, case ignored.
bool ParseRunHold(std::string_view text, RunHold& hold);
// The input action of a name (case ignored), -1 when none.
int32_t InputActionFromName(std::string_view name);

// A route file (data/world/levels/*.route): "level NAME", "seed N",
// "frames N", "expect TEXT", "hold FROM-TO ACTION[+ACTION...]" and
// "buy FRAME WEAPON" lines; ';' starts a comment line. False with the
// reason in `error` (file:line:) for a line it cannot read or a missing
// level, frames or expect.
struct RouteFile {
  RunLeg leg;
  uint32_t seed = 1;
  std::string expect;  // how the run ends: the text after "stopped: "
};
bool ReadRouteFile(const std::string& path, RouteFile& route, std::string& error);

class DataFiles;
class Level;
struct Settings;

// Writes the level (a save game when the name ends in ".sav") to a host
// path from inside its folder, as the game writes only below its working
// directory; false with "cannot write PATH: reason" added to `error`.
bool SaveTo(Level& level, const std::string& path, std::string& error);

// The game's file lookup in the current working directory, for every data
// command: "config.txt" read (missing: the defaults), the archive opened
// (without one, loose files only), and with the editors on loose files first,
// so a deck the editors saved is the one read. False when no archive opened.
bool OpenDataAsTheGame(DataFiles& data, Settings& settings);

// Runs in the current working directory (the game's files under data\ loose
// or in the archive; its "config.txt" as the game reads it: with the editors
// on, loose files first, and the retreat style). The report goes to `out`, problems to `error`; the
// result is the process exit code.
int RunLevel(const RunOptions& options, std::string& out, std::string& error);
