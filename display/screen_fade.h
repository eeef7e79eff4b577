#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/shake.h"

// Fade kinds.
enum FadeKind : int32_t {
  kFadeNone = 0,
  kFadeToBlack = 1,
  kFadeToWhite = 2,
  kFadeToNormal = 3,
  kFadeToRed = 4,
};

// The one duration rule of both programs' fades: 16-bit milliseconds, 0
// setting the end state at once.
// Deliberate: a longer duration is held at 32767 ms instead of wrapping round to a negative one.
constexpr int16_t FadeDurationMs(int32_t durationMs) {
  // Deliberate: a negative duration ends at once like 0, where its negative rate would never end.
  if (durationMs <= 0) return 0;
  return static_cast<int16_t>(durationMs > INT16_MAX ? INT16_MAX : durationMs);
}

// Fades by tinting every tinted picture and alpha-blending a full-screen overlay.
class ScreenFade {
 public:
  bool Start(int16_t durationMs, int32_t kind);
  void Update(int32_t elapsedMs);
  bool IsIdle() const { return kind == kFadeNone; }
  // The accessors both displays' fades share.
  int32_t Kind() const { return kind; }
  int32_t PreviousKind() const { return previousKind; }
  void SetKind(int32_t value) { kind = value; }

  int32_t kind = kFadeNone;
  int32_t previousKind = kFadeNone;
  int32_t remaining = 0;
  float rate = 0.0f;            // colour steps per millisecond
  uint32_t tint = 0xffffffff;   // vertex colour of tinted pictures
  uint32_t overlay = 0xffffffff;
  float time = 0.0f;            // towards the next whole colour step
};

// A horizontal shake; its offset is added to the x of shaken pictures.
// The field names are the keys of the SHAKEDATA record.
class ScreenShake {
 public:
  static constexpr int32_t kUntilStopped = -1;
  static constexpr int32_t kStateRestart = 1;  // swings again at full amplitude
  static constexpr int32_t kStateDieAway = 2;

  void Start(int32_t amplitudeIn, int32_t timeIn, int32_t speedIn);
  void Stop() { amplitude = 0; offset = 0; }
  void Update(int32_t elapsedMs);
  bool IsRunning() const { return amplitude != 0; }

  int32_t speed = 0;      // "speed": ms between offset changes
  int32_t amplitude = 0;  // "originaloffset": 0 means no shake
  int32_t offset = 0;     // "offset"
  int32_t timer = 0;      // "timer"
  int32_t time = 0;       // "time": ms left, -1 until stopped
  int32_t state = 0;      // "state"
};

// The wave-shaped scrolling text of the credits screen.
class SineScroller {
 public:
  struct Slot {
    int32_t x = 0;
    int32_t y = 0;
    char text[2] = {'a', 0};  // one character and its terminating 0
  };
  static constexpr int32_t kInitialStepTimer = 20;
  static constexpr int32_t kStepMs = 15;
  static constexpr int32_t kWaveSize = 360;

  static std::string_view DefaultText();

  // False (no slots) when the text is not longer than the slot count.
  bool Setup(int32_t width, int32_t baseLine, int32_t charWidth,
             std::string_view text = DefaultText());
  void Update(int32_t elapsedMs);
  void Free();

  const std::vector<Slot>& Slots() const { return slots_; }
  int32_t SlotCount() const { return slotCount_; }
  int32_t TextLength() const { return textLength_; }
  int32_t Position() const { return position_; }
  int32_t PixelOffset() const { return pixelOffset_; }
  int32_t Phase() const { return phase_; }
  int32_t StepTimer() const { return stepTimer_; }
  int16_t Wave(int32_t degrees) const { return wave_[degrees]; }

 private:
  std::vector<Slot> slots_;
  std::string text_;
  int32_t charWidth_ = 8;
  int32_t width_ = 0;
  int32_t textLength_ = 0;
  int32_t position_ = 0;
  int32_t pixelOffset_ = 0;
  int32_t phase_ = 0;
  int32_t slotCount_ = 0;
  int32_t stepTimer_ = kInitialStepTimer;
  int16_t wave_[kWaveSize] = {};
};

// The global display's fade and shake, for trigger scripts and game rules.
void FadeScreen(int32_t durationMs, int32_t kind);
void StartShake(int32_t amplitude, int32_t time, int32_t speed);

// The display's shake and the level's saved copy of it, field for field.
void CopyShake(const ScreenShake& from, ShakeData& to);
void CopyShake(const ShakeData& from, ScreenShake& to);
