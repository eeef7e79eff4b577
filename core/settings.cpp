#include "core/settings.h"

#include <algorithm>
#include <array>

#include "core/text_reader.h"
#include "core/variant.h"
#include "platform/debug_output.h"
#include "platform/files.h"

int32_t NormaliseBitDepth(int32_t requested) {
  if (requested > 32) return 32;
  if (requested == 32) return 32;
  return 16;
}

namespace {

void ApplyFlag(const TextReader& reader, std::string_view key, bool& flag) {
  int32_t value = 0;
  if (reader.GetInt(key, value)) flag = value != 0;
}

void ReadScreen(const TextReader& reader, Settings& s) {
  ApplyFlag(reader, "fullscreen", s.fullscreen);
  ApplyFlag(reader, "supersize", s.supersize);
  int32_t depth = 0;
  if (reader.GetInt("bitdepth", depth)) s.bitDepth = NormaliseBitDepth(depth);
}

void ReadEditor(const TextReader& reader, Settings& s) { ApplyFlag(reader, "enabled", s.editor); }
void ReadCheats(const TextReader& reader, Settings& s) { ApplyFlag(reader, "enabled", s.cheats); }

void ReadGameplay(const TextReader& reader, Settings& s) {
  int32_t style = 0;
  if (reader.GetInt("retreatstyle", style)) s.retreatStyle = style;
}

void ReadAudio(const TextReader& reader, Settings& s) {
  ApplyFlag(reader, "enabled", s.soundEnabled);
  ApplyFlag(reader, "music", s.music);
}

void ReadGraphics(const TextReader& reader, Settings& s) {
  int32_t value = 0;
  if (reader.GetInt("vidmemonly", value)) {
    s.surfaceMemory = value != 0 ? kSurfaceMemoryLocalVideo : kSurfaceMemoryNonLocalVideo;
  }
}

void ReadDebug(const TextReader& reader, Settings& s) {
  int32_t pause = 0;
  // The pauses of several records add up.
  // Deliberate: the sum is clamped to a limit, so a damaged settings file cannot hold start-up for ever.
  if (reader.GetInt("pause", pause) && pause > 0) {
    s.debugPauseMs = static_cast<int32_t>(std::min<int64_t>(int64_t{s.debugPauseMs} + pause, kMaxDebugPauseMs));
  }
}

struct SettingsRecord {
  std::string_view name;
  void (*apply)(const TextReader&, Settings&);
  bool present;
};

// Matched in this order; a record of any other name is skipped.
constexpr std::array kRecords = {
    SettingsRecord{"SCREEN", ReadScreen, true},
    SettingsRecord{"EDITOR", ReadEditor, true},
    SettingsRecord{"CHEATS", ReadCheats, true},
    SettingsRecord{"GAMEPLAY", ReadGameplay, true},
    SettingsRecord{"AUDIO", ReadAudio, true},
    SettingsRecord{"GRAPHICS", ReadGraphics, true},
    SettingsRecord{"DEBUG", ReadDebug, kHasDebugSettings},
};

}  // namespace

void ReadSettings(TextReader& reader, Settings& settings) {
  while (reader.NextRecord()) {
    for (const SettingsRecord& record : kRecords) {
      if (record.present && reader.IsRecord(record.name)) {
        record.apply(reader, settings);
        break;
      }
    }
  }
}

bool LoadSettingsFile(std::string_view path, Settings& settings) {
  // Read before any archive is open, so only the loose file counts.
  TextReader reader;
  if (!reader.ReadFromFile(path)) {
    // A missing file gives the defaults quietly; one that is there but refused is reported.
    if (platform::FileExists(path)) platform::DebugOutput(reader.LastError() + "\n");
    return false;
  }
  ReadSettings(reader, settings);
  return true;
}
