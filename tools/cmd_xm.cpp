#include <cstdio>

#include "tools/commands.h"

// Placeholder until this command is built.
int CmdXm(int, char**) {
  std::fprintf(stderr, "skarnwar-data xm: not built yet\n");
  return 1;
}
