// The enum-name table behind the "...FromName" lookups of the record files.
#include "core/enum_names.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Three values whose underlying ints 0 to 2 index the name table.
enum class Colour { Red, DarkGreen, Blue };
// Names keep the case they are written in; Name returns them that way, while FromName ignores
// case.
constexpr EnumNames<Colour, 3> kColours({"red", "DarkGreen", "blue"});

TEST(EnumNames, LooksNamesUpWithoutLetterCase) {
  const struct {
    const char* name;
    bool found;
    Colour value;
  } cases[] = {
      {"red", true, Colour::Red},          {"RED", true, Colour::Red},
      {"darkgreen", true, Colour::DarkGreen}, {"DARKGREEN", true, Colour::DarkGreen},
      {"Blue", true, Colour::Blue},        {"blu", false, Colour::Blue},
      {"blue ", false, Colour::Blue},      {"", false, Colour::Blue},
  };
  for (const auto& c : cases) {
    // Blue is also the case's expected value for misses, so a failed lookup must leave out
    // untouched.
    Colour out = Colour::Blue;  // untouched when nothing matches
    // Matching covers the whole string: "blu", "blue " and the empty name all fail.
    EXPECT_EQ(kColours.FromName(c.name, out), c.found) << c.name;
    EXPECT_EQ(out, c.value) << c.name;
  }
}

TEST(EnumNames, NamesAsWrittenAndEmptyOutsideTheTable) {
  static_assert(kColours.Name(Colour::DarkGreen) == "DarkGreen");
  static_assert(kColours.Count() == 3);
  // 3 and -1 lie outside the table, so Name gives an empty string instead of an entry.
  EXPECT_EQ(kColours.Name(static_cast<Colour>(3)), "");
  EXPECT_EQ(kColours.Name(static_cast<Colour>(-1)), "");
  // An int-indexed table works the same way.
  constexpr EnumNames<int, 2> kIndexed({"Ammo", "Keys"});
  EXPECT_EQ(kIndexed.Name(1), "Keys");
  EXPECT_EQ(kIndexed.Name(2), "");
}

}  // namespace
