#pragma once
#include "frontend/screen.h"

// The screen of every id that has no screen of its own yet: a black frame
// with the status line.
class PlaceholderScreen final : public Screen {
 public:
  void Frame(ScreenContext& context, uint32_t elapsedMs, bool paint) override;
};
