// The thin main of both programs: skarnwar and skarnwar-dd link the same
// file against their own game library.
#include "app/game.h"

int main(int argc, char** argv) { return RunProgram(argc, argv); }
