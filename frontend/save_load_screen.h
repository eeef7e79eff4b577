#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "frontend/screen.h"

class FontSet;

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
  // A slot label in `room` pixels: whole in the menu font when it fits; else
  // the save's date and time (its last two words) in a smaller font after
  // the name, the name cut until both fit.
  struct SlotLabelParts {
    std::string_view name;
    std::string_view date;  // empty: none drawn apart
  };
  static SlotLabelParts FitSlotLabel(const FontSet& fonts, int32_t room, std::string_view label);
  // The save written beside the old one and renamed over it; the slot's old
  // file (another name) goes only once the new one is safe. False on failure.
  static bool SaveIntoSlot(ScreenContext& context, int32_t slot);

  void Enter(ScreenContext& context, ScreenId id) override;
  void Frame(ScreenContext& context, uint32_t elapsedMs, bool paint) override;
  void Leave(ScreenContext& context, ScreenId next) override;

 private:
  // True when the frame ended with a change of screen.
  bool Choose(ScreenContext& context, bool loading);
};
