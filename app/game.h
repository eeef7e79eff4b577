#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/frame_timer.h"
#include "core/global.h"
#include "core/load_error.h"
#include "core/screen_id.h"
#include "core/settings.h"
#include "core/variant.h"
#include "frontend/frontend_state.h"
#include "frontend/menu_list.h"
#include "frontend/screen.h"
#include "frontend/screen_resources.h"
#include "frontend/screen_table.h"
#include "platform/sound_device.h"
#include "world/ai_controller.h"
#include "world/game_context.h"
#include "world/level.h"
#include "world/tools_and_weapons.h"
#include "world/unit.h"

namespace platform {
class Clock;
}
class GameWorldServices;
class SoundManager;
class XmPlayer;
class ScopedWorldServices;

inline constexpr size_t kStatusLineCapacity = 256;

// What main hands to start-up in place of the old entry point's arguments.
struct StartupOptions {
  bool previousInstance = false;  // a previous instance handle was passed
  // Scripted runs mix the sound on demand instead of in the SDL audio callback.
  platform::SoundBackend soundBackend = platform::SoundBackend::kSdl;
};

// The game: start-up and shut-down, the screen state machine and the frame.
// The message loop and activation belong to the Application.
class Game final : public ScreenHost {
 public:
  Game();
  ~Game() override;
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Start-up (false: the program ends at once) and shut-down of the process.
  bool Init(const StartupOptions& options);
  // Start-up's last step: the world's services and the rules' context over
  // the units, the level and the AI. Sound and music may be absent.
  void BuildRules(SoundManager* sound, XmPlayer* music);
  void Shutdown();

  // One frame on the frame timer's elapsed time (the main program).
  void Frame(bool paint);
  // One frame of `elapsedMs`: input, editor keys, fade, shake and frame
  // rate, then the screen of the current id. The second program's
  // application object passes its tick clock's time.
  void RunFrame(uint32_t elapsedMs, bool paint);
  // Activation as the frame sees it: the inactive time is dropped and the
  // sound effects are suspended and restored.
  void SetActive(bool active);
  // A mouse-wheel message of the window, for the current screen.
  void MouseWheel(int32_t delta);

  // The pictures, fonts and tables every screen needs; false with the reason
  // recorded (the caller decides whether to retry, log or show it).
  bool LoadFixedResources();
  // What the last failed LoadFixedResources could not load; empty after success.
  const std::string& FixedResourcesError() const { return fixedResourcesError_.Text(); }
  // The switches start-up takes from "config.txt".
  void ApplySettings(const Settings& settings);

  // ScreenHost.
  void SetScreen(ScreenId id) override;
  ScreenId CurrentScreen() const override { return screen_; }
  ScreenId PreviousScreen() const override { return previousScreen_; }
  std::string_view StatusLine() const override { return statusLine_; }
  void SetStatusLine(std::string_view text) override;
  int32_t CursorRow() const override { return cursorRow_; }
  void SetCursorRow(int32_t row) override { cursorRow_ = row; }
  int32_t& ScreenTimer() override { return screenTimer_; }
  bool EditorEnabled() const override { return editor_; }
  bool CheatsEnabled() const override { return cheats_; }
  bool ExecuteMenuCommand(std::string_view line) override;

  int32_t RetreatStyle() const { return retreatStyle_; }
  const Settings& StartupSettings() const { return settings_; }
  const std::string& WindowTitle() const { return title_; }

  ScreenTable& Screens() { return screens_; }
  ScreenResources& Resources() { return resources_; }
  // The process's menu list (a long-lived object of its own).
  MenuList& Menu() { return GetMenuList(); }
  FrontendState& Frontend() { return frontend_; }
  Level& GetLevel() { return level_; }
  UnitManager& Units() { return units_; }
  AIController& AI() { return ai_; }
  // What the game rules work on; null before start-up has built it.
  GameContext* Rules() { return gameContext_.get(); }

  FrameTimer& Timer() { return frameTimer_; }
  void SetClock(platform::Clock* clock) { frameTimer_.SetClock(clock); }

 private:
  void HandleEditorKeys();
  void LeaveScreen(ScreenId next);
  void EnterScreen(ScreenId id);
  ScreenContext MakeContext();
  // The menu commands that take more than a screen change.
  void StartGameCommand(std::string_view path);
  void GameMenuCommand();
  void QueryQuitCommand();
  void SetGameMenuCommand(std::string_view page);

  // The second program's tool and weapon table lives as long as the game.
  OptionalGlobal<kGameOwnsWeaponTable, ToolsAndWeapons> weaponTable_;
  ScreenTable screens_;
  ScreenResources resources_;
  FrontendState frontend_;
  // The services are declared before the units and the level, which release
  // their pictures through them when destroyed.
  std::unique_ptr<GameWorldServices> services_;
  std::unique_ptr<ScopedWorldServices> servicesScope_;
  UnitManager units_;
  Level level_;
  AIController ai_;
  std::unique_ptr<GameContext> gameContext_;

  ScreenId screen_ = ScreenId::Init;
  ScreenId previousScreen_ = ScreenId::Init;
  int32_t cursorRow_ = 0;
  int32_t screenTimer_ = 0;

  bool editor_ = false;
  bool cheats_ = false;
  int32_t retreatStyle_ = 0;
  Settings settings_;
  std::string title_;
  FrameTimer frameTimer_;
  std::string statusLine_;
  LoadError fixedResourcesError_;
};

inline Game& GetGame() { return Global<Game>(); }

// The window title: "Skarnwar 2005 Nethrax - " and the build date ("Dec 30 2006").
std::string BuildWindowTitle();

// The whole process: start-up, message loop, shut-down; the exit code.
int RunProgram(int argc, char** argv);
