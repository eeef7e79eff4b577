#include "app/game.h"

#include <cstdio>
#include <ctime>
#include <utility>

#include "audio/sound_manager.h"
#include "audio/stream_output.h"
#include "audio/xm_player.h"
#include "core/app_error.h"
#include "core/data_files.h"
#include "app/game_services.h"
#include "core/input.h"
#include "core/variant.h"
#include "display/display.h"
#include "editors/editor_screens.h"
#include "frontend/frontend_screens.h"
#include "frontend/placeholder_screen.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/instance_lock.h"
#include "platform/key_codes.h"
#include "platform/message_box.h"
#include "platform/random.h"
#include "platform/window.h"
#include "world/player_stats.h"
#include "world/script_runner.h"
#include "world/tools_and_weapons.h"

namespace {

constexpr char kWindowClass[] = "Skarnwar";
constexpr char kSettingsFile[] = "config.txt";
constexpr int kPrioritySoundLevel = 2;
constexpr float kMouseSensitivity = 0.5f;
constexpr uint32_t kScreenTimeLimitMs = 30;

// Held for the life of the process, like a named mutex.
platform::InstanceLock g_instanceLock;

struct EditorKey {
  int key;
  ScreenId target;
  const char* status;   // nullptr: the status line stays as it is
  const char* command;  // nullptr: a plain screen change; else a menu command
};

// Tested in this order; the first key that acts ends the test.
constexpr EditorKey kEditorKeys[] = {
    {DIK_F1, ScreenId::LevelSelect, "Level Select Mode - use arrow keys to select level and press return", nullptr},
    {DIK_F2, ScreenId::InGame, kGameModeStatusLine, nullptr},
    {DIK_F3, ScreenId::MapEdit, "Map Edit Mode - RMB for tiles - LMB to place current tile - F2 for game view", nullptr},
    {DIK_F4, ScreenId::GameData, "Game Data : press Page Up/Down keys for other data screens", nullptr},
    {DIK_F6, ScreenId::MainMenu, "Main Menu", nullptr},
    {DIK_F7, ScreenId::Cheats, "Cheats Screen", nullptr},
    {DIK_F8, ScreenId::Terminal, "Game Menu", "setGameMenu menu=gmsIntro"},
    {DIK_F9, ScreenId::LoadGame, nullptr, nullptr},
    {DIK_F10, ScreenId::LevelEdit, "Level Edit : add/free/move units", nullptr},
    {DIK_F11, ScreenId::Story, "Story Screen : Used Before Levels", nullptr},
};

}  // namespace

std::string BuildWindowTitle() {
  if (!kTitleHasBuildDate) return kFixedWindowTitle;
  // __DATE__ is "Mmm dd yyyy" with a space-padded day; the title shows "Dec 30 2006".
  std::string date = __DATE__;
  if (date.size() == 11 && date[4] == ' ') date.erase(4, 1);
  return std::string("Skarnwar 2005 Nethrax - ") + date;
}

namespace {

// The first frame's screen: the fixed resources, then the splash.
class FixedResourcesScreen final : public Screen {
 public:
  explicit FixedResourcesScreen(Game& game) : game_(game) {}
  void Frame(ScreenContext&, uint32_t, bool) override {
    // A failure is retried every frame; the debugger hears of each new one once.
    const std::string previous = game_.FixedResourcesError();
    if (!game_.LoadFixedResources() && game_.FixedResourcesError() != previous) {
      platform::DebugOutput("init failed: " + game_.FixedResourcesError() + "\n");
      // Deliberate: no screen can start without them, so the player is told and the game ends.
      GetAppError().Report("Cant load the game data: " + game_.FixedResourcesError(), true);
    }
  }

 private:
  Game& game_;
};

}  // namespace

Game::Game() : screens_(std::make_unique<PlaceholderScreen>()) {
  screens_.Set(ScreenId::Init, &screens_.Add(std::make_unique<FixedResourcesScreen>(*this)));
  screens_.Set(ScreenId::NoScreen, nullptr);
  RegisterFrontendScreens(screens_);
  RegisterEditorScreens(screens_);
  frameTimer_.Reset();
  frameTimer_.Init();
  cursorRow_ = 0;
  statusLine_.clear();
  frontend_.terminal.redraw = true;
}

Game::~Game() = default;

void Game::ApplySettings(const Settings& settings) {
  settings_ = settings;
  editor_ = settings.editor;
  cheats_ = settings.cheats;
  retreatStyle_ = settings.retreatStyle;
}

void Game::SetStatusLine(std::string_view text) {
  statusLine_.assign(text.substr(0, kStatusLineCapacity - 1));
}

bool Game::Init(const StartupOptions& options) {
  AppError& appError = GetAppError();
  title_ = BuildWindowTitle();
  appError.SetWindow(nullptr, title_);

  Display& display = GetDisplay();
  display.SetFullscreenFlag(true);

  if (options.previousInstance) return false;

  if (g_instanceLock.Acquire(kWindowClass) == platform::InstanceLock::Result::kHeldElsewhere) {
    appError.Report("Program is already running, Terminating", false);
    return false;
  }

  Settings settings;  // the display's full-screen flag is on until the file says otherwise
  LoadSettingsFile(kSettingsFile, settings);
  if (settings.debugPauseMs > 0) {
    const platform::DefaultTerminationScope endsOnTerm;  // no events are read while it sleeps
    platform::SleepMs(static_cast<uint32_t>(settings.debugPauseMs));
  }
  display.SetFullscreenFlag(settings.fullscreen);
  ApplySettings(settings);

  if (!GetDataFiles().OpenStartupArchive()) {
    appError.Report("Cant find/open data1 file or there is something wrong with it", true);
    return false;
  }
  GetDataFiles().SetLooseFirst(editor_);

  Input& input = GetInput();
  if (settings_.supersize) input.SetMouseMode(2);

  // From here on a failure is reported (message box and quit message) and
  // start-up goes on, so the loop ends before the first frame.
  const int32_t windowScale = kSupersizeDoublesWindow && settings_.supersize ? 2 : 1;
  const int32_t windowWidth = kWindowWidth * windowScale, windowHeight = kWindowHeight * windowScale;
  if (!display.Init(kWindowClass, title_, kWindowIconResource, windowWidth, windowHeight,
                    settings_.bitDepth, "", settings_.supersize)) {
    const std::string text = display.LastError().empty() ? appError.Message()
                                                            : display.LastError();
    appError.Report(text, true);
  }
  appError.SetWindow(&display.GetWindow(), title_);
  // The mouse-button check has no counterpart here: the system cannot tell.

  if (!input.Init(0, 0, 0, 0)) {
    appError.SetMessage("Input - unable to start keyboard, mouse or joystick");
    appError.Report(appError.Message(), true);
  }

  int left = 0, top = 0, width = windowWidth, height = windowHeight;
  if (display.GetWindow().IsOpen()) {
    display.GetWindow().GetPosition(left, top);
  }
  input.SetMouseArea(left, top, width, height);
  input.SetActive(true, display.IsFullscreen());
  input.SetMousePosition(width / 2, height / 2);
  input.SetMouseSensitivity(kMouseSensitivity);

  SoundManager& sound = GetSoundManager();
  const bool soundStarted = sound.Init(&display.GetWindow(), kPrioritySoundLevel, options.soundBackend);
  sound.SetWavFlag(false);
  sound.SetEnabled(settings_.soundEnabled);
  bool musicStarted = true;
  if (soundStarted && settings_.music) {
    musicStarted = GetXmPlayer().InitOutput(sound.GetDevice());
  }
  if (!soundStarted || !musicStarted) {
    appError.SetMessage(soundStarted ? "Music - unable to start the music stream"
                                     : "Sound - unable to start the sound device");
    appError.Report(appError.Message(), true);
  }

  BuildRules(&sound, &GetXmPlayer());
  return true;
}

void Game::BuildRules(SoundManager* sound, XmPlayer* music) {
  // What the world reaches of the rooms above it, and the level's context.
  services_ = std::make_unique<GameWorldServices>(
      GetDisplay(), GetInput(), sound, music, platform::GetClock(),
      [this](ScreenId id) { SetScreen(id); });
  servicesScope_ = std::make_unique<ScopedWorldServices>(*services_);
  LevelContext context;
  context.units = &units_;
  context.map = &GetWorld().map;
  context.stats = &GetPlayerStatsPair();
  context.weapons = &GetToolsAndWeapons();
  context.services = services_.get();
  // A level's ACTION line runs through the script runner once its units exist.
  context.runAction = [this](std::string_view line, int32_t unit) {
    return gameContext_ != nullptr && ScriptRunner(*gameContext_).Run(line, unit);
  };
  level_.SetContext(context);
  ai_.SetLinks(&units_, &level_, services_.get());
  ai_.Init();
  gameContext_ = std::make_unique<GameContext>(GameContext{
      units_, GetWorld().map, level_, GetWorld(), GetPlayerStatsPair(), GetToolsAndWeapons(), *services_, ai_});
  gameContext_->rules.retreatStyle = retreatStyle_;
  gameContext_->rules.editorSwitch = editor_;
}

void Game::Shutdown() {
  if (XmPlayer* player = GlobalOrNull<XmPlayer>()) player->Stop(true);
  if (StreamOutput* stream = GlobalOrNull<StreamOutput>()) stream->Shutdown();
  if (Display* display = GlobalOrNull<Display>()) display->Shutdown();
  if (Input* input = GlobalOrNull<Input>()) input->Release();
}

void Game::SetActive(bool active) {
  SoundManager* sound = GlobalOrNull<SoundManager>();
  if (active) {
    frameTimer_.ElapsedMs();  // the inactive period never reaches a frame
    if (sound) sound->RestoreAll();
  } else {
    frameTimer_.TakeInactiveCredit();
    if (sound) sound->SuspendAll();
  }
}

void Game::Frame(bool paint) { RunFrame(frameTimer_.ElapsedMs(), paint); }

void Game::RunFrame(uint32_t raw, bool paint) {
  Input& input = GetInput();
  input.Update(nullptr, raw);

  if (editor_) HandleEditorKeys();

  const uint32_t limited = raw > kScreenTimeLimitMs ? kScreenTimeLimitMs : raw;
  // The fade, the shake and the frame rate; nothing for a frame of 0 ms.
  GetDisplay().UpdateFrame(static_cast<int32_t>(raw), static_cast<int32_t>(limited));
  // The gameplay screen runs on the real time; every other screen on the limited.
  if (Screen* screen = screens_.Get(screen_)) {
    ScreenContext context = MakeContext();
    screen->Frame(context, screen_ == ScreenId::InGame ? raw : limited, paint);
  }
}

void Game::MouseWheel(int32_t delta) {
  if (Screen* screen = screens_.Get(screen_)) {
    ScreenContext context = MakeContext();
    screen->MouseWheel(context, delta);
  }
}

ScreenContext Game::MakeContext() {
  return ScreenContext{*this,          GetDisplay(), GetInput(),  GlobalOrNull<SoundManager>(),
                       GlobalOrNull<XmPlayer>(), GetWorld(), level_, units_,
                       resources_,     frontend_,    GetMenuList(), gameContext_.get()};
}

void Game::HandleEditorKeys() {
  Input& input = GetInput();
  for (const EditorKey& entry : kEditorKeys) {
    if (!input.KeyEvent(entry.key)) continue;
    const bool isStory = entry.target == ScreenId::Story;
    if (screen_ == entry.target && !isStory) continue;  // already there: the next key may act
    if (isStory && screen_ == ScreenId::Story) {
      World& world = GetWorld();
      if (world.gamePhase == GamePhase::NewGame) {
        world.gamePhase = GamePhase::Playing;
      } else if (world.gamePhase == GamePhase::Playing) {
        world.gamePhase = GamePhase::NewGame;
      }
    }
    if (entry.command) {
      ExecuteMenuCommand(entry.command);
    } else {
      SetScreen(entry.target);
    }
    if (entry.status) SetStatusLine(entry.status);
    return;
  }
}

void Game::SetScreen(ScreenId id) {
  LeaveScreen(id);
  previousScreen_ = screen_;
  screen_ = id;
  EnterScreen(id);
  cursorRow_ = 0;
}

void Game::LeaveScreen(ScreenId next) {
  ScreenContext context = MakeContext();
  if (Screen* screen = screens_.Get(screen_)) screen->Leave(context, next);
}

void Game::EnterScreen(ScreenId id) {
  screen_ = id;
  cursorRow_ = 0;
  ScreenContext context = MakeContext();
  // A screen's Enter may itself move on to another screen (the campaign list
  // starting the first level); that change runs to its end inside this one.
  if (Screen* screen = screens_.Get(id)) screen->Enter(context, id);
}

namespace {

// Registers a picture unless its slot is already set, so a retried start-up
// never registers a picture twice.
bool AddPictureOnce(PictureList& pictures, int32_t& slot, std::string_view name,
                    std::string_view file) {
  if (slot != -1) return true;
  return pictures.Add(slot, name, file);
}

bool AddFontPictureOnce(PictureList& pictures, FontSet& fonts, int32_t font,
                        std::string_view name, std::string_view file) {
  if (fonts.GetPicture(font) != 0) return true;  // a font slot of 0 is unset
  int32_t slot = -1;
  const bool added = pictures.Add(slot, name, file);
  if (slot > 0) fonts.SetPicture(font, slot);
  return added;
}

}  // namespace

bool Game::LoadFixedResources() {
  if (!kSeedRandomAtStartup) {
    const auto seed = static_cast<uint32_t>(std::time(nullptr));
    platform::Srand(seed);
  }
  Display& display = GetDisplay();
  display.Clear(0, 0, 0);

  ToolsAndWeapons& table = GetToolsAndWeapons();
  if (!table.Load("toolsandweapons.wep")) {
    return fixedResourcesError_.Fail("toolsandweapons.wep (" + table.LastError() + ")");
  }
  if (!AllocPlayerWeapons(GetPlayerStatsPair(), table)) return fixedResourcesError_.Fail("the player weapon lists");

  PictureList& pictures = display.Pictures();
  FontSet& fonts = display.Fonts();
  struct PictureStep {
    PictureSlotId slot;
    const char* name;
    const char* file;
  };
  // A picture that fails is told with the picture list's reason, as the weapon table is.
  const auto pictureFailed = [&](std::string_view file) {
    return fixedResourcesError_.Fail(std::string(file) + " (" + pictures.LastError() + ")");
  };
  auto addPictures = [&](std::initializer_list<PictureStep> steps) {
    for (const PictureStep& step : steps) {
      if (!AddPictureOnce(pictures, resources_.Slot(step.slot), step.name, step.file)) return pictureFailed(step.file);
    }
    return true;
  };
  if (!addPictures({{kPicErrorImage, "errorImage", "errorimage.bmp"},
                    {kPicMousePointer, "mouseImage", "mouse.bmp"}})) {
    return false;
  }
  struct FontStep {
    int32_t font;
    const char* name;
    const char* file;
  };
  for (const FontStep& step : {FontStep{FontSet::kGreenFont, "inFontGreen", "greenfont.bmp"},
                               FontStep{FontSet::kTinyFont, "tinyfont", "tinyfont.bmp"},
                               FontStep{FontSet::kMenuFont, "skarnfont", "skarnfont.bmp"}}) {
    if (!AddFontPictureOnce(pictures, fonts, step.font, step.name, step.file)) return pictureFailed(step.file);
  }
  if (kHasBriefingFont) fonts.SetPicture(FontSet::kBriefingFont, fonts.GetPicture(FontSet::kMenuFont));
  // Deliberate: without the menu font no menu shows a word; the other fonts only leave their texts empty.
  if (!fonts.IsLoaded(FontSet::kMenuFont)) {
    const std::string_view failure = fonts.LoadFailure(FontSet::kMenuFont);
    return fixedResourcesError_.Fail(failure.empty() ? "the menu font skarnfont" : std::string(failure));
  }

  for (const auto& [anim, file] : {std::pair{kAnimSmallMenuSelector, "smallmenuselector.aff"},
                                   std::pair{kAnimTinyMenuSelector, "tinymenuselector.aff"}}) {
    AnimPicture& selector = resources_.Anim(anim);
    if (!selector.Load(file)) {
      return fixedResourcesError_.Fail(std::string(file) + " (" + selector.LastError() + ")");
    }
  }
  if (!addPictures({{kPicAlienHead, "inAlienHead", "alienhead.bmp"},
                    {kPicGameHud, "inGameHUD", "hud.bmp"},
                    {kPicHudGoldbar, "inHudGoldbar", "hudgold.bmp"},
                    {kPicHudPlus, "inHudPlus", "hudgoldplus.bmp"}})) {
    return false;
  }

  frontend_.menuBackground.InitStarField(display.GetHeight(), display.GetWidth());
  display.Flip(true);
  fixedResourcesError_.Clear();
  SetScreen(ScreenId::Splash);
  return true;
}
