#pragma once
#include "frontend/screen.h"

// "Quit, Are you sure?" with "Yes" and "No".
class QuitScreen final : public Screen {
 public:
  static constexpr int32_t kFadeMs = 250;
  void Enter(ScreenContext& context, ScreenId id) override;
  void Frame(ScreenContext& context, uint32_t elapsedMs, bool paint) override;
  void Leave(ScreenContext& context, ScreenId next) override;
};
