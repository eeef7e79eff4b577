// Software surfaces and their presenter (SDL's software renderer under the
// dummy video driver, read back).
#include "platform/surface.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gamma_ramp.h"
#include "platform/platform_test_env.h"
#include "platform/surface_presenter.h"
#include "platform/window.h"

namespace {

using platform::GammaRamp;
using platform::Surface;
using platform::SurfaceFormat;
using platform::SurfaceRect;

// Identity must give, on every channel, the ramp SDL computes for gamma 1.
TEST(GammaRampTest, IdentityIsSdlsRampForGammaOne) {
  GammaRamp::Channel sdl{};
  platform::CalculateIdentityRampWithSdl(sdl);
  const GammaRamp identity = GammaRamp::Identity();
  EXPECT_EQ(identity.red, sdl);
  EXPECT_EQ(identity.green, sdl);
  EXPECT_EQ(identity.blue, sdl);
}

TEST(SurfaceTest, NarrowChannelsWidenToFullBytes) {
  // 5- and 6-bit channels repeat their top bits: full scale stays full scale.
  uint8_t r, g, b;
  Surface::UnmapRgb(SurfaceFormat::kRgb565, 0xffff, r, g, b);
  EXPECT_EQ((std::array{r, g, b}), (std::array<uint8_t, 3>{255, 255, 255}));
  // For 132, 66, 8 in 565: red 132 >> 3 = 16 widens to 16 << 3 | 16 >> 2 = 132; green 66 >> 2 = 16
  // widens to 16 << 2 | 16 >> 4 = 65; blue 8 >> 3 = 1 widens to 8. In 8888 the bytes sit unchanged
  // at bits 16, 8 and 0.
  Surface::UnmapRgb(SurfaceFormat::kRgb565, Surface::MapRgb(SurfaceFormat::kRgb565, 132, 66, 8),
                    r, g, b);
  EXPECT_EQ((std::array{r, g, b}), (std::array<uint8_t, 3>{132, 65, 8}));
  EXPECT_EQ(Surface::MapRgb(SurfaceFormat::kXrgb8888, 1, 2, 3), 0x010203u);
}

// Pitch is 8 pixels of 2 bytes. While a is locked, a second Lock, fills and blits with a on either
// side are refused; after Unlock fills work again, and a blit between formats is refused.
TEST(SurfaceTest, LockedSurfacesRefuseFillsAndBlits) {
  Surface a, b;
  ASSERT_TRUE(a.Create(8, 8, SurfaceFormat::kRgb565));
  ASSERT_TRUE(b.Create(8, 8, SurfaceFormat::kRgb565));
  platform::SurfaceLock lock;
  ASSERT_TRUE(a.Lock(lock));
  EXPECT_EQ(lock.pitch, 16);
  EXPECT_FALSE(a.Lock(lock));
  EXPECT_FALSE(a.Fill(nullptr, 1));
  EXPECT_FALSE(b.Blit(0, 0, a, SurfaceRect{0, 0, 8, 8}, false));
  EXPECT_FALSE(a.Blit(0, 0, b, SurfaceRect{0, 0, 8, 8}, false));
  ASSERT_TRUE(a.Unlock());
  EXPECT_TRUE(a.Fill(nullptr, 1));
  Surface other;
  ASSERT_TRUE(other.Create(8, 8, SurfaceFormat::kXrgb8888));
  EXPECT_FALSE(other.Blit(0, 0, a, SurfaceRect{0, 0, 8, 8}, false)) << "formats differ";
}

TEST(SurfaceTest, BlitsClipToBothSurfaces) {
  Surface source, target;
  ASSERT_TRUE(source.Create(4, 4, SurfaceFormat::kXrgb8888));
  ASSERT_TRUE(target.Create(6, 6, SurfaceFormat::kXrgb8888));
  // Pixel (x, y) holds 0x100 + y * 4 + x so each can be recognised.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) source.SetPixel(x, y, uint32_t(0x100 + y * 4 + x));
  // A rectangle reaching past the source and a place reaching past the target.
  ASSERT_TRUE(target.Blit(4, -1, source, SurfaceRect{-1, 0, 9, 9}, false));
  // Source column -1 would land at x 4: column 0 lands at 5; row 1 at y 0.
  EXPECT_EQ(target.PixelAt(5, 0), 0x104u);
  // Pixel (5, 2) takes source row 3, column 0: 0x100 + 12 = 0x10c. Column 4 would take source
  // column -1, which does not exist, so it stays 0.
  EXPECT_EQ(target.PixelAt(5, 2), 0x10cu);
  EXPECT_EQ(target.PixelAt(4, 0), 0u);
  EXPECT_EQ(target.PixelAt(5, 3), 0u) << "source rows end at 4";
}

// The 80 by 60 window shows a 40 by 30 presenter, so each surface pixel covers two by two output
// pixels. The presenter is destroyed before the window it was made for.
class PresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessDrivers();
    system_ = std::make_unique<platform::SystemScope>();
    ASSERT_TRUE(system_->Ok());
    platform::WindowDesc desc;
    desc.title = "surface test";
    desc.windowClass = "SurfaceTest";
    desc.width = 80;
    desc.height = 60;
    desc.fullscreen = false;
    ASSERT_TRUE(window_.Create(desc));
  }
  void TearDown() override {
    presenter_.Destroy();
    window_.Destroy();
  }

  std::unique_ptr<platform::SystemScope> system_;
  platform::Window window_;
  platform::SurfacePresenter presenter_;
};

TEST_F(PresenterTest, ScalesToTheWindowThroughTheGammaTable) {
  ASSERT_TRUE(presenter_.Create(window_, 40, 30));
  for (SurfaceFormat format : {SurfaceFormat::kRgb565, SurfaceFormat::kXrgb8888}) {
    SCOPED_TRACE(static_cast<int>(format));
    Surface surface;
    ASSERT_TRUE(surface.Create(40, 30, format));
    surface.Fill(nullptr, surface.MapRgb(0, 0, 255));
    surface.SetPixel(3, 2, surface.MapRgb(255, 128, 0));

    presenter_.SetGammaRamp(GammaRamp::Identity());
    platform::SurfacePresenter::Capture shot;
    ASSERT_TRUE(presenter_.Present(surface, SurfaceRect{0, 0, 40, 30}, &shot));
    ASSERT_EQ(shot.width, 80);
    ASSERT_EQ(shot.height, 60);
    // Surface pixel (3, 2) covers output pixels (6..7, 4..5).
    const uint32_t orange = format == SurfaceFormat::kRgb565 ? 0xffff8200u : 0xffff8000u;
    // In 565 green 128 keeps 6 bits, 32, widened to 130 (0x82); in 8888 it stays 0x80. Captured
    // pixels carry alpha 0xff.
    EXPECT_EQ(shot.argb[4 * 80 + 6], orange);
    EXPECT_EQ(shot.argb[5 * 80 + 7], orange);
    EXPECT_EQ(shot.argb[4 * 80 + 8], 0xff0000ffu);

    // A table that halves red and drops blue: out = entry >> 8.
    GammaRamp ramp = GammaRamp::Identity();
    // Red entry i * 128 shifted down by 8 is i / 2, so 255 shows as 0x7f; blue 0x00ff shifted down
    // is 0.
    for (int i = 0; i < 256; ++i) {
      ramp.red[i] = uint16_t(i * 128);
      ramp.blue[i] = 0x00ff;  // below one output step
    }
    presenter_.SetGammaRamp(ramp);
    ASSERT_TRUE(presenter_.Present(surface, SurfaceRect{0, 0, 40, 30}, &shot));
    const uint32_t dimOrange = format == SurfaceFormat::kRgb565 ? 0xff7f8200u : 0xff7f8000u;
    EXPECT_EQ(shot.argb[4 * 80 + 6], dimOrange);
    EXPECT_EQ(shot.argb[4 * 80 + 8], 0xff000000u);
  }
}

// Every output pixel is its surface pixel through the table, doubled, or
// black where the source rectangle leaves the picture short; the table made
// for one ramp must not outlive the next.
TEST_F(PresenterTest, EachOutputPixelIsItsSurfacePixelThroughTheTable) {
  ASSERT_TRUE(presenter_.Create(window_, 40, 30));
  GammaRamp dim = GammaRamp::Identity();
  for (int i = 0; i < 256; ++i) dim.green[i] = uint16_t(i * 100);
  struct Case {
    SurfaceRect source;
    int shownW, shownH;  // the picture's part on the output, from its top left
  };
  // SurfaceRect is left, top, right, bottom: {5, 3, 30, 20} shows 25 by 17 surface pixels as 50 by
  // 34 output pixels; edges past the surface are cut to it, and an empty rectangle leaves the
  // output black.
  const Case cases[] = {
      {{0, 0, 40, 30}, 40, 30}, {{5, 3, 30, 20}, 25, 17}, {{-4, -2, 90, 70}, 40, 30}, {{0, 0, 0, 0}, 0, 0}};
  for (SurfaceFormat format : {SurfaceFormat::kRgb565, SurfaceFormat::kXrgb8888}) {
    Surface surface;
    ASSERT_TRUE(surface.Create(40, 30, format));
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) surface.SetPixel(x, y, surface.MapRgb(uint8_t(x * 6), uint8_t(y * 8), uint8_t(x ^ y)));
    // Presenting under the identity ramp and then dim checks that the table is rebuilt when the
    // ramp changes.
    for (const GammaRamp& ramp : {GammaRamp::Identity(), dim}) {
      presenter_.SetGammaRamp(ramp);
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(format) << " source " << c.source.left << ","
                                        << c.source.top << " green " << ramp.green[255]);
        platform::SurfacePresenter::Capture shot;
        ASSERT_TRUE(presenter_.Present(surface, c.source, &shot));
        ASSERT_EQ(shot.width, 80);
        // At most three failures per case are reported.
        int wrong = 0;
        for (int y = 0; y < 60 && wrong < 3; ++y) {
          for (int x = 0; x < 80 && wrong < 3; ++x) {
            // Each output pixel takes the surface pixel at half its coordinates, offset by the
            // rectangle's start with negatives cut to 0.
            const int sx = x / 2, sy = y / 2;
            const bool shown = sx < c.shownW && sy < c.shownH;
            const uint32_t want =
                0xff000000u | (shown ? platform::SurfacePresenter::ToXrgb(
                                           format,
                                           surface.PixelAt(sx + std::max(c.source.left, 0),
                                                           sy + std::max(c.source.top, 0)),
                                           ramp)
                                     : 0u);
            if (shot.argb[size_t(y) * 80 + x] != want) {
              ++wrong;
              ADD_FAILURE() << "output (" << x << ", " << y << ") is " << std::hex
                            << shot.argb[size_t(y) * 80 + x] << ", wanted " << want;
            }
          }
        }
      }
    }
  }
}

}  // namespace
