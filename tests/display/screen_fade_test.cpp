// The screen fade, the shake and the sine scroller. The tinting fade is the
// main program's; the second program fades its gamma table (ddraw/).
#include "display/screen_fade.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/variant.h"

namespace {

#if !SKARNWAR_DD

uint32_t Rgb(uint32_t argb) { return argb & 0x00ffffff; }

TEST(ScreenFade, ZeroDurationJumpsToTheEndColours) {
  struct Case {
    int32_t kind;
    uint32_t tint, overlay;
  } cases[] = {{kFadeToBlack, 0xff000000, 0x00ffffff},
               {kFadeToWhite, 0xffffffff, 0xffffffff},
               {kFadeToNormal, 0xffffffff, 0x00ffffff},
               {kFadeToRed, 0xffff0000, 0x00ffffff}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ScreenFade fade;
    EXPECT_TRUE(fade.Start(0, c.kind));
    EXPECT_EQ(fade.kind, kFadeNone);
    EXPECT_TRUE(fade.IsIdle());
    EXPECT_EQ(fade.tint, c.tint);
    EXPECT_EQ(fade.overlay, c.overlay);
  }
  ScreenFade fade;
  fade.Start(0, 9);  // an unknown kind changes nothing
  EXPECT_EQ(fade.tint, 0xffffffffu);
  EXPECT_EQ(fade.overlay, 0xffffffffu);
}

TEST(ScreenFade, ToBlackInTwentyMillisecondStepsStopsShortOfBlack) {
  ScreenFade fade;
  fade.Start(0, kFadeToWhite);
  fade.Start(1000, kFadeToBlack);
  int updates = 0;
  while (!fade.IsIdle() && updates < 100) {
    fade.Update(20);
    ++updates;
  }
  EXPECT_EQ(updates, 50);
  // The update that uses up the duration makes no step.
  EXPECT_EQ(Rgb(fade.tint), 0x060606u);
  EXPECT_EQ(fade.tint >> 24, 0xffu) << "the tint's alpha never changes";
  EXPECT_EQ(fade.overlay >> 24, 6u);
  EXPECT_EQ(Rgb(fade.overlay), 0xffffffu);
  EXPECT_EQ(fade.previousKind, kFadeToBlack);
}

TEST(ScreenFade, PreviousKindIsTheFadeThatAStartOrTheEndCutOff) {
  ScreenFade fade;
  fade.Start(1000, kFadeToWhite);
  EXPECT_EQ(fade.previousKind, kFadeNone) << "nothing ran before";
  fade.Update(20);
  fade.Start(500, kFadeToBlack);  // cuts the white fade off
  EXPECT_EQ(fade.previousKind, kFadeToWhite);
  fade.Start(0, kFadeToNormal);  // ends the black fade at once
  EXPECT_EQ(fade.previousKind, kFadeToBlack);
  EXPECT_TRUE(fade.IsIdle());
}

TEST(ScreenFade, KindsMoveEachByteTowardItsLimit) {
  struct Case {
    int32_t kind;
    uint32_t tint, overlay;  // after 500 of 1000 ms from a grey start
  } cases[] = {{kFadeToBlack, 0xff000000 | 0x000000, 0x00ffffff},
               {kFadeToWhite, 0xffffffff, 0xffffffff},
               {kFadeToNormal, 0xffffffff, 0x00ffffff},
               {kFadeToRed, 0xffff0000, 0x00ffffff}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ScreenFade fade;
    fade.tint = 0xff404040;
    fade.overlay = 0x80ffffff;
    fade.Start(1000, c.kind);
    for (int i = 0; i < 40; ++i) fade.Update(20);  // 800 ms: about 204 steps
    EXPECT_EQ(fade.tint, c.tint);
    EXPECT_EQ(fade.overlay, c.overlay);
  }
}

TEST(ScreenFade, FadeFromBlackToBlackStillTakesItsDuration) {
  ScreenFade fade;
  fade.Start(0, kFadeToBlack);
  fade.Start(200, kFadeToBlack);
  fade.Update(0);  // no time: nothing
  EXPECT_EQ(fade.remaining, 200);
  for (int i = 0; i < 9; ++i) fade.Update(20);
  EXPECT_FALSE(fade.IsIdle());
  EXPECT_EQ(Rgb(fade.tint), 0u);
  fade.Update(20);
  EXPECT_TRUE(fade.IsIdle());
}

#endif  // !SKARNWAR_DD

TEST(ScreenShake, StartRulesAndStopping) {
  struct Case {
    int32_t amplitude, time;
    bool runs;
  } cases[] = {{5, 1000, true}, {10, -1, true}, {0, 1000, false}, {5, 0, false}, {5, -2, false}};
  for (const Case& c : cases) {
    ScreenShake shake;
    shake.Start(7, 1000, 50);
    shake.offset = 3;
    shake.Start(c.amplitude, c.time, 40);
    EXPECT_EQ(shake.IsRunning(), c.runs) << c.amplitude << " " << c.time;
    EXPECT_EQ(shake.offset, 0);
    if (c.runs) {
      EXPECT_EQ(shake.state, ScreenShake::kStateRestart);
      EXPECT_EQ(shake.speed, 40);
    }
  }
}

TEST(ScreenShake, OffsetsSwingAndDieDownThenRestart) {
  ScreenShake shake;
  shake.Start(10, ScreenShake::kUntilStopped, 50);
  std::vector<int32_t> offsets;
  for (int i = 0; i < 11; ++i) {
    shake.Update(50);
    offsets.push_back(shake.offset);
  }
  EXPECT_EQ(offsets, (std::vector<int32_t>{10, -8, 8, -6, 6, -5, 5, -4, 4, -3, 10}));
  // Dying away: the swing ends at 0 and stays there.
  shake.state = ScreenShake::kStateDieAway;
  shake.offset = -3;
  shake.Update(50);
  EXPECT_EQ(shake.offset, 0);
  shake.Update(50);
  EXPECT_EQ(shake.offset, 0);
}

// Whatever Start is given, no swing or timer step can overflow: the amplitude
// is clamped to kMaxShakeOffset, a speed below 0 changes on every update as 0
// does, and the timer saturates.
TEST(ScreenShake, ExtremeArgumentsStayInRange) {
  ScreenShake shake;
  shake.Start(INT32_MAX, ScreenShake::kUntilStopped, INT32_MIN);
  EXPECT_EQ(shake.amplitude, kMaxShakeOffset);
  EXPECT_EQ(shake.speed, 0);
  for (int i = 0; i < 4; ++i) {
    shake.Update(INT32_MAX);
    EXPECT_LE(std::abs(shake.offset), kMaxShakeOffset);
  }
  EXPECT_NE(shake.offset, 0);
  ShakeData data;
  data.offset = INT32_MIN;
  data.originalOffset = INT32_MAX;
  data.speed = INT32_MIN;
  ClampShake(data);
  EXPECT_EQ(data.offset, -kMaxShakeOffset);
  EXPECT_EQ(data.originalOffset, kMaxShakeOffset);
  EXPECT_EQ(data.speed, 0);
}

TEST(ScreenShake, AtMostOneChangePerUpdateAndTimeRunsOut) {
  ScreenShake shake;
  shake.Start(10, 1000, 50);
  shake.Update(120);  // two periods of time, one change
  EXPECT_EQ(shake.offset, 10);
  EXPECT_EQ(shake.timer, 70);
  ScreenShake timed;
  timed.Start(5, 1000, 80);
  int updates = 0;
  while (timed.IsRunning() && updates < 100) {
    timed.Update(30);
    ++updates;
  }
  EXPECT_EQ(updates, 34);  // 34 x 30 = 1020: the time falls below 1 in that update
  EXPECT_EQ(timed.offset, 0);
}

TEST(SineScroller, WaveAndSlots) {
  SineScroller scroller;
  ASSERT_TRUE(scroller.Setup(400, 80, 8));
  EXPECT_EQ(scroller.Wave(0), 60);
  EXPECT_EQ(scroller.Wave(90), 80);
  EXPECT_EQ(scroller.Wave(270), 40);
  for (int i = 0; i < 360; ++i) {
    EXPECT_GE(scroller.Wave(i), 40);
    EXPECT_LE(scroller.Wave(i), 80);
  }
  EXPECT_EQ(scroller.SlotCount(), 51);
  EXPECT_EQ(scroller.Position(), scroller.TextLength() - 50);
  EXPECT_EQ(scroller.StepTimer(), 20);
  EXPECT_GT(scroller.TextLength(), 500);
}

TEST(SineScroller, StepsEveryFifteenMillisecondsAndCarriesTheRest) {
  SineScroller scroller;
  ASSERT_TRUE(scroller.Setup(400, 80, 8));
  scroller.Update(40);  // 20 + 40 = 60: one step, 45 carried
  EXPECT_EQ(scroller.StepTimer(), 45);
  EXPECT_EQ(scroller.PixelOffset(), -3);
  EXPECT_EQ(scroller.Phase(), 4);
  scroller.Update(0);
  EXPECT_EQ(scroller.StepTimer(), 45);
  EXPECT_EQ(scroller.PixelOffset(), -3);
}

TEST(SineScroller, TextWrapsAroundWithoutReadingPastIt) {
  const std::string text = "abcdefghijklmnopq";  // 17 characters, 9 slots at width 64
  SineScroller scroller;
  ASSERT_TRUE(scroller.Setup(64, 80, 8, text));
  EXPECT_EQ(scroller.SlotCount(), 9);
  EXPECT_EQ(scroller.Position(), 9);
  scroller.Update(1);
  const auto& slots = scroller.Slots();
  // Slot i shows text[position + i], wrapping past the end; the index equal
  // to the length is the terminating zero.
  EXPECT_EQ(slots[0].text[0], 'j');
  EXPECT_EQ(slots[7].text[0], 'q');
  EXPECT_EQ(slots[8].text[0], '\0');
  EXPECT_EQ(slots[1].x, 8 - 3);
  for (int i = 0; i < 200; ++i) scroller.Update(15);
  EXPECT_GE(scroller.Position(), 1);
  EXPECT_LE(scroller.Position(), 17);
  EXPECT_EQ(slots[8].y, scroller.Wave(((64 - 8) * 8 + scroller.Phase()) % 360));
}

TEST(SineScroller, TheGreetingsShowFromTheirFirstWordOn) {
  // The first slot, read each time the text moves on by a character, over
  // one whole turn of the text: the scroller never shows character 0.
  SineScroller scroller;
  ASSERT_TRUE(scroller.Setup(400, 80, 8));
  std::string seen;
  int32_t position = -1;
  for (int i = 0; i < 4 * scroller.TextLength(); ++i) {
    scroller.Update(15);
    if (scroller.Position() == position) continue;
    position = scroller.Position();
    seen += scroller.Slots()[0].text[0];
  }
  EXPECT_NE(seen.find("welcome aboard"), std::string::npos) << seen.substr(0, 40);
}

TEST(SineScroller, RefusesATextNoLongerThanItsSlots) {
  SineScroller scroller;
  EXPECT_FALSE(scroller.Setup(64, 80, 8, "abcdefghi"));  // 9 characters, 9 slots
  EXPECT_TRUE(scroller.Slots().empty());
  scroller.Update(100);  // and updating it is harmless
  EXPECT_TRUE(scroller.Slots().empty());
  EXPECT_TRUE(scroller.Setup(64, 80, 8, "abcdefghij"));
}

}  // namespace
