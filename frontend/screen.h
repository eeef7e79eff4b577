#pragma once
// One screen of the game (or one group of screens that share a handler): it
// prepares itself when entered, draws and presents a frame each frame, and
// releases what it registered when left. The Game holds the screens in a
// table indexed by screen id and gives each call the context below.
#include <cstdint>
#include <string_view>

#include "core/screen_id.h"
#include "display/display_fwd.h"

class Input;
class SoundManager;
class XmPlayer;
class World;
class Level;
class UnitManager;
struct ScreenResources;
struct FrontendState;
struct GameContext;
class MenuList;

// The game's screen state machine as the screens see it.
class ScreenHost {
 public:
  virtual ~ScreenHost() = default;
  // The only way to change the screen: leaves the current one, enters `id`.
  virtual void SetScreen(ScreenId id) = 0;
  virtual ScreenId CurrentScreen() const = 0;
  virtual ScreenId PreviousScreen() const = 0;
  virtual std::string_view StatusLine() const = 0;
  virtual void SetStatusLine(std::string_view text) = 0;
  virtual int32_t CursorRow() const = 0;
  virtual void SetCursorRow(int32_t row) = 0;
  // Milliseconds a screen counts down in its frames.
  virtual int32_t& ScreenTimer() = 0;
  virtual bool EditorEnabled() const = 0;
  virtual bool CheatsEnabled() const = 0;
  // Runs one line of the menu command language ("displayMainMenu",
  // "setGameMenu menu=gmsRadar", ...); a line it does not know does nothing.
  // Always false: no caller has a use for a result.
  virtual bool ExecuteMenuCommand(std::string_view line) = 0;
};

// What a screen works with. Sound and music are absent when the program runs
// without them (tests).
struct ScreenContext {
  ScreenHost& host;
  Display& display;
  Input& input;
  SoundManager* sound;
  XmPlayer* music;
  World& world;
  Level& level;
  UnitManager& units;
  ScreenResources& resources;
  FrontendState& frontend;
  MenuList& menu;      // the one menu list of every menu screen
  GameContext* rules;  // the game rules' context; null before start-up built it
};

class Screen {
 public:
  virtual ~Screen() = default;
  // Called by the screen switch after the current id has become `id`.
  virtual void Enter(ScreenContext& context, ScreenId id) {
    (void)context;
    (void)id;
  }
  // One frame: `elapsedMs` is the frame's time (limited to 30 ms for every
  // screen but the gameplay one); `paint` when the frame answers a paint message.
  virtual void Frame(ScreenContext& context, uint32_t elapsedMs, bool paint) = 0;
  // Called while the current id is still the screen being left.
  virtual void Leave(ScreenContext& context, ScreenId next) {
    (void)context;
    (void)next;
  }
  // A mouse-wheel message of the window while the screen is current; `delta`
  // in wheel units (120 a notch). Most screens take the wheel from the input.
  virtual void MouseWheel(ScreenContext& context, int32_t delta) {
    (void)context;
    (void)delta;
  }
};
