// Bitmap fonts: glyph files, measuring and the text layout of DrawTextEx.
#include "display/font_set.h"

#include <gtest/gtest.h>

#include <cstring>

#include "display/display.h"
#include "display/test_support.h"

namespace {

using testsupport::DisplayScope;

// Stores the float's 32-bit pattern little-endian at the given offset, so a test can put exact
// values, NaN and infinity included, into a glyph record. The memcpy reads the bits without
// breaking aliasing rules.
void PutFloat(std::vector<uint8_t>& b, size_t at, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  WriteLe32(b, at, bits);
}

TEST(GlyphFile, CornersRoundHalfUpFromThirtyTwoBitFloats) {
  std::vector<uint8_t> file = testsupport::MakeGlyphFile(100, 10, 1);
  PutFloat(file, 8, 0.5f);       // space: x0
  PutFloat(file, 16, 0.6f);      // x1
  PutFloat(file, 8 + 16, 0.505f);  // '!': x0 gives 50.5
  PutFloat(file, 8 + 16 + 8, 0.6f);
  std::array<Glyph, Font::kGlyphCount> glyphs{};
  ASSERT_TRUE(FontSet::ParseGlyphFile(file, 100, 10, glyphs));
  EXPECT_EQ(glyphs[0].x, 50);
  EXPECT_EQ(glyphs[0].width, 10);
  EXPECT_EQ(glyphs[1].x, 51);
  EXPECT_EQ(glyphs[1].width, 9);  // from the rounded corner
  EXPECT_EQ(glyphs[1].height, 10);
}

// Each case damages a copy of a good file and expects the parser's reason word for word.
struct BadGlyphCase {
  const char* name;
  void (*damage)(std::vector<uint8_t>&);
  const char* why;  // the reason the parser gives
};

// A glyph file is an 8-byte header (magic, then a version at offset 4) and 95 records of 16 bytes:
// 8 + 95 * 16 = 1528. Offset 8 starts the space's record, with x0, y0, x1 and y1 at +0, +4, +8 and
// +12. 0x7fc00000 is a quiet NaN and 0x7f800000 is positive infinity.
const BadGlyphCase kBadGlyphFiles[] = {
    {"one byte short", [](std::vector<uint8_t>& b) { b.pop_back(); }, "1527 bytes, a glyph file has 1528"},
    {"wrong magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, "not a glyph file"},
    {"version 2", [](std::vector<uint8_t>& b) { WriteLe32(b, 4, 2); }, "glyph file version 2"},
    {"not a number", [](std::vector<uint8_t>& b) { WriteLe32(b, 8, 0x7fc00000u); },
     "glyph 0 is not a number or beyond any picture's size"},
    {"infinite", [](std::vector<uint8_t>& b) { WriteLe32(b, 8 + 12, 0x7f800000u); },
     "glyph 0 is not a number or beyond any picture's size"},
    {"far beyond any picture", [](std::vector<uint8_t>& b) { PutFloat(b, 8 + 8, 1.0e5f); },
     "glyph 0 is not a number or beyond any picture's size"},
};

// Setting width to 77 beforehand shows that a refusal writes nothing into the glyph array, even
// for damage found partway through the records.
TEST(GlyphFile, DamagedFilesAreRefusedAndChangeNothing) {
  const std::vector<uint8_t> good = testsupport::MakeGlyphFile(95 * 8, 10, 8);
  for (const BadGlyphCase& c : kBadGlyphFiles) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> file = good;
    c.damage(file);
    std::array<Glyph, Font::kGlyphCount> glyphs{};
    glyphs[0].width = 77;
    std::string why;
    EXPECT_FALSE(FontSet::ParseGlyphFile(file, 95 * 8, 10, glyphs, &why));
    EXPECT_EQ(glyphs[0].width, 77);
    EXPECT_EQ(why, c.why);
  }
}

// The glyph's x, y, width and height after parsing, with both picture sizes multiplied in.
struct KeptGlyphCase {
  const char* name;
  size_t field;  // offset of the float in the space's record
  float value;
  Glyph expected;  // on a 760 x 10 bitmap with 8-pixel cells
};

// Only NaN, infinity and sizes far past any picture are refused. Off-picture or inverted
// rectangles are kept with negative or oversized extents. For example, y0 of -0.5 gives y -5 and
// height 10 - (-5) = 15, and x1 of -0.25 gives -190, so width -190.
TEST(GlyphFile, RectanglesOutsideThePictureAreKeptAsGiven) {
  const KeptGlyphCase cases[] = {
      {"right of the bitmap", 8, 1.5f, {0, 0, 1140, 10}},
      {"above the bitmap", 4, -0.5f, {0, -5, 8, 15}},
      {"right edge left of the left edge", 8, -0.25f, {0, 0, -190, 10}},
      {"bottom edge above the top edge", 12, -1.0f, {0, 0, 8, -10}},
  };
  for (const KeptGlyphCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> file = testsupport::MakeGlyphFile(95 * 8, 10, 8);
    PutFloat(file, 8 + c.field, c.value);
    std::array<Glyph, Font::kGlyphCount> glyphs{};
    ASSERT_TRUE(FontSet::ParseGlyphFile(file, 95 * 8, 10, glyphs));
    EXPECT_EQ(glyphs[0].x, c.expected.x);
    EXPECT_EQ(glyphs[0].y, c.expected.y);
    EXPECT_EQ(glyphs[0].width, c.expected.width);
    EXPECT_EQ(glyphs[0].height, c.expected.height);
    EXPECT_EQ(glyphs[1].x, 8) << "the other glyphs are read as usual";
  }
}

// Sets up the fonts of the table in a scratch data folder and a running display. Picture slot 0
// holds a red 4 x 4 error image, and tinyfont is font 0's picture.
class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto data = scratch_.Path() / "data";
    WriteBytes(data / "errorimage.bmp", testsupport::MakeBmp24(4, 4, testsupport::Solid(4, 4, {255, 0, 0})));
    // Font 0: 8 x 10 cells. Font 3 "skarnfont" and font 2 "skarnfont_2" share one bitmap.
    testsupport::WriteFixedFont(data, "tinyfont", "tinyfont", 8, 10);
    testsupport::WriteFixedFont(data, "skarnfont", "skarnfont", 6, 12);
    WriteBytes(data / "skarnfont_2.bfd", testsupport::MakeGlyphFile(95 * 6, 12, 6));
    // Font 1 has a 24-bit bitmap: fonts must be palettised.
    WriteBytes(data / "greenfont.bmp", testsupport::MakeBmp24(95, 1, testsupport::Solid(95, 1, {0, 255, 0})));
    WriteBytes(data / "greenfont.bfd", testsupport::MakeGlyphFile(95, 1, 1));
    display_ = std::make_unique<DisplayScope>();
    ASSERT_TRUE(display_->Ok());
    Display& d = display_->Get();
    d.Fade().Start(0, kFadeToNormal);
    // The error image must take slot 0, so font pictures get slots above 0, and the glyph tests
    // rely on it being red.
    ASSERT_EQ(d.Pictures().Add("errorImage", "errorimage.bmp"), 0);
    d.Fonts().SetPicture(0, d.Pictures().Add("tinyfont", "tinyfont.bmp"));
    ASSERT_GT(d.Fonts().GetPicture(0), 0);
    // Drawing is refused until the first Flip starts a scene, so the layout and frame tests need
    // this.
    d.Flip(false);
  }
  Display& D() { return display_->Get(); }

  ScratchDir scratch_{"data"};
  std::unique_ptr<DisplayScope> display_;
};

// Font 1 (greenfont) fails on its 24-bit bitmap, and an unloaded font measures as 0 for every
// text.
TEST_F(FontTest, LoadsTheFontsOfTheTable) {
  const FontSet& fonts = D().Fonts();
  EXPECT_TRUE(fonts.IsLoaded(0));
  EXPECT_FALSE(fonts.IsLoaded(1)) << "a 24-bit font bitmap leaves the font unloaded";
  // The main program's skarnfont_2 takes skarnfont.bmp; the second program has no font 2.
  EXPECT_EQ(fonts.IsLoaded(2), kHasBriefingFont);
  EXPECT_EQ(D().Fonts().LoadFont(2, "skarnfont_2"), kFontNameSuffixCut)
      << "the second program looks for skarnfont_2.bmp";
  EXPECT_TRUE(fonts.IsLoaded(3));
  EXPECT_EQ(fonts.LineHeight(0), 10);
  EXPECT_EQ(fonts.SpaceWidth(0), 8);
  EXPECT_EQ(fonts.LineHeight(3), 12);
  EXPECT_EQ(fonts.LineHeight(1), 0);
  EXPECT_EQ(fonts.TextWidth(1, "abc"), 0);
  // Three glyphs of 8 pixels each. A tab adds nothing, so "a\tb" is 16.
  EXPECT_EQ(fonts.TextWidth(0, "abc"), 24);
  EXPECT_EQ(fonts.TextWidth(0, ""), 0);
  // Measuring stops at a length reached by 60 characters, so 70 give the same width.
  EXPECT_EQ(fonts.TextWidth(0, std::string(70, 'x')), fonts.TextWidth(0, std::string(60, 'x')));
  EXPECT_EQ(fonts.TextWidth(0, "a\tb"), 16);
}

// endX and endY are the pen position after the text, in logical pixels. With glyphs 8 x 10 and the
// pen at (20, 30), the wrap limit is 20 + wrap.
struct LayoutCase {
  const char* name;
  std::string text;
  int32_t wrap, maxHeight, maxChars;
  bool result;
  int32_t endX, endY;  // with glyphs 8 x 10 and the pen starting at (20, 30)
};

TEST_F(FontTest, LayoutCases) {
  const std::string longText(2000, 'a');
  const LayoutCase cases[] = {
      {"CR LF is one new line", "AB\r\nCD", 0, 0, 0, true, 36, 40},
      {"LF CR is one new line", "AB\n\rCD", 0, 0, 0, true, 36, 40},
      {"lone LF", "AB\nCD", 0, 0, 0, true, 36, 40},
      {"lone CR", "AB\rCD", 0, 0, 0, true, 36, 40},
      {"leading LF does not move down", "\nAB", 0, 0, 0, true, 36, 30},
      {"leading CR moves down first", "\rAB", 0, 0, 0, true, 36, 40},
      {"trailing LF returns to x only", "AB\n", 0, 0, 0, true, 20, 30},
      {"trailing CR moves down only", "AB\r", 0, 0, 0, true, 36, 40},
      {"character limit", "Hello World", 0, 0, 5, true, 60, 30},
      // The six letters go to the next line, where the sixth crosses the width.
      {"word wrap before a word that would cross", "abcd efghij", 40, 0, 0, true, 20, 50},
      {"word wrap keeps a word that just fits", "ab cd", 40, 0, 0, true, 60, 30},
      {"a character that crosses stays, then wraps", "abcdef", 40, 0, 0, true, 20, 40},
      {"height limit stops the text", "a\nb\nc\nd", 0, 15, 0, true, 20, 50},
      {"unprintable characters draw nothing", "a\tb\x80" "c", 0, 0, 0, true, 44, 30},
      {"only the first 1024 characters", longText, 320, 0, 0, true, 340, 270},
      {"1023 characters for comparison", std::string(1023, 'a'), 320, 0, 0, true, 332, 270},
      {"empty text", "", 0, 0, 0, false, -1, -1},
  };
  // Worked example for the 2000-character case. With wrap 320, 40 glyphs fill 20..340, and a 41st
  // still draws and then wraps, so each line holds 41 glyphs. Of 1024 characters, 24 full lines
  // take y to 270, and the remaining 40 put x at 340. With 1023 characters only 39 remain, so x is
  // 332.
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t endX = -1, endY = -1;
    EXPECT_EQ(D().DrawTextEx(20, 30, c.text, Display::kWhite, 0, c.wrap, c.maxHeight, c.maxChars,
                             &endX, &endY),
              c.result);
    EXPECT_EQ(endX, c.endX);
    EXPECT_EQ(endY, c.endY);
  }
}

// A font that does not load says which file kept it and why, as the start-up
// box then tells the player: missing, or a glyph file that is damaged.
TEST_F(FontTest, AFontThatFailsSaysWhyItsFileWasRefused) {
  const auto data = scratch_.Path() / "data";
  // The glyph file is cut to 700 bytes, below the 1528 a glyph file must have.
  testsupport::WriteFixedFont(data, "cut", "cut", 8, 10);
  std::vector<uint8_t> glyphs = ReadBytes(data / "cut.bfd");
  glyphs.resize(700);
  WriteBytes(data / "cut.bfd", glyphs);
  testsupport::WriteFixedFont(data, "noglyphs", "noglyphs", 8, 10);
  std::filesystem::remove(data / "noglyphs.bfd");
  const std::pair<const char*, const char*> cases[] = {
      {"nofont", "nofont.bmp is missing or damaged (\"data\\nofont.bmp\" cannot be found)"},
      {"noglyphs", "noglyphs.bfd is missing or damaged (\"data\\noglyphs.bfd\" cannot be found)"},
      {"cut", "cut.bfd is missing or damaged (700 bytes, a glyph file has 1528)"},
  };
  // Each failure loads into font 1, and LoadFailure keeps the reason of the latest attempt.
  for (const auto& [font, why] : cases) {
    EXPECT_FALSE(D().Fonts().LoadFont(1, font)) << font;
    EXPECT_EQ(D().Fonts().LoadFailure(1), why);
  }
}

TEST_F(FontTest, RefusedTexts) {
  EXPECT_FALSE(D().DrawText(0, 0, "abc", Display::kWhite, 1)) << "unloaded font";
  EXPECT_FALSE(D().DrawText(0, 0, "abc", Display::kWhite, 4)) << "no such font";
  // An empty text is refused, as DrawTextEx does in the layout cases.
  EXPECT_FALSE(D().DrawText(0, 0, std::string_view(), Display::kWhite, 0));
  int32_t endX = -1;
  // 'a' at 396 is clipped at the 400-wide screen, but 'b' would start at 404. That is past the
  // width, so the blit fails, the text ends, and endX is never written.
  EXPECT_FALSE(D().DrawTextEx(396, 0, "abcdef", Display::kWhite, 0, 0, 0, 0, &endX, nullptr))
      << "a glyph that cannot be drawn ends the text";
  EXPECT_EQ(endX, -1);
}

TEST_F(FontTest, AGlyphPastThePictureLeavesTheFontUsable) {
  // 'A' reaches 8 pixels past the right edge of the font picture.
  std::vector<uint8_t> glyphs = testsupport::MakeGlyphFile(95 * 8, 10, 8);
  // Record 33 is 'A'. Setting x1 to 1 + 8/760 makes it 768, and x0 to 94/95 makes it 752, so 'A'
  // is 16 wide and its last 8 columns lie past the 760-pixel picture.
  PutFloat(glyphs, 8 + 33 * 16 + 8, 1.0f + 8.0f / (95 * 8));
  PutFloat(glyphs, 8 + 33 * 16, 94.0f / 95);
  WriteBytes(scratch_.Path() / "data" / "tinyfont.bfd", glyphs);
  ASSERT_TRUE(D().Fonts().LoadFont(0, "tinyfont"));
  ASSERT_TRUE(D().Fonts().IsLoaded(0));
  EXPECT_EQ(D().Fonts().TextWidth(0, "AB"), 24);
  int32_t endX = -1;
  EXPECT_TRUE(D().DrawTextEx(20, 30, "ABC", Display::kWhite, 0, 0, 0, 0, &endX, nullptr));
  // 'A' is 16 wide, and 'B' and 'C' are 8 each.
  EXPECT_EQ(endX, 20 + 16 + 8 + 8);
  int w = 0, h = 0;
  const auto frame = display_->FlipAndCapture(w, h);
  ASSERT_EQ(w, 800);
  // 'A' shows the last cell and nothing past the picture; 'B' follows it.
  EXPECT_EQ(frame[60 * 800 + 2 * (20 + 1)] & 0xffffff, 0xffffffu);
  EXPECT_EQ(frame[60 * 800 + 2 * (20 + 12)] & 0xffffff, 0u);
  EXPECT_EQ(frame[60 * 800 + 2 * (36 + 1)] & 0xffffff, 0xffffffu);
}

// Device (40, 60) is logical (20, 30), the glyph's top left. Logical 28 is just past its 8-pixel
// width.
TEST_F(FontTest, GlyphsShowTheFontPicture) {
  // 'A' is character 33 of the table: an odd cell, drawn in palette colour 2.
  ASSERT_TRUE(D().DrawTextDefault(20, 30, "A", 0));
  // Font 3 has no picture yet: every character draws the error image.
  ASSERT_TRUE(D().DrawText(100, 100, "xy", Display::kWhite, 3));
  int w = 0, h = 0;
  const auto frame = display_->FlipAndCapture(w, h);
  ASSERT_EQ(w, 800);
  EXPECT_EQ(frame[60 * 800 + 40] & 0xffffff, 0xff7fffu);
  EXPECT_EQ(frame[60 * 800 + 56] & 0xffffff, 0u) << "the glyph is 8 logical pixels wide";
  EXPECT_EQ(frame[200 * 800 + 200] & 0xffffff, 0xff0000u);
  EXPECT_EQ(frame[200 * 800 + 212] & 0xffffff, 0xff0000u) << "the second character follows";
}

}  // namespace
