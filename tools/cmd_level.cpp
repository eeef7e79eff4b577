#include <cstdio>

#include "tools/commands.h"

// Placeholder until this command is built.
int CmdLevel(int, char**) {
  std::fprintf(stderr, "skarnwar-data level: not built yet\n");
  return 1;
}
