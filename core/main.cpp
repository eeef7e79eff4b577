// skarnwar: the main program.
#include "core/game.h"

int main(int argc, char** argv) { return RunProgram(argc, argv); }
