// skarnwar-data: the project's data tool (archive packer, checks, data-set builder).
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/files.h"
#include "tools/commands.h"

namespace {

// Pairs a command word with its handler and the usage line that Usage prints for it.
struct Command {
  const char* name;
  int (*run)(int, char**);
  const char* usage;
};

// main matches these names exactly and case-sensitively, in this order, so the first entry with a
// given name wins.
constexpr Command kCommands[] = {
    {"pack", CmdPack, "pack -o OUT [--zip] [--no-cipher] -C ROOT FILE..."},
    {"cat", CmdCat, "cat [-C DIR] NAME"},
    {"bmp", CmdBmp, "bmp IN.bmp OUT.ppm"},
    {"level", CmdLevel, "level [-C DIR] FILE [--save OUT]"},
    {"xm", CmdXm, "xm IN.xm OUT.wav [--loops N] [--seconds S]"},
    {"sound", CmdSound, "sound IN OUT.wav"},
    {"run", CmdRun,
     "run [-C DIR] LEVEL [--seed N] [--frames N] [--ms M] [--hold FROM-TO:ACTION[+ACTION...]]... "
     "[--save OUT] [--events]"},
    {"build", CmdBuild, "build -o DIR [-s SOURCE_DIR]"},
};

// Lists every command's usage on stderr and returns 2, the exit code for an unusable command line.
int Usage() {
  std::fprintf(stderr, "usage: skarnwar-data COMMAND ...\n");
  for (const Command& c : kCommands) std::fprintf(stderr, "  skarnwar-data %s\n", c.usage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  platform::IgnoreFileSizeSignal();
  // With no command word there is nothing to dispatch to.
  if (argc < 2) return Usage();
  const std::string_view name = argv[1];
  for (const Command& c : kCommands) {
    if (name == c.name) return c.run(argc - 1, argv + 1);  // argv[0] is the command name
  }
  return Usage();
}
