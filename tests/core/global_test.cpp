// A missing long-lived object stops the process and names its type, in every build.
#include "core/global.h"

#include <gtest/gtest.h>

namespace {

struct NeverMade {
  int value = 0;
};

TEST(GlobalDeathTest, AMissingObjectAbortsNamingItsType) {
  EXPECT_DEATH(Global<NeverMade>().value++, "Global<.*NeverMade>: the object does not exist");
}

TEST(Global, ScopedObjectsNestAndComeBack) {
  ScopedGlobal<NeverMade> outer;
  outer->value = 1;
  {
    ScopedGlobal<NeverMade> inner;
    EXPECT_EQ(&Global<NeverMade>(), &inner.Get());
  }
  EXPECT_EQ(Global<NeverMade>().value, 1);
}

}  // namespace
