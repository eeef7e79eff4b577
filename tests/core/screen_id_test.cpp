// The screen numbers of each program: the second has no co-op screen, so
// its numbers from GameOver on are one lower and its range ends at 22.
#include <gtest/gtest.h>

#include "core/screen_id.h"
#include "core/variant.h"

namespace {

TEST(ScreenIdTest, NumbersFromGameOverOnAreOneLowerWithoutTheCoopScreen) {
  const struct {
    ScreenId id;
    int32_t main;
    int32_t dd;
  } cases[] = {
      {ScreenId::MainMenu, 7, 7},   {ScreenId::InGame, 4, 4},     {ScreenId::Campaign, 11, 11},
      {ScreenId::GameOver, 13, 12}, {ScreenId::GameSaved, 15, 14}, {ScreenId::GameData, 17, 16},
      {ScreenId::Story, 19, 18},    {ScreenId::Cheats, 20, 19},   {ScreenId::GameEnd, 22, 21},
      {ScreenId::Demo, 23, 22},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToInt(c.id), kHasCoopScreen ? c.main : c.dd) << c.main;
  }
  EXPECT_EQ(kScreenIdCount, kHasCoopScreen ? 24 : 23);
  if (kHasCoopScreen) {
    EXPECT_EQ(ToInt(ScreenId::Coop), 12);
  }
}

}  // namespace
