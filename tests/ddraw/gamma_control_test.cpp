// The gamma fader against a plain table standing in for the presenter.
#include "display/ddraw/gamma_control.h"

#include <gtest/gtest.h>

namespace {

using platform::GammaRamp;

class TableTarget final : public GammaTarget {
 public:
  bool GetRamp(GammaRamp& ramp) override {
    ramp = table;
    return true;
  }
  bool SetRamp(const GammaRamp& ramp) override {
    table = ramp;
    ++sets;
    return true;
  }
  GammaRamp table = GammaRamp::Identity();
  int sets = 0;
};

class GammaControlTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gamma_.Init(target_)); }
  // Updates every 20 ms until the fade ends; returns the number of updates.
  int RunToEnd(int limit = 1000) {
    int updates = 0;
    while (!gamma_.IsIdle() && updates < limit) {
      gamma_.Update(20);
      ++updates;
    }
    return updates;
  }
  TableTarget target_;
  GammaControl gamma_;
};

TEST_F(GammaControlTest, ToBlackOverASecondStepsBy1310AndKeepsItsLastStep) {
  ASSERT_TRUE(gamma_.Start(1000, kFadeToBlack));
  for (int update = 1; update <= 49; ++update) {
    gamma_.Update(20);
    ASSERT_EQ(target_.table.red[255], 65535 - 1310 * update) << update;
    ASSERT_FALSE(gamma_.IsIdle());
  }
  EXPECT_EQ(target_.table.green[255], 1345);
  EXPECT_EQ(target_.table.blue[1], 0) << "entries floor at 0";
  // The 50th update uses up the time: it ends the fade and changes no entry.
  const int sets = target_.sets;
  gamma_.Update(20);
  EXPECT_TRUE(gamma_.IsIdle());
  EXPECT_EQ(gamma_.PreviousKind(), kFadeToBlack);
  EXPECT_EQ(target_.table.red[255], 1345);
  EXPECT_EQ(target_.sets, sets);
  // The screen stays at that table once the fade is over.
  gamma_.Update(20);
  EXPECT_EQ(target_.table.red[255], 1345);
}

TEST_F(GammaControlTest, ToNormalFromBlackRisesBy2621AndEndsOneStepShort) {
  ASSERT_TRUE(gamma_.Start(0, kFadeToBlack));
  ASSERT_EQ(target_.table.red[255], 0);
  ASSERT_TRUE(gamma_.Start(500, kFadeToNormal));
  gamma_.Update(20);
  EXPECT_EQ(target_.table.red[255], 2621);
  // A saved value below the step is reached at once and held (computed with
  // signed values, saved - step must not wrap round).
  EXPECT_EQ(target_.table.red[5], 5 * 257);
  for (int update = 2; update <= 24; ++update) {
    gamma_.Update(20);
    EXPECT_EQ(target_.table.red[5], 5 * 257) << update;
  }
  EXPECT_EQ(target_.table.blue[255], 62904);
  EXPECT_FALSE(gamma_.IsIdle());
  // The 25th update ends the fade where the 24th left it.
  gamma_.Update(20);
  EXPECT_TRUE(gamma_.IsIdle());
  EXPECT_EQ(target_.table.blue[255], 62904);
  EXPECT_EQ(target_.table.red[5], 5 * 257);
}

TEST_F(GammaControlTest, ToRedKeepsRedAndDrainsGreenAndBlue) {
  ASSERT_TRUE(gamma_.Start(200, kFadeToRed));
  const int updates = RunToEnd();
  EXPECT_EQ(updates, 10);
  EXPECT_EQ(target_.table.red, GammaRamp::Identity().red);
  // Nine updates of 6553 each; the tenth only ends the fade.
  EXPECT_EQ(target_.table.green[255], 65535 - 9 * 6553);
  EXPECT_EQ(target_.table.blue[255], 65535 - 9 * 6553);
  for (int i = 0; i < 23; ++i) {
    ASSERT_EQ(target_.table.green[i], 0) << i;
    ASSERT_EQ(target_.table.blue[i], 0) << i;
  }
}

TEST_F(GammaControlTest, ZeroMillisecondsChangeNothingAndZeroDurationsFinishAtOnce) {
  ASSERT_TRUE(gamma_.Start(1000, kFadeToWhite));
  const int sets = target_.sets;
  gamma_.Update(0);
  EXPECT_EQ(target_.sets, sets);
  EXPECT_EQ(gamma_.Remaining(), 1000);

  ASSERT_TRUE(gamma_.Start(0, kFadeToWhite));
  EXPECT_TRUE(gamma_.IsIdle());
  EXPECT_EQ(target_.table.red[0], 65535);
  EXPECT_EQ(target_.table.blue[0], 65535);
  const GammaRamp white = target_.table;
  ASSERT_TRUE(gamma_.Start(0, 9));  // not a fade kind: the screen stays as it is
  EXPECT_EQ(target_.table, white);
}

TEST_F(GammaControlTest, LongFadesAreHeldAtTheLongest16BitDuration) {
  // 40 s does not fit 16 bits signed; it must not wrap round to an instant fade.
  ASSERT_TRUE(gamma_.Start(FadeDurationMs(40000), kFadeToBlack));
  gamma_.Update(20);
  EXPECT_FALSE(gamma_.IsIdle());
  EXPECT_EQ(gamma_.Remaining(), 32747);
  EXPECT_EQ(target_.table.red[255], 65535 - 40);  // 65535 / 32767 x 20, truncated
}

TEST(GammaControlLifeTest, WithoutATargetFadesDoNothingAndReleaseRestoresTheSavedTable) {
  GammaControl idle;
  EXPECT_FALSE(idle.Start(500, kFadeToBlack));
  EXPECT_TRUE(idle.IsIdle());

  TableTarget target;
  target.table.red[10] = 1234;  // whatever the screen had is what comes back
  const GammaRamp before = target.table;
  {
    GammaControl gamma;
    ASSERT_TRUE(gamma.Init(target));
    ASSERT_TRUE(gamma.Start(0, kFadeToBlack));
    EXPECT_NE(target.table, before);
  }
  EXPECT_EQ(target.table, before);
}

}  // namespace
