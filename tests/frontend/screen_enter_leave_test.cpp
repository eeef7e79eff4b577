// Every registered screen entered and left through the screen table, as the
// game's switch runs them: what a screen registers on entry it releases on
// leaving.
#include <gtest/gtest.h>

#include <memory>

#include "core/variant.h"
#include "editors/editor_screens.h"
#include "frontend/frontend_screens.h"
#include "frontend/placeholder_screen.h"
#include "frontend/screen_table.h"
#include "screen_fixture.h"

namespace {

using frontend_test::ScreenFixture;

class EveryScreen : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    // Animated pictures that load, so their release shows.
    WriteBytes(root_ / "data" / "sheet.bmp", world_test::MakeBmp(8, 8));
    for (const char* aff : {"menucursor.aff", "allweaps.aff", "bigmenuselector.aff", "deckman.aff",
                            "mapbits.aff"}) {
      Data(aff, "ANIMATION numtiles=1 numframes=2 time=100 file=sheet\r\nTILE tile=0\r\nFRAME tile=0\r\n"
                "FRAME tile=0\r\n");
    }
  }
  int32_t PicturesSet() const {
    int32_t set = 0;
    for (int32_t slot : resources_.pictures) set += slot != -1 ? 1 : 0;
    return set;
  }
  int32_t AnimsSet() {
    int32_t set = 0;
    for (int32_t anim = 0; anim < kAnimPictureCount; ++anim) {
      set += resources_.Anim(static_cast<AnimSlotId>(anim)).IsLoaded() ? 1 : 0;
    }
    return set;
  }
};

TEST_F(EveryScreen, EnteredAndLeftThroughTheTableReleasesWhatItRegistered) {
  ScreenTable table(std::make_unique<PlaceholderScreen>());
  RegisterFrontendScreens(table);
  RegisterEditorScreens(table);
  ScreenContext context = Context();
  host_.Attach(table, context);
  host_.current = ScreenId::MapEdit;
  world_->Get().gamePhase = GamePhase::Playing;  // the briefing's walker loads too
  int32_t screens = 0, registering = 0;
  for (int32_t i = 0; i < kScreenIdCount; ++i) {
    const auto id = static_cast<ScreenId>(i);
    if (table.Get(id) == nullptr || table.Get(id) == &table.Default()) continue;
    SCOPED_TRACE(i);
    host_.SetScreen(id);
    ASSERT_EQ(host_.current, id);
    if (PicturesSet() + AnimsSet() + menu_.Count() > 0) ++registering;
    host_.SetScreen(ScreenId::MapEdit);
    // The countdown picture lives until game over is left; GameSaved keeps the
    // menu list, whose "Back" builds the in-game menu.
    host_.SetScreen(ScreenId::GameOver);
    host_.SetScreen(ScreenId::MapEdit);
    EXPECT_EQ(PicturesSet(), 0);
    EXPECT_EQ(AnimsSet(), 0);
    if (id != ScreenId::GameSaved) {
      EXPECT_EQ(menu_.Count(), 0);
    }
    menu_.Clear();
    ++screens;
  }
  EXPECT_EQ(screens, kHasCoopScreen ? 22 : 21);
  EXPECT_GE(registering, kHasCoopScreen ? 18 : 17) << "the entries did register something";
}

}  // namespace
