#pragma once
#include "frontend/screen.h"

// The logo and "Loading"; nothing switches here and it has no keys.
class LoadingScreen final : public Screen {
 public:
  void Frame(ScreenContext& context, uint32_t elapsedMs, bool paint) override;
};
