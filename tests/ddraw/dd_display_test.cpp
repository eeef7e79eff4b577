// The software-surface display: modes, fills, keyed and shaken blits, the
// text layer, and one frame presented through the gamma table.
#include "display/ddraw/dd_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <tuple>
#include <vector>

#include "core/data_files.h"
#include "core/global.h"
#include "display/ddraw/display_mode.h"
#include "core/byte_order.h"
#include "display/test_support.h"
#include "support/scratch_dir.h"

namespace {

using platform::SurfaceFormat;
using testsupport::Rgb;

// Each case is whether a depth was given, the value, and the depth expected. Here 32 and 64 give
// 32, and every other value, or no value at all, gives 16. The two mode sizes are then checked:
// false gives the 400-wide mode and true the mode 600 high.
TEST(DisplayModeTest, BitDepthAndModeRules) {
  struct Case {
    bool present;
    int32_t value, depth;
  } cases[] = {{false, 0, 16}, {true, 8, 16}, {true, 15, 16}, {true, 16, 16},
               {true, 24, 16}, {true, 32, 32}, {true, 64, 32}, {true, -5, 16}};
  for (const Case& c : cases) EXPECT_EQ(ChooseBitDepth(c.present, c.value), c.depth) << c.value;
  EXPECT_EQ(ScreenModeSize(false).width, 400);
  EXPECT_EQ(ScreenModeSize(true).height, 600);
}

// A display of the 400 x 300 mode without a window, pictures from loose files.
class DdDisplayTest : public ::testing::Test {
 protected:
  // An ASSERT inside this void helper only returns from the helper, not from the test. Tests go on
  // after a failed Start, so the failure shows up in the later checks too.
  void Start(int32_t bitDepth) {
    ASSERT_TRUE(display_.InitSurfaces(400, 300, bitDepth)) << display_.LastError();
    ASSERT_TRUE(display_.Clear(0, 0, 0));
  }
  // Counts the back buffer's pixels of the value; gives their bounding box.
  int Count(uint32_t value, platform::SurfaceRect& box) {
    // Scans every pixel row by row, so a count costs one full pass over the 400 x 300 buffer.
    platform::Surface& back = display_.BackBuffer();
    int n = 0;
    // The box starts inverted so the first match sets all four sides. If nothing matches it stays
    // inverted, and callers must look at the count first.
    box = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 0; y < back.Height(); ++y) {
      for (int x = 0; x < back.Width(); ++x) {
        if (back.PixelAt(x, y) != value) continue;
        ++n;
        // Right and bottom are exclusive: a single match at (7, 3) gives {7, 3, 8, 4}.
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
               std::max(box.bottom, y + 1)};
      }
    }
    return n;
  }
  // Maps through the back buffer's own format, so one expected value serves both the 16-bit and
  // the 32-bit modes.
  uint32_t Value(uint8_t r, uint8_t g, uint8_t b) { return display_.BackBuffer().MapRgb(r, g, b); }

  // Members are built in declaration order. The scratch directory and the data files exist before
  // display_ is made, and display_ is destroyed first.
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
  // For {-10, 5, 30, 4} the fill spans x -10..20, so 20 columns by 4 rows, 80 pixels, land inside
  // {0, 5, 20, 9}. The INT_MAX width case expects 390 pixels of row 10, though 10 + INT_MAX itself
  // does not fit an int32.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
    // Cleared before each case so the last case's green is not counted again.
    ASSERT_TRUE(display_.Clear(0, 0, 0));
    EXPECT_TRUE(display_.FillRect(c.x, c.y, c.w, c.h, green));
    platform::SurfaceRect box;
    const int n = Count(Value(0, 255, 0), box);
    const platform::SurfaceRect& f = c.filled;
    // The expected count is the area of the expected rectangle, and an empty {} gives 0 x 0 = 0.
    EXPECT_EQ(n, (f.right - f.left) * (f.bottom - f.top));
    // The box is only compared when something was filled, since an empty count leaves it inverted.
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
  // A 4 x 1 picture in the scratch data folder, loaded below by name through Pictures().Add.
  WriteBytes(scratch_.Path() / "data" / "keyed.bmp", testsupport::MakeBmp24(4, 1, row));
  // Start rebuilds the surfaces at each depth, and the picture is added again on top of them.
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
    // At 16 bits the near-magenta column maps to the key and is skipped, leaving the grey. At 32
    // bits it is drawn.
    EXPECT_EQ(back.PixelAt(11, 10), depth == 16 ? grey : Value(250, 2, 250));
    EXPECT_EQ(back.PixelAt(12, 10), Value(255, 0, 0));
    EXPECT_EQ(back.PixelAt(13, 10), Value(255, 255, 255));
    EXPECT_EQ(display_.ColourKeyValue(), depth == 16 ? 0xf81fu : 0x00ff00ffu);
    // Picture-local (1, 0) is the near-magenta column, transparent only at 16 bits.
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
  // A positive offset moves each blit 4 pixels right.
  display_.Shake().offset = 4;
  const uint32_t yellow = Value(255, 255, 0);
  platform::SurfaceRect box;

  // Even with shaken false, the dot lands at x 14 = 10 + 4.
  ASSERT_TRUE(display_.DrawPicture(10, 20, slot, /*tinted=*/false, /*shaken=*/false));
  ASSERT_EQ(Count(yellow, box), 4);
  EXPECT_EQ(box.left, 14) << "the main program's unshaken HUD form shakes here too";
  EXPECT_EQ(box.top, 20);

  display_.Clear(0, 0, 0);
  // This source rectangle yields one column of two pixels, drawn at 30 + 4 = 34.
  ASSERT_TRUE(display_.DrawPictureRect(30, 40, PictureRect{1, 0, 2, 2}, slot));
  ASSERT_EQ(Count(yellow, box), 2);
  EXPECT_EQ(box.left, 34);

  // The offset also moves a picture in from the left edge.
  display_.Clear(0, 0, 0);
  // At x 3 - 4 = -1 the picture's left column is clipped off. Its right column is left at x 0, two
  // pixels.
  display_.Shake().offset = -4;
  ASSERT_TRUE(display_.DrawPicture(3, 0, slot));
  ASSERT_EQ(Count(yellow, box), 2);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 1);
}

TEST_F(DdDisplayTest, TextLayerLandsOnlyItsInk) {
  Start(16);
  ASSERT_TRUE(display_.Clear(0, 0, 255));
  // The first lock succeeds and a second one is refused while the layer is held.
  ASSERT_TRUE(display_.LockTextLayer());
  EXPECT_FALSE(display_.LockTextLayer());
  const platform::SurfaceLock& layer = display_.TextLayer();
  ASSERT_NE(layer.pixels, nullptr);
  ASSERT_EQ(layer.bytesPerPixel, 2);
  // A glyph mask writes each byte of a pixel: white ink at (7, 3).
  uint8_t* at = layer.pixels + 3 * layer.pitch + 7 * layer.bytesPerPixel;
  // Both bytes at 0xff make the 16-bit pixel 0xffff.
  at[0] = at[1] = 0xff;
  // Flushing copies only the written ink onto the back buffer and ends the lock, so everything
  // else keeps the blue from Clear: 119999 pixels.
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
  // The last argument 0 keeps a video driver already set in the environment. The dummy driver lets
  // a window be made with no real screen.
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
  // CaptureNextFrame arms the next Flip, and TakeCapture then hands over what that Flip presented.
  // The calls must come in this order.
  display.CaptureNextFrame();
  ASSERT_TRUE(display.Flip(true));
  ASSERT_TRUE(display.TakeCapture(shot, w, h));
  // The capture is in window pixels, twice the 400-wide mode.
  ASSERT_EQ(w, 800) << "the small mode is shown doubled";
  // The middle of the window shows the pure red the frame was cleared to.
  EXPECT_EQ(shot[size_t(h / 2) * w + w / 2], 0xffff0000u);

  ASSERT_TRUE(display.Fade().Start(100, kFadeToBlack));
  // One 20 ms step of a 100 ms fade, leaving 80 ms.
  display.UpdateFrame(20);
  display.CaptureNextFrame();
  ASSERT_TRUE(display.Flip(true));
  ASSERT_TRUE(display.TakeCapture(shot, w, h));
  // 65535 - 13107 per 20 ms step = 52428; >> 8 gives 204.
  EXPECT_EQ(shot[0], 0xffcc0000u);
  display.UpdateFrame(0);  // a frame of 0 ms does nothing
  EXPECT_EQ(display.Fade().Remaining(), 80);
}

// The display with its window on the dummy driver: the 400 x 300 mode shown
// doubled in an 800 x 600 window, a 2 x 2 yellow picture.
class DdWindowedDisplayTest : public ::testing::Test {
 protected:
  // The 2 x 2 yellow file is written before Init and Add, so the picture can be found by name.
  void Start(int32_t bitDepth) {
    WriteBytes(scratch_.Path() / "data" / "dot.bmp",
               testsupport::MakeBmp24(2, 2, testsupport::Solid(2, 2, {255, 255, 0})));
    ASSERT_TRUE(D().Init("Skarnwar", "skarnwar-dd test", 102, 400, 300, bitDepth, "")) << D().LastError();
    slot_ = D().Pictures().Add("dot", "dot");
    ASSERT_GE(slot_, 0);
  }
  // scope_ is made with init false, so the display is first initialised by Start at the depth each
  // test asks for.
  DdDisplay& D() { return scope_.Get(); }
  // The presented frame at logical pixels, as 0xRRGGBB (empty when nothing was presented).
  std::vector<uint32_t> Shown() {
    int w = 0, h = 0;
    // Presents a frame and returns the window's capture with its size in w and h.
    const std::vector<uint32_t> out = scope_.FlipAndCapture(w, h);
    std::vector<uint32_t> logical;
    // An empty or too-small capture gives an empty frame, so the size checks fail instead of
    // reading past the end.
    if (out.empty() || w < 400 || h < 300) return logical;
    for (int y = 0; y < 300; ++y) {
      for (int x = 0; x < 400; ++x) {
        // The middle of the logical pixel, whatever the window's scale.
        logical.push_back(out[size_t((2 * y + 1) * h / 600) * size_t(w) + size_t((2 * x + 1) * w / 800)] & 0xffffffu);
      }
    }
    return logical;
  }
  // A frame of the picture at (10, 20) over blue.
  std::vector<uint32_t> PictureFrame() {
    EXPECT_TRUE(D().Clear(0, 0, 255));
    EXPECT_TRUE(D().DrawPicture(10, 20, slot_));
    return Shown();
  }
  // Frames are row-major, 400 wide.
  static uint32_t At(const std::vector<uint32_t>& frame, int x, int y) { return frame[size_t(y) * 400 + size_t(x)]; }

  ScratchDir scratch_{"data"};
  testsupport::DisplayScope scope_{false, /*init=*/false};
  // Stays -1 until Start adds the picture.
  int32_t slot_ = -1;
};

// Alt+Enter there and back: the mode, the pictures and the window's size and
// place survive, and each frame still draws (on the dummy driver the full
// screen is the window at the desktop's size).
TEST_F(DdWindowedDisplayTest, FullScreenAndBackKeepsTheModeThePicturesAndTheWindow) {
  Start(16);
  platform::Window& window = D().GetWindow();
  // Moved away from its start-up place so the checks can tell a restored place from a default one.
  window.SetPosition(37, 45);  // moved since start-up
  int width = 0, height = 0, left = 0, top = 0;
  window.GetClientSize(width, height);
  window.GetPosition(left, top);
  // Client width 800 is the 400-wide mode shown doubled.
  ASSERT_EQ(width, 800);
  ASSERT_EQ(left, 37);
  const std::vector<uint32_t> windowed = PictureFrame();
  ASSERT_EQ(windowed.size(), 400u * 300u);
  ASSERT_EQ(At(windowed, 10, 20), 0xffff00u);
  // x 12 is past the 2-wide picture, so it shows the blue of Clear.
  ASSERT_EQ(At(windowed, 12, 20), 0x0000ffu);

  ASSERT_TRUE(D().ToggleFullscreen());
  EXPECT_TRUE(D().IsFullscreen());
  EXPECT_TRUE(window.IsFullscreen());
  EXPECT_EQ(D().GetWidth(), 400);
  EXPECT_EQ(D().GetHeight(), 300);
  EXPECT_EQ(D().GetBytesPerPixel(), 2);
  EXPECT_EQ(D().GetWindowLeft(), left) << "the window's place, kept for the way back";
  EXPECT_EQ(D().GetWindowTop(), top);
  // The whole frame must equal the windowed one, pixel for pixel.
  EXPECT_EQ(PictureFrame(), windowed) << "the picture drawn from its surface made again";

  ASSERT_TRUE(D().ToggleFullscreen());
  EXPECT_FALSE(D().IsFullscreen());
  EXPECT_FALSE(window.IsFullscreen());
  int widthBack = 0, heightBack = 0, leftBack = 0, topBack = 0;
  window.GetClientSize(widthBack, heightBack);
  window.GetPosition(leftBack, topBack);
  EXPECT_EQ(widthBack, width);
  EXPECT_EQ(heightBack, height);
  EXPECT_EQ(leftBack, left);
  EXPECT_EQ(topBack, top);
  EXPECT_EQ(PictureFrame(), windowed);
}

// The back buffer locked for direct writes (the menu's stars): the lock hands
// out its pixels, fills and blits draw nothing until it is unlocked, and the
// next frame shows what was written.
TEST_F(DdWindowedDisplayTest, TheLockedBackBufferGivesItsPixelsDrawsNothingElseAndShowsTheWrites) {
  Start(16);
  for (const int32_t depth : {16, 32}) {
    SCOPED_TRACE(depth);
    // Each depth switches the mode first. back is fetched after that switch, from the mode just
    // set.
    ASSERT_TRUE(D().SetScreenMode(400, 300, depth));
    platform::Surface& back = D().BackBuffer();
    ASSERT_TRUE(D().Clear(0, 0, 255));
    platform::SurfaceLock lock;
    ASSERT_TRUE(D().LockSurface(back, lock));
    ASSERT_NE(lock.pixels, nullptr);
    EXPECT_EQ(lock.width, 400);
    EXPECT_EQ(lock.height, 300);
    ASSERT_EQ(lock.bytesPerPixel, depth / 8);
    // The pitch may exceed the row's bytes, so addresses step by pitch, not by width.
    ASSERT_GE(lock.pitch, 400 * lock.bytesPerPixel);
    // Copies only bytesPerPixel bytes into a zeroed value. memcpy also avoids an unaligned load.
    auto read = [&](int x, int y) {
      uint32_t v = 0;
      std::memcpy(&v, lock.pixels + size_t(y) * size_t(lock.pitch) + size_t(x) * size_t(lock.bytesPerPixel),
                  size_t(lock.bytesPerPixel));
      return v;
    };
    auto write = [&](int x, int y, uint32_t v) {
      std::memcpy(lock.pixels + size_t(y) * size_t(lock.pitch) + size_t(x) * size_t(lock.bytesPerPixel), &v,
                  size_t(lock.bytesPerPixel));
    };
    EXPECT_EQ(read(0, 0), back.MapRgb(0, 0, 255)) << "the lock shows what was drawn";
    EXPECT_EQ(read(399, 299), back.MapRgb(0, 0, 255));
    platform::SurfaceLock second;
    EXPECT_FALSE(D().LockSurface(back, second)) << "one lock at a time";
    // The refused Clear and FillRectRGB still return true, but the read at (0, 0) below shows they
    // drew nothing.
    EXPECT_TRUE(D().Clear(255, 0, 0)) << "a refused fill still gives true";
    EXPECT_TRUE(D().FillRectRGB(0, 0, 50, 50, 255, 0, 0));
    EXPECT_FALSE(D().DrawPicture(0, 0, slot_));
    EXPECT_EQ(read(0, 0), back.MapRgb(0, 0, 255)) << "nothing drawn while locked";
    write(7, 3, back.MapRgb(255, 0, 0));
    write(399, 299, back.MapRgb(0, 255, 0));
    // One unlock succeeds; the second finds nothing locked and fails.
    ASSERT_TRUE(D().UnlockSurface(back));
    EXPECT_FALSE(D().UnlockSurface(back));
    const std::vector<uint32_t> shown = Shown();
    ASSERT_EQ(shown.size(), 400u * 300u);
    EXPECT_EQ(At(shown, 7, 3), 0xff0000u);
    EXPECT_EQ(At(shown, 399, 299), 0x00ff00u);
    EXPECT_EQ(At(shown, 8, 3), 0x0000ffu);
    // All but the two written pixels are still blue, so nothing drawn during the lock reached the
    // frame.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 0x0000ffu), 400 * 300 - 2);
    EXPECT_TRUE(D().DrawPicture(0, 0, slot_)) << "drawing again once unlocked";
  }
}

}  // namespace

namespace {

// The editors' outline: four one-pixel edges, the inside untouched.
TEST(DdDisplayOutlineTest, OutlineFillsOnlyTheEdges) {
  DdDisplay display;
  ASSERT_TRUE(display.InitSurfaces(400, 300, 32));
  ASSERT_TRUE(display.Clear(0, 0, 0));
  // A 5 x 4 outline at (10, 20) covers x 10..14 and y 20..23. The checks take points on each edge,
  // two inside points that must stay black, and x 15 and x 9 just outside.
  ASSERT_TRUE(display.DrawOutline(10, 20, 5, 4, 0xffff0000));
  platform::Surface& back = display.BackBuffer();
  const uint32_t red = back.MapRgb(255, 0, 0), black = back.MapRgb(0, 0, 0);
  for (const auto& [x, y, want] : {std::tuple{10, 20, red}, {14, 23, red}, {12, 20, red}, {10, 22, red},
                                   {12, 21, black}, {13, 22, black}, {15, 20, black}, {9, 20, black}}) {
    EXPECT_EQ(back.PixelAt(x, y), want) << x << "," << y;
  }
}

}  // namespace
