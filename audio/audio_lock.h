#pragma once
// The one lock of the audio code. The music thread holds it for each pump of
// the stream; the main thread takes it while it replaces or frees what a pump
// reads (a new song, the player's song position), so nothing the thread is
// rendering goes away under it. The thread's own path out of a pump (the end
// of a song stops the stream) never takes it again.
#include <mutex>

std::mutex& AudioLock();
