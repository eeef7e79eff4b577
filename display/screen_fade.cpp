/*
 * Runs three timed screen effects and the global entry points to them. ScreenFade moves a vertex
 * tint and an overlay's alpha byte toward a fade's end colour in whole steps, paced by the elapsed
 * milliseconds. ScreenShake swings a horizontal offset that shrinks, then restarts or dies away.
 * SineScroller slides one-character slots left along a precomputed sine table. Each effect is
 * armed by Start or Setup and then advanced by calling Update with the frame's elapsed
 * milliseconds; CopyShake moves shake state to and from its saved record.
 */
#include "display/screen_fade.h"

#include <algorithm>
#include <cmath>

#include "display/display.h"

namespace {

uint8_t ByteOf(uint32_t colour, int shift) { return static_cast<uint8_t>(colour >> shift); }

// Clamps first, so a step past either end stops at 0 or 255 instead of carrying into the next
// channel; blue 250 raised by 10 gives 255.
uint32_t WithByte(uint32_t colour, int shift, int value) {
  const uint32_t clamped = static_cast<uint32_t>(std::clamp(value, 0, 255));
  return (colour & ~(0xffu << shift)) | (clamped << shift);
}

uint32_t Raise(uint32_t colour, int shift, int steps) {
  return WithByte(colour, shift, ByteOf(colour, shift) + steps);
}
uint32_t Lower(uint32_t colour, int shift, int steps) {
  return WithByte(colour, shift, ByteOf(colour, shift) - steps);
}

// Bit shifts of the alpha, red, green and blue bytes in a 0xAARRGGBB colour.
constexpr int kAlpha = 24, kRed = 16, kGreen = 8, kBlue = 0;

}  // namespace

bool ScreenFade::Start(int16_t durationMs, int32_t newKind) {
  // A start ends the running fade: its kind becomes the previous one.
  previousKind = kind;
  kind = kFadeNone;
  // A timed fade only arms the stepping: tint and overlay keep their current values, and Update
  // moves them from there.
  if (durationMs != 0) {
    time = 0.0f;
    remaining = durationMs;
    kind = newKind;
    // Spreads 255 colour steps over the duration: 1000 ms gives 0.255 steps per ms, so a full
    // sweep of one channel takes the whole fade.
    rate = 255.0f / static_cast<float>(durationMs);
    return true;
  }
  // A zero duration sets the end colours at once and leaves kind at none, so no Update changes
  // them afterwards; an unknown kind changes nothing.
  switch (newKind) {
    case kFadeToBlack: tint = 0xff000000; overlay = 0x00ffffff; break;
    case kFadeToWhite: tint = 0xffffffff; overlay = 0xffffffff; break;
    case kFadeToNormal: tint = 0xffffffff; overlay = 0x00ffffff; break;
    case kFadeToRed: tint = 0xffff0000; overlay = 0x00ffffff; break;
    default: break;
  }
  return true;
}

void ScreenFade::Update(int32_t elapsedMs) {
  if (elapsedMs == 0 || kind == kFadeNone) return;
  remaining -= elapsedMs;
  if (remaining <= 0) {
    // The update that uses up the duration makes no step of its own.
    previousKind = kind;
    kind = kFadeNone;
    return;
  }
  time += static_cast<float>(elapsedMs);
  // While less than one step's worth of time has gathered, nothing changes and the time carries
  // over to the next call.
  if (time < 1.0f / rate) return;
  // With rate 0.255 and time 16, steps is 4 and time keeps 16 - 4/0.255, about 0.31 ms, toward the
  // next step.
  const int steps = static_cast<int>(time * rate) % 256;
  time -= static_cast<float>(steps) / rate;
  // The red fade raises red and lowers green and blue; the white and normal fades both raise every
  // channel and differ only in whether the overlay's alpha rises or falls.
  switch (kind) {
    case kFadeToBlack:
      tint = Lower(Lower(Lower(tint, kRed, steps), kGreen, steps), kBlue, steps);
      overlay = Lower(overlay, kAlpha, steps);
      break;
    case kFadeToWhite:
      tint = Raise(Raise(Raise(tint, kRed, steps), kGreen, steps), kBlue, steps);
      overlay = Raise(overlay, kAlpha, steps);
      break;
    case kFadeToNormal:
      tint = Raise(Raise(Raise(tint, kRed, steps), kGreen, steps), kBlue, steps);
      overlay = Lower(overlay, kAlpha, steps);
      break;
    case kFadeToRed:
      tint = Lower(Lower(Raise(tint, kRed, steps), kGreen, steps), kBlue, steps);
      overlay = Lower(overlay, kAlpha, steps);
      break;
    default: break;
  }
}

void ScreenShake::Start(int32_t amplitudeIn, int32_t timeIn, int32_t speedIn) {
  amplitude = 0;
  offset = 0;
  // An amplitude below 1, or a time of 0 or below other than kUntilStopped, leaves amplitude and
  // offset at 0, which is the stopped state.
  if (amplitudeIn >= 1 && (timeIn == kUntilStopped || timeIn >= 1)) {
    time = timeIn;
    state = kStateRestart;
    timer = 0;
    amplitude = std::min(amplitudeIn, kMaxShakeOffset);
    speed = std::max(speedIn, 0);  // below 0 changes on every update, as 0 does
  }
}

void ScreenShake::Update(int32_t elapsedMs) {
  if (amplitude == 0) return;
  // A time of kUntilStopped is never counted down, so only Stop ends that shake.
  if (time > 0) {
    time -= elapsedMs;
    if (time < 1) {
      Stop();
      return;
    }
  }
  // Deliberate: saturating, as with a speed of 0 the timer grows on every update.
  timer = static_cast<int32_t>(std::min<int64_t>(int64_t{timer} + elapsedMs, INT32_MAX));
  if (timer < speed) return;
  timer -= speed;  // at most one change per update
  // Each change flips the sign and takes a quarter off the positive swing. With amplitude 20 the
  // offsets run 20, -15, 15, -12, 12, -9, 9, -7, 7, -6, 6, -5, 5, -4, 4, -3, then back to 20, or
  // to 0 in kStateDieAway.
  const int32_t quarter = std::max(offset / 4, 0);
  if (offset >= -3 && offset <= 3) {
    offset = state != kStateDieAway ? amplitude : 0;
  } else if (offset >= quarter) {
    offset = quarter - offset;
  } else {
    offset = -(offset + quarter);
  }
}

std::string_view SineScroller::DefaultText() {
  // Lower case only: the credits font draws these letters in its wave. The
  // scroller never shows the text's first character, so it is a space.
  static constexpr std::string_view kText =
      " welcome aboard the outpost, marine...   skarnwar was built by a small crew "
      "who wanted a fast top-down shooter with doors, keys, terminals and far too "
      "many aliens...   thanks for playing, and thanks to everyone who tested the "
      "decks, drew the tiles, tuned the weapons and wrote the tracker songs...   "
      "remember: shoot the eggs before they hatch, keep an eye on your ammo, and "
      "always look for the lift before the self destruct runs out...   greetings "
      "to all the players who made it to the bottom deck...   the scroller now "
      "wraps around, so grab a drink and watch it once more...                 ";
  return kText;
}

bool SineScroller::Setup(int32_t width, int32_t baseLine, int32_t charWidth,
                         std::string_view text) {
  // Fills the y for each degree as baseLine - 20 + 20·sin, truncated, so the wave spans baseLine -
  // 40 to baseLine. The table is filled even when the checks below refuse the text.
  for (int32_t i = 0; i < kWaveSize; ++i) {
    const float angle = static_cast<float>(i) * 0.0174532f;
    const float sine = static_cast<float>(std::sin(static_cast<double>(angle)));
    const float swing = sine * -20.0f;
    wave_[i] = static_cast<int16_t>(baseLine - 20 - static_cast<int32_t>(swing));
  }
  Free();
  stepTimer_ = kInitialStepTimer;
  width_ = width;
  charWidth_ = charWidth;
  if (charWidth <= 0 || width < 0) return false;
  // One slot per whole character across the width, plus one for the character entering at the
  // right: width 640 with charWidth 8 gives 81 slots.
  const int32_t n = width / charWidth;
  // Deliberate: the slots read text[position + i], so a text not longer than their count is refused.
  if (text.size() <= static_cast<size_t>(n + 1)) return false;
  text_.assign(text);
  textLength_ = static_cast<int32_t>(text.size());
  // The first shown character is n characters before the end of the text.
  position_ = textLength_ - n;
  pixelOffset_ = 0;
  phase_ = 0;
  slotCount_ = n + 1;
  slots_.assign(static_cast<size_t>(slotCount_), Slot{});
  return true;
}

void SineScroller::Update(int32_t elapsedMs) {
  if (elapsedMs == 0 || slots_.empty()) return;
  stepTimer_ += elapsedMs;
  // At most one step per Update; time left over stays in stepTimer_ for later calls.
  if (stepTimer_ < kStepMs) return;
  stepTimer_ -= kStepMs;
  // Each step scrolls 3 pixels. Once the offset passes -charWidth_, the next character leads and
  // the offset restarts at 0; past the end, the position wraps to 1, not 0.
  for (int k = 0; k < 3; ++k) {
    --pixelOffset_;
    if (pixelOffset_ < -charWidth_) {
      if (++position_ > textLength_) position_ = 1;
      pixelOffset_ = 0;
    }
  }
  phase_ = (phase_ + 4) % kWaveSize;
  for (int32_t i = 0; i < slotCount_; ++i) {
    int32_t index = position_ + i;
    // One subtraction suffices: position_ is at most textLength_, and i is at most n, which Setup
    // keeps below textLength_.
    if (index > textLength_) index -= textLength_;
    Slot& slot = slots_[static_cast<size_t>(i)];
    slot.x = i * charWidth_ + pixelOffset_;
    // Each slot reads the wave at an angle from its index and the phase, so the text ripples as
    // phase_ grows by 4 degrees a step; a negative remainder is folded back into 0..359.
    int32_t angle = ((width_ - i) * charWidth_ + phase_) % kWaveSize;
    if (angle < 0) angle += kWaveSize;
    slot.y = wave_[angle];
    // The index equal to the length is the terminating zero: nothing drawn.
    slot.text[0] = index < textLength_ ? text_[static_cast<size_t>(index)] : '\0';
    slot.text[1] = '\0';
  }
}

void SineScroller::Free() {
  slots_.clear();
  text_.clear();
  slotCount_ = 0;
  textLength_ = 0;
}

// Both forward to the global display; the fade goes through the display's StartFade.
void FadeScreen(int32_t durationMs, int32_t kind) { GetDisplay().StartFade(durationMs, kind); }

void StartShake(int32_t amplitude, int32_t time, int32_t speed) {
  GetDisplay().Shake().Start(amplitude, time, speed);
}

// amplitude is kept in the record's originalOffset field, and every other field maps by name.
void CopyShake(const ScreenShake& from, ShakeData& to) {
  to.time = from.time;
  to.timer = from.timer;
  to.offset = from.offset;
  to.originalOffset = from.amplitude;
  to.state = from.state;
  to.speed = from.speed;
}

void CopyShake(const ShakeData& from, ScreenShake& to) {
  to.time = from.time;
  to.timer = from.timer;
  to.offset = from.offset;
  to.amplitude = from.originalOffset;
  to.state = from.state;
  to.speed = from.speed;
}
