#include <cstdio>

#include "tools/commands.h"

// Placeholder until this command is built.
int CmdSound(int, char**) {
  std::fprintf(stderr, "skarnwar-data sound: not built yet\n");
  return 1;
}
