#pragma once
#include "frontend/screen.h"

// The developer's picture over the stars for five seconds; no key shortens it.
class SplashScreen final : public Screen {
 public:
  static constexpr uint32_t kMaxStepMs = 20;
  void Enter(ScreenContext& context, ScreenId id) override;
  void Frame(ScreenContext& context, uint32_t elapsedMs, bool paint) override;
  void Leave(ScreenContext& context, ScreenId next) override;
};
