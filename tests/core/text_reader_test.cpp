#include "core/text_reader.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/data_files.h"
#include "core/text_writer.h"
#include "support/scratch_dir.h"

namespace {

// Every record of a text, as (name, reader positioned on it) is awkward to
// keep, so a case names the record by its index and asks one key.
struct LookupCase {
  const char* text;
  int record;
  const char* key;
  std::optional<std::string> expected;  // nullopt: the key is missing
};

std::optional<std::string> Lookup(const char* text, int record, const char* key) {
  TextReader reader;
  EXPECT_TRUE(reader.ReadFromBuffer(text));
  for (int i = 0; i <= record; ++i) {
    if (!reader.NextRecord()) {
      ADD_FAILURE() << "record " << i << " missing in: " << text;
      return std::nullopt;
    }
  }
  std::string value;
  if (!reader.GetString(key, value)) return std::nullopt;
  return value;
}

TEST(TextReaderTest, KeyLookupTable) {
  const LookupCase cases[] = {
      {"A a=1\r\nB b=2\r\n", 0, "a", "1"},
      {"A a=1\r\nB b=2\r\n", 1, "b", "2"},
      {"A a=1\r\nB b=2\r\n", 1, "a", std::nullopt},  // keys belong to their record
      {"<A a=1\r\nb=2>\r\n", 0, "b", "2"},           // a block runs over lines
      {"<A a=1> b=2\n", 0, "b", "2"},                // text behind ">" joins the record
      {"A k=1 k=2", 0, "k", "2"},                    // the later occurrence wins
      {"A k=v x=k", 0, "k", std::nullopt},           // x's value k is the last token of a full record
      {"A k=v x=k", 0, "x", "k"},
      {"A a=k", 0, "k", std::nullopt},
      {"A k=v x=k y=1", 0, "k", "y"},                // a value spelled like the key is found first
      {"A a=b=c", 0, "a", "b"},                      // each "=" splits
      {"A a=b=c", 0, "b", "c"},
      {"k=v", 0, "k", "v"},                          // the record name is a token like the others
      {"X a=1", 0, "x", "a"},
      {"A a=1", 0, "A", "1"},                        // ... found after the item a of the same letters
      {"A Key=5", 0, "KEY", "5"},                    // letter case ignored
      {"A k=\" a b\"", 0, "k", "a b"},               // quoted: spaces kept, leading one dropped
      {"A k=\"x=y\" j=2", 0, "k", "x=y"},            // "=" inside quotes does not split
      {"A k=\"x=y\" j=2", 0, "j", "2"},
      {"A k=_abc", 0, "k", "abc"},                   // "_" cannot begin a token
      {"A k=a_b", 0, "k", "a_b"},
      {"A k=", 0, "k", ""},                          // an item without a value
      {"A k= x=1", 0, "k", "x"},                     // with another item behind, its name is the value
      {"A k= x=1", 0, "x", "1"},
      {"A x k=", 0, "k", std::nullopt},              // last token of a full record
      {"A k=\"abc\nB b=2", 0, "k", "abc"},           // an open quote ends with its line
      {"A k=\"abc\nB b=2", 1, "b", "2"},
      {"\n\n   \r\nA a=1", 0, "a", "1"},             // empty lines are skipped
      {"A\tk=1\r", 0, "k", "1"},                     // TAB separates, a lone CR ends the line
  };
  for (const LookupCase& c : cases) {
    EXPECT_EQ(Lookup(c.text, c.record, c.key), c.expected) << c.text << " / " << c.key;
  }
}

TEST(TextReaderTest, RecordsNamesAndCounts) {
  struct Case {
    const char* text;
    std::vector<std::string> names;  // every record read before the end
    bool error;
  };
  const Case cases[] = {
      {"A a=1\nB b=2\n", {"A", "B"}, false},
      {"<A a=1\nb=2>\n", {"A"}, false},
      {"NAME\n", {"NAME"}, false},
      {"NAME word\nB b=1\n", {}, true},            // two tokens, one slot
      {"A a=1\n>B b=2\nC c=3\n", {"A"}, true},     // ">" without "<"
      {"<A <a=1>>\n", {}, true},                    // nested "<"
      {"A a=1\n<B b=2\n", {"A"}, true},             // block never closed
      {"\n  \n", {}, false},
      {"@\n", {"x"}, false},                        // a record without a name token
      {"A a=1\n = \nB b=2\n", {"A"}, true},        // "=" alone stops the reading
  };
  for (const Case& c : cases) {
    TextReader reader;
    ASSERT_TRUE(reader.ReadFromBuffer(c.text)) << c.text;
    std::vector<std::string> names;
    while (reader.NextRecord()) {
      std::string name;
      ASSERT_TRUE(reader.GetRecordName(name));
      names.push_back(name);
    }
    EXPECT_EQ(names, c.names) << c.text;
    EXPECT_EQ(reader.StoppedOnError(), c.error) << c.text;
    EXPECT_FALSE(reader.NextRecord()) << "reading stays stopped: " << c.text;
  }
}

TEST(TextReaderTest, IsRecordComparesWholeNameWithoutCase) {
  TextReader reader;
  ASSERT_TRUE(reader.ReadFromBuffer("Unit a=1"));
  ASSERT_TRUE(reader.NextRecord());
  EXPECT_TRUE(reader.IsRecord("UNIT"));
  EXPECT_FALSE(reader.IsRecord("UNI"));
  EXPECT_FALSE(reader.IsRecord("UNITS"));
}

TEST(TextReaderTest, BoolAgreesWithTrueAsFarAsTheValueGoes) {
  const std::pair<const char*, bool> cases[] = {
      {"True", true}, {"t", true}, {"TRU", true}, {"truex", true},
      {"false", false}, {"1", false}, {"on", false}, {"yes", false},
  };
  for (const auto& [value, expected] : cases) {
    TextReader reader;
    ASSERT_TRUE(reader.ReadFromBuffer(std::string("A b=") + value));
    ASSERT_TRUE(reader.NextRecord());
    bool b = !expected;
    EXPECT_TRUE(reader.GetBool("b", b)) << value;
    EXPECT_EQ(b, expected) << value;
  }
}

TEST(TextReaderTest, NumericGettersAndMissingValues) {
  TextReader reader;
  ASSERT_TRUE(reader.ReadFromBuffer(
      "A i=-42 big=99999999999 s=70000 f=2.5 text=abc e="));
  ASSERT_TRUE(reader.NextRecord());
  int32_t i = 0;
  int16_t s = 0;
  float f = 0;
  EXPECT_TRUE(reader.GetInt("i", i));
  EXPECT_EQ(i, -42);
  EXPECT_TRUE(reader.GetLong("big", i));
  EXPECT_EQ(i, INT32_MAX);  // saturates like a 32-bit atol
  EXPECT_TRUE(reader.GetShort("s", s));
  EXPECT_EQ(s, static_cast<int16_t>(70000));  // truncated to 16 bits
  EXPECT_TRUE(reader.GetFloat("f", f));
  EXPECT_FLOAT_EQ(f, 2.5f);
  EXPECT_TRUE(reader.GetInt("text", i));
  EXPECT_EQ(i, 0);

  // Found without a value: numbers 0, text empty, bool false.
  i = 7;
  EXPECT_TRUE(reader.GetInt("e", i));
  EXPECT_EQ(i, 0);
  bool b = true;
  EXPECT_FALSE(reader.GetBool("e", b));
  uint32_t length = 9;
  EXPECT_TRUE(reader.GetValueLength("e", length));
  EXPECT_EQ(length, 0u);

  // Missing: false, out-parameter unchanged.
  i = 7;
  EXPECT_FALSE(reader.GetInt("nothere", i));
  EXPECT_EQ(i, 7);
  EXPECT_FALSE(reader.GetInt("", i));
  length = 9;
  EXPECT_FALSE(reader.GetValueLength("nothere", length));
  EXPECT_EQ(length, 0u);
  EXPECT_TRUE(reader.GetValueLength("text", length));
  EXPECT_EQ(length, 3u);
}

TEST(TextReaderTest, IntsInARangeAreClampedToIt) {
  TextReader reader;
  ASSERT_TRUE(reader.ReadFromBuffer("A low=-2147483648 high=2147483647 in=5 over=99999999999"));
  ASSERT_TRUE(reader.NextRecord());
  const struct {
    const char* key;
    int32_t expected;
  } cases[] = {{"low", -100}, {"high", 100}, {"in", 5}, {"over", 100}};
  for (const auto& c : cases) {
    int32_t value = 0;
    EXPECT_TRUE(reader.GetIntInRange(c.key, value, -100, 100)) << c.key;
    EXPECT_EQ(value, c.expected) << c.key;
  }
  int32_t value = 7;
  EXPECT_FALSE(reader.GetIntInRange("nothere", value, -100, 100));
  EXPECT_EQ(value, 7);
}

// Floats are read in decimal notation only and always come out finite:
// "nan", "inf" and hexadecimal floats are no numbers (0), and magnitudes past
// a float's range saturate.
TEST(TextReaderTest, FloatsAreDecimalAndFinite) {
  const std::string tinyDigits = "0." + std::string(400, '0') + "1";
  const std::string hugeDigits = "1" + std::string(400, '0');
  const std::pair<std::string, float> cases[] = {
      {"2.5", 2.5f}, {"-1e3", -1000.0f}, {"+7", 7.0f}, {".5", 0.5f}, {"5.", 5.0f},
      {"1.5e+2", 150.0f}, {"1e", 1.0f}, {"1e+", 1.0f}, {"3x", 3.0f}, {"2.5.1", 2.5f},
      {"nan", 0.0f}, {"NaN", 0.0f}, {"-nan", 0.0f}, {"inf", 0.0f}, {"-infinity", 0.0f},
      {"INF", 0.0f}, {"0x10", 0.0f}, {"0x1p3", 0.0f}, {"e5", 0.0f}, {"-", 0.0f}, {".", 0.0f},
      {"1e39", FLT_MAX}, {"-1e39", -FLT_MAX}, {"1e400", FLT_MAX}, {"-1e99999999999", -FLT_MAX},
      {hugeDigits, FLT_MAX}, {"1e-50", 0.0f}, {"1e-400", 0.0f}, {tinyDigits, 0.0f},
  };
  for (const auto& [text, expected] : cases) {
    TextReader reader;
    ASSERT_TRUE(reader.ReadFromBuffer("A f=" + text));
    ASSERT_TRUE(reader.NextRecord());
    float f = -123.0f;
    ASSERT_TRUE(reader.GetFloat("f", f)) << text;
    EXPECT_TRUE(std::isfinite(f)) << text;
    EXPECT_EQ(f, expected) << text;
  }
}

// A damaged line of many "=" still reads as the format says: the slots it
// implies are counted, the tokens found are kept.
TEST(TextReaderTest, LongLinesOfItems) {
  std::string line = "A";
  for (int i = 0; i < 200000; ++i) line += " k=" + std::to_string(i);
  line += "\nB " + std::string(4000000, '=') + "\nC c=1\n";
  TextReader reader;
  ASSERT_TRUE(reader.ReadFromBuffer(line));
  ASSERT_TRUE(reader.NextRecord());
  std::string value;
  EXPECT_TRUE(reader.GetString("k", value));
  EXPECT_EQ(value, "199999") << "the last occurrence wins";
  ASSERT_TRUE(reader.NextRecord());
  EXPECT_TRUE(reader.IsRecord("B"));
  value = "old";
  EXPECT_TRUE(reader.GetString("B", value)) << "the record name, with nothing behind it";
  EXPECT_EQ(value, "");
  ASSERT_TRUE(reader.NextRecord());
  EXPECT_TRUE(reader.GetString("c", value));
  // Tokens beyond the slots of the record's "=" signs are still an error.
  ASSERT_TRUE(reader.ReadFromBuffer("A a=1 b c d\n"));
  EXPECT_FALSE(reader.NextRecord());
  EXPECT_TRUE(reader.StoppedOnError());
}

TEST(TextReaderTest, FixedBufferCopyIsBounded) {
  TextReader reader;
  ASSERT_TRUE(reader.ReadFromBuffer("A name=abcdefghij"));
  ASSERT_TRUE(reader.NextRecord());
  char buffer[5] = {'#', '#', '#', '#', '#'};
  EXPECT_TRUE(reader.GetString("name", buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "abcd");
  EXPECT_FALSE(reader.GetString("name", buffer, 0));
}

TEST(TextReaderTest, NothingLoadedOrEmptyText) {
  TextReader reader;
  EXPECT_FALSE(reader.NextRecord());
  int32_t i = 0;
  EXPECT_FALSE(reader.GetInt("a", i));
  EXPECT_FALSE(reader.ReadFromBuffer(""));
  EXPECT_FALSE(reader.ReadFromBuffer(std::string_view("\0a=1", 4)));  // copied up to its NUL
  EXPECT_TRUE(reader.ReadFromBuffer("A a=1"));
  EXPECT_EQ(reader.SourceName(), "ReadFromBuffer");
}

TEST(TextReaderTest, SyntaxErrorIsReportedWithSourceAndLine) {
  ScratchDir dir;
  WriteText("broken.txt", "A a=1\r\nB b=2\r\nC c=3 >\r\n");
  ScopedGlobal<DataFiles> files;
  TextReader reader;
  ASSERT_TRUE(reader.ReadFromFile("broken.txt"));
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(reader.NextRecord());
  EXPECT_TRUE(reader.NextRecord());
  EXPECT_FALSE(reader.NextRecord());
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(reader.StoppedOnError());
  EXPECT_NE(err.find("broken.txt(3)"), std::string::npos) << err;
}

TEST(TextReaderTest, ReadFromFileGoesThroughTheLoader) {
  ScratchDir dir;
  WriteText("Data/Settings.TXT", "SCREEN width=800");
  ScopedGlobal<DataFiles> files;
  TextReader reader;
  EXPECT_FALSE(reader.ReadFromFile("data\\missing.txt"));
  EXPECT_EQ(reader.LastError(), "\"data\\missing.txt\" cannot be found");
  ASSERT_TRUE(reader.ReadFromFile("data\\settings.txt"));
  EXPECT_EQ(reader.SourceName(), "data\\settings.txt");
  ASSERT_TRUE(reader.NextRecord());
  int32_t w = 0;
  EXPECT_TRUE(reader.GetInt("width", w));
  EXPECT_EQ(w, 800);
}

// A record file above the limit is refused by its size before anything is
// allocated for it (the file is sparse), naming the file; one at the limit
// reads. The limit is well above the most the writer writes.
TEST(TextReaderTest, FilesAboveTheRecordFileLimitAreRefusedByTheirSize) {
  static_assert(DataFiles::kMaxRecordTextSize >= 16 * TextWriter::kCapacity);
  ScratchDir dir;
  WriteText("big.lev", "");
  std::filesystem::resize_file("big.lev", uint64_t{DataFiles::kMaxRecordTextSize} + 1);
  TextReader reader;
  EXPECT_FALSE(reader.ReadFromFile("big.lev"));
  EXPECT_EQ(reader.LastError(), "\"big.lev\" is too large (" + std::to_string(DataFiles::kMaxRecordTextSize + 1) +
                                    " bytes; at most " + std::to_string(DataFiles::kMaxRecordTextSize) + ")");
  EXPECT_FALSE(reader.NextRecord());

  {
    std::ofstream out("fits.lev", std::ios::binary);
    out << "NAME name=x\n";
  }
  std::filesystem::resize_file("fits.lev", DataFiles::kMaxRecordTextSize);  // NUL bytes behind the record
  ASSERT_TRUE(reader.ReadFromFile("fits.lev")) << reader.LastError();
  ASSERT_TRUE(reader.NextRecord());
  EXPECT_TRUE(reader.IsRecord("NAME"));
  EXPECT_TRUE(reader.LastError().empty());
}

}  // namespace
