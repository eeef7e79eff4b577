#include "core/hash.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(HashNameTest, Fnv1aVectorsAndSignedBytes) {
  const std::pair<std::string, uint32_t> cases[] = {
      {"", 0x811C9DC5u},        // offset basis
      {"a", 0xE40C292Cu},       // published FNV-1a test vectors
      {"foobar", 0xBF9CF968u},
      {"abc", 0x1A47E90Bu},
      {"\xE9", 0xEBF38B44u},    // a byte of 128 and above is taken as a signed value
  };
  for (const auto& [text, hash] : cases) EXPECT_EQ(HashName(text), hash) << text;
  EXPECT_NE(HashName("\xE9"), 0x6C0B6C44u);  // what plain FNV-1a gives for 0xE9
  EXPECT_EQ(HashName(std::string("ab\0cd", 5)), HashName("ab"));  // ends at a NUL
}

}  // namespace
