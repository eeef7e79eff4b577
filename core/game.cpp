/*
 * Runs the program's top level. Start-up takes a single-instance lock, reads the settings file and
 * opens the data archive; it then starts display, input, sound and music, and from there reports
 * failures without stopping. RunMessageLoop drains window messages while active and otherwise
 * blocks on them, running one Frame and then pacing whenever the queue is empty. Each frame reads
 * the timer once and passes the raw milliseconds to input. It then checks the editor function keys
 * and hands both the raw and capped times to display effects and to the current screen's handler.
 * SetScreen is the one path for screen changes.
 */
#include "core/game.h"

#include <cstdio>
#include <ctime>

#include "audio/sound_manager.h"
#include "audio/xm_player.h"
#include "audio/stream_output.h"
#include "core/app_error.h"
#include "core/data_files.h"
#include "core/input.h"
#include "core/text_reader.h"
#include "display/display.h"
#include "frontend/anim_picture.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/instance_lock.h"
#include "platform/key_codes.h"
#include "platform/random.h"
#include "platform/window.h"
#include "world/level.h"
#include "world/world_hooks.h"
#include "world/player_stats.h"
#include "world/tools_and_weapons.h"

namespace {

// The same name serves as the window class for Display::Init and as the key of the instance lock,
// so two copies of the program compete for the same lock.
constexpr char kWindowClass[] = "Skarnwar";
constexpr char kSettingsFile[] = "config.txt";
constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 600;
constexpr int kPrioritySoundLevel = 2;
// Applied only when the input's mouse mode is the scaled one, where each mouse delta is multiplied
// by it.
constexpr float kMouseSensitivity = 0.5f;
// Caps the milliseconds that fade, shake and most screen handlers see per frame: a 45 ms stall
// reaches them as 30. Input, the frame-time count and the in-game screen still get the raw value.
constexpr uint32_t kScreenTimeLimitMs = 30;
constexpr uint32_t kTargetFrameMs = 16;  // about 60 frames a second when nothing paces us

// Held for the life of the process, like a named mutex.
platform::InstanceLock g_instanceLock;

// One editor function key and the screen it selects. F2's empty status clears the status line,
// while F9's nullptr leaves it as it was.
struct EditorKey {
  int key;
  ScreenId target;
  const char* status;  // nullptr: the status line stays as it is
};

// Tested in this order; the first key that acts ends the test.
constexpr EditorKey kEditorKeys[] = {
    {DIK_F1, ScreenId::LevelSelect, "Level Select Mode - use arrow keys to select level and press return"},
    {DIK_F2, ScreenId::InGame, ""},
    {DIK_F3, ScreenId::MapEdit, "Map Edit Mode - RMB for tiles - LMB to place current tile - F2 for game view"},
    {DIK_F4, ScreenId::GameData, "Game Data : press Page Up/Down keys for other data screens"},
    {DIK_F6, ScreenId::MainMenu, "Main Menu"},
    {DIK_F7, ScreenId::Cheats, "Cheats Screen"},
    {DIK_F8, ScreenId::Terminal, "Game Menu"},  // the terminal opens at its intro page
    {DIK_F9, ScreenId::LoadGame, nullptr},
    {DIK_F10, ScreenId::LevelEdit, "Level Edit : add/free/move units"},
    {DIK_F11, ScreenId::Story, "Story Screen : Used Before Levels"},
};

}  // namespace

std::string BuildWindowTitle() {
  // __DATE__ is "Mmm dd yyyy" with a space-padded day; the title shows "Dec 30 2006".
  std::string date = __DATE__;
  // Index 3 is always the separator, and index 4 is a space only when the day has one digit.
  // Erasing it turns "Mmm  5 yyyy" into "Mmm 5 yyyy". Two-digit days and any other shape are kept
  // as the compiler gave them.
  if (date.size() == 11 && date[4] == ' ') date.erase(4, 1);
  return std::string("Skarnwar 2005 Nethrax - ") + date;
}

// Every picture slot starts at -1, the unset marker that AddPictureOnce checks. The timer takes
// its first reading here, so the first frame's elapsed time counts from construction.
Game::Game() {
  pictureSlots_.fill(-1);
  frameTimer_.Reset();
  frameTimer_.Init();
  cursorRow_ = 0;
  statusLine_.clear();
  terminalRedraw_ = true;
}

Game::~Game() = default;

// Keeps the whole copy for StartupSettings and caches the three switches read elsewhere; a second
// call overwrites all of them.
void Game::ApplySettings(const Settings& settings) {
  settings_ = settings;
  editor_ = settings.editor;
  cheats_ = settings.cheats;
  retreatStyle_ = settings.retreatStyle;
}

void Game::SetStatusLine(std::string_view text) {
  // A text longer than kStatusLineCapacity - 1 characters (255) is cut at that length; shorter
  // texts are kept whole.
  statusLine_.assign(text.substr(0, kStatusLineCapacity - 1));
}

bool Game::Init(const StartupOptions& options) {
  AppError& appError = GetAppError();
  title_ = BuildWindowTitle();
  // The error reporter gets the title before any window exists; once the display has made its
  // window, the call is repeated with that window.
  appError.SetWindow(nullptr, title_);

  Display& display = GetDisplay();
  // Full-screen is assumed until the settings are read. active_ and ready_ stay false, so
  // SetActive and paint messages that arrive during start-up do nothing.
  display.SetFullscreenFlag(true);
  active_ = false;
  ready_ = false;

  if (options.previousInstance) return false;

  // Only a lock held by another process stops start-up; any other result of Acquire lets it go on.
  if (g_instanceLock.Acquire(kWindowClass) == platform::InstanceLock::Result::kHeldElsewhere) {
    appError.Report("Program is already running, Terminating", false);
    return false;
  }

  Settings settings;  // the display's full-screen flag is on until the file says otherwise
  // The return value is not checked; start-up continues with whatever settings then holds.
  LoadSettingsFile(kSettingsFile, settings);
  if (settings.debugPauseMs > 0) platform::SleepMs(static_cast<uint32_t>(settings.debugPauseMs));
  display.SetFullscreenFlag(settings.fullscreen);
  ApplySettings(settings);

  if (!GetDataFiles().OpenStartupArchive()) {
    appError.Report("Cant find/open data1 file or there is something wrong with it", true);
    return false;
  }

  Input& input = GetInput();
  if (settings_.supersize) input.SetMouseMode(2);

  // From here on a failure is reported (message box and quit message) and
  // start-up goes on, so the loop ends before the first frame.
  if (!display.Init(kWindowClass, title_, kWindowIconResource, kWindowWidth, kWindowHeight,
                    settings_.bitDepth, "", settings_.supersize)) {
    // Prefers the display's own error text and falls back to the message AppError already holds
    // when the display gave none.
    const std::string text = display.GetErrorText().empty() ? appError.Message()
                                                            : display.GetErrorText();
    appError.Report(text, true);
  }
  appError.SetWindow(&display.GetWindow(), title_);
  // The world's screen size is copied only when the display really started; otherwise the hooks
  // keep their earlier values.
  if (display.IsInitialised()) {
    GetWorldHooks().screenWidth = display.GetWidth();
    GetWorldHooks().screenHeight = display.GetHeight();
  }
  // The mouse-button check has no counterpart here: the system cannot tell.

  if (!input.Init(0, 0, 0, 0)) {
    appError.SetMessage("Input - unable to start keyboard, mouse or joystick");
    appError.Report(appError.Message(), true);
  }

  active_ = true;
  // With no open window the area starts at the origin with the fixed 800 by 600 size, and the
  // cursor is put at its centre, 400,300.
  int left = 0, top = 0, width = kWindowWidth, height = kWindowHeight;
  if (display.GetWindow().IsOpen()) {
    display.GetWindow().GetPosition(left, top);
  }
  input.SetMouseArea(left, top, width, height);
  input.SetActive(true, display.IsFullscreen());
  input.SetMousePosition(width / 2, height / 2);
  input.SetMouseSensitivity(kMouseSensitivity);

  SoundManager& sound = GetSoundManager();
  // Music needs the sound device, so it is tried only when sound started and the settings ask for
  // music. Otherwise musicStarted stays true and no music failure is reported.
  const bool soundStarted = sound.Init(&display.GetWindow(), kPrioritySoundLevel);
  sound.SetWavFlag(false);
  sound.SetEnabled(settings_.soundEnabled);
  bool musicStarted = true;
  if (soundStarted && settings_.music) {
    musicStarted = GetXmPlayer().InitOutput(sound.GetDevice());
  }
  if (!soundStarted || !musicStarted) {
    // When the sound device failed, that is the one message reported, since music was never tried.
    appError.SetMessage(soundStarted ? "Music - unable to start the music stream"
                                     : "Sound - unable to start the sound device");
    appError.Report(appError.Message(), true);
  }

  // active_ is true on every path that reaches this point, so from now on SetActive and paint
  // messages take effect and Init returns true.
  ready_ = active_;
  return active_;
}

void Game::Shutdown() {
  // Stops music before its stream output, then shuts the display and releases input. Each object
  // is used only if its global exists, so objects that were never created are skipped.
  if (XmPlayer* player = GlobalOrNull<XmPlayer>()) player->Stop(true);
  if (StreamOutput* stream = GlobalOrNull<StreamOutput>()) stream->Shutdown();
  if (Display* display = GlobalOrNull<Display>()) display->Shutdown();
  if (Input* input = GlobalOrNull<Input>()) input->Release();
}

int Game::RunMessageLoop() {
  platform::MessagePump& pump = platform::GetMessagePump();
  platform::Message message;
  // While active, messages are drained first and a frame runs only when the queue is empty. While
  // inactive, Wait with -1 blocks until a message arrives, so no frames run. A quit message ends
  // the loop with its exit code in either state.
  for (;;) {
    if (active_) {
      if (pump.Peek(message)) {
        if (message.kind == platform::MessageKind::kQuit) return message.exitCode;
        HandleMessage(message);
      } else {
        Frame(false);
        PaceFrame();
      }
    } else if (pump.Wait(message, -1)) {
      if (message.kind == platform::MessageKind::kQuit) return message.exitCode;
      HandleMessage(message);
    }
  }
}

void Game::PaceFrame() {
  // Presentation with vsync paces the frames; otherwise hold about 60 a second
  // instead of spinning a core.
  const Display& display = GetDisplay();
  const uint64_t now = platform::GetClock().Milliseconds();
  // Sleeps only the rest of the 16 ms target: a frame ending 10 ms after the last sleeps 6 ms, and
  // one taking 20 ms does not sleep. The clock is read again after sleeping, so the next frame is
  // measured from when this one really ended.
  if (display.IsInitialised() && !display.IsVsyncPaced()) {
    const uint64_t spent = now - lastFrameEndMs_;
    if (spent < kTargetFrameMs) platform::SleepMs(static_cast<uint32_t>(kTargetFrameMs - spent));
  }
  lastFrameEndMs_ = platform::GetClock().Milliseconds();
}

void Game::HandleMessage(const platform::Message& message) {
  using platform::MessageKind;
  switch (message.kind) {
    case MessageKind::kActivate:
      SetActive(true);
      break;
    case MessageKind::kDeactivate:
      SetActive(false);
      break;
    case MessageKind::kPaint:
      // Paint draws a frame only once start-up has finished and the window is active.
      if (ready_ && active_) Frame(true);
      break;
    case MessageKind::kEnterSizeMove:
      // Moving or sizing the window stops frames and releases input, but unlike SetActive it
      // leaves sound and the frame timer alone.
      active_ = false;
      GetInput().SetActive(false, GetDisplay().IsFullscreen());
      break;
    case MessageKind::kExitSizeMove:
      ExitSizeMove();
      break;
    case MessageKind::kMouseWheel:
      // The map editor scrolls its tile palette with the wheel.
      break;
    case MessageKind::kAltEnter:
      ToggleFullscreen(true);
      break;
    case MessageKind::kAltF4:
    case MessageKind::kClose:
      // Both Alt+F4 and closing the window post quit code 0, which RunMessageLoop returns.
      platform::GetMessagePump().PostQuit(0);
      break;
    case MessageKind::kRenderReset:
      GetDisplay().HandleRenderReset(message.deviceReset);
      break;
    case MessageKind::kNone:
    case MessageKind::kQuit:
      break;
  }
}

// On success input is re-acquired with the display's new full-screen state. On failure the program
// quits, with a message only when reportFailure is set, as it is for Alt+Enter.
void Game::ToggleFullscreen(bool reportFailure) {
  Display& display = GetDisplay();
  if (display.ToggleFullscreen()) {
    GetInput().SetActive(active_, display.IsFullscreen());
    return;
  }
  if (reportFailure) GetAppError().Report("unable to switch screen, quitting", true);
  platform::GetMessagePump().PostQuit(0);
}

void Game::ExitSizeMove() {
  Display& display = GetDisplay();
  platform::Window& window = display.GetWindow();
  // Only a minimized window without focus stays inactive. Otherwise a windowed display takes the
  // window's new position.
  if (!window.HasFocus() && window.IsMinimized()) {
    active_ = false;
  } else {
    active_ = true;
    if (!display.IsFullscreen() && window.IsOpen()) {
      int left = 0, top = 0;
      window.GetPosition(left, top);
      display.SetWindowPosition(left, top);
    }
  }
  // The mouse area uses the client size when the window is open and the fixed 800 by 600
  // otherwise.
  int width = kWindowWidth, height = kWindowHeight;
  if (window.IsOpen()) window.GetClientSize(width, height);
  Input& input = GetInput();
  input.SetMouseArea(display.GetWindowLeft(), display.GetWindowTop(), width, height);
  input.SetActive(active_, display.IsFullscreen());
}

void Game::SetActive(bool active) {
  // Ignored until Init completes, so activation messages during start-up cannot acquire devices or
  // touch sound.
  if (!ready_) return;
  active_ = active;
  GetInput().SetActive(active, GetDisplay().IsFullscreen());
  SoundManager* sound = GlobalOrNull<SoundManager>();
  if (active) {
    frameTimer_.ElapsedMs();  // the inactive period never reaches a frame
    if (sound) sound->RestoreAll();
  } else {
    // Deactivating keeps the time since the last frame as the timer's inactive credit and suspends
    // every sound. Sound is reached through GlobalOrNull, so activation still switches input when
    // there is no sound manager.
    frameTimer_.TakeInactiveCredit();
    if (sound) sound->SuspendAll();
  }
}

void Game::Frame(bool paint) {
  // Read once per frame; the raw value drives key repeat in input as well as the uncapped uses
  // below.
  const uint32_t raw = frameTimer_.ElapsedMs();
  Input& input = GetInput();
  input.Update(nullptr, raw);

  // Editor keys are checked after the input update, so KeyEvent sees this frame's presses.
  if (editor_) HandleEditorKeys();

  // For example, raw 45 gives limited 30, while raw 12 stays 12.
  const uint32_t limited = raw > kScreenTimeLimitMs ? kScreenTimeLimitMs : raw;
  UpdateDisplayEffects(raw, limited);
  RunScreenHandler(raw, limited, paint);
}

void Game::HandleEditorKeys() {
  Input& input = GetInput();
  for (const EditorKey& entry : kEditorKeys) {
    if (!input.KeyEvent(entry.key)) continue;
    const bool isStory = entry.target == ScreenId::Story;
    if (screen_ == entry.target && !isStory) continue;  // already there: the next key may act
    // F11 on the story screen flips the world between NewGame and Playing, leaving other phases
    // alone. It then re-enters the story screen through SetScreen.
    if (isStory && screen_ == ScreenId::Story) {
      World& world = GetWorld();
      if (world.gamePhase == GamePhase::NewGame) {
        world.gamePhase = GamePhase::Playing;
      } else if (world.gamePhase == GamePhase::Playing) {
        world.gamePhase = GamePhase::NewGame;
      }
    }
    SetScreen(entry.target);
    if (entry.status) SetStatusLine(entry.status);
    return;
  }
}

void Game::UpdateDisplayEffects(uint32_t raw, uint32_t limited) {
  // A zero-millisecond frame advances neither fade, shake nor the frame-time count. Fade and shake
  // take the capped time, so one long stall cannot skip through an effect.
  if (raw == 0) return;
  Display& display = GetDisplay();
  display.Fade().Update(static_cast<int32_t>(limited));
  display.Shake().Update(static_cast<int32_t>(limited));
  display.CountFrameTime(static_cast<int32_t>(raw));
}

void Game::RunScreenHandler(uint32_t raw, uint32_t limited, bool paint) {
  (void)paint;
  switch (screen_) {
    case ScreenId::Init:
      // Runs every frame until it succeeds, because only success moves off the Init screen.
      // AddPictureOnce keeps the retries from registering a picture twice.
      if (!LoadFixedResources()) platform::DebugOutput("init failed\n");
      break;
    case ScreenId::InGame:
      PlaceholderScreen(raw);
      break;
    case ScreenId::NoScreen:
      break;
    default:
      // Any other id in range draws with the capped time; ids outside 0..kScreenIdCount-1 draw
      // nothing.
      if (ToInt(screen_) >= 0 && ToInt(screen_) < kScreenIdCount) PlaceholderScreen(limited);
      break;
  }
}

void Game::PlaceholderScreen(uint32_t ms) {
  (void)ms;
  Display& display = GetDisplay();
  // Clears to black, draws the status line at the top left when there is one, then presents.
  display.Clear(0, 0, 0);
  display.LockTextLayer();
  if (!statusLine_.empty()) display.DrawText(0, 0, statusLine_, Display::kWhite, 0);
  display.FlushTextLayer();
  display.Flip(true);
}

// LeaveScreen runs while the old screen is still current and EnterScreen after the new one is set.
// The cursor row is reset last, so every change, even to the same screen, starts at row 0.
void Game::SetScreen(ScreenId id) {
  LeaveScreen(id);
  previousScreen_ = screen_;
  screen_ = id;
  EnterScreen(id);
  cursorRow_ = 0;
}

void Game::LeaveScreen(ScreenId next) { (void)next; }

void Game::EnterScreen(ScreenId id) {
  // Entering the terminal asks for a full redraw.
  if (id == ScreenId::Terminal) terminalRedraw_ = true;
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
  // Only a positive slot is given to the font, so after a failed add the font stays unset and the
  // next attempt tries again.
  if (slot > 0) fonts.SetPicture(font, slot);
  return added;
}

}  // namespace

bool Game::LoadFixedResources() {
  // Seeds the random generator from the current time on each attempt.
  platform::Srand(static_cast<uint32_t>(std::time(nullptr)));
  Display& display = GetDisplay();
  display.Clear(0, 0, 0);

  ToolsAndWeapons& table = GetToolsAndWeapons();
  if (!table.Load("toolsandweapons.wep")) {
    platform::DebugOutput("toolsandweapons: " + table.LastError() + "\n");
    return false;
  }
  if (!AllocPlayerWeapons(GetPlayerStatsPair(), table)) return false;

  PictureList& pictures = display.Pictures();
  FontSet& fonts = display.Fonts();
  if (!AddPictureOnce(pictures, pictureSlots_[0], "errorImage", "errorimage.bmp")) return false;
  if (!AddPictureOnce(pictures, pictureSlots_[1], "mouseImage", "mouse.bmp")) return false;
  if (!AddFontPictureOnce(pictures, fonts, FontSet::kGreenFont, "inFontGreen", "greenfont.bmp")) return false;
  if (!AddFontPictureOnce(pictures, fonts, FontSet::kTinyFont, "tinyfont", "tinyfont.bmp")) return false;
  if (!AddFontPictureOnce(pictures, fonts, FontSet::kMenuFont, "skarnfont", "skarnfont.bmp")) return false;
  // The briefing font shares the menu font's picture instead of loading one of its own.
  fonts.SetPicture(FontSet::kBriefingFont, fonts.GetPicture(FontSet::kMenuFont));

  if (!animPictures_[kSmallMenuSelector].Load("smallmenuselector.aff")) return false;
  if (!animPictures_[kTinyMenuSelector].Load("tinymenuselector.aff")) return false;

  if (!AddPictureOnce(pictures, pictureSlots_[5], "inAlienHead", "alienhead.bmp")) return false;
  if (!AddPictureOnce(pictures, pictureSlots_[9], "inGameHUD", "hud.bmp")) return false;
  if (!AddPictureOnce(pictures, pictureSlots_[3], "inHudGoldbar", "hudgold.bmp")) return false;
  if (!AddPictureOnce(pictures, pictureSlots_[4], "inHudPlus", "hudgoldplus.bmp")) return false;

  // The star field is sized to the display; height is passed before width.
  GetWorld().InitStarField(display.GetHeight(), display.GetWidth());
  display.Flip(true);
  // Success moves to the splash screen, which ends the Init screen's retries.
  SetScreen(ScreenId::Splash);
  return true;
}
