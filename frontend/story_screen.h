#pragma once
#include <cstdint>
#include <string_view>

#include "frontend/screen.h"

struct Typewriter;

// The mission briefing: loads the level, shows the ride down in the lift
// between levels, types the mission text and waits for "Continue".
class StoryScreen final : public Screen {
 public:
  static constexpr int32_t kNewGameDelayMs = 10;
  static constexpr int32_t kBetweenLevelsDelayMs = 700;
  static constexpr float kWalkerPixelsPerMs = 0.2f;

  // One frame of typing the text: true when a new letter showed that wants
  // the typing sound (not a space).
  static bool Type(Typewriter& typewriter, int32_t elapsedMs, std::string_view text);

  void Enter(ScreenContext& context, ScreenId id) override;
  void Frame(ScreenContext& context, uint32_t elapsedMs, bool paint) override;
  void Leave(ScreenContext& context, ScreenId next) override;

 private:
  void LoadLevel(ScreenContext& context);
  void DrawWalker(ScreenContext& context, int32_t elapsedMs);
  void DrawText(ScreenContext& context, int32_t textTop, int32_t elapsedMs);
  // True when the frame ended with a screen change.
  bool RunMenu(ScreenContext& context, int32_t elapsedMs);
};
