// skarnwar-data run [-C DIR] LEVEL [--seed N] [--frames N] [--ms M]
//   [--hold FROM-TO:ACTION[+ACTION...]]... [--save OUT] [--events]
// skarnwar-data run [-C DIR] --route FILE [--route FILE]... [--save OUT] [--events]
// Plays a level (or a saved game) headless through the gameplay step; routes
// after the first go on from where the level before them ends.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "tools/commands.h"
#include "tools/level_runner.h"

namespace {

// Usage gives exit code 2, which keeps bad arguments apart from a run that fails, which exits with
// 1 or RunLevel's code.
int Usage() {
  std::fprintf(stderr,
               "usage: skarnwar-data run [-C DIR] LEVEL [--seed N] [--frames N] [--ms M]\n"
               "         [--hold FROM-TO:ACTION[+ACTION...]]... [--save OUT] [--events]\n"
               "       skarnwar-data run [-C DIR] --route FILE [--route FILE]... [--save OUT] [--events]\n"
               "  --hold holds the input actions from frame FROM up to, not including, frame TO\n");
  return 2;
}

// Accepts only a whole decimal string between 0 and max. "12x" fails because end stops at 'x', ""
// fails because end equals text, and "-1" fails the sign check.
bool ParseNumber(const char* text, long long max, long long& value) {
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text || *end != 0 || v < 0 || v > max) return false;
  value = v;
  return true;
}

}  // namespace

int CmdRun(int argc, char** argv) {
  RunOptions options;
  std::string dir;
  int levels = 0, routes = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // An option that takes a value is matched only when another argument follows it. A trailing
    // "--seed" falls through to the '-' check and gives usage.
    const bool hasValue = i + 1 < argc;
    long long n = 0;
    if (arg == "-C" && hasValue) {
      dir = argv[++i];
    } else if (arg == "--seed" && hasValue) {
      // The seed may use the full unsigned 32-bit range, up to 4294967295.
      if (!ParseNumber(argv[++i], 0xFFFFFFFFll, n)) return Usage();
      options.seed = static_cast<uint32_t>(n);
    } else if (arg == "--frames" && hasValue) {
      if (!ParseNumber(argv[++i], kRunMaxFrames, n)) return Usage();
      options.frames = static_cast<int32_t>(n);
    } else if (arg == "--ms" && hasValue) {
      if (!ParseNumber(argv[++i], kRunMaxFrameMs, n)) return Usage();
      options.frameMs = static_cast<int32_t>(n);
    } else if (arg == "--hold" && hasValue) {
      RunHold hold;
      if (!ParseRunHold(argv[++i], hold)) {
        std::fprintf(stderr, "skarnwar-data run: bad --hold %s\n", argv[i]);
        return Usage();
      }
      options.holds.push_back(hold);
    } else if (arg == "--route" && hasValue) {
      RouteFile route;
      std::string error;
      if (!ReadRouteFile(argv[++i], route, error)) {
        std::fprintf(stderr, "skarnwar-data run: %s", error.c_str());
        return 2;
      }
      // The first route sets the level, seed, frames, holds and buys, replacing any --seed,
      // --frames or --hold given before it; options given after it still override. Each further
      // route's leg is appended to then.
      if (routes++ == 0) {
        options.level = route.leg.level;
        options.seed = route.seed;
        options.frames = route.leg.frames;
        options.holds = route.leg.holds;
        options.buys = route.leg.buys;
      } else {
        options.then.push_back(route.leg);
      }
    } else if (arg == "--save" && hasValue) {
      // Made absolute before the chdir below, so a relative OUT is resolved from the caller's
      // directory and not from DIR.
      options.savePath = std::filesystem::absolute(argv[++i]).string();
    } else if (arg == "--events") {
      options.events = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else {
      options.level = argv[i];
      ++levels;
    }
  }
  // Exactly one start is required, either one LEVEL or one or more --route. A LEVEL together with
  // a --route counts 2 and gives usage.
  if (levels + (routes > 0 ? 1 : 0) != 1) return Usage();
  // The route files have already been read during parsing, so their paths are relative to the
  // caller's directory. The level itself is found after the chdir.
  if (!dir.empty() && ::chdir(dir.c_str()) != 0) {
    std::fprintf(stderr, "skarnwar-data run: cannot enter %s\n", dir.c_str());
    return 1;
  }
  std::string out, error;
  const int code = RunLevel(options, out, error);
  // Whatever output the run produced is printed even when it failed. The error follows on stderr,
  // and the exit code is the run's own.
  std::fwrite(out.data(), 1, out.size(), stdout);
  if (!error.empty()) std::fprintf(stderr, "skarnwar-data run: %s", error.c_str());
  return code;
}
