#pragma once
#include <cstdint>
#include <string_view>

class TextReader;

// The longest start-up pause the DEBUG records can ask for, in milliseconds.
inline constexpr int32_t kMaxDebugPauseMs = 60 * 1000;

// The settings of "config.txt". Missing keys keep these defaults.
struct Settings {
  bool fullscreen = true;
  bool supersize = false;
  int32_t bitDepth = 16;
  bool editor = false;
  bool cheats = false;
  int32_t retreatStyle = 0;
  bool soundEnabled = true;
  bool music = true;
  uint32_t surfaceMemory = 0;  // the old surface caps word from GRAPHICS "vidmemonly"
  int32_t debugPauseMs = 0;    // DEBUG "pause": start-up sleeps that long (kMaxDebugPauseMs at most)
};

inline constexpr uint32_t kSurfaceMemoryLocalVideo = 0x10004000;     // video memory, local
inline constexpr uint32_t kSurfaceMemoryNonLocalVideo = 0x20004000;  // video memory, non-local (AGP)

// 16 or 32: below 16 gives 16, above 32 gives 32, anything else in between 16.
int32_t NormaliseBitDepth(int32_t requested);

// Applies every settings record of an opened reader to settings.
void ReadSettings(TextReader& reader, Settings& settings);

// Reads the settings file through the data loader before an archive is open,
// so only the loose file counts; false when it is
// missing or unreadable, with every value left as it was.
bool LoadSettingsFile(std::string_view path, Settings& settings);
