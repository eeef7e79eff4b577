#include "core/text_writer.h"

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/data_files.h"
#include "core/text_reader.h"
#include "support/scratch_dir.h"

namespace {

TEST(TextWriterTest, BlockRecordFormat) {
  TextWriter w;
  EXPECT_TRUE(w.BeginRecord("MapTile", true));
  EXPECT_TRUE(w.WriteInt("tilePosX", 12));
  EXPECT_TRUE(w.EndRecord());
  EXPECT_EQ(w.Committed(), "<MAPTILE tilePosX=12>\r\n");
}

TEST(TextWriterTest, ItemFormats) {
  TextWriter w;
  EXPECT_TRUE(w.BeginRecord("unit"));
  EXPECT_TRUE(w.WriteInt("i", -5));
  EXPECT_TRUE(w.WriteUInt("u", 0xFFFFFFFFu));  // written as the signed value
  EXPECT_TRUE(w.WriteFloat("f", 1.5f));
  EXPECT_TRUE(w.WriteString("s", "plain"));
  EXPECT_TRUE(w.WriteString("q", "two words"));
  EXPECT_EQ(w.Committed(), "");  // nothing committed before EndRecord
  EXPECT_TRUE(w.EndRecord());
  EXPECT_EQ(w.Committed(), "UNIT i=-5 u=-1 f=1.500000 s=plain q=\"two words\"\r\n");
}

// Values that must come back from the reader exactly as they were written.
TEST(TextWriterTest, RoundTripOfAwkwardValues) {
  const std::vector<std::string> strings = {
      "a", "two words", "trailing space ", "inner  double", "x=y", "a=b c", "in_side_",
      "data\\levels\\level1.lev", "x-\xc3\xbc-umlaut", "!bang", "9lives", "semi;colon", "a'quote",
      "tab-free {braces} [x] @at ?q ~t"};
  const std::vector<int32_t> ints = {0, -1, INT32_MAX, INT32_MIN, 42};
  const std::vector<float> floats = {0.0f, -2.25f, 1234567.0f, 0.5f};

  TextWriter w;
  for (size_t i = 0; i < strings.size(); ++i) {
    ASSERT_TRUE(w.BeginRecord("S", i % 2 == 0));
    ASSERT_TRUE(w.WriteString("v", strings[i])) << strings[i];
    ASSERT_TRUE(w.EndRecord());
  }
  ASSERT_TRUE(w.BeginRecord("N"));
  for (size_t i = 0; i < ints.size(); ++i) ASSERT_TRUE(w.WriteInt("i" + std::to_string(i), ints[i]));
  for (size_t i = 0; i < floats.size(); ++i) ASSERT_TRUE(w.WriteFloat("f" + std::to_string(i), floats[i]));
  ASSERT_TRUE(w.WriteUInt("u", 4000000000u));
  ASSERT_TRUE(w.EndRecord());

  TextReader r;
  ASSERT_TRUE(r.ReadFromBuffer(std::string(w.Committed())));
  for (const std::string& s : strings) {
    ASSERT_TRUE(r.NextRecord());
    EXPECT_TRUE(r.IsRecord("S"));
    std::string back;
    EXPECT_TRUE(r.GetString("v", back));
    EXPECT_EQ(back, s);
  }
  ASSERT_TRUE(r.NextRecord());
  for (size_t i = 0; i < ints.size(); ++i) {
    int32_t v = 0;
    EXPECT_TRUE(r.GetInt("i" + std::to_string(i), v));
    EXPECT_EQ(v, ints[i]);
  }
  for (size_t i = 0; i < floats.size(); ++i) {
    float v = 1;
    EXPECT_TRUE(r.GetFloat("f" + std::to_string(i), v));
    EXPECT_EQ(v, floats[i]);
  }
  int32_t u = 0;
  EXPECT_TRUE(r.GetInt("u", u));
  EXPECT_EQ(static_cast<uint32_t>(u), 4000000000u);
  EXPECT_FALSE(r.NextRecord());
  EXPECT_FALSE(r.StoppedOnError());
}

// Every value the reader can give is written so that it comes back; values
// that begin with bytes no token starts with are written too and read back
// without those bytes, as the reader reads any file.
TEST(TextWriterTest, WritesEveryValueTheReaderAccepts) {
  struct Case {
    std::string value;
    bool block;
    std::string readBack;
  };
  const std::vector<Case> cases = {
      {"tab\there", false, "tab\there"},
      {"mission\ttext with a tab", true, "mission\ttext with a tab"},
      {"", false, ""},
      {"", true, ""},
      {" leading", false, "leading"},
      {"_leading", true, "leading"},
      {"?q", false, "q"},
      {"__", false, ""},
      {" ", false, ""},
      {"two\r\nlines in a block", true, "two\r\nlines in a block"},
      {"lf\nonly", true, "lf\nonly"},
      {"a=b\tc", false, "a=b\tc"},
  };
  for (const Case& c : cases) {
    TextWriter w;
    ASSERT_TRUE(w.BeginRecord("R", c.block));
    EXPECT_TRUE(w.WriteString("k", c.value)) << c.value;
    // A value read back as none ends its line: an item behind it would be read as its value.
    const bool last = c.readBack.empty();
    EXPECT_EQ(w.WriteInt("after", 7), !last) << c.value;
    if (last) {
      EXPECT_FALSE(w.BeginRecord("S")) << "nor does a record name: " << c.value;
    }
    ASSERT_TRUE(w.EndRecord());
    TextReader r;
    ASSERT_TRUE(r.ReadFromBuffer(std::string(w.Committed())));
    ASSERT_TRUE(r.NextRecord()) << c.value;
    std::string back = "unset";
    EXPECT_TRUE(r.GetString("k", back)) << c.value;
    EXPECT_EQ(back, c.readBack) << c.value;
    int32_t after = 0;
    EXPECT_EQ(r.GetInt("after", after), !last) << c.value;
    EXPECT_EQ(after, last ? 0 : 7) << "the items behind it are intact: " << c.value;
    EXPECT_FALSE(r.NextRecord());
    EXPECT_FALSE(r.StoppedOnError());
    // The refused item fails the save, so no file reads back otherwise than written.
    ScratchDir dir;
    EXPECT_EQ(w.SaveToFile("r.txt"), !last) << c.value;
  }
}

TEST(TextWriterTest, RefusesWhatCannotBeReadBack) {
  const std::vector<std::string> badValues = {"say \"hi\"", "cr\rhere", "lf\nhere", "a<b", "a>b",
                                              std::string("nul\0x", 5)};
  const std::vector<std::string> badKeys = {"", "k=v", "two words", "_key", "k\"", "<k"};
  for (const std::string& v : badValues) {
    TextWriter w;
    ASSERT_TRUE(w.BeginRecord("R"));
    EXPECT_FALSE(w.WriteString("k", v)) << v;
    EXPECT_TRUE(w.EndRecord());
    EXPECT_EQ(w.Committed(), "R\r\n") << "a refused item leaves nothing behind";
  }
  for (const char* v : {"say \"hi\"", "a<b"}) {
    TextWriter w;
    ASSERT_TRUE(w.BeginRecord("R", true));
    EXPECT_FALSE(w.WriteString("k", v)) << "not in a block either: " << v;
  }
  for (const std::string& k : badKeys) {
    TextWriter w;
    EXPECT_FALSE(w.WriteInt(k, 1)) << k;
    EXPECT_FALSE(w.BeginRecord(k)) << k;
  }
  TextWriter w;
  EXPECT_FALSE(w.WriteFloat("f", NAN));
  EXPECT_FALSE(w.WriteFloat("f", INFINITY));
}

TEST(TextWriterTest, SaveWritesCommittedLinesAndFailsAfterARefusal) {
  ScratchDir dir;
  TextWriter w;
  ASSERT_TRUE(w.BeginRecord("A"));
  ASSERT_TRUE(w.WriteInt("a", 1));
  ASSERT_TRUE(w.EndRecord());
  ASSERT_TRUE(w.BeginRecord("UNFINISHED"));
  ASSERT_TRUE(w.SaveToFile("out.txt"));
  EXPECT_EQ(ReadText("out.txt"), "A a=1\r\n");
  EXPECT_FALSE(w.SaveToFile(""));

  // A refused item: the save fails and the old file stays whole.
  EXPECT_FALSE(w.WriteString("bad", "with\"quote"));
  EXPECT_FALSE(w.SaveToFile("out.txt"));
  EXPECT_EQ(ReadText("out.txt"), "A a=1\r\n");

  // No temporary file is left beside the target.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(".")) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST(TextWriterTest, ResetFreesTheBufferAndAcceptsNothingMore) {
  ScratchDir dir;
  TextWriter w;
  ASSERT_TRUE(w.BeginRecord("A"));
  ASSERT_TRUE(w.WriteInt("a", 1));
  ASSERT_TRUE(w.EndRecord());
  ASSERT_TRUE(w.SaveToFile("out.txt"));

  w.Reset();
  EXPECT_EQ(w.Committed(), "");
  EXPECT_FALSE(w.BeginRecord("B"));
  EXPECT_FALSE(w.BeginRecord("B", true));
  EXPECT_FALSE(w.WriteInt("b", 2));
  EXPECT_FALSE(w.WriteUInt("b", 2));
  EXPECT_FALSE(w.WriteFloat("b", 2.0f));
  EXPECT_FALSE(w.WriteString("b", "two"));
  EXPECT_FALSE(w.EndRecord());
  EXPECT_EQ(w.Committed(), "");
  // Nothing is saved over the file written before the reset.
  EXPECT_FALSE(w.SaveToFile("out.txt"));
  EXPECT_FALSE(w.SaveToFile("new.txt"));
  EXPECT_EQ(ReadText("out.txt"), "A a=1\r\n");
  EXPECT_FALSE(std::filesystem::exists("new.txt"));
  w.Reset();  // a second reset changes nothing
  EXPECT_FALSE(w.BeginRecord("C"));
}

TEST(TextWriterTest, EncodedSave) {
  ScratchDir dir;
  TextWriter w;
  EXPECT_FALSE(w.SaveToFile("empty.txt", true));  // fewer than 2 bytes
  EXPECT_FALSE(std::filesystem::exists("empty.txt"));
  ASSERT_TRUE(w.BeginRecord("A"));
  ASSERT_TRUE(w.EndRecord());
  ASSERT_TRUE(w.SaveToFile("enc.txt", true));
  std::vector<uint8_t> bytes = ReadBytes("enc.txt");
  ASSERT_TRUE(DecodeRunningSum(bytes.data(), static_cast<uint32_t>(bytes.size())));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "A\r\n");
  EXPECT_EQ(w.Committed(), "A\r\n");  // the writer's own text stays plain
}

TEST(TextWriterTest, CapacityIsEnforced) {
  TextWriter w;
  const std::string value(1000, 'v');
  ASSERT_TRUE(w.BeginRecord("R"));
  int written = 0;
  while (w.WriteString("k", value)) ++written;
  // Each item takes 1003 bytes (space, "k=", value); the last NUL must fit as well.
  EXPECT_EQ(written, static_cast<int>((TextWriter::kCapacity - 1 - 1) / 1003));
  EXPECT_TRUE(w.EndRecord());  // the line end still fits
  ScratchDir dir;
  EXPECT_FALSE(w.SaveToFile("full.txt"));  // but an item was refused on the way
}

TEST(RunningSumTest, EncodeAndDecode) {
  uint8_t bytes[] = {1, 2, 3, 0};
  EXPECT_TRUE(EncodeRunningSum(bytes, 3));
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 3);
  EXPECT_EQ(bytes[2], 6);
  EXPECT_TRUE(DecodeRunningSum(bytes, 3));
  EXPECT_EQ(bytes[1], 2);
  EXPECT_EQ(bytes[2], 3);
  EXPECT_EQ(bytes[3], 0);  // the NUL behind is untouched
  uint8_t wrap[] = {200, 100};
  EXPECT_TRUE(EncodeRunningSum(wrap, 2));
  EXPECT_EQ(wrap[1], 44);  // modulo 256
  EXPECT_FALSE(EncodeRunningSum(wrap, 1));
  EXPECT_FALSE(DecodeRunningSum(nullptr, 5));
}

}  // namespace
