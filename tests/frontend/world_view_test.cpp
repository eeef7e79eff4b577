// The world view read back from the renderer, in both programs: the map's
// layers (and, in the main program, the cached picture of them against the
// same frames drawn tile by tile), tile 5, and the camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>
#include <string>
#include <vector>

#include "core/variant.h"
#include "frontend/hud.h"
#include "frontend/world_view.h"
#include "world/ai_controller.h"
#include "world/game_step.h"
#include "support/display_picture_services.h"
#include "world/headless_world_services.h"
#include "world/unit.h"
#include "world/world_services.h"
#include "screen_fixture.h"
#include "support/bmp_builder.h"
#include "display/test_support.h"

namespace {

using testsupport::Rgb;

// A colour per tile of a 8 x 2 sheet of 16-pixel tiles; odd tiles have a
// colour-keyed checker so the floor shows through them.
std::vector<uint8_t> TileSheet() {
  constexpr int kW = 128, kH = 32;
  std::vector<Rgb> pixels(kW * kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const int tile = (y / 16) * 8 + x / 16;
      const bool hole = tile % 2 == 1 && ((x / 4 + y / 4) % 2 == 0);
      pixels[size_t(y) * kW + x] =
          hole ? Rgb{255, 0, 255} : Rgb{uint8_t(40 + tile * 13), uint8_t(200 - tile * 11), uint8_t(tile * 16 + x % 16)};
    }
  }
  return testsupport::MakeBmp24(kW, kH, pixels);
}

template <class D>
void UseLayerPicture(D& display, bool on) {
  if constexpr (kCachesMapLayers) display.SetLayerPictureEnabled(on);
}

// A red block across the view's top-left, drawn before the map.
template <class D>
void DrawUnder(D& display) {
  if constexpr (kDirectDrawProgram) {
    display.FillRectRGB(0, 0, 120, 60, 200, 0, 0);
  } else {
    display.Device().FillRect(platform::DeviceRect{0, 0, 240, 120}, 0xffc80000u);
  }
}

// The main program's fade tints pictures; the second program's acts at present.
template <class D>
void SetTint(D& display, uint32_t tint) {
  if constexpr (!kDirectDrawProgram) display.Fade().tint = tint;
}

class WorldViewTest : public frontend_test::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    WriteBytes(root_ / "data" / "tiles.bmp", TileSheet());
    ASSERT_TRUE(LoadLevelForTheView()) << level_->LastError();
    ASSERT_GE(level_->backgroundPicture, 0);
    units_->Clear();
    Screen().StartFade(0, kFadeToNormal);  // no veil over the frames
    Screen().Flip(false);                  // opens the first scene
  }

  // One frame of the map view read back.
  std::vector<uint32_t> Frame(bool editor) {
    return Drawn([&](ScreenContext& context) {
      if (underMap_) underMap_();
      DrawMap(context, editor);
    });
  }
  // One frame of what `draw` draws over the cleared screen, read back.
  std::vector<uint32_t> Drawn(const std::function<void(ScreenContext&)>& draw) {
    ScreenContext context = Context();
    Screen().Clear(0, 0, 0);
    draw(context);
    Screen().CaptureNextFrame();
    Screen().Flip(false);
    std::vector<uint32_t> argb;
    int w = 0, h = 0;
    EXPECT_TRUE(Screen().TakeCapture(argb, w, h));
    frameWidth_ = w;
    for (uint32_t& p : argb) p |= 0xff000000u;  // the window's alpha is not part of the picture
    return argb;
  }
  // The same frame through the layer picture and tile by tile.
  void ExpectSameBothWays(const std::string& what, bool editor = false, bool lit = true) {
    UseLayerPicture(Screen(), true);
    const std::vector<uint32_t> cached = Frame(editor);
    UseLayerPicture(Screen(), false);
    const std::vector<uint32_t> tiles = Frame(editor);
    UseLayerPicture(Screen(), true);
    ASSERT_EQ(cached.size(), tiles.size()) << what;
    ASSERT_FALSE(tiles.empty()) << what;
    size_t differing = 0, shown = 0;
    for (size_t i = 0; i < cached.size(); ++i) {
      differing += cached[i] != tiles[i];
      shown += tiles[i] != tiles[0];
    }
    EXPECT_EQ(differing, 0u) << what;
    if (lit) {
      EXPECT_GT(shown, 1000u) << what << ": the frame shows the map";
    }
  }
  // The frame's pixel at logical (x, y): each logical pixel covers scale x scale of the output.
  uint32_t At(const std::vector<uint32_t>& frame, int x, int y) {
    const int scale = frameWidth_ / Screen().GetWidth();
    return frame[size_t(y * scale) * size_t(frameWidth_) + size_t(x * scale)];
  }
  int frameWidth_ = 0;
  std::function<void()> underMap_;  // drawn before the map each frame
  Map& M() { return GameMap(); }
};

TEST_F(WorldViewTest, LayerPictureDrawsExactlyWhatTheTilesDraw) {
  struct Step {
    const char* what;
    std::function<void()> change;
    bool editor;
  } steps[] = {
      {"the view at the map's corner", [] {}, false},
      {"a view between cells", [&] { M().viewX = 37; M().viewY = 21; }, false},
      {"an overlay laid on the floor", [&] { M().SetCellLayer(1, 5, 2, 3); }, false},
      {"a door opening: the overlay goes", [&] { M().SetCellLayer(1, 5, 2, 0); M().SetCellLayer(0, 6, 2, 4); }, false},
      {"a shaken view", [&] { Screen().Shake().offset = 6; }, false},
      {"shaken the other way", [&] { Screen().Shake().offset = -5; }, false},
      {"the view far off the cached block", [&] { Screen().Shake().offset = 0; M().viewX = -170; M().viewY = -150; }, false},
      {"the editor's view with the door marks", [&] { M().viewX = 3; M().viewY = 0; M().SetCellLayer(2, 2, 1, 7); }, true},
      {"the editor painting a cell", [&] { M().SetCellLayer(0, 1, 1, 9); M().SetCellLayer(1, 2, 2, 11); }, true},
      {"the editor hiding the overlays", [&] { keys_->SetKey(DIK_LSHIFT, true); input_.Update(nullptr, 10); }, true},
      {"back in play", [&] { keys_->SetKey(DIK_LSHIFT, false); input_.Update(nullptr, 10); }, false},
      {"a cell outside the tile set ends the map", [&] { M().SetCellLayer(0, 8, 3, 999); }, false},
      // The picture is copied unblended only over the cleared frame: what lies under it must show.
      {"something drawn under the map", [&] { underMap_ = [&] { DrawUnder(Screen()); }; }, false},
      {"under the map, faded", [&] { SetTint(Screen(), 0xff808080u); }, false},
  };
  for (const Step& step : steps) {
    step.change();
    ExpectSameBothWays(step.what, step.editor);
  }
  if constexpr (kCachesMapLayers) {
    EXPECT_GE(frontend_.mapLayers.rebuilds, 3u) << "the view left the block; the editor's view is its own";
    EXPECT_GE(frontend_.mapLayers.cellRedraws, 4u) << "changed cells are drawn again in place";
  }
}

TEST_F(WorldViewTest, FadesTintTheLayerPictureAsTheyTintTiles) {
  for (uint32_t tint : {0xff808080u, 0xff000000u, 0xffff0000u, 0xff3c7fe1u}) {
    SetTint(Screen(), tint);
    M().viewX = float(tint & 0x1f);
    ExpectSameBothWays("tint " + std::to_string(tint), false, tint != 0xff000000u);
  }
}

TEST_F(WorldViewTest, TileFiveIsHiddenInPlayAndShownInTheEditor) {
  // Cell (3, 0) holds tile 5; the editor also marks overlay tiles with tile 6.
  const std::vector<uint32_t> play = Frame(false);
  const std::vector<uint32_t> editor = Frame(true);
  const int x = 3 * 16 + 5, y = 1;  // a pixel of the tile, not of its holes
  EXPECT_EQ(At(play, x, y), 0xff000000u) << "nothing under tile 5 in play";
  EXPECT_NE(At(editor, x, y), 0xff000000u);
  EXPECT_EQ(At(play, 2 * 16 + 5, y), At(editor, 2 * 16 + 5, y)) << "floor the same in both";
}

// The camera read back: the view moved by (dx, dy) shows each pixel of the
// first view dx, dy further left and up, and no shift a pixel off fits.
TEST_F(WorldViewTest, TheMapMovesByExactlyTheCameraDifference) {
  // A tile of its own in most cells, so that any wrong shift shows.
  for (int row = 0; row < M().MapHeight(); ++row) {
    for (int column = 0; column < M().MapWidth(); ++column) {
      const int tile = 1 + (column * 7 + row * 3) % 15;
      M().SetCellLayer(0, column, row, tile == 5 ? 4 : tile);
    }
  }
  const int w = Screen().GetWidth(), h = Screen().GetHeight();
  // Pixels of `moved` that differ from `first` shifted by (sx, sy); `lit`
  // counts the compared pixels that show the map.
  auto differing = [&](const std::vector<uint32_t>& first, const std::vector<uint32_t>& moved, int sx, int sy,
                       size_t& lit) {
    size_t n = 0;
    lit = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (x + sx < 0 || x + sx >= w || y + sy < 0 || y + sy >= h) continue;
        const uint32_t p = At(moved, x, y);
        n += p != At(first, x + sx, y + sy);
        lit += p != 0xff000000u;
      }
    }
    return n;
  };
  struct Case {
    int x0, y0, x1, y1;
  } cases[] = {{0, 0, 37, 21}, {37, 21, 5, -30}, {-40, -25, -7, 3}, {100, 50, 84, 82}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1);
    M().viewX = float(c.x0);
    M().viewY = float(c.y0);
    const std::vector<uint32_t> first = Frame(false);
    M().viewX = float(c.x1);
    M().viewY = float(c.y1);
    const std::vector<uint32_t> moved = Frame(false);
    const int dx = c.x1 - c.x0, dy = c.y1 - c.y0;
    size_t lit = 0, litOff = 0;
    EXPECT_EQ(differing(first, moved, dx, dy, lit), 0u);
    EXPECT_GT(lit, 5000u) << "the compared part shows the map";
    EXPECT_GT(differing(first, moved, dx + 1, dy, litOff), 100u);
    EXPECT_GT(differing(first, moved, dx, dy - 1, litOff), 100u);
  }
}

// The gameplay camera centred on a unit, read back: the unit's top-left at
// the screen centre less half its size, which the second program counts in
// whole 16-pixel map tiles. Moving the unit moves the map, not the unit.
TEST_F(WorldViewTest, TheCentredCameraShowsTheUnitWhereTheProgramsRulePutsIt) {
  WriteBytes(root_ / "data" / "green.bmp", testsupport::MakeBmp24(48, 32, testsupport::Solid(48, 32, {0, 230, 0})));
  for (const auto& [name, size] : {std::pair{"one.uni", "tilewidth=16 tileheight=16"},
                                   std::pair{"wide.uni", "tilewidth=48 tileheight=32"}}) {
    Data(name, std::string("BITMAP file=green.bmp ") + size +
                   "\nOBJECTTYPE type=friendly aitype=none\nSTATS health=10\n"
                   "ANIMATION state=idle numframes=1\nFRAME tile=0 time=100\n");
  }
  DisplayPictureServices pictures(Screen());
  ScopedWorldServices installed(pictures);
  struct Case {
    const char* file;
    float x, y;
    int mainLeft, mainTop, secondLeft, secondTop;  // where the unit shows
  } cases[] = {{"one.uni", 100, 100, 192, 142, 200, 150},
               {"one.uni", 181, 67, 192, 142, 200, 150},
               {"wide.uni", 100, 100, 176, 134, 184, 134},
               {"wide.uni", 243, 40, 176, 134, 184, 134}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " at " << c.x << "," << c.y);
    units_->Clear();
    int32_t slot = -1;
    ASSERT_TRUE(units_->CreateUnitAtPosition(c.file, c.x, c.y, false, slot));
    CentreCameraOnUnit(*rules_, slot);
    const std::vector<uint32_t> frame = Drawn([](ScreenContext& context) {
      DrawMap(context, false);
      DrawUnits(context, false);
    });
    int left = Screen().GetWidth(), top = Screen().GetHeight(), right = -1, bottom = -1;
    for (int y = 0; y < Screen().GetHeight(); ++y) {
      for (int x = 0; x < Screen().GetWidth(); ++x) {
        if ((At(frame, x, y) & 0xffffffu) != 0x00e600u) continue;
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
      }
    }
    const int width = units_->GetUnit(slot)->type->tileWidth, height = units_->GetUnit(slot)->type->tileHeight;
    EXPECT_EQ(left, kDirectDrawProgram ? c.secondLeft : c.mainLeft);
    EXPECT_EQ(top, kDirectDrawProgram ? c.secondTop : c.mainTop);
    EXPECT_EQ(right - left + 1, width) << "the whole unit shows";
    EXPECT_EQ(bottom - top + 1, height);
  }
}

// Units read back: later kinds lie on top, invisible units show only in the
// editors, the player blinks in 80 ms phases while invulnerable, and a unit
// in a state without an animation shows the error picture.
TEST_F(WorldViewTest, UnitsByKindInvisibleBlinkAndTheErrorPicture) {
  // Tile 0 of the sprites red, tile 1 blue.
  std::vector<Rgb> sprites(32 * 16);
  for (int i = 0; i < 32 * 16; ++i) sprites[size_t(i)] = (i % 32) < 16 ? Rgb{220, 0, 0} : Rgb{0, 0, 220};
  WriteBytes(root_ / "data" / "sprites.bmp", testsupport::MakeBmp24(32, 16, sprites));
  WriteBytes(root_ / "data" / "errorimage.bmp", testsupport::MakeBmp24(16, 16, std::vector<Rgb>(256, Rgb{0, 230, 0})));
  resources_.Slot(kPicErrorImage) = Screen().Pictures().Add("errorImage", "errorimage.bmp");
  DisplayPictureServices pictures(Screen());
  ScopedWorldServices installed(pictures);
  int32_t hero = -1, egg = -1;
  ASSERT_TRUE(units_->CreateUnitAtPosition("egg.uni", 100, 100, false, egg));
  ASSERT_TRUE(units_->CreateUnitAtPosition("hero.uni", 100, 100, false, hero));
  units_->GetUnit(hero)->state = UnitState::MoveRight;  // tile 1
  units_->GetUnit(egg)->state = UnitState::Idle;        // tile 0
  level_->specialUnits[static_cast<size_t>(SpecialUnit::Player)] = hero;
  M().viewX = 0;
  M().viewY = 0;
  auto unitsFrame = [&](bool editor) {
    const std::vector<uint32_t> argb = Drawn([&](ScreenContext& context) { DrawUnits(context, editor); });
    return At(argb, 105, 105) & 0xffffffu;
  };
  constexpr uint32_t kRed = 0xdc0000, kBlue = 0x0000dc, kGreen = 0x00e600;
  EXPECT_EQ(unitsFrame(false), kBlue) << "the friendly hero lies over the character";
  units_->GetUnit(hero)->Stat(UnitStat::Invisible) = 1;
  EXPECT_EQ(unitsFrame(false), kRed) << "invisible in play";
  EXPECT_EQ(unitsFrame(true), kBlue) << "shown in the editors";
  units_->GetUnit(hero)->Stat(UnitStat::Invisible) = 0;
  for (const auto& [timer, shown] : {std::pair{79, true}, {80, false}, {159, false}, {160, true}, {0, true}}) {
    rules_->Player().invulnerableTimer = timer;
    EXPECT_EQ(unitsFrame(false), shown ? kBlue : kRed) << "invulnerable for " << timer << " ms";
  }
  units_->GetUnit(egg)->state = UnitState::Dying;  // egg.uni has it: still drawn
  units_->GetUnit(hero)->state = UnitState::Opening;  // hero.uni has no such animation
  EXPECT_EQ(unitsFrame(false), kGreen) << "the error picture at the unit";
}

// The HUD's two countdown digits show while the countdown runs, and only then.
TEST_F(WorldViewTest, TheHudShowsTheCountdownDigitsOnlyDuringTheCountdown) {
  constexpr int32_t kW = 5 * kCountDownCellWidth, kH = 2 * kCountDownCellHeight;
  WriteBytes(root_ / "data" / "countdown.bmp",
             testsupport::MakeBmp24(kW, kH, std::vector<Rgb>(size_t(kW * kH), Rgb{250, 250, 250})));
  resources_.Slot(kPicCountDown) = Screen().Pictures().Add("inCountDown", "countdown.bmp");
  ASSERT_NE(Screen().Pictures().Get(resources_.Slot(kPicCountDown)), nullptr);
  level_->countdownTime = 15000;
  for (const auto& [mode, shown] : {std::pair{GameMode::Normal, false}, {GameMode::CountDown, true},
                                    {GameMode::Destruction, false}, {GameMode::Boss, false}}) {
    SCOPED_TRACE(std::string(GameModeName(mode)));
    level_->gameMode = mode;
    const std::vector<uint32_t> argb = Drawn([](ScreenContext& context) { DrawHud(context); });
    EXPECT_EQ((At(argb, kCountDownDigitX + 1, kCountDownDigitY + 1) & 0xffffffu) != 0, shown);
  }
}

// The HUD reads the player's energy from his unit and his clips from his record.
TEST_F(WorldViewTest, TheHudShowsThePlayersEnergyAndClips) {
  WriteBytes(root_ / "data" / "hudbar.bmp", testsupport::MakeBmp24(400, 30, testsupport::Solid(400, 30, {0, 0, 0})));
  WriteBytes(root_ / "data" / "gold.bmp", testsupport::MakeBmp24(100, 6, testsupport::Solid(100, 6, {250, 200, 0})));
  resources_.Slot(kPicGameHud) = Screen().Pictures().Add("gameHud", "hudbar.bmp");
  resources_.Slot(kPicHudGoldbar) = Screen().Pictures().Add("hudGold", "gold.bmp");
  DisplayPictureServices pictures(Screen());
  ScopedWorldServices installed(pictures);
  int32_t hero = -1;
  ASSERT_TRUE(units_->CreateUnitAtPosition("hero.uni", 100, 100, false, hero));
  level_->specialUnits[static_cast<size_t>(SpecialUnit::Player)] = hero;
  Unit& unit = *units_->GetUnit(hero);
  const int32_t full = unit.type->defaultStats[static_cast<size_t>(UnitStat::Health)];
  ASSERT_GT(full, 0);
  const int32_t top = Screen().GetHeight() - 30;
  auto lit = [&](const std::vector<uint32_t>& frame, int32_t x) { return (At(frame, x, top + 2) & 0xffffffu) != 0; };
  auto hud = [&] { return Drawn([](ScreenContext& context) { DrawHud(context); }); };
  unit.Stat(UnitStat::Health) = full / 2;
  rules_->Player().ammo = 2 * kAmmoPerClip;
  std::vector<uint32_t> frame = hud();
  EXPECT_TRUE(lit(frame, kHudEnergyX + 1));
  EXPECT_TRUE(lit(frame, kHudEnergyX + 45));
  EXPECT_FALSE(lit(frame, kHudEnergyX + 55)) << "half his energy, half the bar";
  EXPECT_TRUE(lit(frame, kHudClipsX));
  EXPECT_TRUE(lit(frame, kHudClipsX + kHudMarkPitch));
  EXPECT_FALSE(lit(frame, kHudClipsX + 2 * kHudMarkPitch)) << "two clips, two marks";
  rules_->Player().ammo = 0;
  unit.Stat(UnitStat::Health) = full;
  frame = hud();
  EXPECT_FALSE(lit(frame, kHudClipsX)) << "no ammunition, no marks";
  EXPECT_TRUE(lit(frame, kHudEnergyX + 95)) << "the whole bar";
}

// The error line at (0, 40) read back: each fault names its slot, a unit in
// Remove draws nothing, and CountDown and Destruction levels skip a frame
// that cannot be drawn quietly.
TEST_F(WorldViewTest, ErrorTextsNameTheFaultAndTheSlot) {
  testsupport::WriteShapedFont(root_ / "data", "tinyfont", 4, 6, {255, 255, 0});
  ASSERT_TRUE(Screen().Fonts().LoadFont(0, "tinyfont"));
  // Without its picture a font draws the picture of slot 0 for every letter.
  Screen().Fonts().SetPicture(0, Screen().Pictures().Add("tinyfont", "tinyfont.bmp"));
  ASSERT_GT(Screen().Fonts().GetPicture(0), 0);
  DisplayPictureServices pictures(Screen());
  ScopedWorldServices installed(pictures);
  int32_t slot = -1;
  ASSERT_TRUE(units_->CreateUnitAtPosition("egg.uni", 100, 100, false, slot));
  Unit& unit = *units_->GetUnit(slot);
  ObjectType* const type = unit.type;
  M().viewX = 0;
  M().viewY = 0;
  // The rows of the error line, drawn by `draw`.
  auto errorLine = [&](const std::function<void(ScreenContext&)>& draw) {
    const std::vector<uint32_t> argb = Drawn(draw);
    std::vector<uint32_t> rows;
    for (int y = 40; y < 46; ++y)
      for (int x = 0; x < Screen().GetWidth(); ++x) rows.push_back(At(argb, x, y) & 0xffffffu);
    return rows;
  };
  const std::string n = std::to_string(slot);
  const auto idle = static_cast<size_t>(UnitState::Idle);
  ASSERT_NE(type->animations[idle], nullptr);
  ASSERT_FALSE(type->animations[idle]->frames.empty());
  struct Case {
    const char* what;
    std::function<void()> fault;
    std::string text;  // empty: no error line
  } cases[] = {
      {"no object type", [&] { unit.type = nullptr; }, "Unit's object doesnt exist:" + n + " "},
      {"a state without an animation", [&] { unit.state = UnitState::Opening; },
       "Error unit's " + std::string(UnitStateName(UnitState::Opening)) + " state doesnt exist:" + n},
      {"a unit being removed", [&] { unit.state = UnitState::Remove; }, ""},
      {"a frame past the animation", [&] { unit.currentFrame = 999; }, "Error drawing unit's object " + n},
      {"a frame tile the picture lacks", [&] { type->animations[idle]->frames[0].tile = 999; },
       "Error drawing unit's object " + n},
      {"the same on a CountDown level", [&] { unit.currentFrame = 999; level_->gameMode = GameMode::CountDown; }, ""},
      {"the same on a Destruction level", [&] { unit.currentFrame = 999; level_->gameMode = GameMode::Destruction; }, ""},
      // A blast's shake takes a unit at the right edge off the screen for a moment: no fault.
      {"a shake past the right edge",
       [&] {
         unit.x = static_cast<float>(Screen().GetWidth() - 2);
         Screen().Shake().offset = 5;
       },
       ""},
      {"a shake past the left edge",
       [&] {
         unit.x = static_cast<float>(3 - type->tileWidth);
         Screen().Shake().offset = -5;
       },
       ""},
  };
  const std::vector<uint32_t> blank = errorLine([](ScreenContext&) {});
  const int16_t firstTile = type->animations[idle]->frames[0].tile;
  for (const Case& c : cases) {
    type->animations[idle]->frames[0].tile = firstTile;
    unit.type = type;
    unit.state = UnitState::Idle;
    unit.currentFrame = 0;
    unit.x = 100;
    Screen().Shake().offset = 0;
    level_->gameMode = GameMode::Normal;
    c.fault();
    const std::vector<uint32_t> drawn = errorLine([](ScreenContext& context) { DrawUnits(context, false); });
    const std::vector<uint32_t> expected = c.text.empty() ? blank : errorLine([&](ScreenContext&) {
      Screen().DrawText(0, 40, c.text, Display::kWhite, 0);
    });
    EXPECT_EQ(drawn, expected) << c.what;
    if (!c.text.empty()) {
      EXPECT_NE(drawn, blank) << c.what;
    }
  }
  type->animations[idle]->frames[0].tile = firstTile;
  unit.type = type;
  unit.x = 100;
  Screen().Shake().offset = 0;
}

// "AI Debug Info": the path marks show as the tiles they name (3 on the
// path, 4 at the cursor) over the view, and the map's layers stay as they were.
TEST_F(WorldViewTest, AIDebugPathMarksAreDrawnBesideTheLayers) {
  const std::vector<uint32_t> plain = Frame(false);
  ai_.DebugMarks().Set(5, 2, AIDebugMarks::kPath);
  ai_.DebugMarks().Set(6, 2, AIDebugMarks::kCursor);
  EXPECT_EQ(Frame(false), plain) << "nothing shows while the debug view is off";
  ai_.debugEnabled = true;
  const std::vector<uint32_t> marked = Frame(false);
  EXPECT_EQ(M().Cell(2 * kMapCells + 5).layer[1], 0) << "the marks stay off the map's layers";
  ai_.debugEnabled = false;
  M().SetCellLayer(1, 5, 2, 3);
  M().SetCellLayer(1, 6, 2, 4);
  const std::vector<uint32_t> asTiles = Frame(false);
  for (int cell : {5, 6}) {
    const int x = cell * 16 + 5, y = 2 * 16 + 1;  // a pixel of the tile, not of its holes
    EXPECT_NE(At(marked, x, y), At(plain, x, y)) << cell;
    EXPECT_EQ(At(marked, x, y), At(asTiles, x, y)) << cell;
  }
}

template <class D>
int32_t FadeRemaining(D& display) {
  if constexpr (kDirectDrawProgram) {
    return display.Fade().Remaining();
  } else {
    return display.Fade().remaining;
  }
}

class FadeRuleTest : public frontend_test::ScreenFixture {};

// Both programs: a 16-bit duration, held at 32767 ms instead of wrapping, and
// 0 or less setting the end state at once.
TEST_F(FadeRuleTest, OneDurationRuleInBothPrograms) {
  struct Case {
    int32_t durationMs;
    bool running;
    int32_t remainingAfter20;
  } cases[] = {{40000, true, 32747}, {32767, true, 32747}, {1000, true, 980}, {1, false, 0},
               {0, false, 0}, {-5, false, 0}, {-40000, false, 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Screen().StartFade(0, kFadeToNormal));
    ASSERT_TRUE(Screen().StartFade(c.durationMs, kFadeToBlack)) << c.durationMs;
    EXPECT_EQ(Screen().Fade().IsIdle(), c.durationMs <= 0) << c.durationMs;
    Screen().Fade().Update(20);
    EXPECT_EQ(!Screen().Fade().IsIdle(), c.running) << c.durationMs;
    if (c.running) {
      EXPECT_EQ(FadeRemaining(Screen()), c.remainingAfter20) << c.durationMs;
    }
  }
  EXPECT_EQ(FadeDurationMs(70000), 32767);
  EXPECT_EQ(FadeDurationMs(-1), 0);
}

}  // namespace
