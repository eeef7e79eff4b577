// The whole game as a player meets it: the real Game and its application
// object over the built data set, in a scratch working directory, on a fake
// clock, with scripted keys and SDL's dummy drivers. One run goes from the
// splash screen through a level, saving and loading, game over and the
// credits to quitting; a second looks at one frame of each main screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "audio/sound_manager.h"
#include "audio/stream_output.h"
#include "audio/xm_player.h"
#include "core/app_error.h"
#include "app/app_main.h"
#include "app/application.h"
#include "core/chat_connection.h"
#include "core/data_files.h"
#include "app/dd_application.h"
#include "app/game.h"
#include "core/input.h"
#include "core/text_reader.h"
#include "core/text_writer.h"
#include "core/variant.h"
#include "display/display.h"
#include "frontend/menu_list.h"
#include "platform/clock.h"
#include "platform/instance_lock.h"
#include "platform/key_codes.h"
#include "platform/random.h"
#include "platform/scripted_input_device.h"
#include "platform/window.h"
#include "support/child_process.h"
#include "support/scratch_dir.h"
#include "world/game_rules.h"
#include "world/map.h"
#include "world/player_stats.h"
#include "world/script_runner.h"
#include "world/tools_and_weapons.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

namespace fs = std::filesystem;

// One frame as each program's message loop runs it.
[[maybe_unused]] void RunProgramFrame(Application&, Game& game) { game.Frame(false); }
[[maybe_unused]] void RunProgramFrame(DdApplication& application, Game&) { application.RunFrame(false); }

constexpr uint32_t kFrameMs = 16;
constexpr int kFire = DIK_RCONTROL;
const fs::path kLevels = fs::path(SKARNWAR_SOURCE_DIR) / "data" / "world" / "levels";

std::string Name(ScreenId id) {
  struct Named {
    ScreenId id;
    const char* name;
  };
  static const Named kNames[] = {
      {ScreenId::Init, "Init"},           {ScreenId::Splash, "Splash"},
      {ScreenId::LevelSelect, "LevelSelect"}, {ScreenId::ObjectSelect, "ObjectSelect"},
      {ScreenId::InGame, "InGame"},       {ScreenId::MapEdit, "MapEdit"},
      {ScreenId::LevelEdit, "LevelEdit"}, {ScreenId::MainMenu, "MainMenu"},
      {ScreenId::Terminal, "Terminal"},   {ScreenId::SaveGame, "SaveGame"},
      {ScreenId::LoadGame, "LoadGame"},   {ScreenId::Campaign, "Campaign"},
      {ScreenId::Coop, "Coop"},           {ScreenId::GameOver, "GameOver"},
      {ScreenId::Loading, "Loading"},     {ScreenId::GameSaved, "GameSaved"},
      {ScreenId::Credits, "Credits"},     {ScreenId::GameData, "GameData"},
      {ScreenId::Quit, "Quit"},           {ScreenId::Story, "Story"},
      {ScreenId::Cheats, "Cheats"},       {ScreenId::GameEnd, "GameEnd"},
      {ScreenId::Demo, "Demo"},
  };
  for (const Named& n : kNames) {
    if (n.id == id) return n.name;
  }
  return "screen " + std::to_string(ToInt(id));
}

// A level's route: input actions held per range of 20 ms frames, from the
// first frame of play to the level's exit.
struct Route {
  std::string level;
  uint32_t seed = 1;
  int32_t frames = 0;
  struct Hold {
    int32_t from, to;
    std::vector<InputAction> actions;
  };
  std::vector<Hold> holds;
};

bool ReadRoute(const fs::path& path, Route& route) {
  static const std::pair<const char*, InputAction> kActions[] = {
      {"Right", InputAction::kRight}, {"Left", InputAction::kLeft},  {"Down", InputAction::kDown},
      {"Up", InputAction::kUp},       {"Menu", InputAction::kMenu},  {"Use", InputAction::kUse},
      {"NextWeapon", InputAction::kNextWeapon}, {"Fire", InputAction::kFire},
  };
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    std::istringstream words(line);
    std::string key, value;
    words >> key >> value;
    if (key == "level") route.level = value;
    if (key == "seed") route.seed = static_cast<uint32_t>(std::stoul(value));
    if (key == "frames") route.frames = std::stoi(value);
    if (key != "hold") continue;
    std::string names;
    words >> names;
    Route::Hold hold{};
    if (std::sscanf(value.c_str(), "%d-%d", &hold.from, &hold.to) != 2) return false;
    std::istringstream parts(names);
    std::string part;
    while (std::getline(parts, part, '+')) {
      const auto found = std::find_if(std::begin(kActions), std::end(kActions),
                                      [&](const auto& a) { return part == a.first; });
      if (found == std::end(kActions)) return false;
      hold.actions.push_back(found->second);
    }
    route.holds.push_back(hold);
  }
  return !route.level.empty() && route.frames > 0 && !route.holds.empty();
}

int RunQuietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

class WholeGame : public ::testing::Test {
 protected:
  // The working directory as the build lays it out: the packed data set, the
  // level files loose in data\, config.txt and saves\.
  static void SetUpTestSuite() {
    layout_ = std::make_unique<ScratchDir>(std::initializer_list<std::string_view>{"work/data", "work/saves"},
                                           ScratchDir::Enter::kNo);
    const fs::path stage = layout_->Path() / "stage", work = layout_->Path() / "work";
    const std::string tool = std::string("\"") + SKARNWAR_DATA_EXE + "\"";
    built_ = RunQuietly(tool + " build -o \"" + stage.string() + "\" -s \"" SKARNWAR_SOURCE_DIR "/data\"") == 0 &&
             RunQuietly("cd \"" + stage.string() + "\" && " + tool + " pack -o \"" + (work / "data1.qor").string() +
                        "\" -C . $(find data -type f | sort)") == 0;
    if (!built_) return;
    fs::copy_file(stage / "config.txt", work / "config.txt");
    for (const auto& entry : fs::directory_iterator(stage / "data")) {
      if (entry.path().extension() == ".lev") fs::copy_file(entry.path(), work / "data" / entry.path().filename());
    }
  }
  static void TearDownTestSuite() { layout_.reset(); }

  void SetUp() override {
    ASSERT_TRUE(built_) << "building or packing data/ failed";
    fs::copy(layout_->Path() / "work", scratch_.Path(), fs::copy_options::recursive);
    ChangeWorkDir();
    if (HasFatalFailure()) return;
    fs::create_directories(scratch_.Path() / "lock");
    setenv("SKARNWAR_LOCK_DIR", (scratch_.Path() / "lock").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    system_ = std::make_unique<platform::SystemScope>();
    platform::GetMessagePump().Reset();
    // The program's own start-up order: the seed, then its long-lived objects.
    SeedRandomAtStartup();
    globals_ = std::make_unique<ProcessGlobals>();
    application_ = std::make_unique<ProgramApplication>(Program());
    StartupOptions options;
    options.soundBackend = platform::SoundBackend::kManual;
    StartProgram(options);
    if (HasFatalFailure() || !started_) return;
    AfterStart();
    // The scripted keys in place of the system's devices.
    auto device = std::make_unique<platform::ScriptedInputDevice>();
    keys_ = device.get();
    ASSERT_TRUE(GetInput().Init(std::move(device), 0, 0, kWindowWidth, kWindowHeight));
    GetInput().SetActive(true, false);
    platform::Srand(1);
  }

  void TearDown() override {
    application_.reset();
    if (globals_) ShutDownAfterLoop(Program(), started_);
    globals_.reset();
    system_.reset();
    platform::GetMessagePump().Reset();
    unsetenv("SKARNWAR_LOCK_DIR");
  }

  // What a test changes in its working directory before the program starts.
  virtual void ChangeWorkDir() {}
  // The program's start-up; a test that expects it refused says so here.
  virtual void StartProgram(const StartupOptions& options) {
    started_ = application_->Start(options);
    ASSERT_TRUE(started_);
    ASSERT_FALSE(platform::GetMessagePump().QuitPosted()) << GetAppError().Message();
  }
  // What a test reads of the started program before the scripted keys replace its devices.
  virtual void AfterStart() {}
  // Packs the data set again into the working directory's "data1.qor",
  // with `change` made to a copy of its files (hard links of the built ones).
  void RepackDataSet(const std::function<void(const fs::path& stage)>& change) {
    const fs::path stage = scratch_.Path() / "stage";
    const std::string from = "\"" + (layout_->Path() / "stage").string() + "\" \"" + stage.string() + "\"";
    ASSERT_EQ(RunQuietly("cp -al " + from + " || cp -a " + from), 0);
    change(stage);
    const std::string tool = std::string("\"") + SKARNWAR_DATA_EXE + "\"";
    ASSERT_EQ(RunQuietly("cd \"" + stage.string() + "\" && " + tool + " pack -o \"" +
                         (scratch_.Path() / "data1.qor").string() + "\" -C . $(find data -type f | sort)"),
              0);
    fs::remove_all(stage);
  }

  Game& Program() { return globals_->game.Get(); }
  World& TheWorld() { return globals_->world.Get(); }
  MenuList& Menu() { return globals_->menuList.Get(); }
  ScreenId Current() { return Program().CurrentScreen(); }

  // One frame of `ms` on the fake clock, through the program's own frame.
  void Frame(uint32_t ms = kFrameMs) {
    clock_.AdvanceMs(ms);
    RunProgramFrame(*application_, Program());
    // The sound device mixes on demand: the effects play out in the frame's time.
    if (platform::SoundDevice* device = globals_->soundManager->GetDevice()) {
      mixRemainder_ += 44100u * ms;
      device->Mix(mixRemainder_ / 1000u);
      mixRemainder_ %= 1000u;
    }
    ++frames_;
    // A change within a frame's change (the campaign list starting its level) shows as the previous screen.
    const ScreenId now = Current(), before = Program().PreviousScreen();
    if (now != seen_.back()) {
      if (before != seen_.back() && before != now) seen_.push_back(before);
      seen_.push_back(now);
    }
  }
  // Frames until `done` holds; false after `limit` frames.
  bool RunUntil(const std::function<bool()>& done, int limit, uint32_t ms = kFrameMs) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frame(ms);
    }
    return done();
  }
  bool RunUntilScreen(ScreenId id, int limit) {
    return RunUntil([&] { return Current() == id; }, limit);
  }
  // A key down for one frame and up for the next.
  void Tap(int key) {
    keys_->SetKey(key, true);
    Frame();
    keys_->SetKey(key, false);
    Frame();
  }
  void Wait(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += kFrameMs) Frame();
  }
  // Moves a menu's cursor to the row labelled `label` (-1: no such row).
  int32_t MoveTo(std::string_view label) {
    int32_t row = -1;
    for (int32_t r = 0; r < Menu().Count(); ++r) {
      if (Menu().Label(r).substr(0, label.size()) == label) row = r;
    }
    if (row < 0) return -1;
    for (int guard = 0; Menu().Cursor() != row && guard < 2 * Menu().Count(); ++guard) {
      Tap(Menu().Cursor() < row ? DIK_DOWN : DIK_UP);
    }
    return Menu().Cursor() == row ? row : -1;
  }
  bool MainMenuItemsShown() {
    return Current() == ScreenId::MainMenu && Program().Frontend().menuBackground.phase >= 3;
  }
  Unit* Player() {
    GameContext* rules = Program().Rules();
    return rules ? rules->units.GetUnit(rules->PlayerSlot()) : nullptr;
  }
  PlayerStats& Stats() { return globals_->playerStats.Get()[0]; }

  std::string Seen() const {
    std::string text;
    for (ScreenId id : seen_) text += (text.empty() ? "" : " > ") + Name(id);
    return text;
  }
  // Where the run stopped, for a failing step.
  std::string At(std::string_view step) const {
    return "step \"" + std::string(step) + "\" after " + std::to_string(frames_) + " frames; screens: " + Seen();
  }

  static inline std::unique_ptr<ScratchDir> layout_;
  static inline bool built_ = false;

  ScratchDir scratch_;
  platform::FakeClock clock_{1'000'000};
  platform::ScopedClock clockScope_{clock_};
  std::unique_ptr<platform::SystemScope> system_;
  std::unique_ptr<ProcessGlobals> globals_;
  std::unique_ptr<ProgramApplication> application_;
  platform::ScriptedInputDevice* keys_ = nullptr;
  std::vector<ScreenId> seen_{ScreenId::Init};
  bool started_ = false;
  int frames_ = 0;
  uint32_t mixRemainder_ = 0;
};

TEST_F(WholeGame, FromTheSplashThroughALevelSavingLoadingAndGameOverToQuitting) {
  Route route;
  ASSERT_TRUE(ReadRoute(kLevels / "level1.route", route));

  // The splash, then the main menu with its opening steps.
  ASSERT_TRUE(RunUntilScreen(ScreenId::Splash, 5)) << At("splash");
  ASSERT_TRUE(RunUntil([&] { return MainMenuItemsShown(); }, 600)) << At("main menu");
  ASSERT_EQ(Menu().Label(0), "Start");

  // Idle on the menu: the slideshow after five seconds, a key brings the menu back.
  ASSERT_TRUE(RunUntilScreen(ScreenId::Demo, 600)) << At("idle slideshow");
  ASSERT_TRUE(RunUntil([&] { return Program().Frontend().demo.page >= 2; }, 600)) << At("slideshow pages");
  Tap(DIK_ESCAPE);
  ASSERT_TRUE(RunUntil([&] { return MainMenuItemsShown(); }, 600)) << At("back from the slideshow");

  // Start: the campaign list (or straight into the first level's briefing).
  ASSERT_EQ(Menu().Cursor(), 0);
  Tap(kFire);
  ASSERT_TRUE(RunUntil([&] { return Current() == ScreenId::Campaign || Current() == ScreenId::Story; }, 200))
      << At("start");
  if (Current() == ScreenId::Campaign) {
    Wait(200);
    ASSERT_EQ(Menu().Cursor(), 0);
    ASSERT_EQ(Menu().Command(0), "startGame level=data\\level1.lev");
    Tap(kFire);
  }
  ASSERT_TRUE(RunUntilScreen(ScreenId::Story, 10)) << At("campaign");
  EXPECT_EQ(TheWorld().LevelFileName(), "data\\level1.lev");
  EXPECT_EQ(TheWorld().gamePhase, GamePhase::NewGame);

  // The briefing loads the level and types its mission text out letter by letter.
  ASSERT_TRUE(RunUntil([&] { return Program().GetLevel().IsMapLoaded(); }, 100)) << At("briefing load");
  ASSERT_FALSE(Program().GetLevel().missionText.empty());
  const Typewriter& typing = Program().Frontend().typewriter;
  ASSERT_TRUE(RunUntil([&] { return typing.shown > 3; }, 400)) << At("briefing typing");
  const int32_t early = typing.shown;
  EXPECT_LT(early, static_cast<int32_t>(Program().GetLevel().missionText.size()));
  ASSERT_TRUE(RunUntil([&] { return typing.timer == 0; }, 3000)) << At("briefing typed out");
  ASSERT_EQ(Menu().Phase(), MenuPhase::Active);
  Tap(kFire);
  ASSERT_TRUE(RunUntilScreen(ScreenId::InGame, 200)) << At("continue into play");
  EXPECT_EQ(TheWorld().gamePhase, GamePhase::Playing);

  // The first deck by its route, at the route's own 20 ms a frame, to the lift.
  const float startX = Player()->x;
  platform::Srand(route.seed);
  Input& input = GetInput();
  for (int32_t f = 0; f < route.frames && Current() == ScreenId::InGame; ++f) {
    keys_->ReleaseAllKeys();
    for (const Route::Hold& hold : route.holds) {
      if (f < hold.from || f >= hold.to) continue;
      for (InputAction action : hold.actions) keys_->SetKey(input.PrimaryKey(action), true);
    }
    if (f == 100) {
      ASSERT_NE(Player(), nullptr);
      EXPECT_GT(Player()->x, startX) << "holding Right moves the player";
    }
    Frame(20);
  }
  keys_->ReleaseAllKeys();
  ASSERT_EQ(Current(), ScreenId::Story) << At("the route to the exit");
  EXPECT_EQ(TheWorld().LevelFileName(), "data\\level2.lev");
  EXPECT_EQ(TheWorld().gamePhase, GamePhase::Playing);

  // The next level's briefing, then play and the in-game menu.
  ASSERT_TRUE(RunUntil([&] { return Program().GetLevel().IsMapLoaded() && Menu().Phase() == MenuPhase::Active; },
                       400))
      << At("next briefing");
  const std::string levelName = Program().GetLevel().name;
  Tap(kFire);
  ASSERT_TRUE(RunUntilScreen(ScreenId::InGame, 200)) << At("into the second level");
  Wait(500);
  Tap(DIK_ESCAPE);
  ASSERT_EQ(TheWorld().gamePhase, GamePhase::GameMenu) << At("in-game menu");
  ASSERT_EQ(MoveTo("save game"), 1) << At("in-game menu");
  Tap(kFire);
  ASSERT_EQ(Current(), ScreenId::SaveGame) << At("save screen");

  // Slot 1 after the list's 500 ms; the game-saved screen.
  Wait(600);
  ASSERT_EQ(MoveTo(" 1 EMPTY"), 0) << At("save slot");
  const float savedX = Player()->x, savedY = Player()->y;
  const int32_t savedMoney = Stats().money, savedLives = Stats().lives;
  Tap(kFire);
  ASSERT_EQ(Current(), ScreenId::GameSaved) << At("saving");
  const fs::path saved = scratch_.Path() / "saves" / (" 1 " + levelName + ".sav");
  ASSERT_TRUE(fs::exists(saved)) << saved << "; " << At("saving");
  {
    // The second program writes its saves running-sum encoded; the reader decodes them.
    TextReader reader;
    ASSERT_TRUE(reader.ReadFromFile("saves\\ 1 " + levelName + ".sav", kSavesEncoded));
    std::set<std::string> records;
    std::string record;
    while (reader.NextRecord()) {
      if (reader.GetRecordName(record)) records.insert(record);
    }
    for (const char* name : {"LEVEL", "PLAYERSTATS", "UNIT"}) EXPECT_EQ(records.count(name), 1u) << name;
  }

  // Back to the game menu, exit, "Yes": the fade and the main menu.
  Wait(400);
  Tap(kFire);
  ASSERT_EQ(Current(), ScreenId::InGame) << At("back from game saved");
  ASSERT_EQ(TheWorld().gamePhase, GamePhase::GameMenu);
  ASSERT_EQ(MoveTo("exit"), 2) << At("exit item");
  Tap(kFire);
  ASSERT_EQ(TheWorld().gamePhase, GamePhase::QueryQuit) << At("quit query");
  ASSERT_EQ(Menu().Label(Menu().Cursor()), "Yes");
  Tap(kFire);
  ASSERT_TRUE(RunUntil([&] { return MainMenuItemsShown(); }, 600)) << At("main menu after the quit query");

  // Load Game, slot 1: the briefing of the saved level, then play where it was saved.
  ASSERT_GE(MoveTo("Load Game"), 0);
  Tap(kFire);
  ASSERT_TRUE(RunUntilScreen(ScreenId::LoadGame, 100)) << At("load screen");
  Wait(600);
  ASSERT_EQ(MoveTo(" 1 " + levelName), 0) << "slot 1 reads \"" << Menu().Label(0) << "\"; " << At("load slot");
  Tap(kFire);
  ASSERT_TRUE(RunUntilScreen(ScreenId::Story, 200)) << At("loading the slot");
  ASSERT_TRUE(RunUntil([&] { return Program().GetLevel().IsMapLoaded() && Menu().Phase() == MenuPhase::Active; },
                       400))
      << At("briefing of the loaded game");
  EXPECT_EQ(Program().GetLevel().name, levelName);
  EXPECT_EQ(TheWorld().LevelFileName(), "saves\\ 1 " + levelName + ".sav");
  Tap(kFire);
  ASSERT_TRUE(RunUntilScreen(ScreenId::InGame, 200)) << At("play the loaded game");
  ASSERT_NE(Player(), nullptr);
  EXPECT_FLOAT_EQ(Player()->x, savedX);
  EXPECT_FLOAT_EQ(Player()->y, savedY);
  EXPECT_EQ(Stats().money, savedMoney);
  EXPECT_EQ(Stats().lives, savedLives);

  // A death on the last life (the Kill a deadly contact applies): game over, then the main menu.
  Stats().lives = 1;
  ScriptRunner(*Program().Rules()).ApplyContactAction(Action::Kill, Program().Rules()->PlayerSlot(), -1);
  ASSERT_TRUE(RunUntilScreen(ScreenId::GameOver, 600)) << At("game over");
  ASSERT_TRUE(RunUntil([&] { return MainMenuItemsShown(); }, 600)) << At("main menu after game over");

  // The credits and back.
  ASSERT_GE(MoveTo("Credits"), 0);
  Tap(kFire);
  ASSERT_TRUE(RunUntilScreen(ScreenId::Credits, 100)) << At("credits");
  Wait(600);
  Tap(kFire);
  ASSERT_TRUE(RunUntil([&] { return MainMenuItemsShown(); }, 600)) << At("main menu after the credits");

  // Quit, "Yes": the message loop ends on the quit message.
  ASSERT_GE(MoveTo("Quit"), 0);
  Tap(kFire);
  ASSERT_TRUE(RunUntilScreen(ScreenId::Quit, 100)) << At("quit screen");
  Wait(600);
  ASSERT_EQ(Menu().Label(Menu().Cursor()), "Yes");
  Tap(kFire);
  ASSERT_TRUE(RunUntil([&] { return platform::GetMessagePump().QuitPosted(); }, 200)) << At("quit");
  EXPECT_EQ(application_->RunMessageLoop(), 0);

  std::vector<ScreenId> expected = {ScreenId::Init,     ScreenId::Splash,   ScreenId::MainMenu, ScreenId::Demo,
                                    ScreenId::MainMenu, ScreenId::Campaign, ScreenId::Story,    ScreenId::InGame,
                                    ScreenId::Story,    ScreenId::InGame,   ScreenId::SaveGame, ScreenId::GameSaved,
                                    ScreenId::InGame,   ScreenId::MainMenu, ScreenId::LoadGame, ScreenId::Story,
                                    ScreenId::InGame,   ScreenId::GameOver, ScreenId::MainMenu, ScreenId::Credits,
                                    ScreenId::MainMenu, ScreenId::Quit};
  EXPECT_EQ(Seen(), [&] {
    std::string text;
    for (ScreenId id : expected) text += (text.empty() ? "" : " > ") + Name(id);
    return text;
  }());
}

}  // namespace

// Activation through the program's own application object (the second
// program's keeps its own tick clock): while inactive the effects are
// silent, and the time spent inactive never reaches a frame.
TEST_F(WholeGame, DeactivationSilencesTheEffectsAndTheInactiveTimeNeverReachesAFrame) {
  ASSERT_TRUE(RunUntil([&] { return MainMenuItemsShown() && GetDisplay().Fade().IsIdle(); }, 600)) << At("main menu");
  SoundManager& sound = *globals_->soundManager;
  platform::SoundDevice* device = sound.GetDevice();
  ASSERT_NE(device, nullptr);
  const auto heard = [&] {
    const std::vector<int16_t> mixed = device->Mix(441);
    return std::any_of(mixed.begin(), mixed.end(), [](int16_t s) { return s != 0; });
  };
  globals_->streamOutput->Stop();  // only the effects are listened to
  ASSERT_FALSE(heard());
  ASSERT_GE(sound.PlaySound("siren.wav", true, false), 0);
  ASSERT_TRUE(heard());
  Frame(16);
  const int32_t idle = Program().Frontend().demo.pageTime;
  clock_.AdvanceMs(7);
  application_->SetActive(false);
  EXPECT_FALSE(application_->IsActive());
  EXPECT_FALSE(heard()) << "suspended";
  clock_.AdvanceMs(5000);
  application_->SetActive(true);
  EXPECT_TRUE(application_->IsActive());
  EXPECT_TRUE(heard()) << "restored";
  // The menu counts its idle time in frames of at most 20 ms.
  Frame(10);
  EXPECT_EQ(Program().Frontend().demo.pageTime, idle + 10) << "the frame's own 10 ms, not the 5 s inactive";
  Frame(16);
  EXPECT_EQ(Program().Frontend().demo.pageTime, idle + 26);
}

// One frame of each main screen as a player sees it, once its fade-in is
// over: read back from the renderer, it shows more than the black it is
// cleared to and the menu background's stars.
// A save of 900 MB (sparse) chosen on the load screen, with the address space
// limited to 1 GB above what the game maps: it is refused by its size before
// anything is allocated for it, and the game goes on. Building the list
// removed what a save killed before its rename left.
TEST_F(WholeGame, AHugeSaveOnTheLoadScreenIsRefusedByItsSize) {
  const fs::path saves = scratch_.Path() / "saves";
  WriteText(saves / " 1 Huge.sav", "");
  fs::resize_file(saves / " 1 Huge.sav", uint64_t{900} << 20);
  WriteText(saves / " 2 Left.sav.tmp-Ab12Cd", "a save killed before its rename");
  ASSERT_TRUE(RunUntil([&] { return MainMenuItemsShown(); }, 600)) << At("main menu");
  ASSERT_GE(MoveTo("Load Game"), 0);
  Tap(kFire);
  ASSERT_TRUE(RunUntilScreen(ScreenId::LoadGame, 100)) << At("load screen");
  Wait(600);
  EXPECT_FALSE(fs::exists(saves / " 2 Left.sav.tmp-Ab12Cd"));
  ASSERT_EQ(MoveTo(" 1 Huge"), 0) << "slot 1 reads \"" << Menu().Label(0) << "\"; " << At("load slot");
  {
    std::optional<AddressLimitAbove> limit;
    if (kAddressLimitsWork) limit.emplace(uint64_t{1} << 30);
    Tap(kFire);
    ASSERT_TRUE(RunUntilScreen(ScreenId::Story, 200)) << At("loading the slot");
    ASSERT_TRUE(RunUntil([&] { return TheWorld().levelLoaded; }, 400)) << At("the briefing loads the save");
  }
  EXPECT_FALSE(Program().GetLevel().IsMapLoaded());
  EXPECT_NE(Program().StatusLine().find("could not be loaded"), std::string_view::npos) << Program().StatusLine();
}

// A deck played and left for the main menu, then a save with a syntax error
// chosen on the load screen: the briefing says why, the deck played before is
// gone (no map, no units), Fire on "Continue" does nothing, no save can be
// written from there, and Escape leads to the main menu.
TEST_F(WholeGame, ASaveThatFailsToLoadAfterADeckWasPlayedLeavesNothingToContinueOrSave) {
  ASSERT_TRUE(RunUntil([&] { return MainMenuItemsShown(); }, 600)) << At("main menu");
  Program().ExecuteMenuCommand("startGame level=data\\level1.lev");
  ASSERT_TRUE(RunUntil([&] { return Program().GetLevel().IsMapLoaded() && Menu().Phase() == MenuPhase::Active; },
                       400))
      << At("briefing of the first deck");
  Tap(kFire);
  ASSERT_TRUE(RunUntilScreen(ScreenId::InGame, 200)) << At("into the first deck");
  Wait(500);
  ASSERT_NE(Player(), nullptr);
  Tap(DIK_ESCAPE);
  ASSERT_EQ(MoveTo("exit"), 2) << At("in-game menu");
  Tap(kFire);
  ASSERT_EQ(Menu().Label(Menu().Cursor()), "Yes") << At("quit query");
  Tap(kFire);
  ASSERT_TRUE(RunUntil([&] { return MainMenuItemsShown(); }, 600)) << At("main menu after the deck");

  const fs::path saves = scratch_.Path() / "saves";
  std::string broken = "NAME name=Broken\r\nMAPTILEDATA file=deck1.cel\r\n>\r\n";
  if (kSavesEncoded) EncodeRunningSum(reinterpret_cast<uint8_t*>(broken.data()), static_cast<uint32_t>(broken.size()));
  WriteText(saves / " 2 Broken.sav", broken);
  ASSERT_GE(MoveTo("Load Game"), 0);
  Tap(kFire);
  ASSERT_TRUE(RunUntilScreen(ScreenId::LoadGame, 100)) << At("load screen");
  Wait(600);
  ASSERT_EQ(MoveTo(" 2 Broken"), 1) << "slot 2 reads \"" << Menu().Label(1) << "\"; " << At("load slot");
  Tap(kFire);
  ASSERT_TRUE(RunUntilScreen(ScreenId::Story, 200)) << At("loading the slot");
  ASSERT_TRUE(RunUntil([&] { return TheWorld().levelLoaded && Menu().Phase() == MenuPhase::Active; }, 400))
      << At("the briefing loads the save");
  EXPECT_NE(Program().Frontend().briefingError.find("The mission could not be loaded: "), std::string::npos)
      << Program().Frontend().briefingError;
  EXPECT_FALSE(Program().GetLevel().IsMapLoaded()) << "the deck played before is not left to play";
  EXPECT_EQ(Program().Rules()->units.CountUnits(), 0);
  Tap(kFire);
  Wait(1500);
  EXPECT_EQ(Current(), ScreenId::Story) << "Continue does nothing; " << At("Fire on Continue");

  Tap(DIK_ESCAPE);
  ASSERT_TRUE(RunUntilScreen(ScreenId::MainMenu, 100)) << At("Escape on the briefing");

  // Nothing of it can be written to a slot, were the save screen reached.
  Program().ExecuteMenuCommand("displaySaveMenu");
  ASSERT_TRUE(RunUntilScreen(ScreenId::SaveGame, 100)) << At("save screen");
  Wait(600);
  ASSERT_EQ(MoveTo(" 1 EMPTY"), 0) << At("save slot");
  Tap(kFire);
  EXPECT_EQ(Current(), ScreenId::SaveGame) << At("saving");
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(saves)) files.push_back(entry.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{" 2 Broken.sav"});
}

// A save that fails to load, Escape on its briefing, then Start at once (no
// Up or Down on the main menu) and a deck played: the failure's status line
// is gone once its briefing is left, and stays gone through the next deck's
// briefing, play and save screen.
TEST_F(WholeGame, AFailedLoadsStatusLineDoesNotFollowThePlayerIntoTheNextDeck) {
  ASSERT_TRUE(RunUntil([&] { return MainMenuItemsShown(); }, 600)) << At("main menu");
  std::string broken = "NAME name=Broken\r\nMAPTILEDATA file=deck1.cel\r\n>\r\n";
  if (kSavesEncoded) EncodeRunningSum(reinterpret_cast<uint8_t*>(broken.data()), static_cast<uint32_t>(broken.size()));
  WriteText(scratch_.Path() / "saves" / " 2 Broken.sav", broken);
  ASSERT_GE(MoveTo("Load Game"), 0);
  Tap(kFire);
  ASSERT_TRUE(RunUntilScreen(ScreenId::LoadGame, 100)) << At("load screen");
  Wait(600);
  ASSERT_EQ(MoveTo(" 2 Broken"), 1) << At("load slot");
  Tap(kFire);
  ASSERT_TRUE(RunUntil([&] { return TheWorld().levelLoaded && Menu().Phase() == MenuPhase::Active; }, 400))
      << At("the briefing loads the save");
  const auto failureShown = [&] { return Program().StatusLine().find("could not be loaded") != std::string_view::npos; };
  ASSERT_TRUE(failureShown()) << At("the failed briefing");
  Tap(DIK_ESCAPE);
  ASSERT_TRUE(RunUntil([&] { return MainMenuItemsShown(); }, 600)) << At("Escape on the briefing");
  EXPECT_FALSE(failureShown()) << At("main menu") << ": " << Program().StatusLine();

  ASSERT_EQ(Menu().Label(Menu().Cursor()), "Start") << At("main menu");
  Tap(kFire);
  ASSERT_TRUE(RunUntil([&] { return Current() == ScreenId::Campaign || Current() == ScreenId::Story; }, 200))
      << At("start");
  if (Current() == ScreenId::Campaign) {
    Wait(200);
    Tap(kFire);
  }
  ASSERT_TRUE(RunUntil([&] { return Program().GetLevel().IsMapLoaded() && Menu().Phase() == MenuPhase::Active; },
                       400))
      << At("briefing of the first deck");
  EXPECT_FALSE(failureShown()) << At("the next briefing") << ": " << Program().StatusLine();
  Tap(kFire);
  ASSERT_TRUE(RunUntilScreen(ScreenId::InGame, 200)) << At("into the deck");
  Wait(500);
  EXPECT_FALSE(failureShown()) << At("play") << ": " << Program().StatusLine();
  Tap(DIK_ESCAPE);
  ASSERT_EQ(MoveTo("save game"), 1) << At("in-game menu");
  Tap(kFire);
  ASSERT_EQ(Current(), ScreenId::SaveGame) << At("save screen");
  Wait(600);
  EXPECT_FALSE(failureShown()) << At("save screen") << ": " << Program().StatusLine();
}

// The level's ending fades out (the last lift's EndGame, the countdown's
// Destruction): Escape, Use at a computer, or the radar key with a scanner,
// opens nothing the fade would hide, and the ending's screen follows with no
// other key (the in-game menu once opened under the black fade and held the
// ending until a second Escape; the radar put out the fade and the white
// flash never turned to black).
TEST_F(WholeGame, NothingOpensOverAnEndingsFadeAndTheEndingFollowsByItself) {
  struct Case {
    const char* what;
    const char* modeLine;  // as the level's trigger runs it
    int key;
    bool atComputer;
    ScreenId ending;
    bool scanner = false;
  };
  // GameEnd's text runs long before it leads back to the main menu: a case
  // that is not the last skips its typing and takes Main Menu at once.
  const Case kCases[] = {
      {"Escape while the outpost blows up", "SETGAMEMODE Destruction", DIK_ESCAPE, false, ScreenId::GameOver},
      {"Use at a computer while the outpost blows up", "SETGAMEMODE Destruction", DIK_SPACE, true,
       ScreenId::GameOver},
      {"the radar key while the outpost blows up", "SETGAMEMODE Destruction", DIK_M, false, ScreenId::GameOver,
       true},
      {"the radar key while the last lift fades out", "SETGAMEMODE EndGame", DIK_M, false, ScreenId::GameEnd, true},
      {"Escape while the last lift fades out", "SETGAMEMODE EndGame", DIK_ESCAPE, false, ScreenId::GameEnd},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(RunUntil([&] { return MainMenuItemsShown(); }, 1200)) << At("main menu");
    ASSERT_EQ(MoveTo("Start"), 0) << At("main menu");
    Tap(kFire);
    ASSERT_TRUE(RunUntil([&] { return Current() == ScreenId::Campaign || Current() == ScreenId::Story; }, 200))
        << At("start");
    if (Current() == ScreenId::Campaign) {
      Wait(200);
      Tap(kFire);
    }
    ASSERT_TRUE(RunUntil([&] { return Program().GetLevel().IsMapLoaded() && Menu().Phase() == MenuPhase::Active; },
                         400))
        << At("briefing");
    Tap(kFire);
    ASSERT_TRUE(RunUntilScreen(ScreenId::InGame, 200)) << At("into the deck");
    Wait(2500);  // the briefing's fade back to normal is over

    GameContext& rules = *Program().Rules();
    ASSERT_TRUE(ScriptRunner(rules).Run(c.modeLine, -1));
    Wait(1000);  // well into the fade
    if (c.atComputer) {
      // The marine steps up to the deck's first computer, half a tile into its row.
      const Map& map = rules.map;
      int32_t column = -1, row = -1;
      for (int32_t r = 0; r < map.MapHeight() && column < 0; ++r)
        for (int32_t k = 0; k < map.MapWidth() && column < 0; ++k)
          if (map.FindTileAt(k, r, TileType::Computer, false) != 0) column = k, row = r;
      ASSERT_GE(column, 0) << "the deck has a computer";
      Player()->x = static_cast<float>(column * map.TileWidth());
      Player()->y = static_cast<float>(row * map.TileHeight() + map.TileHeight() / 2);
      ASSERT_TRUE(IsPlayerAtComputer(rules)) << At("standing at the computer");
    }
    if (c.scanner) rules.Player().hasScanner = 1;
    ASSERT_FALSE(GetDisplay().Fade().IsIdle()) << At("the ending's fade");
    Tap(c.key);
    EXPECT_EQ(Current(), ScreenId::InGame) << At("the key during the fade");
    EXPECT_FALSE(Menu().IsActive()) << At("the key during the fade");
    EXPECT_EQ(TheWorld().gamePhase, GamePhase::Playing) << At("the key during the fade");
    ASSERT_TRUE(RunUntilScreen(c.ending, 1000)) << At("the ending with no other key");
    if (c.ending == ScreenId::GameEnd && &c != &kCases[std::size(kCases) - 1]) {
      Program().ScreenTimer() = -1;
      Wait(100);
      Tap(kFire);
    }
  }
}

// A data set missing or damaging one file that start-up needs, as a player
// meets it: the first frame cannot go on, so the fatal box (here its
// standard-error fallback) names the file and the game ends; a file whose
// loss leaves only one part of a screen empty does not stop the game.
struct DamagedFile {
  const char* file;    // in data/
  int32_t keepBytes;   // -1 removed, else cut to that many bytes
  const char* text;    // in place of the file when not null
  const char* told;    // in the box; null: the main menu opens
};

void PrintTo(const DamagedFile& damage, std::ostream* out) {
  *out << damage.file << (damage.keepBytes >= 0 ? " cut short" : damage.text != nullptr ? " damaged" : " missing");
}

class DamagedDataSet : public WholeGame, public ::testing::WithParamInterface<DamagedFile> {
 protected:
  void ChangeWorkDir() override {
    RepackDataSet([](const fs::path& stage) {
      const DamagedFile& damage = GetParam();
      const fs::path file = stage / "data" / damage.file;
      std::string bytes = damage.keepBytes < 0 ? std::string() : ReadText(file);
      fs::remove(file);  // a link to the built file: the new one is written apart
      if (damage.text != nullptr) bytes = damage.text;
      if (damage.keepBytes >= 0 || damage.text != nullptr) {
        if (damage.keepBytes >= 0) bytes.resize(std::min(bytes.size(), static_cast<size_t>(damage.keepBytes)));
        WriteText(file, bytes);
      }
    });
  }
};

TEST_P(DamagedDataSet, IsToldInTheFatalBoxWhereTheGameCannotGoOn) {
  const DamagedFile& damage = GetParam();
  testing::internal::CaptureStderr();
  const bool ended = RunUntil([&] { return platform::GetMessagePump().QuitPosted() || MainMenuItemsShown(); }, 600);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ended) << At("start");
  if (damage.told == nullptr) {
    EXPECT_TRUE(MainMenuItemsShown()) << err;
    EXPECT_FALSE(platform::GetMessagePump().QuitPosted()) << err;
    return;
  }
  EXPECT_TRUE(platform::GetMessagePump().QuitPosted());
  EXPECT_EQ(Current(), ScreenId::Init);
  // The box's fallback line: the window title as caption, then the text.
  const std::string box = GetAppError().Caption() + ": Cant load the game data: " + damage.told;
  const size_t at = err.find(box);
  EXPECT_NE(at, std::string::npos) << err;
  EXPECT_EQ(at, err.rfind(box)) << "told once: " << err;
}

INSTANTIATE_TEST_SUITE_P(
    WholeGame, DamagedDataSet,
    ::testing::Values(DamagedFile{"toolsandweapons.wep", -1, nullptr, "toolsandweapons.wep"},
                      DamagedFile{"smallmenuselector.aff", -1, "ANIMATION numtiles=1 numframes=1\r\n",
                                  "smallmenuselector.aff"},
                      DamagedFile{"skarnfont.bfd", -1, nullptr,
                                  "skarnfont.bfd is missing or damaged (\"data\\skarnfont.bfd\" cannot be found)\n"},
                      DamagedFile{"skarnfont.bfd", 700, nullptr,
                                  "skarnfont.bfd is missing or damaged (700 bytes, a glyph file has 1528)\n"},
                      DamagedFile{"mouse.bmp", 100, nullptr, "mouse.bmp (palette runs past the end of the file)\n"},
                      DamagedFile{"errorimage.bmp", -1, nullptr,
                                  "errorimage.bmp (\"data\\errorimage.bmp\" cannot be found)\n"},
                      DamagedFile{"greenfont.bmp", 60, nullptr, "greenfont.bmp (palette runs past the end of the file)\n"},
                      DamagedFile{"tinyfont.bmp", -1, nullptr, "tinyfont.bmp (\"data\\tinyfont.bmp\" cannot be found)\n"},
                      DamagedFile{"greenfont.bmp", -1, nullptr,
                                  "greenfont.bmp (\"data\\greenfont.bmp\" cannot be found)\n"},
                      DamagedFile{"tinyfont.bfd", -1, nullptr, nullptr},
                      DamagedFile{"greenfont.bfd", 100, nullptr, nullptr}));

// With SKARNWAR_FRAME_DIR set, a captured frame is also written there as a
// PPM picture, so the frames of two builds can be compared by eye or by tool.
void KeepFrame(const std::string& name, const std::vector<uint32_t>& argb, int width, int height) {
  const char* dir = std::getenv("SKARNWAR_FRAME_DIR");
  if (!dir || !*dir) return;
  std::ofstream out(fs::path(dir) / ((kDirectDrawProgram ? "dd-" : "main-") + name + ".ppm"),
                    std::ios::binary);
  out << "P6\n" << width << " " << height << "\n255\n";
  for (const uint32_t p : argb) {
    const char rgb[3] = {char(p >> 16), char(p >> 8), char(p)};
    out.write(rgb, 3);
  }
}

TEST_F(WholeGame, EachMainScreenShowsItsPicturesAndTexts) {
  ASSERT_TRUE(RunUntil([&] { return MainMenuItemsShown(); }, 600)) << At("main menu");
  Display& display = GetDisplay();
  Game& game = Program();
  const auto settled = [&] { return display.Fade().IsIdle(); };
  struct Case {
    ScreenId screen;
    std::function<void()> enter;
    std::function<bool()> ready;
  };
  const auto set = [&](ScreenId id) { return [&game, id] { game.SetScreen(id); }; };
  const auto loaded = [&] { return settled() && game.GetLevel().IsMapLoaded(); };
  const Case cases[] = {
      {ScreenId::MainMenu, [] {}, [&] { return settled() && MainMenuItemsShown(); }},
      {ScreenId::Splash, set(ScreenId::Splash), settled},
      {ScreenId::Demo, set(ScreenId::Demo),
       [&] { return settled() && game.Frontend().demo.page == 1 && game.Frontend().demo.pageTime > 2000; }},
      // Half a second into the campaign list's fade from black.
      {ScreenId::Campaign, set(ScreenId::Campaign), [frames = 0]() mutable { return ++frames > 30; }},
      {ScreenId::Campaign, set(ScreenId::Campaign), settled},
      {ScreenId::LoadGame, set(ScreenId::LoadGame), [&] { return settled() && game.ScreenTimer() == 0; }},
      {ScreenId::Credits, set(ScreenId::Credits), [&] { return settled() && game.ScreenTimer() < 0; }},
      {ScreenId::Quit, set(ScreenId::Quit), settled},
      {ScreenId::Story, [&] { game.ExecuteMenuCommand("startGame level=data\\level1.lev"); },
       [&] { return loaded() && game.Frontend().typewriter.shown > 20; }},
      {ScreenId::InGame, set(ScreenId::InGame), loaded},
      {ScreenId::Terminal, [&] { game.ExecuteMenuCommand("setGameMenu menu=gmsMain"); }, settled},
      {ScreenId::SaveGame, set(ScreenId::SaveGame), [&] { return settled() && game.ScreenTimer() == 0; }},
      {ScreenId::GameSaved, set(ScreenId::GameSaved), [&] { return settled() && game.ScreenTimer() == 0; }},
      {ScreenId::GameOver, set(ScreenId::GameOver), settled},
      {ScreenId::GameEnd, set(ScreenId::GameEnd), settled},
  };
  int shot = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c.screen));
    c.enter();
    ASSERT_TRUE(RunUntil(c.ready, 400)) << At("settling");
    ASSERT_EQ(Current(), c.screen) << At("settled");
    display.CaptureNextFrame();
    Frame();
    std::vector<uint32_t> argb;
    int width = 0, height = 0;
    ASSERT_TRUE(display.TakeCapture(argb, width, height)) << "the frame was not read back";
    ASSERT_EQ(argb.size(), static_cast<size_t>(width) * static_cast<size_t>(height));
    KeepFrame(std::to_string(10 + shot++) + "-" + Name(c.screen), argb, width, height);
    // The stars alone light at most kStarPoints doubled pixels; a screen's
    // pictures and texts light far more than a hundredth of the frame.
    const auto lit = std::count_if(argb.begin(), argb.end(), [](uint32_t p) { return (p & 0xFFFFFFu) != 0; });
    EXPECT_GT(static_cast<size_t>(lit), argb.size() / 100) << "a blank frame of " << width << " x " << height;
  }
}

// Start-up as config.txt (or its absence) sets the game up: a window or the
// full screen, the editors' loose files before the archive, the mouse's mode,
// starting place and speed, the effects and the music apart; and a second
// copy of the game refused quietly, without a message box.
struct StartupCase {
  const char* name;
  const char* config;  // the text of config.txt; null: no such file
  bool secondCopy;     // another copy of the game holds the instance lock
  bool fullscreen, looseFirst, supersize, effects, music;
};

void PrintTo(const StartupCase& c, std::ostream* out) { *out << c.name; }

class StartupRules : public WholeGame, public ::testing::WithParamInterface<StartupCase> {
 protected:
  void ChangeWorkDir() override {
    const fs::path config = scratch_.Path() / "config.txt";
    fs::remove(config);
    if (GetParam().config != nullptr) WriteText(config, GetParam().config);
  }
  void StartProgram(const StartupOptions& options) override {
    if (!GetParam().secondCopy) {
      WholeGame::StartProgram(options);
      return;
    }
    platform::InstanceLock other;
    ASSERT_EQ(other.Acquire("Skarnwar"), platform::InstanceLock::Result::kAcquired);
    testing::internal::CaptureStderr();
    started_ = application_->Start(options);
    startErr_ = testing::internal::GetCapturedStderr();
  }
  void AfterStart() override {
    Display& display = GetDisplay();
    Input& input = GetInput();
    fullscreen_ = display.IsFullscreen();
    windowFullscreen_ = display.GetWindow().IsFullscreen();
    exclusive_ = input.IsExclusive();
    looseFirst_ = GetDataFiles().LooseFirst();
    mouseMode_ = input.MouseMode();
    mouseX_ = input.MouseX();
    mouseY_ = input.MouseY();
  }

  std::string startErr_;
  bool fullscreen_ = false, windowFullscreen_ = false, exclusive_ = false, looseFirst_ = false;
  int32_t mouseMode_ = -1, mouseX_ = -1, mouseY_ = -1;
};

TEST_P(StartupRules, ConfigTextSetsUpTheWindowMouseSoundAndEditors) {
  const StartupCase& c = GetParam();
  if (c.secondCopy) {
    EXPECT_FALSE(started_);
    EXPECT_NE(startErr_.find("Program is already running, Terminating\n"), std::string::npos) << startErr_;
    // A box would show (here: write to standard error) the caption before its text, and end the game.
    EXPECT_EQ(startErr_.find(GetAppError().Caption() + ": "), std::string::npos) << "a message box: " << startErr_;
    EXPECT_FALSE(platform::GetMessagePump().QuitPosted());
    EXPECT_TRUE(fs::exists(scratch_.Path() / "appError.txt"));
    return;
  }
  EXPECT_EQ(fullscreen_, c.fullscreen);
  EXPECT_EQ(windowFullscreen_, c.fullscreen) << "the window itself";
  EXPECT_EQ(exclusive_, c.fullscreen) << "the input's exclusive flag";
  EXPECT_EQ(looseFirst_, c.looseFirst);
  EXPECT_EQ(mouseMode_, c.supersize ? kMouseModeUnscaled : kMouseModeScaled);
  const int32_t scale = kSupersizeDoublesWindow && c.supersize ? 2 : 1;
  EXPECT_EQ(mouseX_, kWindowWidth * scale / 2) << "the mouse starts at the window's centre";
  EXPECT_EQ(mouseY_, kWindowHeight * scale / 2);

  ASSERT_TRUE(RunUntil([&] { return MainMenuItemsShown() && GetDisplay().Fade().IsIdle(); }, 600)) << At("main menu");
  // The mouse at half speed, or at full speed in supersize.
  Input& input = GetInput();
  input.SetMousePosition(200, 150);
  keys_->MoveMouse(-40, -20);
  Frame();
  EXPECT_EQ(input.MouseX(), c.supersize ? 160 : 180);
  EXPECT_EQ(input.MouseY(), c.supersize ? 130 : 140);

  EXPECT_EQ(globals_->streamOutput->IsOpen(), c.music) << "the music is heard through its own stream";
  SoundManager& sound = *globals_->soundManager;
  platform::SoundDevice* device = sound.GetDevice();
  ASSERT_NE(device, nullptr) << "the sound device starts whatever the settings say";
  const auto heard = [&] {
    const std::vector<int16_t> mixed = device->Mix(441);
    return std::any_of(mixed.begin(), mixed.end(), [](int16_t s) { return s != 0; });
  };
  globals_->streamOutput->Stop();  // only the effects are listened to
  ASSERT_FALSE(heard());
  sound.PlaySound("siren.wav", true, false);
  EXPECT_EQ(heard(), c.effects);
}

INSTANTIATE_TEST_SUITE_P(
    WholeGame, StartupRules,
    ::testing::Values(
        StartupCase{"Built", "SCREEN fullscreen=0 supersize=0 bitdepth=16\r\nEDITOR enabled=0\r\nCHEATS enabled=0\r\n"
                             "GAMEPLAY retreatstyle=0\r\nAUDIO enabled=1 music=1\r\n",
                    false, false, false, false, true, true},
        StartupCase{"NoConfigFile", nullptr, false, true, false, false, true, true},
        StartupCase{"EditorsInAWindow", "screen FULLSCREEN=0\r\neditor enabled=1\r\n", false, false, true, false, true,
                    true},
        StartupCase{"SupersizeFullScreen", "SCREEN supersize=1\r\n", false, true, false, true, true, true},
        StartupCase{"EffectsOff", "SCREEN fullscreen=0\r\nAUDIO enabled=0\r\n", false, false, false, false, false,
                    true},
        StartupCase{"MusicOff", "SCREEN fullscreen=0\r\nAUDIO music=0\r\n", false, false, false, false, true, false},
        StartupCase{"SecondCopy", "SCREEN fullscreen=0\r\n", true, false, false, false, true, true}),
    [](const ::testing::TestParamInfo<StartupCase>& info) { return std::string(info.param.name); });
