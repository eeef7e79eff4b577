#pragma once
#include "frontend/screen.h"

// The gameplay screen: real time becomes game time at the game speed, one step
// of the rules runs unless the in-game menu is open, lost and finished games
// leave for their screens, and the view, the HUD and the menu overlay are drawn.
class InGameScreen final : public Screen {
 public:
  void Enter(ScreenContext& context, ScreenId id) override;
  void Frame(ScreenContext& context, uint32_t elapsedMs, bool paint) override;
  void Leave(ScreenContext& context, ScreenId next) override;

 private:
  // The keys that leave the world or change it from outside: false when the
  // frame ends at once.
  bool PlayKeys(ScreenContext& context);
  void MenuKeys(ScreenContext& context);
  void CheatKeys(ScreenContext& context);
  void EditorReadouts(ScreenContext& context, uint32_t elapsedMs, int32_t step);
  void DrawMenuOverlay(ScreenContext& context, int32_t step);
  void DrawReadouts(ScreenContext& context, uint32_t elapsedMs, int32_t step);
};
