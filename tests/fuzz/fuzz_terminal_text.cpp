// The terminal's page texts and the ending's text (TerminalState::LoadText)
// over arbitrary bytes, then what the screens do with them: scrolling back
// and forth by line, the ending's letter count and the wrapped layout, drawn
// on a display that only counts glyphs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/data_files.h"
#include "display/text_layout.h"
#include "frontend/ending_screen.h"
#include "frontend/frontend_state.h"
#include "frontend/terminal_screen.h"
#include "fuzz_support.h"

namespace {

// Glyphs of 1..8 pixels, one font picture.
class CountingDisplay : public TextDrawing<CountingDisplay> {
 public:
  CountingDisplay() {
    for (int32_t slot = 0; slot < FontSet::kFontCount; ++slot) {
      Font& font = *fonts_.GetMutable(slot);
      font.loaded = true;
      font.picture = 1;
      for (int32_t c = 0; c < Font::kGlyphCount; ++c) font.glyphs[static_cast<size_t>(c)] = {c, 0, 1 + c % 8, 10};
    }
  }
  bool IsInitialised() const { return true; }
  const FontSet& Fonts() const { return fonts_; }
  bool DrawPicture(int32_t, int32_t, int32_t, bool, bool) { return ++drawn > 0; }
  bool DrawPictureRect(int32_t, int32_t, const PictureRect&, int32_t, bool) { return ++drawn > 0; }
  size_t drawn = 0;

 private:
  FontSet fonts_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::Scratch scratch;
  static ScopedGlobal<DataFiles> files;
  fuzz::WriteInput("data/page.txt", data, size);
  TerminalState terminal;
  if (!terminal.LoadText("data\\page.txt")) {
    if (terminal.hasText || !terminal.pageText.empty()) __builtin_trap();
    return 0;
  }
  if (terminal.pageText.size() > kMaxPageTextLength ||
      static_cast<size_t>(terminal.textLength) != terminal.pageText.size()) {
    __builtin_trap();
  }

  // Forward to the end, then back to the start; each step moves.
  int32_t steps = 0;
  while (TerminalScreen::ScrollForward(terminal)) {
    if (terminal.textScroll < 0 || terminal.textScroll > terminal.textLength || ++steps > terminal.textLength) __builtin_trap();
  }
  while (TerminalScreen::ScrollBack(terminal)) {
    if (terminal.textScroll < 0 || terminal.textScroll > terminal.textLength || --steps < -1) __builtin_trap();
  }

  const std::string_view text = terminal.pageText;
  for (int32_t timeLeft : {0, 1000, EndingScreen::kLetterMs * std::min(terminal.textLength, 1 << 20) / 2}) {
    const int32_t letters = EndingScreen::LettersShown(timeLeft, terminal.textLength);
    if (letters < 0 || letters > terminal.textLength) __builtin_trap();
    CountingDisplay display;
    int32_t endX = 0, endY = 0;
    display.DrawTextWrapped(10, 10, text, FontSet::kGreenFont, 380, 290, letters, &endX, &endY);
    if (display.drawn > kMaxTextChars) __builtin_trap();
  }
  return 0;
}
