// The world reaches pictures, sounds and the shake only through its services.
#include <gtest/gtest.h>

#include <memory>

#include "recording_world_services.h"
#include "world/headless_world_services.h"
#include "world/level.h"
#include "world_fixture.h"

namespace {

using world_test::RecordingWorldServices;
using world_test::WorldFixture;

// Every test starts from the fixture's full data set and a game already linked to a level, so each
// test only has to install services and load.
class WorldServicesTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    WriteLevel();
    MakeGame();
  }
  // Installing is kept out of SetUp so a test can set fields such as hasSounds first, before
  // anything registers through these services.
  void Install() { scope_ = std::make_unique<ScopedWorldServices>(services_); }

  // Destroyed after TearDown has freed the level and units that registered here.
  RecordingWorldServices services_;
  // Declared after services_, so it is destroyed first and the recording services are uninstalled
  // before they go away.
  std::unique_ptr<ScopedWorldServices> scope_;
};

TEST_F(WorldServicesTest, ALevelLoadRegistersItsPicturesAndPreloadsItsSoundsThroughTheServices) {
  Install();
  ASSERT_TRUE(level_->Load("data\\test.lev")) << level_->LastError();
  for (const char* call : {"AddPicture background tiles.bmp", "AddPicture sprites.bmp sprites.bmp keep",
                           "PreloadSound step.wav", "PreloadSound fire.wav", "PreloadSound welcome.wav",
                           "PreloadSound shotnoammo.wav"}) {
    EXPECT_TRUE(services_.Logged(call)) << call;
  }
  // The countdown sound is preloaded only because test.lev carries a COUNTDOWNDATA line.
  EXPECT_TRUE(services_.Logged("PreloadSound vocdestruction.wav")) << "the level has a countdown";
  // The pictures' real sizes and kept pixels come from the decoded files.
  int32_t width = 0, height = 0;
  // The background tile set is written by the fixture as a 128 x 32 picture, and those numbers
  // must come back from the registered picture.
  ASSERT_TRUE(services_.PictureSize(level_->backgroundPicture, width, height));
  EXPECT_EQ(width, 128);
  EXPECT_EQ(height, 32);
  const ObjectType* hero = units_->Types().Find("hero.uni");
  ASSERT_NE(hero, nullptr);
  PicturePixels pixels;
  ASSERT_TRUE(services_.PicturePixelsOf(hero->picture, pixels));
  EXPECT_EQ(pixels.width, 32);
  EXPECT_EQ(pixels.height, 16);
  // The fixture's BMPs are one grey throughout, so the first kept pixel is that grey with full
  // alpha.
  EXPECT_EQ(pixels.pixels[0], 0xff808080u);
  // The tile set was added without "keep", so its pixels are not held by the services.
  EXPECT_FALSE(services_.PicturePixelsOf(level_->backgroundPicture, pixels)) << "kept only on request";
}

TEST_F(WorldServicesTest, WithoutSoundsNothingIsPreloaded) {
  services_.hasSounds = false;
  Install();
  ASSERT_TRUE(level_->Load("data\\test.lev")) << level_->LastError();
  // rfind with position 0 is a prefix test, so this fails on any logged call that begins with
  // "PreloadSound".
  for (const std::string& call : services_.calls) EXPECT_EQ(call.rfind("PreloadSound", 0), std::string::npos);
}

TEST_F(WorldServicesTest, ASaveCarriesTheLiveShakeAndALoadHandsItBack) {
  Install();
  ASSERT_TRUE(level_->Load("data\\test.lev"));
  // The shake is set on the services only after the level has loaded, so the save is the only way
  // these values can reach the later load.
  services_.shake = ShakeData{900, 40, 3, 6, 1, 25};
  services_.hasShake = true;
  ASSERT_TRUE(level_->Save("saves\\shake.sav", true));
  // Clearing the flag and the log means the SetShake entry and the speed checked below can only
  // come from loading the save.
  services_.hasShake = false;
  services_.calls.clear();
  ASSERT_TRUE(level_->Load("saves\\shake.sav")) << level_->LastError();
  EXPECT_TRUE(services_.Logged("SetShake 900 6"));
  EXPECT_EQ(services_.shake.speed, 25);
}

TEST_F(WorldServicesTest, TheContextsServicesWinOverTheInstalledOnes) {
  Install();
  RecordingWorldServices own;
  own.hasSounds = false;
  LevelContext context = level_->Context();
  // A context's own services take precedence for the level's background picture, while object
  // types still go through the installed ones.
  context.services = &own;
  level_->SetContext(context);
  ASSERT_TRUE(level_->Load("data\\test.lev")) << level_->LastError();
  EXPECT_TRUE(own.Logged("AddPicture background tiles.bmp"));
  EXPECT_FALSE(services_.Logged("AddPicture background tiles.bmp"));
  // Object types register with the installed services.
  EXPECT_TRUE(services_.Logged("AddPicture sprites.bmp sprites.bmp keep"));
  // Destroying the level releases its background into `own`, leaving that registry with no
  // pictures.
  level_.reset();  // its background goes back to the registry it came from
  EXPECT_EQ(own.PictureCount(), 0);
}

// Scopes nest like a stack: each destructor restores whatever was installed before it.
TEST(WorldServices, InstallingIsScopedAndTheHeadlessOnesAreTheDefault) {
  WorldServices& before = GetWorldServices();
  EXPECT_NE(dynamic_cast<HeadlessWorldServices*>(&before), nullptr);
  RecordingWorldServices outer;
  {
    ScopedWorldServices outerScope(outer);
    EXPECT_EQ(&GetWorldServices(), &outer);
    RecordingWorldServices inner;
    {
      ScopedWorldServices innerScope(inner);
      EXPECT_EQ(&GetWorldServices(), &inner);
    }
    EXPECT_EQ(&GetWorldServices(), &outer);
  }
  EXPECT_EQ(&GetWorldServices(), &before);
  int32_t slot = -1;
  // The default headless services fail to add a picture by returning -1, and releasing slot -1
  // leaves the slot at -1.
  EXPECT_EQ(before.AddPicture("missing", "missing.bmp", false), -1);
  before.ReleasePicture(slot);
  EXPECT_EQ(slot, -1);
}

}  // namespace
