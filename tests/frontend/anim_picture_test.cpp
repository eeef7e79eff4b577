// Animated pictures: the ".aff" records, refused files and the frame timer.
#include "frontend/anim_picture.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "display/display.h"
#include "display/test_support.h"

namespace {


class AnimPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A 16 x 8 sheet, loaded headless: sizes come from the decoded pixels.
    WriteBytes(scratch_.Path() / "data" / "sheet.bmp",
              testsupport::MakeBmp24(16, 8, testsupport::Solid(16, 8, {1, 2, 3})));
    // Slot 0 is the error image, as at start-up; an animation on slot 0 never counts as loaded.
    WriteBytes(scratch_.Path() / "data" / "errorimage.bmp",
              testsupport::MakeBmp24(2, 2, testsupport::Solid(2, 2, {255, 0, 0})));
    ASSERT_EQ(Pictures().Add("errorImage", "errorimage.bmp"), 0);
  }
  PictureList& Pictures() { return display_->Pictures(); }

  ScratchDir scratch_{"data"};
  ScopedGlobal<DataFiles> files_;
  ScopedGlobal<Display> display_;
};

TEST_F(AnimPictureTest, LoadsTilesFramesAndThePicture) {
  const std::string text =
      "ANIMATION numtiles=2 numframes=3 time=100 file=sheet\r\n"
      "TILE tile=0 x=0 y=0 w=8 h=8\r\n"
      "TILE tile=1\r\n"
      "FRAME tile=1\r\nFRAME tile=0\r\nFRAME tile=1\r\n"
      "OTHER skipped=1\r\n";
  WriteBytes(scratch_.Path() / "data" / "walker.aff", std::vector<uint8_t>(text.begin(), text.end()));
  AnimPicture anim;
  ASSERT_TRUE(anim.Load("walker.aff"));
  EXPECT_TRUE(anim.IsLoaded());
  EXPECT_EQ(anim.TileCount(), 2);
  EXPECT_EQ(anim.FrameCount(), 3);
  EXPECT_EQ(anim.FrameTime(), 100);
  EXPECT_EQ(anim.Frames(), (std::vector<int32_t>{1, 0, 1}));
  EXPECT_EQ(anim.Tiles()[0].right, 8);
  // A TILE without w and h takes the whole picture.
  EXPECT_EQ(anim.Tiles()[1].right, 16);
  EXPECT_EQ(anim.Tiles()[1].bottom, 8);
  const Picture* picture = Pictures().Get(anim.PictureSlot());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Name(), "sheet");
  EXPECT_TRUE(picture->KeepPixels());
  PictureRect rect;
  ASSERT_TRUE(anim.GetCurrentRect(rect));
  EXPECT_EQ(rect.right, 16);

  anim.Release();
  EXPECT_FALSE(anim.IsLoaded());
  EXPECT_EQ(anim.PictureSlot(), -1);
  EXPECT_EQ(Pictures().Count(), 1) << "the picture reference is given back";
}

TEST_F(AnimPictureTest, RefusedFilesSayWhyAndKeepWhatTheyRead) {
  const std::string head = "ANIMATION numtiles=2 numframes=2 time=50 file=sheet\r\n";
  struct Case {
    const char* name;
    std::string text;
    bool keepsAnimation;  // the ANIMATION record (and its picture) was read before the failure
  } cases[] = {
      {"a frame too many", "ANIMATION numtiles=1 numframes=4 time=5 file=sheet\r\n"
                           "FRAME tile=0\r\nFRAME tile=0\r\nFRAME tile=0\r\nFRAME tile=0\r\nFRAME tile=0\r\n", true},
      {"a second ANIMATION", head + head, true},
      {"FRAME before ANIMATION", "FRAME tile=0\r\n" + head, false},
      {"TILE before ANIMATION", "TILE tile=0\r\n" + head, false},
      {"tile index past the count", head + "TILE tile=2\r\n", true},
      {"negative tile index", head + "TILE tile=-1\r\n", true},
      {"frame without its tile", head + "FRAME\r\n", true},
      {"no tiles", "ANIMATION numtiles=0 numframes=2 time=50\r\n", false},
      {"no frames", "ANIMATION numtiles=2 numframes=0 time=50\r\n", false},
      {"negative count", "ANIMATION numtiles=-3 numframes=2 time=50\r\n", false},
      {"absurd count", "ANIMATION numtiles=2000000000 numframes=2 time=50\r\n", false},
      {"no time", "ANIMATION numtiles=2 numframes=2\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnimPicture anim;
    EXPECT_FALSE(anim.LoadFromText(c.text));
    EXPECT_FALSE(anim.LastError().empty());
    EXPECT_EQ(anim.IsLoaded(), c.keepsAnimation);
    EXPECT_EQ(anim.PictureSlot() > 0, c.keepsAnimation);
    EXPECT_EQ(Pictures().Count(), c.keepsAnimation ? 2 : 1);
    anim.Release();
    EXPECT_EQ(Pictures().Count(), 1) << "Release gives the picture back";
  }
  AnimPicture missing;
  EXPECT_FALSE(missing.LoadFromText("ANIMATION numtiles=2 numframes=2 time=50 file=nothere\r\n"));
  EXPECT_NE(missing.LastError().find("nothere"), std::string::npos) << missing.LastError();
  EXPECT_FALSE(missing.Load("nothere.aff"));
  EXPECT_NE(missing.LastError().find("nothere.aff"), std::string::npos) << missing.LastError();
}

// Frames should name a tile and tiles should lie in the picture; a file that
// does not is still loaded, and a frame that names no tile draws nothing.
TEST_F(AnimPictureTest, FramesAndTilesOutOfRangeAreKept) {
  AnimPicture anim;
  ASSERT_TRUE(anim.LoadFromText("ANIMATION numtiles=2 numframes=3 time=50 file=sheet\r\n"
                                "TILE tile=0 x=10 w=8\r\nTILE tile=1 w=-1\r\n"
                                "FRAME tile=0\r\nFRAME tile=2\r\nFRAME tile=-7\r\n"))
      << anim.LastError();
  EXPECT_TRUE(anim.IsLoaded());
  EXPECT_EQ(anim.Tiles()[0].right, 18) << "kept as given: blits clip to the picture";
  EXPECT_EQ(anim.Tiles()[1].right, -1);
  PictureRect rect;
  EXPECT_TRUE(anim.GetCurrentRect(rect));
  for (int32_t frame : {1, 2}) {
    ASSERT_TRUE(anim.SetCurrentFrame(frame));
    EXPECT_FALSE(anim.GetCurrentRect(rect)) << "frame " << frame << " names no tile";
  }
  ASSERT_TRUE(anim.LoadFromText("ANIMATION numtiles=1 numframes=1 time=5\r\nTILE tile=0 x=2147483000 w=2000\r\n"));
  EXPECT_EQ(anim.Tiles()[0].right, INT32_MAX) << "the sum stays inside 32 bits";
}

TEST_F(AnimPictureTest, WithoutAPictureItLoadsAndDrawsNothing) {
  AnimPicture anim;
  ASSERT_TRUE(anim.LoadFromText("ANIMATION numtiles=1 numframes=2 time=10\r\nTILE tile=0\r\n"));
  EXPECT_TRUE(anim.IsLoaded());
  EXPECT_EQ(anim.PictureSlot(), -1);
  EXPECT_EQ(anim.Tiles()[0].right, 0);
  EXPECT_TRUE(anim.Tick(5));
}

TEST_F(AnimPictureTest, OneFrameAtMostPerTick) {
  AnimPicture anim;
  ASSERT_TRUE(anim.LoadFromText("ANIMATION numtiles=1 numframes=3 time=100\r\n"));
  // The timer starts at 0: the first tick with time advances at once.
  ASSERT_TRUE(anim.Tick(1));
  EXPECT_EQ(anim.CurrentFrame(), 1);
  EXPECT_EQ(anim.FrameTimer(), 100);
  anim.Tick(60);
  anim.Tick(40);  // exactly 0: not below it yet
  EXPECT_EQ(anim.CurrentFrame(), 1);
  anim.Tick(1);
  EXPECT_EQ(anim.CurrentFrame(), 2);
  anim.Tick(100000);  // however long, one frame
  EXPECT_EQ(anim.CurrentFrame(), 0);
  EXPECT_FALSE(anim.SetCurrentFrame(3));
  EXPECT_TRUE(anim.SetCurrentFrame(2));
}

// A frame time of 0 or below (a loose file's time=-2147483648) moves on a
// frame every tick, however long it runs; the timer never wraps round.
TEST_F(AnimPictureTest, AFrameTimeOfZeroOrBelowMovesOnEveryTick) {
  for (const char* time : {"0", "-1", "-2147483000", "-2147483648"}) {
    SCOPED_TRACE(time);
    AnimPicture anim;
    ASSERT_TRUE(anim.LoadFromText(std::string("ANIMATION numtiles=1 numframes=3 time=") + time + "\r\n"));
    for (int32_t tick = 1; tick <= 300; ++tick) {
      ASSERT_TRUE(anim.Tick(16));
      ASSERT_EQ(anim.CurrentFrame(), tick % 3) << "tick " << tick;
      ASSERT_LE(anim.FrameTimer(), 0);
    }
  }
}

TEST_F(AnimPictureTest, NamesAndFiles) {
  AnimPicture anim;
  EXPECT_FALSE(anim.Load(""));
  EXPECT_FALSE(anim.Load("nothere.aff"));
  // "data\" and the name must fit 63 characters.
  const std::string longName = std::string(55, 'a') + ".aff";
  WriteBytes(scratch_.Path() / "data" / longName, std::vector<uint8_t>{'x'});
  EXPECT_FALSE(anim.Load(longName));
  const std::string fits = std::string(54, 'a') + ".aff";
  const std::string text = "ANIMATION numtiles=1 numframes=1 time=1\r\n";
  WriteBytes(scratch_.Path() / "data" / fits, std::vector<uint8_t>(text.begin(), text.end()));
  EXPECT_TRUE(anim.Load(fits));
  // Loading again releases what the first load held.
  ASSERT_TRUE(anim.LoadFromText("ANIMATION numtiles=1 numframes=1 time=1 file=sheet\r\n"));
  ASSERT_TRUE(anim.LoadFromText("ANIMATION numtiles=1 numframes=1 time=1 file=sheet\r\n"));
  EXPECT_EQ(Pictures().Count(), 2);
}

}  // namespace
