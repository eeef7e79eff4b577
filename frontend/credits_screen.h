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
    int32_t step;  // which credit: a role and its name below it
    int32_t font;
    std::string_view text;
  };
  static const std::array<Line, 6>& Lines();
  void Enter(ScreenContext& context, ScreenId id) override;
  void Frame(ScreenContext& context, uint32_t elapsedMs, bool paint) override;
  void Leave(ScreenContext& context, ScreenId next) override;
};
