#pragma once
#include <cstdint>

#include "frontend/screen.h"

// Stars, then the nine game-over pictures by the time left, then the main menu.
class GameOverScreen final : public Screen {
 public:
  // Which of the nine pictures (0..8) shows with this much time left; -1 none.
  static int32_t PictureFor(int32_t timeLeftMs);
  void Enter(ScreenContext& context, ScreenId id) override;
  void Frame(ScreenContext& context, uint32_t elapsedMs, bool paint) override;
  void Leave(ScreenContext& context, ScreenId next) override;
};
