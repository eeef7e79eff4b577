// The level editor read back from the display at the game's 400 x 300: the
// selected unit's details and the object preview.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "display/test_support.h"
#include "editors/editor_state.h"
#include "editors/level_editor.h"
#include "frontend/screen_fixture.h"

namespace {

class LevelEditorViewTest : public frontend_test::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    ASSERT_TRUE(frontend_test::UseGameMode(Screen()));
    testsupport::WriteShapedFont(root_ / "data", "tinyfont", 4, 6, {255, 255, 0});
    ASSERT_TRUE(Screen().Fonts().LoadFont(0, "tinyfont"));
    Screen().Fonts().SetPicture(0, Screen().Pictures().Add("tinyfont", "tinyfont.bmp"));
    ASSERT_TRUE(level_->Load("data\\test.lev")) << level_->LastError();
    // A black map, so only the editor's texts show; the load's picture goes back where it came from.
    GetWorldServices().ReleasePicture(level_->backgroundPicture);
    units_->Clear();
    level_->ClearSpecialUnits();
    host_.current = ScreenId::LevelEdit;
    OpenFirstScene();
  }

  std::vector<uint32_t> EditorFrame() {
    return Shown([&] {
      ScreenContext context = Context();
      screen_.Frame(context, 16, false);
    });
  }
  // Lit pixels in the rectangle (right and bottom exclusive).
  static int32_t LitIn(const std::vector<uint32_t>& frame, int x0, int y0, int x1, int y1) {
    int32_t lit = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) lit += frame[size_t(y) * 400 + size_t(x)] != 0 ? 1 : 0;
    return lit;
  }

  std::shared_ptr<EditorState> state_ = std::make_shared<EditorState>();
  LevelEditScreen screen_{state_};
};

// At 400 x 300 the details of the selected unit would start near y = 298;
// they stand above the rows instead, where nothing else is drawn.
TEST_F(LevelEditorViewTest, TheSelectedUnitsDetailsAreOnTheScreen) {
  ASSERT_EQ(Screen().GetWidth(), 400);
  ASSERT_EQ(Screen().GetHeight(), 300);
  int32_t slot = -1;
  ASSERT_TRUE(units_->CreateUnitAtPosition("hero.uni", 320, 260, false, slot));
  state_->currentType = nullptr;
  frontend_.selectedUnit = -1;
  // Below the error line at y = 40 (this unit's picture is not registered).
  EXPECT_EQ(LitIn(EditorFrame(), 150, 50, 400, 100), 0) << "nothing above the rows without a unit";
  frontend_.selectedUnit = slot;
  EXPECT_GT(LitIn(EditorFrame(), 150, 50, 400, 100), 0);
}

// With no object type chosen there is no preview: no text and no error picture.
TEST_F(LevelEditorViewTest, NoObjectTypeShowsNoPreview) {
  frontend_.selectedUnit = -1;
  state_->currentType = nullptr;
  const std::vector<uint32_t> frame = EditorFrame();
  EXPECT_EQ(LitIn(frame, 0, 10, 130, 24), 0);
  EXPECT_EQ(LitIn(frame, 0, 200, 130, 300), 0);
}

}  // namespace
