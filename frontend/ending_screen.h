#pragma once
#include <cstdint>

#include "frontend/screen.h"

// The end picture with the end text typed over it, then "Main Menu".
class EndingScreen final : public Screen {
 public:
  static constexpr int32_t kLetterMs = 60;
  // Letters shown with this much time left of a text this long: 0 for none,
  // the length for all.
  static int32_t LettersShown(int32_t timeLeftMs, int32_t length);
  void Enter(ScreenContext& context, ScreenId id) override;
  void Frame(ScreenContext& context, uint32_t elapsedMs, bool paint) override;
  void Leave(ScreenContext& context, ScreenId next) override;
};
