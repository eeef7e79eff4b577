#pragma once
#include <cstdint>

#include "display/screen_fade.h"
#include "platform/gamma_ramp.h"

// Where the gamma table lives: the presenter in the game, a plain ramp in tests.
class GammaTarget {
 public:
  virtual ~GammaTarget() = default;
  virtual bool GetRamp(platform::GammaRamp& ramp) = 0;
  virtual bool SetRamp(const platform::GammaRamp& ramp) = 0;
};

// The screen fade of the software-surface display: it moves a working gamma
// table towards the fade's goal and applies it every update. It answers to
// the fade names (Start, Update, IsIdle) and kinds (FadeKind) of ScreenFade.
// Because the table acts on the whole picture, the HUD fades too.
class GammaControl {
 public:
  static constexpr int32_t kFullScale = 65535;

  GammaControl() = default;
  ~GammaControl() { Release(); }
  GammaControl(const GammaControl&) = delete;
  GammaControl& operator=(const GammaControl&) = delete;

  // Takes the target and saves the table it holds now; kind becomes 0.
  bool Init(GammaTarget& target);
  // Puts the saved table back and lets the target go.
  void Release();
  bool IsReady() const { return target_ != nullptr; }
  void EndFade();
  bool Apply();

  // Starts a fade of `durationMs` from what the target shows now. A duration
  // of 0 sets the kind's end state at once and leaves the kind 0. False when
  // not ready or the target cannot be read or set.
  bool Start(int16_t durationMs, int32_t kind);
  void Update(int32_t elapsedMs);
  bool IsIdle() const { return kind_ == kFadeNone; }

  int32_t Kind() const { return kind_; }
  // Puts the kind back (a fade started while a level loaded does not run).
  void SetKind(int32_t kind) { kind_ = kind; }
  int32_t PreviousKind() const { return previousKind_; }
  int32_t Remaining() const { return remaining_; }
  float Step() const { return step_; }
  const platform::GammaRamp& Working() const { return working_; }
  const platform::GammaRamp& Saved() const { return saved_; }

 private:
  // The end state a fade of 0 ms sets at once; false for kinds that have none.
  bool SetGoal(int32_t kind);

  GammaTarget* target_ = nullptr;
  platform::GammaRamp working_{};
  platform::GammaRamp saved_{};
  int32_t kind_ = kFadeNone;
  int32_t previousKind_ = kFadeNone;
  int32_t remaining_ = 0;
  float step_ = 0.0f;  // table units per millisecond
};
