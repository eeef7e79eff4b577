// The display on the real renderer (SDL's software renderer under the dummy
// video driver), checked by reading frames back. What the main program's
// renderer alone does is tested in its build only; the second program's
// back-end has its own tests in ddraw/.
#include "display/display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/variant.h"
#include "display/test_support.h"

namespace {

using testsupport::DisplayScope;
using testsupport::Rgb;

constexpr int kPicW = 10, kPicH = 8;

// Every pixel of the test picture tells its own column and row.
Rgb PicturePixel(int x, int y) { return {uint8_t(20 * x + 10), uint8_t(20 * y + 10), 200}; }

std::vector<Rgb> GradientPicture() {
  std::vector<Rgb> p;
  for (int y = 0; y < kPicH; ++y)
    for (int x = 0; x < kPicW; ++x) p.push_back(PicturePixel(x, y));
  return p;
}

// Used by the main program's tests only.
[[maybe_unused]] uint8_t Channel(uint32_t argb, int shift) { return uint8_t(argb >> shift); }

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(scratch_.Path() / "data" / "pic.bmp",
              testsupport::MakeBmp24(kPicW, kPicH, GradientPicture()));
  }
  void Start(bool supersize = false) {
    display_ = std::make_unique<DisplayScope>(supersize);
    ASSERT_TRUE(display_->Ok()) << display_->Get().LastError();
    Display& d = display_->Get();
    d.Fade().Start(0, kFadeToNormal);  // no overlay
    slot_ = d.Pictures().Add("pic", "pic");
    ASSERT_EQ(slot_, 0);
    d.Flip(false);  // the first scene begins here
  }
  Display& D() { return display_->Get(); }

  ScratchDir scratch_{"data"};
  std::unique_ptr<DisplayScope> display_;
  int32_t slot_ = -1;
};

TEST_F(DisplayTest, NothingWorksBeforeInit) {
  DisplayScope scope(false, /*init=*/false);
  Display& d = scope.Get();
  EXPECT_FALSE(d.IsInitialised());
  EXPECT_FALSE(d.Flip(true));
  EXPECT_FALSE(d.DrawPicture(0, 0, 0, true, false));
  EXPECT_FALSE(d.BlitClipped(0, 0, 0, 0, 1, 1, 0, true, false));
  EXPECT_FALSE(d.DrawText(0, 0, "abc", Display::kWhite, 0));
  // The main program's Clear draws nothing at any time; the second's fills refuse.
  EXPECT_EQ(d.Clear(0, 0, 0), !kSoftwareSurfaceDisplay);
}

#if !SKARNWAR_DD

struct BlitCase {
  const char* name;
  int x, y;
  int shakeOffset;
  bool useSlot;  // false: slot -1
  bool tinted, shaken;
  uint32_t tint;
  bool result;
  // Where the picture lands (logical), and which picture pixel is its top left.
  bool drawn;
  int dx, dy, w, h, srcX, srcY;
  uint32_t modulation;  // the colour the picture is modulated by (alpha included)
};

const BlitCase kBlitCases[] = {
    {"plain", 10, 20, 0, true, true, false, 0xffffffff, true, true, 10, 20, 10, 8, 0, 0, 0xffffffff},
    {"negative x keeps the right columns", -4, 0, 0, true, true, false, 0xffffffff, true, true, 0, 0, 6, 8, 4, 0, 0xffffffff},
    {"whole picture left of the screen", -10, 0, 0, true, true, false, 0xffffffff, false, false, 0, 0, 0, 0, 0, 0, 0},
    {"negative y keeps the bottom rows", 0, -3, 0, true, true, false, 0xffffffff, true, true, 0, 0, 10, 5, 0, 3, 0xffffffff},
    {"y equal to the height draws nothing", 0, 300, 0, true, true, false, 0xffffffff, true, false, 0, 0, 0, 0, 0, 0, 0},
    {"y one below the height fails", 0, 301, 0, true, true, false, 0xffffffff, false, false, 0, 0, 0, 0, 0, 0, 0},
    {"x equal to the width draws nothing", 400, 0, 0, true, true, false, 0xffffffff, true, false, 0, 0, 0, 0, 0, 0, 0},
    {"x one right of the width fails", 401, 0, 0, true, true, false, 0xffffffff, false, false, 0, 0, 0, 0, 0, 0, 0},
    {"right edge clipped", 395, 296, 0, true, true, false, 0xffffffff, true, true, 395, 296, 5, 4, 0, 0, 0xffffffff},
    {"shaken picture moves by the offset", 0, 0, 5, true, true, true, 0xffffffff, true, true, 5, 0, 10, 8, 0, 0, 0xffffffff},
    {"unshaken picture ignores the offset", 0, 0, 5, true, true, false, 0xffffffff, true, true, 0, 0, 10, 8, 0, 0, 0xffffffff},
    {"slot -1", 0, 0, 0, false, true, false, 0xffffffff, false, false, 0, 0, 0, 0, 0, 0, 0},
    {"tint darkens tinted pictures", 0, 0, 0, true, true, false, 0xff808040, true, true, 0, 0, 10, 8, 0, 0, 0xff808040},
    {"untinted: alpha 208, fade ignored", 0, 0, 0, true, false, false, 0xff000000, true, true, 0, 0, 10, 8, 0, 0, 0xd0ffffff},
    {"untinted and shaken: alpha 128", 0, 0, 0, true, false, true, 0xff000000, true, true, 0, 0, 10, 8, 0, 0, 0x80ffffff},
};

TEST_F(DisplayTest, BlitClippedCases) {
  Start();
  for (const BlitCase& c : kBlitCases) {
    SCOPED_TRACE(c.name);
    D().Shake().offset = c.shakeOffset;
    D().Fade().tint = c.tint;
    EXPECT_EQ(D().BlitClipped(c.x, c.y, 0, 0, kPicW, kPicH, c.useSlot ? slot_ : -1, c.tinted,
                              c.shaken),
              c.result);
    int w = 0, h = 0;
    const std::vector<uint32_t> frame = display_->FlipAndCapture(w, h);
    ASSERT_EQ(w, 800);
    ASSERT_EQ(h, 600);
    int mismatches = 0;
    for (int py = 0; py < h && mismatches < 5; ++py) {
      for (int px = 0; px < w && mismatches < 5; ++px) {
        const int lx = px / 2, ly = py / 2;  // each logical pixel is 2 x 2 device pixels
        Rgb want{0, 0, 0};
        if (c.drawn && lx >= c.dx && lx < c.dx + c.w && ly >= c.dy && ly < c.dy + c.h) {
          const Rgb p = PicturePixel(c.srcX + lx - c.dx, c.srcY + ly - c.dy);
          const int a = Channel(c.modulation, 24);
          want = {uint8_t(p.r * Channel(c.modulation, 16) / 255 * a / 255),
                  uint8_t(p.g * Channel(c.modulation, 8) / 255 * a / 255),
                  uint8_t(p.b * Channel(c.modulation, 0) / 255 * a / 255)};
        }
        const uint32_t got = frame[size_t(py) * w + px];
        if (std::abs(Channel(got, 16) - want.r) > 2 || std::abs(Channel(got, 8) - want.g) > 2 ||
            std::abs(Channel(got, 0) - want.b) > 2) {
          ADD_FAILURE() << "device pixel (" << px << ", " << py << ") is " << std::hex << got
                        << std::dec << ", wanted " << int(want.r) << "," << int(want.g) << ","
                        << int(want.b);
          ++mismatches;
        }
      }
    }
  }
}

TEST_F(DisplayTest, SupersizeDrawsOneToOne) {
  Start(/*supersize=*/true);
  EXPECT_EQ(D().GetWidth(), 800);
  EXPECT_EQ(D().GetHeight(), 600);
  ASSERT_TRUE(D().DrawPicture(10, 20, slot_, true, false));
  int w = 0, h = 0;
  const auto frame = display_->FlipAndCapture(w, h);
  ASSERT_EQ(w, 800);
  const Rgb last = PicturePixel(kPicW - 1, kPicH - 1);
  EXPECT_EQ(frame[20 * 800 + 10] & 0xffffff, 0x0a0ac8u);
  EXPECT_EQ(frame[27 * 800 + 19] & 0xffffff, uint32_t(last.r << 16 | last.g << 8 | last.b));
  EXPECT_EQ(frame[28 * 800 + 20] & 0xffffff, 0u);
}

TEST_F(DisplayTest, LogicalScreenIsHalfTheOutput) {
  Start();
  EXPECT_EQ(D().GetWidth(), 400);
  EXPECT_EQ(D().GetHeight(), 300);
  EXPECT_EQ(D().GetBytesPerPixel(), 4);
}

TEST_F(DisplayTest, MagentaIsTransparentAndNearMagentaIsNot) {
  WriteBytes(scratch_.Path() / "data" / "key.bmp",
            testsupport::MakeBmp24(2, 1, {{255, 0, 255}, {255, 1, 255}}));
  Start();
  const int32_t key = D().Pictures().Add("key", "key");
  ASSERT_GE(key, 0);
  ASSERT_TRUE(D().DrawPicture(0, 0, slot_, true, false));  // the gradient under it
  ASSERT_TRUE(D().DrawPicture(0, 0, key, true, false));
  int w = 0, h = 0;
  const auto frame = display_->FlipAndCapture(w, h);
  EXPECT_EQ(frame[0] & 0xffffff, 0x0a0ac8u) << "the picture below shows through";
  EXPECT_EQ(frame[2] & 0xffffff, 0xff01ffu);
}

TEST_F(DisplayTest, OverlayCoversTheWholeFrame) {
  Start();
  struct Case {
    const char* name;
    uint32_t overlay;
    int expected;  // grey level of a black pixel under it
  } cases[] = {{"no overlay at alpha 0", 0x00ffffff, 0}, {"half white", 0x80ffffff, 128},
               {"opaque white", 0xffffffff, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D().Fade().overlay = c.overlay;
    int w = 0, h = 0;
    const auto frame = display_->FlipAndCapture(w, h);
    ASSERT_FALSE(frame.empty());
    for (size_t i : {size_t{0}, frame.size() / 2, frame.size() - 1}) {
      EXPECT_NEAR(Channel(frame[i], 16), c.expected, 2);
      EXPECT_NEAR(Channel(frame[i], 0), c.expected, 2);
    }
  }
}

TEST_F(DisplayTest, FillsAndClearDrawNothing) {
  Start();
  ASSERT_TRUE(D().DrawPicture(0, 0, slot_, true, false));
  const uint8_t red[3] = {255, 0, 0};
  EXPECT_TRUE(D().Clear(255, 255, 255));
  EXPECT_TRUE(D().FillRect(0, 0, 50, 50, red));
  EXPECT_TRUE(D().FillRectRGB(0, 0, 50, 50, 255, 0, 0));
  EXPECT_TRUE(D().FillRectUnclipped(nullptr, red));
  int w = 0, h = 0;
  const auto frame = display_->FlipAndCapture(w, h);
  EXPECT_EQ(frame[0] & 0xffffff, 0x0a0ac8u);
  EXPECT_EQ(frame[40 * 800 + 40] & 0xffffff, 0u);
}

TEST_F(DisplayTest, PicturesSurviveFullscreenToggleAndDeviceReset) {
  Start();
  ASSERT_TRUE(D().ToggleFullscreen());
  EXPECT_TRUE(D().IsFullscreen());
  ASSERT_TRUE(D().ToggleFullscreen());
  EXPECT_FALSE(D().IsFullscreen());
  D().HandleRenderReset(true);
  D().Flip(false);
  EXPECT_TRUE(D().Pictures().Get(slot_)->HasTexture());
  ASSERT_TRUE(D().DrawPicture(0, 0, slot_, true, false));
  int w = 0, h = 0;
  const auto frame = display_->FlipAndCapture(w, h);
  ASSERT_FALSE(frame.empty());  // the window may keep the desktop's size
  EXPECT_EQ(frame[0] & 0xffffff, 0x0a0ac8u);
}

TEST_F(DisplayTest, APictureWithoutItsTextureHasNoSizeWhileTheDeviceRuns) {
  Start();
  int32_t w = 0, h = 0;
  ASSERT_TRUE(D().Pictures().GetSize(slot_, w, h));
  EXPECT_EQ(w, kPicW);
  D().Pictures().ReleaseTextures();
  EXPECT_FALSE(D().Pictures().GetSize(slot_, w, h));
  ASSERT_TRUE(D().Pictures().RecreateTextures());
  EXPECT_TRUE(D().Pictures().GetSize(slot_, w, h));
  // With the device gone the size comes from the pixels again.
  ASSERT_TRUE(D().Shutdown());
  h = 0;
  EXPECT_TRUE(D().Pictures().GetSize(slot_, w, h));
  EXPECT_EQ(h, kPicH);
}

TEST_F(DisplayTest, PointsAreDarkenedByTheFrameTint) {
  Start();
  D().Fade().tint = 0xff804020;
  D().Flip(false);  // the frame's tint is taken when a frame is presented
  D().PutPixel(5, 6, 0x80ffff10);
  int w = 0, h = 0;
  const auto frame = display_->FlipAndCapture(w, h);
  ASSERT_EQ(w, 800);
  // Each byte lowered to the tint's, alpha kept: half of (0x80, 0x40, 0x10) over black.
  const uint32_t p = frame[12 * 800 + 10];
  EXPECT_NEAR(Channel(p, 16), 0x40, 2);
  EXPECT_NEAR(Channel(p, 8), 0x20, 2);
  EXPECT_NEAR(Channel(p, 0), 0x08, 2);
  EXPECT_EQ(frame[12 * 800 + 11] & 0xffffff, 0u) << "a point is one device pixel";
}

TEST_F(DisplayTest, DrawingBeforeTheFirstFlipShowsNothing) {
  display_ = std::make_unique<DisplayScope>();
  ASSERT_TRUE(display_->Ok());
  const int32_t slot = D().Pictures().Add("pic", "pic");
  EXPECT_FALSE(D().DrawPicture(0, 0, slot, true, false));
}

TEST_F(DisplayTest, SoftwareRendererIsNotVsyncPaced) {
  Start();
  EXPECT_FALSE(D().IsVsyncPaced());
}

TEST(DisplayFrameRate, CountsFramesPerSecond) {
  ScratchDir scratch{"data"};
  DisplayScope live;
  ASSERT_TRUE(live.Ok());
  Display& l = live.Get();
  for (int i = 0; i < 3; ++i) l.Flip(false);
  l.CountFrameTime(600);
  EXPECT_EQ(l.GetFrameRate(), 0);
  l.CountFrameTime(0);  // a frame of no time counts nothing
  l.CountFrameTime(500);
  EXPECT_EQ(l.GetFrameRate(), 3);
  EXPECT_EQ(l.GetFramesThisPeriod(), 0);
  l.Flip(false);
  l.CountFrameTime(2500);  // far past the period: the rest is dropped
  EXPECT_EQ(l.GetFrameRate(), 1);
  l.CountFrameTime(999);
  EXPECT_EQ(l.GetFrameRate(), 1);
}

#endif  // !SKARNWAR_DD

TEST(DisplayInit, RefusesAnOverlongTitleWithTheWindowError) {
  ScratchDir scratch{"data"};
  DisplayScope scope(false, /*init=*/false);
  Display& d = scope.Get();
  d.SetFullscreenFlag(false);
  EXPECT_FALSE(d.Init("Skarnwar", std::string(64, 't'), 101, 800, 600, 16, "", false));
  EXPECT_EQ(d.LastError(), "failed to create window");
}

// The icon is picture "data\icon101.bmp" as the window gets it: top row
// first, opaque, the magenta key colour transparent; without the picture the
// window has no icon and start-up goes on.
TEST(DisplayInit, LoadsTheIconPictureWhenPresent) {
  {
    ScratchDir scratch{"data"};
    std::vector<Rgb> pixels = testsupport::Solid(3, 2, {0, 128, 255});
    pixels[0] = {10, 20, 30};    // top left
    pixels[5] = {255, 0, 255};   // bottom right: the key colour
    pixels[3] = {255, 0, 254};   // close to the key is not the key
    WriteBytes(scratch.Path() / "data" / "icon101.bmp", testsupport::MakeBmp24(3, 2, pixels));
    DisplayScope scope;
    ASSERT_TRUE(scope.Ok());
    const platform::Window& window = scope.Get().GetWindow();
    EXPECT_EQ(window.IconWidth(), 3);
    const std::vector<uint32_t> expected = {0xFF0A141Eu, 0xFF0080FFu, 0xFF0080FFu,
                                            0xFFFF00FEu, 0xFF0080FFu, 0x00FF00FFu};
    EXPECT_EQ(window.IconPixels(), expected);
  }
  ScratchDir scratch{"data"};
  DisplayScope scope;
  ASSERT_TRUE(scope.Ok());
  EXPECT_TRUE(scope.Get().GetWindow().IconPixels().empty());
}

#if !SKARNWAR_DD
// The doubled screen drawn at its own size and stretched once must show the
// same pixels as every picture stretched on the output: blending, tints,
// translucency, the fade's veil, the map layers' picture copied unblended,
// and single device pixels (which end the small frame part way).
TEST_F(DisplayTest, SmallFrameShowsWhatTheOutputShows) {
  struct Case {
    const char* name;
    bool smallToTheEnd;  // no draw leaves the small frame
    void (*draw)(Display& d, int32_t slot);
  };
  const Case cases[] = {
      {"tinted, untinted and shaken pictures overlapping", true,
       [](Display& d, int32_t slot) {
         d.Fade().tint = 0xffc08040;
         d.Shake().offset = 3;
         d.DrawPicture(5, 5, slot, true, false);
         d.DrawPicture(9, 7, slot, false, false);
         d.DrawPicture(11, 3, slot, false, true);
         d.DrawPictureRect(2, 290, PictureRect{2, 1, 9, 8}, slot, true);  // clipped at the bottom
         d.DrawPicture(-4, -3, slot, true, true);                       // clipped top left
       }},
      {"a half veil over pictures and solid rectangles", true,
       [](Display& d, int32_t slot) {
         d.Fade().overlay = 0x80ffffff;
         d.DrawPicture(0, 0, slot, true, false);
         d.DrawSolidRect(20, 20, 7, 5, 0x80ff0000);
         d.DrawOutline(30, 18, 9, 9, 0xff00ff00);
       }},
      {"the map layers' picture under a translucent one", true,
       [](Display& d, int32_t slot) {
         const uint64_t stamp = d.CreateLayerPicture(64, 48);
         ASSERT_NE(stamp, 0u);
         ASSERT_TRUE(d.BeginLayerDrawing(stamp));
         d.DrawIntoLayerPicture(3, 4, PictureRect{0, 0, kPicW, kPicH}, slot);
         d.DrawIntoLayerPicture(40, 30, PictureRect{1, 1, 6, 7}, slot);
         d.EndLayerDrawing();
         d.Fade().tint = 0xffe0e0e0;
         ASSERT_TRUE(d.DrawLayerPicture(7, 9, PictureRect{0, 0, 64, 48}));
         d.DrawPicture(10, 12, slot, false, false);
       }},
      {"points between pictures", false,
       [](Display& d, int32_t slot) {
         d.DrawPicture(0, 0, slot, true, false);
         d.PutPixel(3, 3, 0xff20ff20);
         d.PutPixel(200, 150, 0x80ffffff);
         d.DrawPicture(2, 2, slot, false, false);  // over the first point
       }},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> frames[2];
    for (int scale : {2, 1}) {
      D().Device().SetFrameScale(scale);
      D().Fade().tint = Display::kWhite;
      D().Fade().overlay = 0;
      D().Shake().offset = 0;
      D().Flip(false);  // a scene begun at this scale
      ASSERT_EQ(D().Device().DrawingScaledFrame(), scale == 2);
      c.draw(D(), slot_);
      if (scale == 2) {
        EXPECT_EQ(D().Device().DrawingScaledFrame(), c.smallToTheEnd);
      }
      int w = 0, h = 0;
      frames[scale - 1] = display_->FlipAndCapture(w, h);
      ASSERT_EQ(w * h, 800 * 600);
    }
    size_t differing = 0;
    for (size_t i = 0; i < frames[0].size(); ++i) differing += frames[0][i] != frames[1][i];
    EXPECT_EQ(differing, 0u);
  }
}

// A frame to look at: a picture, text in two fonts and a half-done fade, written
// to the build folder as display_frame.ppm.
TEST(DisplayScreenshot, PictureTextAndHalfFade) {
  ScratchDir scratch{"data"};
  std::vector<Rgb> sky;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) sky.push_back({uint8_t(x + 60), uint8_t(y * 2), uint8_t(255 - y)});
  WriteBytes(scratch.Path() / "data" / "sky.bmp", testsupport::MakeBmp24(160, 120, sky));
  testsupport::WriteShapedFont(scratch.Path() / "data", "tinyfont", 4, 6, {255, 255, 0});
  testsupport::WriteShapedFont(scratch.Path() / "data", "skarnfont", 12, 18, {0, 255, 255});
  DisplayScope scope;
  ASSERT_TRUE(scope.Ok());
  Display& d = scope.Get();
  PictureList& pictures = d.Pictures();
  const int32_t sky0 = pictures.Add("sky", "sky");
  d.Fonts().SetPicture(0, pictures.Add("tinyfont", "tinyfont.bmp"));
  d.Fonts().SetPicture(3, pictures.Add("skarnfont", "skarnfont.bmp"));
  ASSERT_GT(d.Fonts().GetPicture(0), 0);
  ASSERT_GT(d.Fonts().GetPicture(3), 0);
  d.Fade().tint = 0xff000000;  // from black with a white veil, back to normal
  d.Fade().overlay = 0xffffffff;
  d.StartFade(1000, kFadeToNormal);
  for (int i = 0; i < 25; ++i) d.Fade().Update(20);  // half way back from white
  d.Flip(false);
  ASSERT_TRUE(d.DrawPicture(120, 90, sky0, true, false));
  ASSERT_TRUE(d.DrawText(10, 10, "SKARNWAR", Display::kWhite, 3));
  ASSERT_TRUE(d.DrawText(10, 40, "tiny font: 0123456789", Display::kWhite, 0));
  int w = 0, h = 0;
  const auto frame = scope.FlipAndCapture(w, h);
  ASSERT_EQ(w, 800);
  const std::string path = std::string(SKARNWAR_BINARY_DIR) + "/display_frame.ppm";
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << w << " " << h << "\n255\n";
  for (uint32_t p : frame) {
    const char rgb[3] = {char(p >> 16), char(p >> 8), char(p)};
    out.write(rgb, 3);
  }
  ASSERT_TRUE(out.good());
  // Half-faded white over black: every pixel is light, none is pure white.
  EXPECT_GT(Channel(frame[0], 16), 64);
  EXPECT_LT(Channel(frame[0], 16), 250);
}

#endif  // !SKARNWAR_DD

}  // namespace
