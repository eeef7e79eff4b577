#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/frame_timer.h"
#include "core/global.h"
#include "core/screen_id.h"
#include "core/settings.h"
#include "frontend/anim_picture.h"

namespace platform {
class Clock;
struct Message;
}

inline constexpr int kGamePictureSlots = 27;
inline constexpr int kGameAnimPictures = 7;
inline constexpr int kTinyMenuSelector = 0;
inline constexpr int kSmallMenuSelector = 1;
inline constexpr size_t kStatusLineCapacity = 256;

// What main hands to start-up in place of the Windows entry arguments.
struct StartupOptions {
  bool previousInstance = false;  // a previous instance handle was passed
};

// The single top-level object: the screen state machine, the frame and the
// start-up and shut-down of the program.
class Game {
 public:
  Game();
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Start-up, the message loop and shut-down of the process.
  bool Init(const StartupOptions& options);
  int RunMessageLoop();
  void Shutdown();

  // One frame: elapsed time, input, editor keys, fade, shake and frame rate,
  // then the handler of the current screen.
  void Frame(bool paint);
  void HandleMessage(const platform::Message& message);
  void SetActive(bool active);

  bool LoadFixedResources();
  // The switches start-up takes from "config.txt".
  void ApplySettings(const Settings& settings);
  void SetScreen(ScreenId id);

  ScreenId CurrentScreen() const { return screen_; }
  ScreenId PreviousScreen() const { return previousScreen_; }
  bool IsActive() const { return active_; }
  bool IsReady() const { return ready_; }
  bool EditorEnabled() const { return editor_; }
  bool CheatsEnabled() const { return cheats_; }
  int32_t RetreatStyle() const { return retreatStyle_; }
  const Settings& StartupSettings() const { return settings_; }
  const std::string& WindowTitle() const { return title_; }

  const std::string& StatusLine() const { return statusLine_; }
  void SetStatusLine(std::string_view text);

  int32_t& PictureSlot(int index) { return pictureSlots_[index]; }
  AnimPicture& Anim(int index) { return animPictures_[index]; }
  int32_t CursorRow() const { return cursorRow_; }
  void SetCursorRow(int32_t row) { cursorRow_ = row; }

  FrameTimer& Timer() { return frameTimer_; }
  void SetClock(platform::Clock* clock) { frameTimer_.SetClock(clock); }

 private:
  void HandleEditorKeys();
  void UpdateDisplayEffects(uint32_t raw, uint32_t limited);
  void RunScreenHandler(uint32_t raw, uint32_t limited, bool paint);
  void LeaveScreen(ScreenId next);
  void EnterScreen(ScreenId id);
  void ExitSizeMove();
  void ToggleFullscreen(bool reportFailure);
  void PaceFrame();

  // Screen handlers that later parts of the game fill in.
  void PlaceholderScreen(uint32_t ms);

  std::array<int32_t, kGamePictureSlots> pictureSlots_{};
  std::array<AnimPicture, kGameAnimPictures> animPictures_{};
  ScreenId screen_ = ScreenId::Init;
  ScreenId previousScreen_ = ScreenId::Init;
  int32_t cursorRow_ = 0;
  bool terminalRedraw_ = true;
  int32_t screenTimer_ = 0;

  bool active_ = false;
  bool ready_ = false;
  bool editor_ = false;
  bool cheats_ = false;
  int32_t retreatStyle_ = 0;
  Settings settings_;
  std::string title_;
  FrameTimer frameTimer_;
  std::string statusLine_;
  uint64_t lastFrameEndMs_ = 0;
};

inline Game& GetGame() { return Global<Game>(); }

// The window title: "Skarnwar 2005 Nethrax - " and the build date ("Dec 30 2006").
std::string BuildWindowTitle();

// The whole process: start-up, message loop, shut-down; the exit code.
int RunProgram(int argc, char** argv);
