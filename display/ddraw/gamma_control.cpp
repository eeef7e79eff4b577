/*
 * Moves a working gamma table towards a fade's goal in steps and writes it to a target. Init reads
 * the target's table once as the saved table; Release writes it back, and the normal and red fades
 * aim at it. Start reads what the target shows now into the working table and records a
 * per-millisecond step. Each Update then shifts every entry by that step times the elapsed time
 * and applies the result. A zero duration jumps straight to the goal through SetGoal.
 */
#include "display/ddraw/gamma_control.h"

#include <algorithm>

namespace {

using Channel = platform::GammaRamp::Channel;

// All arithmetic is signed: a saved value below the step must not wrap.
uint16_t Raise(int32_t v, int32_t d) { return static_cast<uint16_t>(std::min(v + d, 65535)); }
uint16_t Lower(int32_t v, int32_t d) { return static_cast<uint16_t>(std::max(v - d, 0)); }

uint16_t Towards(int32_t v, int32_t goal, int32_t d) {
  // Within one step of the goal the entry lands on it exactly. For example, v=100, goal=150 and
  // d=60 give 150; v=10 with the same goal and step gives 70.
  if (goal - d < v && v < goal + d) return static_cast<uint16_t>(goal);
  return v < goal ? Raise(v, d) : Lower(v, d);
}

void RaiseAll(Channel& c, int32_t d) {
  for (auto& v : c) v = Raise(v, d);
}
void LowerAll(Channel& c, int32_t d) {
  for (auto& v : c) v = Lower(v, d);
}
void MoveTowards(Channel& c, const Channel& goal, int32_t d) {
  for (size_t i = 0; i < c.size(); ++i) c[i] = Towards(c[i], goal[i], d);
}

}  // namespace

bool GammaControl::Init(GammaTarget& target) {
  kind_ = kFadeNone;
  // A target taken earlier gets its saved table back before the new one is read.
  Release();
  platform::GammaRamp current;
  if (!target.GetRamp(current)) return false;
  // Saved only here: Start never refreshes it, so the normal and red fades return to the table
  // held at Init.
  saved_ = current;
  working_ = current;
  target_ = &target;
  return true;
}

void GammaControl::Release() {
  if (!target_) return;
  target_->SetRamp(saved_);
  target_ = nullptr;
}

void GammaControl::EndFade() {
  previousKind_ = kind_;
  kind_ = kFadeNone;
}

bool GammaControl::Apply() { return target_ && target_->SetRamp(working_); }

bool GammaControl::SetGoal(int32_t kind) {
  switch (kind) {
    case kFadeToBlack:
      working_.red.fill(0);
      working_.green.fill(0);
      working_.blue.fill(0);
      return true;
    case kFadeToWhite:
      working_.red.fill(kFullScale);
      working_.green.fill(kFullScale);
      working_.blue.fill(kFullScale);
      return true;
    case kFadeToNormal: working_ = saved_; return true;
    case kFadeToRed:
      working_.red = saved_.red;
      working_.green.fill(0);
      working_.blue.fill(0);
      return true;
    default: return false;
  }
}

bool GammaControl::Start(int16_t durationMs, int32_t kind) {
  if (!target_) return false;
  // The running kind becomes the previous kind.
  EndFade();
  // A fade starts from what the screen shows.
  if (!target_->GetRamp(working_)) return false;
  if (durationMs != 0) {
    remaining_ = durationMs;
    kind_ = kind;
    // For example, 500 ms gives 65535 / 500, about 131 table units per millisecond.
    step_ = static_cast<float>(kFullScale) / static_cast<float>(durationMs);
    return true;
  }
  // SetGoal's result is not checked: for a kind without a goal, the table just read is applied
  // unchanged.
  SetGoal(kind);
  return Apply();
}

void GammaControl::Update(int32_t elapsedMs) {
  // Zero or negative elapsed times are ignored.
  if (elapsedMs <= 0 || !target_ || kind_ == kFadeNone) return;
  remaining_ -= elapsedMs;
  if (remaining_ < 1) {
    // The update that uses up the time changes no entry, so a
    // fade ends one step short of its goal and keeps that table.
    EndFade();
    return;
  }
  // The change of this update alone; the fraction is not carried over.
  const int32_t d = static_cast<int32_t>(
      std::min(step_ * static_cast<float>(elapsedMs), static_cast<float>(kFullScale)));
  // For example, a step of about 131 over 16 ms gives d = 2097, truncated, and never more than
  // full scale.
  switch (kind_) {
    case kFadeToWhite:
      RaiseAll(working_.red, d);
      RaiseAll(working_.green, d);
      RaiseAll(working_.blue, d);
      break;
    case kFadeToBlack:
      LowerAll(working_.red, d);
      LowerAll(working_.green, d);
      LowerAll(working_.blue, d);
      break;
    case kFadeToNormal:
      MoveTowards(working_.red, saved_.red, d);
      MoveTowards(working_.green, saved_.green, d);
      MoveTowards(working_.blue, saved_.blue, d);
      break;
    case kFadeToRed:
      // Red returns to its saved table while green and blue are driven down.
      MoveTowards(working_.red, saved_.red, d);
      LowerAll(working_.green, d);
      LowerAll(working_.blue, d);
      break;
    default: break;
  }
  Apply();
}
