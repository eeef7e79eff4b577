// The picture registry, headless: no display, so no textures, yet sizes and
// pixels are known from the decoded bitmaps.
#include "display/picture_list.h"

#include <gtest/gtest.h>

#include "display/display.h"
#include "display/test_support.h"

namespace {


class PictureListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto data = scratch_.Path() / "data";
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "hud.bmp"}) {
      WriteBytes(data / name, testsupport::MakeBmp24(3, 2, testsupport::Solid(3, 2, {9, 8, 7})));
    }
    // Loaded as a BMP whatever its extension.
    WriteBytes(data / "hud.bin", testsupport::MakeBmp24(5, 4, testsupport::Solid(5, 4, {1, 1, 1})));
  }
  PictureList& Pictures() { return display_->Pictures(); }

  ScratchDir scratch_{"data"};
  ScopedGlobal<DataFiles> files_;
  ScopedGlobal<Display> display_;
};

TEST_F(PictureListTest, ReleasedSlotsAreTakenAgain) {
  PictureList& list = Pictures();
  int32_t a = list.Add("a", "a"), b = list.Add("b", "b"), c = list.Add("c", "c");
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 2);
  // Release takes the index by reference and sets it to -1 once the slot is freed; the next Add
  // reuses the freed slot 1 rather than taking 3, so Count stays at 3.
  ASSERT_TRUE(list.Release(b));
  EXPECT_EQ(b, -1);
  EXPECT_EQ(list.Add("d", "d"), 1);
  EXPECT_EQ(list.Count(), 3);
}

TEST_F(PictureListTest, ReferenceCountsKeepASlot) {
  PictureList& list = Pictures();
  int32_t slot = list.Add("a", "a");
  // LoadSlot on a slot already in use raises its reference count from 1 to 2 instead of taking
  // another slot.
  ASSERT_TRUE(list.LoadSlot(slot, false));  // a second load: count 2
  EXPECT_EQ(list.Get(slot)->ReferenceCount(), 2);
  int32_t index = slot;
  // The first Release only lowers the count to 1, so the slot stays; the second frees it and
  // writes -1; releasing -1 again, or an index past the last slot, fails.
  ASSERT_TRUE(list.Release(index));
  EXPECT_EQ(index, slot) << "still referenced: the caller's index stays";
  ASSERT_TRUE(list.Release(index));
  EXPECT_EQ(index, -1);
  EXPECT_FALSE(list.Release(index));
  int32_t outside = 128;
  EXPECT_FALSE(list.Release(outside));
}

TEST_F(PictureListTest, FileNamesAndSizesWithoutADisplay) {
  PictureList& list = Pictures();
  const int32_t hud = list.Add("hud", "hud");
  const int32_t bin = list.Add("hudbin", "hud.bin");
  // Without a display GetSize comes from the decoded bitmap: "hud" is 3 x 2, and "hud.bin" is read
  // as the 5 x 4 BMP whatever its extension.
  int32_t w = 0, h = 0;
  ASSERT_TRUE(list.GetSize(hud, w, h));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  ASSERT_TRUE(list.GetSize(bin, w, h));
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 4);
  const Picture* picture = list.Get(hud);
  EXPECT_FALSE(picture->HasTexture());
  // The fixture filled the bitmap with {9, 8, 7}, which reads back as 0x090807.
  EXPECT_EQ(picture->PixelAt(2, 1), 0x090807);
  // x 3 is one past the 3-pixel width, so PixelAt gives -1.
  EXPECT_EQ(picture->PixelAt(3, 0), -1);
  EXPECT_FALSE(picture->IsTransparentAt(0, 0));
  EXPECT_FALSE(list.GetSize(-1, w, h));
  EXPECT_FALSE(list.GetSize(77, w, h));
}

TEST_F(PictureListTest, KeptPixelsAreTopDownAndTransparencyIsTheColourKey) {
  // Colours run left to right and top row first: magenta at (0, 0) is the colour key and so
  // transparent, while {255, 0, 254} at (1, 1), one step off in blue, is not.
  WriteBytes(scratch_.Path() / "data" / "sprite.bmp",
            testsupport::MakeBmp24(2, 2, {{255, 0, 255}, {1, 2, 3}, {4, 5, 6}, {255, 0, 254}}));
  const int32_t slot = Pictures().Add("sprite", "sprite", /*keepPixels=*/true);
  const Picture* p = Pictures().Get(slot);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->KeepPixels());
  EXPECT_TRUE(p->IsTransparentAt(0, 0));
  EXPECT_EQ(p->PixelAt(1, 0), 0x010203);
  EXPECT_EQ(p->PixelAt(0, 1), 0x040506);
  EXPECT_FALSE(p->IsTransparentAt(1, 1));
}

TEST_F(PictureListTest, AFailedLoadKeepsTheSlotForTheCaller) {
  PictureList& list = Pictures();
  int32_t slot = -1;
  // This form writes the slot even when the load fails, so the caller must still Release it; the
  // returning form instead gives -1 and keeps nothing.
  EXPECT_FALSE(list.Add(slot, "missing", "missing"));
  EXPECT_EQ(slot, 0) << "the index is written also when the load fails";
  int32_t w = 0, h = 0;
  EXPECT_FALSE(list.GetSize(slot, w, h));
  EXPECT_EQ(list.Count(), 1);
  ASSERT_TRUE(list.Release(slot));
  EXPECT_EQ(list.Count(), 0);
  // The convenience form leaves nothing registered.
  EXPECT_EQ(list.Add("missing", "missing"), -1);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(PictureListTest, TheRegistryHoldsAHundredAndTwentyEightPictures) {
  PictureList& list = Pictures();
  // All kSlotCount slots are filled, so a further Add fails, leaves the slot at -1, and
  // FindFreeSlot finds nothing.
  for (int i = 0; i < PictureList::kSlotCount; ++i) ASSERT_EQ(list.Add("a", "a"), i);
  int32_t slot = -1;
  EXPECT_FALSE(list.Add(slot, "b", "b"));
  EXPECT_EQ(slot, -1);
  EXPECT_FALSE(list.FindFreeSlot(slot));
}

TEST_F(PictureListTest, ListFileFillsSlotsInOrder) {
  // The first line takes no slot: slot 0 is "first" and slot 1 is "second", whose last two
  // numbers, 2 and 1, come back from GetSize.
  const std::string text = "w1 w2 w3 w4 w5 w6\nfirst a.bmp 0 0 0 0\nsecond b 0 0 2 1\n";
  WriteBytes(scratch_.Path() / "list.txt", std::vector<uint8_t>(text.begin(), text.end()));
  PictureList& list = Pictures();
  // An empty file name succeeds without reading anything, while a file that is not there fails.
  EXPECT_TRUE(list.ReadListFile(""));
  EXPECT_FALSE(list.ReadListFile("nothere.txt"));
  ASSERT_TRUE(list.ReadListFile("list.txt"));
  ASSERT_TRUE(list.LoadAll(false));
  EXPECT_EQ(list.Get(0)->Name(), "first");
  int32_t w = 0, h = 0;
  ASSERT_TRUE(list.GetSize(1, w, h));
  EXPECT_EQ(w, 2);  // the size given in the list
  EXPECT_EQ(h, 1);
}

}  // namespace
