// The main program's save games through Level::Load; see save_game_target.h.
#include "save_game_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz::LoadSaveGame(data, size); }
