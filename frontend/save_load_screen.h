#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "frontend/screen.h"

// The save and load screens: ten slots and the way back.
class SaveLoadScreen final : public Screen {
 public:
  static constexpr int32_t kSlots = 10;
  static constexpr int32_t kBackRow = kSlots;
  static constexpr int32_t kLoadFadeMs = 1000;

  // "saves\" + "%2d %s" of the slot number (1..10) and the level's name with
  // only letters, digits, spaces, '-' and '_' kept, cut so the path fits a
  // level file name; + ".sav".
  static std::string SavePath(int32_t slot, std::string_view levelName);
  // The save written beside the old one and renamed over it; the slot's old
  // file (another name) goes only once the new one is safe. False on failure.
  static bool SaveIntoSlot(ScreenContext& context, int32_t slot);

  void Frame(ScreenContext& context, uint32_t elapsedMs, bool paint) override;

 private:
  // True when the frame ended with a change of screen.
  bool Choose(ScreenContext& context, bool loading);
};
