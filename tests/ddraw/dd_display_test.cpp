// The software-surface display: modes, fills, keyed and shaken blits, the
// text layer, and one frame presented through the gamma table.
#include "display/ddraw/dd_display.h"

#include <gtest/gtest.h>

#include <climits>
#include <tuple>

#include "core/data_files.h"
#include "core/global.h"
#include "display/ddraw/display_mode.h"
#include "core/byte_order.h"
#include "display/test_support.h"
#include "support/scratch_dir.h"

namespace {

using platform::SurfaceFormat;
using testsupport::Rgb;

TEST(DisplayModeTest, BitDepthAndModeRules) {
  struct Case {
    bool present;
    int32_t value, depth;
  } cases[] = {{false, 0, 16}, {true, 8, 16}, {true, 15, 16}, {true, 16, 16},
               {true, 24, 16}, {true, 32, 32}, {true, 64, 32}, {true, -5, 16}};
  for (const Case& c : cases) EXPECT_EQ(ChooseBitDepth(c.present, c.value), c.depth) << c.value;
  EXPECT_EQ(ScreenModeSize(false).width, 400);
  EXPECT_EQ(ScreenModeSize(true).height, 600);
  const DisplayMode modes[] = {{400, 300, 16, 60}, {400, 300, 16, 75}, {400, 300, 32, 85},
                               {800, 600, 16, 100}};
  EXPECT_EQ(FindDisplayMode(modes, 400, 300, 16), 75);
  EXPECT_EQ(FindDisplayMode(modes, 640, 480, 16), 0);
}

// A display of the 400 x 300 mode without a window, pictures from loose files.
class DdDisplayTest : public ::testing::Test {
 protected:
  void Start(int32_t bitDepth) {
    ASSERT_TRUE(display_.InitSurfaces(400, 300, bitDepth)) << display_.LastError();
    ASSERT_TRUE(display_.Clear(0, 0, 0));
  }
  // Counts the back buffer's pixels of the value; gives their bounding box.
  int Count(uint32_t value, platform::SurfaceRect& box) {
    platform::Surface& back = display_.BackBuffer();
    int n = 0;
    box = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 0; y < back.Height(); ++y) {
      for (int x = 0; x < back.Width(); ++x) {
        if (back.PixelAt(x, y) != value) continue;
        ++n;
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
               std::max(box.bottom, y + 1)};
      }
    }
    return n;
  }
  uint32_t Value(uint8_t r, uint8_t g, uint8_t b) { return display_.BackBuffer().MapRgb(r, g, b); }

  ScratchDir scratch_{"data"};
  ScopedGlobal<DataFiles> files_;
  DdDisplay display_;
};

TEST_F(DdDisplayTest, FillsAreClippedToTheScreen) {
  Start(16);
  struct Case {
    int32_t x, y, w, h;
    platform::SurfaceRect filled;  // empty: nothing
  } cases[] = {
      {-10, 5, 30, 4, {0, 5, 20, 9}},
      {390, 295, 20, 20, {390, 295, 400, 300}},
      {-5, -5, 500, 400, {0, 0, 400, 300}},
      {10, 10, INT_MAX, 1, {10, 10, 400, 11}},
      {-5, -5, 3, 3, {}},
      {400, 0, 10, 10, {}},
      {0, 0, 0, 10, {}},
      {50, 50, -10, 10, {}},
  };
  const uint8_t green[3] = {0, 255, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
    ASSERT_TRUE(display_.Clear(0, 0, 0));
    EXPECT_TRUE(display_.FillRect(c.x, c.y, c.w, c.h, green));
    platform::SurfaceRect box;
    const int n = Count(Value(0, 255, 0), box);
    const platform::SurfaceRect& f = c.filled;
    EXPECT_EQ(n, (f.right - f.left) * (f.bottom - f.top));
    if (n > 0) {
      EXPECT_EQ(box.left, f.left);
      EXPECT_EQ(box.top, f.top);
      EXPECT_EQ(box.right, f.right);
      EXPECT_EQ(box.bottom, f.bottom);
    }
  }
}

TEST_F(DdDisplayTest, MagentaIsTransparentAndIn16BitsSoIsNearMagenta) {
  // Columns: magenta, near-magenta, red, white.
  const std::vector<Rgb> row = {{255, 0, 255}, {250, 2, 250}, {255, 0, 0}, {255, 255, 255}};
  WriteBytes(scratch_.Path() / "data" / "keyed.bmp", testsupport::MakeBmp24(4, 1, row));
  for (int32_t depth : {16, 32}) {
    SCOPED_TRACE(depth);
    Start(depth);
    const int32_t slot = display_.Pictures().Add("keyed", "keyed");
    ASSERT_GE(slot, 0);
    const uint32_t grey = Value(90, 90, 90);
    ASSERT_TRUE(display_.Clear(90, 90, 90));
    ASSERT_TRUE(display_.DrawPicture(10, 10, slot));
    platform::Surface& back = display_.BackBuffer();
    EXPECT_EQ(back.PixelAt(10, 10), grey);
    EXPECT_EQ(back.PixelAt(11, 10), depth == 16 ? grey : Value(250, 2, 250));
    EXPECT_EQ(back.PixelAt(12, 10), Value(255, 0, 0));
    EXPECT_EQ(back.PixelAt(13, 10), Value(255, 255, 255));
    EXPECT_EQ(display_.ColourKeyValue(), depth == 16 ? 0xf81fu : 0x00ff00ffu);
    EXPECT_EQ(display_.Surfaces().IsTransparentAt(display_.Pictures(), slot, 1, 0), depth == 16);
    int32_t released = slot;
    display_.Pictures().Release(released);
  }
}

TEST_F(DdDisplayTest, ShakeMovesEveryBlit) {
  WriteBytes(scratch_.Path() / "data" / "dot.bmp",
            testsupport::MakeBmp24(2, 2, testsupport::Solid(2, 2, {255, 255, 0})));
  Start(32);
  const int32_t slot = display_.Pictures().Add("dot", "dot");
  ASSERT_GE(slot, 0);
  display_.Shake().offset = 4;
  const uint32_t yellow = Value(255, 255, 0);
  platform::SurfaceRect box;

  ASSERT_TRUE(display_.DrawPicture(10, 20, slot, /*tinted=*/false, /*shaken=*/false));
  ASSERT_EQ(Count(yellow, box), 4);
  EXPECT_EQ(box.left, 14) << "the main program's unshaken HUD form shakes here too";
  EXPECT_EQ(box.top, 20);

  display_.Clear(0, 0, 0);
  ASSERT_TRUE(display_.DrawPictureRect(30, 40, PictureRect{1, 0, 2, 2}, slot));
  ASSERT_EQ(Count(yellow, box), 2);
  EXPECT_EQ(box.left, 34);

  // The offset also moves a picture in from the left edge.
  display_.Clear(0, 0, 0);
  display_.Shake().offset = -4;
  ASSERT_TRUE(display_.DrawPicture(3, 0, slot));
  ASSERT_EQ(Count(yellow, box), 2);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 1);
}

TEST_F(DdDisplayTest, TextLayerLandsOnlyItsInk) {
  Start(16);
  ASSERT_TRUE(display_.Clear(0, 0, 255));
  ASSERT_TRUE(display_.LockTextLayer());
  EXPECT_FALSE(display_.LockTextLayer());
  const platform::SurfaceLock& layer = display_.TextLayer();
  ASSERT_NE(layer.pixels, nullptr);
  ASSERT_EQ(layer.bytesPerPixel, 2);
  // A glyph mask writes each byte of a pixel: white ink at (7, 3).
  uint8_t* at = layer.pixels + 3 * layer.pitch + 7 * layer.bytesPerPixel;
  at[0] = at[1] = 0xff;
  display_.FlushTextLayer();
  EXPECT_FALSE(display_.IsTextLayerLocked());
  platform::SurfaceRect box;
  EXPECT_EQ(Count(0xffff, box), 1);
  EXPECT_EQ(box.left, 7);
  EXPECT_EQ(box.top, 3);
  EXPECT_EQ(Count(Value(0, 0, 255), box), 400 * 300 - 1);
}

TEST(DdDisplayWindowTest, FramesShowThroughTheGammaTable) {
  ScratchDir scratch{"data"};
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  platform::SystemScope system;
  ASSERT_TRUE(system.Ok());
  ScopedGlobal<DataFiles> files;
  DdDisplay display;
  EXPECT_FALSE(display.Flip(true)) << "nothing before Init";
  display.SetFullscreenFlag(false);
  ASSERT_TRUE(display.Init("Skarnwar", "skarnwar-dd test", 102, 400, 300, 16, ""))
      << display.LastError();
  EXPECT_EQ(display.GetBytesPerPixel(), 2);
  ASSERT_TRUE(display.Clear(255, 0, 0));

  std::vector<uint32_t> shot;
  int w = 0, h = 0;
  display.CaptureNextFrame();
  ASSERT_TRUE(display.Flip(true));
  ASSERT_TRUE(display.TakeCapture(shot, w, h));
  ASSERT_EQ(w, 800) << "the small mode is shown doubled";
  EXPECT_EQ(shot[size_t(h / 2) * w + w / 2], 0xffff0000u);

  ASSERT_TRUE(display.Fade().Start(100, kFadeToBlack));
  display.UpdateFrame(20);
  display.CaptureNextFrame();
  ASSERT_TRUE(display.Flip(true));
  ASSERT_TRUE(display.TakeCapture(shot, w, h));
  // 65535 - 13107 per 20 ms step = 52428; >> 8 gives 204.
  EXPECT_EQ(shot[0], 0xffcc0000u);
  display.UpdateFrame(0);  // a frame of 0 ms does nothing
  EXPECT_EQ(display.Fade().Remaining(), 80);
}

}  // namespace

namespace {

// The editors' outline: four one-pixel edges, the inside untouched.
TEST(DdDisplayOutlineTest, OutlineFillsOnlyTheEdges) {
  DdDisplay display;
  ASSERT_TRUE(display.InitSurfaces(400, 300, 32));
  ASSERT_TRUE(display.Clear(0, 0, 0));
  ASSERT_TRUE(display.DrawOutline(10, 20, 5, 4, 0xffff0000));
  platform::Surface& back = display.BackBuffer();
  const uint32_t red = back.MapRgb(255, 0, 0), black = back.MapRgb(0, 0, 0);
  for (const auto& [x, y, want] : {std::tuple{10, 20, red}, {14, 23, red}, {12, 20, red}, {10, 22, red},
                                   {12, 21, black}, {13, 22, black}, {15, 20, black}, {9, 20, black}}) {
    EXPECT_EQ(back.PixelAt(x, y), want) << x << "," << y;
  }
}

}  // namespace
