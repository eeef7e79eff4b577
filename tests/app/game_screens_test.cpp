// The game's screen table, its fixed resources and its activation.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "audio/sound_manager.h"
#include "audio/sound_test_files.h"
#include "core/byte_order.h"
#include "core/app_error.h"
#include "app/application.h"
#include "app/dd_application.h"
#include "core/data_files.h"
#include "app/game.h"
#include "app/game_globals.h"
#include "core/input.h"
#include "display/display.h"
#include "display/test_support.h"
#include "frontend/placeholder_screen.h"
#include "frontend/screen_drawing.h"
#include "platform/clock.h"
#include "platform/scripted_input_device.h"
#include "platform/window.h"
#include "support/scratch_dir.h"
#include "world/player_stats.h"
#include "world/tools_and_weapons.h"

namespace {

using testsupport::MakeBmp24;
using testsupport::Solid;

// Records what the game asks of it, with the current screen at each call.
class RecordingScreen final : public Screen {
 public:
  // Keeps a reference to the log, so the vector must still exist whenever the game calls into this
  // screen.
  explicit RecordingScreen(std::vector<std::string>& log, std::string name)
      : log_(log), name_(std::move(name)) {}
  // Logs the id being entered next to the host's current screen; the expectations below show
  // current already equals the new id by the time Enter runs.
  void Enter(ScreenContext& context, ScreenId id) override {
    log_.push_back(name_ + " enter " + std::to_string(ToInt(id)) + " current " +
                   std::to_string(ToInt(context.host.CurrentScreen())));
  }
  // The elapsed time is logged as the screen receives it, after any limit the game applies, with "
  // paint" added only on painting frames.
  void Frame(ScreenContext&, uint32_t elapsedMs, bool paint) override {
    log_.push_back(name_ + " frame " + std::to_string(elapsedMs) + (paint ? " paint" : ""));
  }
  // Logs the next id beside the current one; during Leave the host still reports the old screen,
  // as the "menu leave 4 current 7" line below shows.
  void Leave(ScreenContext& context, ScreenId next) override {
    log_.push_back(name_ + " leave " + std::to_string(ToInt(next)) + " current " +
                   std::to_string(ToInt(context.host.CurrentScreen())));
  }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

// Written in this order with widths 2, 3, 4 and so on, and the registry is expected to take the
// first five in the same order before the selectors.
const std::string kFixedPictures[] = {"errorimage.bmp", "mouse.bmp",   "greenfont.bmp",
                                      "tinyfont.bmp",   "skarnfont.bmp", "alienhead.bmp",
                                      "hud.bmp",        "hudgold.bmp", "hudgoldplus.bmp"};

// Gives each test its own game globals, a scratch data folder, a fake clock and a log that
// recording screens write into.
class GameScreensTest : public ::testing::Test, protected GameGlobals {
 protected:
  // The clock is handed to the game before the timer's Init, so the timer's starting point is the
  // fake clock's time.
  void SetUp() override {
    auto device = std::make_unique<platform::ScriptedInputDevice>();
    ASSERT_TRUE(input_->Init(std::move(device), 0, 0, 800, 600));
    game_->SetClock(&clock_);
    game_->Timer().Init();
  }

  // Every file the fixed resources need, each picture its own size.
  void WriteFixedResources() {
    // Each picture is one pixel wider than the last, from errorimage.bmp at 2x2 to hudgoldplus.bmp
    // at 10x2.
    int size = 2;
    for (const std::string& file : kFixedPictures) {
      WriteBytes(Data(file), MakeBmp24(size, 2, Solid(size, 2, {10, 20, 30})));
      ++size;
    }
    // One bitmap serves both selector animations, which is why "selector" appears twice in the
    // registry below.
    WriteBytes(Data("selector.bmp"), MakeBmp24(8, 8, Solid(8, 8, {1, 2, 3})));
    // A one-tile, one-frame animation with a 100 ms frame time; the tiny selector's 50 ms lets the
    // test tell the two apart by FrameTime.
    WriteText("smallmenuselector.aff",
              "ANIMATION numtiles=1 numframes=1 time=100 file=selector\r\nTILE tile=0\r\nFRAME tile=0\r\n");
    WriteText("tinymenuselector.aff",
              "ANIMATION numtiles=1 numframes=1 time=50 file=selector\r\nTILE tile=0\r\nFRAME tile=0\r\n");
    WriteText("toolsandweapons.wep",
              "WEAPONS total=1\nWEAPON name=Blaster cost=0\nTOOLS total=1\nTOOL name=Medkit cost=100\n");
    // The menu font as the display's start-up loads it: an 8-bit picture and its glyph file.
    testsupport::WriteFixedFont(scratch_.Path() / "data", "skarnfont", "skarnfont", 1, 2);
    // The fonts are reloaded after the files are written, so the font set sees the new menu font.
    display_->Fonts().Reload();
  }
  // Every data file lives under the scratch directory's data folder.
  std::filesystem::path Data(const std::string& name) { return scratch_.Path() / "data" / name; }
  void WriteText(const std::string& name, const std::string& text) {
    WriteBytes(Data(name), std::vector<uint8_t>(text.begin(), text.end()));
  }

  // The registry's file names in slot order.
  std::vector<std::string> RegisteredFiles() {
    // Walks every slot from 0 to kSlotCount - 1 and skips empty ones, so the result lists only
    // occupied slots, in slot order.
    std::vector<std::string> files;
    for (int32_t slot = 0; slot < PictureList::kSlotCount; ++slot) {
      if (const Picture* picture = display_->Pictures().Get(slot)) files.push_back(picture->FileName());
    }
    return files;
  }

  void RunFrame(uint32_t ms, bool paint = false) {
    // The clock moves before the frame runs, so the frame measures exactly ms since the previous
    // one, before any per-screen limit.
    clock_.AdvanceMs(ms);
    game_->Frame(paint);
  }

  Screen& Record(ScreenId id, const std::string& name) {
    // The table takes ownership of the screen, and the id is pointed at it; the returned reference
    // stays valid while the game holds the table.
    Screen& screen = game_->Screens().Add(std::make_unique<RecordingScreen>(log_, name));
    game_->Screens().Set(id, &screen);
    return screen;
  }

  // Creates both the data folder and its sound subfolder, where the activation test writes its
  // wave.
  ScratchDir scratch_{"data", "data/sound"};
  platform::FakeClock clock_{1'000'000};
  ScopedGlobal<ToolsAndWeapons> weapons_;
  ScopedGlobal<PlayerStatsPair> stats_;
  std::vector<std::string> log_;
};

// Runs without the fixture, on a bare table whose default screen fills every id at the start.
TEST(ScreenTable, EveryIdStartsAtTheDefaultAndOneScreenMayServeSeveral) {
  ScreenTable table(std::make_unique<PlaceholderScreen>());
  Screen& defaultScreen = table.Default();
  for (int32_t id = 0; id < kScreenIdCount; ++id) {
    EXPECT_EQ(table.Get(static_cast<ScreenId>(id)), &defaultScreen) << id;
  }
  Screen& lists = table.Add(std::make_unique<PlaceholderScreen>());
  table.Set(ScreenId::SaveGame, &lists);
  table.Set(ScreenId::LoadGame, &lists);
  // A null entry is allowed and makes NoScreen run nothing.
  table.Set(ScreenId::NoScreen, nullptr);
  EXPECT_EQ(table.Get(ScreenId::SaveGame), &lists);
  EXPECT_EQ(table.Get(ScreenId::LoadGame), &lists);
  EXPECT_EQ(table.Get(ScreenId::Campaign), &defaultScreen);
  EXPECT_EQ(table.Get(ScreenId::NoScreen), nullptr);
  // Ids outside the table run nothing, and setting them changes nothing.
  table.Set(static_cast<ScreenId>(kScreenIdCount), &lists);
  EXPECT_EQ(table.Get(static_cast<ScreenId>(kScreenIdCount)), nullptr);
  EXPECT_EQ(table.Get(static_cast<ScreenId>(-1)), nullptr);
}

TEST_F(GameScreensTest, ASwitchLeavesTheOldScreenThenEntersTheNew) {
  Record(ScreenId::MainMenu, "menu");
  Record(ScreenId::Credits, "credits");
  game_->SetScreen(ScreenId::MainMenu);
  game_->SetCursorRow(4);
  log_.clear();
  game_->SetScreen(ScreenId::Credits);
  // Credits is 16 in the main program, 15 in the second (no co-op screen).
  const std::string credits = std::to_string(ToInt(ScreenId::Credits));
  // The fixed 7 is MainMenu's id, the same in both programs, so only the credits id is computed.
  EXPECT_EQ(log_, (std::vector<std::string>{"menu leave " + credits + " current 7",
                                            "credits enter " + credits + " current " + credits}));
  EXPECT_EQ(game_->PreviousScreen(), ScreenId::MainMenu);
  // The cursor row set to 4 before the switch is reset to 0 by it.
  EXPECT_EQ(game_->CursorRow(), 0);

  log_.clear();
  // A repeated switch is not skipped: the screen gets Leave and then Enter again.
  game_->SetScreen(ScreenId::Credits);  // the same screen again is left and entered anew
  EXPECT_EQ(log_, (std::vector<std::string>{"credits leave " + credits + " current " + credits,
                                            "credits enter " + credits + " current " + credits}));
}

TEST_F(GameScreensTest, FramesGoToTheCurrentScreenWithItsTime) {
  Record(ScreenId::MainMenu, "menu");
  Record(ScreenId::InGame, "game");
  game_->SetScreen(ScreenId::MainMenu);
  log_.clear();
  // The menu logs 30 for this 500 ms frame, because screens other than gameplay get at most 30 ms.
  RunFrame(500);
  RunFrame(12, true);
  game_->SetScreen(ScreenId::InGame);
  RunFrame(500);  // the gameplay screen alone gets the whole time
  // Switching to NoScreen still calls the old screen's Leave; the following frame adds nothing to
  // the log.
  game_->SetScreen(ScreenId::NoScreen);
  RunFrame(16);  // runs nothing
  EXPECT_EQ(log_, (std::vector<std::string>{"menu frame 30", "menu frame 12 paint", "menu leave 4 current 7",
                                            "game enter 4 current 4", "game frame 500",
                                            "game leave " + std::to_string(ToInt(ScreenId::NoScreen)) +
                                                " current 4"}));
}

TEST_F(GameScreensTest, FixedResourcesRegisterInOrderIntoTheirSlots) {
  WriteFixedResources();
  // On failure the error text is printed with the assertion.
  ASSERT_TRUE(game_->LoadFixedResources()) << game_->FixedResourcesError();
  // After the five pictures come both selector registrations, then the four HUD-area pictures,
  // then the splash screen's own picture.
  EXPECT_EQ(RegisteredFiles(),
            (std::vector<std::string>{"errorimage.bmp", "mouse.bmp", "greenfont.bmp", "tinyfont.bmp",
                                      "skarnfont.bmp", "selector", "selector", "alienhead.bmp", "hud.bmp",
                                      "hudgold.bmp", "hudgoldplus.bmp", "developer.bmp"}))
      << "the fixed pictures, then the splash's";
  ScreenResources& r = game_->Resources();
  EXPECT_EQ(r.Slot(kPicErrorImage), 0);
  EXPECT_EQ(r.Slot(kPicMousePointer), 1);
  // kPicUnused is never loaded, so its slot stays -1.
  EXPECT_EQ(r.Slot(kPicUnused), -1);
  // alienhead.bmp lands in slot 7 because the two selector registrations took slots 5 and 6.
  EXPECT_EQ(r.Slot(kPicAlienHead), 7);
  EXPECT_EQ(r.Slot(kPicGameHud), 8);
  EXPECT_EQ(r.Slot(kPicHudGoldbar), 9);
  EXPECT_EQ(r.Slot(kPicHudPlus), 10);
  const FontSet& fonts = display_->Fonts();
  EXPECT_EQ(fonts.GetPicture(FontSet::kGreenFont), 2);
  EXPECT_EQ(fonts.GetPicture(FontSet::kTinyFont), 3);
  EXPECT_EQ(fonts.GetPicture(FontSet::kMenuFont), 4);
  // Font 2 shares font 3's picture; the second program has no font 2.
  EXPECT_EQ(fonts.GetPicture(FontSet::kBriefingFont), kHasBriefingFont ? 4 : 0);
  EXPECT_EQ(fonts.GetPicture(kBriefingTextFont), 4) << "the briefing writes in a font that has a picture";
  EXPECT_EQ(r.Anim(kAnimSmallMenuSelector).FrameTime(), 100);
  EXPECT_EQ(r.Anim(kAnimTinyMenuSelector).FrameTime(), 50);
  // A successful load moves the game on to the splash screen.
  EXPECT_EQ(game_->CurrentScreen(), ScreenId::Splash);
  EXPECT_TRUE(game_->FixedResourcesError().empty());
}

// Start-up's first frame cannot go on without the file: the player is told in
// the fatal box (here its standard-error fallback) and the game ends.
TEST_F(GameScreensTest, AFailedStartIsToldInTheFatalBoxOnceAndRegistersNothingTwice) {
  WriteFixedResources();
  // Removing the second selector's file makes loading fail after the five pictures and the first
  // selector are registered.
  std::filesystem::remove(Data("tinymenuselector.aff"));
  // Clears any quit posted earlier, so QuitPosted below reflects only these frames.
  platform::GetMessagePump().Reset();
  testing::internal::CaptureStderr();
  // Three frames each retry the load, yet the output below must contain the failure line and the
  // box only once.
  for (int frame = 0; frame < 3; ++frame) RunFrame(16);
  const std::string output = testing::internal::GetCapturedStderr();
  EXPECT_EQ(game_->CurrentScreen(), ScreenId::Init);
  const std::string error = "tinymenuselector.aff (\"data\\tinymenuselector.aff\" cannot be found)";
  EXPECT_EQ(game_->FixedResourcesError(), error);
  const std::string line = "init failed: " + error + "\n";
  ASSERT_NE(output.find(line), std::string::npos) << output;
  EXPECT_EQ(output.find(line), output.rfind(line)) << "reported once, not every frame";
  // The box text is the application's caption followed by the fixed message and the same error.
  const std::string box = GetAppError().Caption() + ": Cant load the game data: " + error + "\n";
  ASSERT_NE(output.find(box), std::string::npos) << output;
  EXPECT_EQ(output.find(box), output.rfind(box)) << "one box";
  EXPECT_TRUE(platform::GetMessagePump().QuitPosted());
  // Five pictures and the small selector's: nothing registered a second time.
  EXPECT_EQ(RegisteredFiles(), (std::vector<std::string>{"errorimage.bmp", "mouse.bmp", "greenfont.bmp",
                                                         "tinyfont.bmp", "skarnfont.bmp", "selector"}));

  // Frames that still run before the loop ends go on once the file is back.
  WriteText("tinymenuselector.aff",
            "ANIMATION numtiles=1 numframes=1 time=50 file=selector\r\nTILE tile=0\r\nFRAME tile=0\r\n");
  // With the file back, the next frame's retry registers the rest and reaches the splash screen.
  RunFrame(16);
  EXPECT_EQ(game_->CurrentScreen(), ScreenId::Splash);
  EXPECT_EQ(RegisteredFiles().size(), 12u) << "the fixed pictures and the splash's";
  // Clears the quit this test posted so it does not reach later tests.
  platform::GetMessagePump().Reset();
}

TEST_F(GameScreensTest, APictureThatFailsStaysRegisteredSoTheRetrySkipsIt) {
  WriteFixedResources();
  // Removing hud.bmp makes the first load stop at the HUD picture.
  std::filesystem::remove(Data("hud.bmp"));
  EXPECT_FALSE(game_->LoadFixedResources());
  EXPECT_EQ(game_->FixedResourcesError(), "hud.bmp (\"data\\hud.bmp\" cannot be found)");
  const int32_t hudSlot = game_->Resources().Slot(kPicGameHud);
  ASSERT_GE(hudSlot, 0) << "the slot is written also when the load fails";
  // The retry succeeds and reuses the slot the failed load recorded, so the registry still holds
  // one hud.bmp and one errorimage.bmp.
  EXPECT_TRUE(game_->LoadFixedResources());
  EXPECT_EQ(game_->Resources().Slot(kPicGameHud), hudSlot);
  const std::vector<std::string> files = RegisteredFiles();
  EXPECT_EQ(std::count(files.begin(), files.end(), "hud.bmp"), 1);
  EXPECT_EQ(std::count(files.begin(), files.end(), "errorimage.bmp"), 1);
}

// Activation: the time spent inactive never reaches a frame, and the effects
// are silenced while inactive and heard again after.
TEST_F(GameScreensTest, ActivationDropsTheInactiveTimeAndSuspendsTheEffects) {
  std::vector<uint8_t> pcm;
  // Twenty thousand 16-bit little-endian samples of 3000, enough to keep the looping hum non-zero
  // in every mix below.
  for (int i = 0; i < 20000; ++i) AppendLe16(pcm, 3000);
  WriteBytes(sound_test::SoundPath(scratch_, "hum.wav"), sound_test::SimpleWave(1, 44100, 16, pcm));
  ScopedGlobal<SoundManager> sound;
  ASSERT_TRUE(sound->Init(nullptr, SoundManager::kPriorityLevel, platform::SoundBackend::kManual));
  ASSERT_EQ(sound->PlaySound("hum.wav", true, false), 0);
  // Mix(4) gives eight values here; a non-zero first one shows the hum is playing before any
  // deactivation.
  ASSERT_NE(sound->GetDevice()->Mix(4)[0], 0);

  Record(ScreenId::MainMenu, "menu");
  game_->SetScreen(ScreenId::MainMenu);
  RunFrame(16);
  // Neither these 7 ms nor the 5000 ms spent inactive reach the next frame, which logs only its
  // own 20 ms.
  clock_.AdvanceMs(7);
  game_->SetActive(false);
  EXPECT_EQ(sound->GetDevice()->Mix(4), std::vector<int16_t>(8, 0)) << "suspended";
  clock_.AdvanceMs(5000);
  game_->SetActive(true);
  EXPECT_NE(sound->GetDevice()->Mix(4)[0], 0) << "restored";
  RunFrame(20);
  EXPECT_EQ(log_.back(), "menu frame 20");
}

TEST_F(GameScreensTest, TheApplicationIgnoresActivationUntilStartUpHasFinished) {
  // The application object of the program being built.
  std::conditional_t<kDirectDrawProgram, DdApplication, Application> application(*game_);
  Record(ScreenId::MainMenu, "menu");
  game_->SetScreen(ScreenId::MainMenu);
  RunFrame(16);
  clock_.AdvanceMs(9);
  // Start-up has not finished, so the call is ignored: the application stays inactive and the
  // timer does not drop time.
  application.SetActive(true);  // not ready: the timer keeps the 9 ms
  EXPECT_FALSE(application.IsActive());
  RunFrame(1);
  // 10 is the 9 ms kept across the ignored activation plus the frame's own 1 ms.
  EXPECT_EQ(log_.back(), "menu frame 10");
}

}  // namespace
