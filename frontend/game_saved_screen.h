#pragma once
#include "frontend/screen.h"

// "Game Saved" under the disk picture, with "Back" to the in-game menu.
class GameSavedScreen final : public Screen {
 public:
  void Enter(ScreenContext& context, ScreenId id) override;
  void Frame(ScreenContext& context, uint32_t elapsedMs, bool paint) override;
  void Leave(ScreenContext& context, ScreenId next) override;
};
