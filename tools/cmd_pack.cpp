#include <cstdio>

#include "tools/commands.h"

// Placeholder until this command is built.
int CmdPack(int, char**) {
  std::fprintf(stderr, "skarnwar-data pack: not built yet\n");
  return 1;
}
