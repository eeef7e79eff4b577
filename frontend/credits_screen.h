#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "frontend/screen.h"

// Who made the game, over the stars, with the greetings scroller.
class CreditsScreen final : public Screen {
 public:
  static constexpr int32_t kCloseFadeMs = 250;
  struct Line {
    int32_t row;  // rows of 1.4 menu-font lines below the first
    int32_t font;
    std::string_view text;
  };
  static const std::array<Line, 7>& Lines();
  // The y of a row for a screen `height` high and a menu font `lineHeight` high.
  static int32_t RowY(int32_t row, int32_t height, int32_t lineHeight);
  void Enter(ScreenContext& context, ScreenId id) override;
  void Frame(ScreenContext& context, uint32_t elapsedMs, bool paint) override;
  void Leave(ScreenContext& context, ScreenId next) override;
};
