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

struct RunOptions {
  std::string level;  // "data\x.lev", "saves\x.sav" or a bare name under those
  uint32_t seed = 1;
  int32_t frames = kRunDefaultFrames;
  int32_t frameMs = kRunDefaultFrameMs;
  std::vector<RunHold> holds;
  std::string savePath;  // empty: no save
  bool events = false;
};

// "FROM-TO:ACTION[+ACTION...]" with the input actions' names, case ignored.
bool ParseRunHold(std::string_view text, RunHold& hold);
// The input action of a name (case ignored), -1 when none.
int32_t InputActionFromName(std::string_view name);

class DataFiles;
struct Settings;

// The game's file lookup in the current working directory, for every data
// command: "config.txt" read (missing: the defaults), the archive opened
// (without one, loose files only), and with the editors on loose files first,
// so a deck the editors saved is the one read.
void OpenDataAsTheGame(DataFiles& data, Settings& settings);

// Runs in the current working directory (the game's files under data\ loose
// or in the archive; its "config.txt" as the game reads it: with the editors
// on, loose files first, and the retreat style). The report goes to `out`, problems to `error`; the
// result is the process exit code.
int RunLevel(const RunOptions& options, std::string& out, std::string& error);
