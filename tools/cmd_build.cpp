#include <cstdio>

#include "tools/commands.h"

// Placeholder until this command is built.
int CmdBuild(int, char**) {
  std::fprintf(stderr, "skarnwar-data build: not built yet\n");
  return 1;
}
