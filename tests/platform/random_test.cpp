/*
 * Seeding with 1 must make Rand return these five values in order.
 */
#include <gtest/gtest.h>

#include "platform/random.h"

TEST(Random, MatchesTheClassicRunTimeSequence) {
  platform::Srand(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int value : expected) EXPECT_EQ(platform::Rand(), value);
}
