#pragma once
#include <cstdint>
#include <string_view>

#include "frontend/screen.h"
#include "frontend/screen_resources.h"

// The attract slideshow the main menu falls into when left alone: six
// captioned pictures, each faded in and out, then back to the main menu.
class DemoScreen final : public Screen {
 public:
  struct Page {
    int32_t picture;  // picture slot id, -1 none
    std::string_view caption;
    int32_t durationMs;  // the page time after which the next page begins
  };
  static constexpr int32_t kLastPage = 6;
  static constexpr int32_t kFadeMs = 1000;
  static constexpr int32_t kCaptionDelayMs = 1000;
  static constexpr int32_t kCaptionLetterMs = 100;

  static const Page& PageAt(int32_t page);  // the last page for any index past it
  // How many letters of the caption show at this page time (all during a page change).
  static int32_t CaptionLetters(int32_t pageTimeMs, bool pageChange, int32_t captionLength);

  void Enter(ScreenContext& context, ScreenId id) override;
  void Frame(ScreenContext& context, uint32_t elapsedMs, bool paint) override;
  void Leave(ScreenContext& context, ScreenId next) override;
};
