#include <cstdio>

#include "tools/commands.h"

// Placeholder until this command is built.
int CmdCat(int, char**) {
  std::fprintf(stderr, "skarnwar-data cat: not built yet\n");
  return 1;
}
