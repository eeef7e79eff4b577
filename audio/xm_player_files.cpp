// The player's entry points that read a module through the data files.
#include "audio/stream_output.h"
#include "audio/xm_player.h"
#include "core/data_files.h"
#include "platform/debug_output.h"

bool XmPlayer::LoadXm(std::string_view path) {
  // The old song is freed before the new file is read; a failed load leaves
  // the empty module, whose ticks do nothing.
  ResetModule();
  const FileData file = GetDataFiles().LoadFile("", path);
  if (!file) {
    const std::string& reason = GetDataFiles().LastError();
    return error_.Fail(reason.empty() ? "file not found" : reason);
  }
  return LoadXmData(path, file.Bytes());
}

bool XmPlayer::LoadAndStart(std::string_view path) {
  const bool wasPlaying = StopStreamForLoad();
  return LoadXm(path) && StartAfterLoad(wasPlaying);
}

bool XmPlayer::PlayFile(std::string_view path) {
  const StreamOutput* stream = GlobalOrNull<StreamOutput>();
  if (!stream || !stream->IsOpen()) return false;
  if (!LoadAndStart(path)) {
    // The game plays on without the song; the reason goes to the debugger output.
    platform::DebugOutput("xm: " + std::string(path) + ": " + LastError() + "\n");
    return false;
  }
  Resume();
  return true;
}
