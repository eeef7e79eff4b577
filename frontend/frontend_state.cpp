/*
 * Places the menu background's stars at random, and loads or frees the terminal's page text while
 * keeping hasText, textLength and the scroll state in step with pageText.
 */
#include "frontend/frontend_state.h"

#include <algorithm>

#include "core/data_files.h"
#include "platform/debug_output.h"
#include "world/random_int.h"

// The drift starts at rest; the background's first direction step sets it.
MenuBackground::MenuBackground() = default;

void MenuBackground::InitStarField(int32_t height, int32_t width) {
  for (StarPoint& star : stars) {
    // Negative sizes are taken as zero before the unsigned conversion.
    star.x = static_cast<float>(RandomInt(static_cast<uint32_t>(std::max(width, 0))));
    star.y = static_cast<float>(RandomInt(static_cast<uint32_t>(std::max(height, 0))));
    star.z = static_cast<float>(RandomInt(static_cast<uint32_t>(std::max(height, 0))));
  }
}

void TerminalState::FreeText() {
  pageText.clear();
  hasText = false;
  textScroll = 0;
  scrollFlag = 0;
  textLength = 0;
}

bool TerminalState::LoadText(std::string_view path) {
  // The text is cleared first, so every failed load leaves no text.
  FreeText();
  DataFiles* files = GlobalOrNull<DataFiles>();
  if (files == nullptr) return false;
  const FileData data = files->LoadFile("", path, DataFiles::kMaxRecordTextSize);
  if (!data) return false;
  std::string_view text = data.Text();
  // The text ends at its first NUL, or at its full size when it has none.
  text = text.substr(0, std::min(text.find('\0'), text.size()));
  if (text.size() > kMaxPageTextLength) {
    platform::DebugOutput(std::string(path) + ": " + std::to_string(text.size()) + " characters, more than the " +
                          std::to_string(kMaxPageTextLength) + " a page text may hold\n");
    return false;
  }
  pageText = std::string(text);
  textLength = static_cast<int32_t>(pageText.size());
  hasText = true;
  return true;
}
