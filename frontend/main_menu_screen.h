#pragma once
#include <cstdint>

#include "frontend/screen.h"

// The main menu: the logo rises, the items appear, and left alone for five
// seconds it fades into the slideshow.
class MainMenuScreen final : public Screen {
 public:
  static constexpr uint32_t kMaxStepMs = 20;
  static constexpr int32_t kIdleLimitMs = 5000;
  static constexpr int32_t kChooseFadeMs = 250;
  static constexpr int32_t kIdleFadeMs = 2000;

  void Enter(ScreenContext& context, ScreenId id) override;
  void Frame(ScreenContext& context, uint32_t elapsedMs, bool paint) override;
  void Leave(ScreenContext& context, ScreenId next) override;

 private:
  void CountReadouts(ScreenContext& context, int32_t elapsedMs);
  void DrawLogo(ScreenContext& context);
  void RunItems(ScreenContext& context, int32_t elapsedMs);
  void StepLogo(ScreenContext& context, int32_t elapsedMs);
};
