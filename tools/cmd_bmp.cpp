#include <cstdio>

#include "tools/commands.h"

// Placeholder until this command is built.
int CmdBmp(int, char**) {
  std::fprintf(stderr, "skarnwar-data bmp: not built yet\n");
  return 1;
}
