#pragma once
// What the front-end screens keep between frames: the menu background, the
// terminal's page, the briefing walker and the mouse's place on the map.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "frontend/world_view.h"

inline constexpr int32_t kStarPoints = 32;

struct StarPoint {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;  // depth
};

// The main menu's background: the logo's opening stage and the drifting stars.
struct MenuBackground {
  MenuBackground();
  // Scatters the stars over the screen.
  void InitStarField(int32_t height, int32_t width);

  int32_t phase = 0;
  int32_t timer = 500;
  int32_t startValue = 500;
  std::array<StarPoint, kStarPoints> stars{};
  std::array<int32_t, 3> drift{};  // dx, dy, dz of every move step
  int32_t driftRange = 15;
  std::array<int32_t, 2> stepTimers{};  // the move timer, the direction timer
  double driftAngle = 0.0;              // degrees; turns the drift slowly
};

// The longest page text: the ending types its text at 60 ms a letter, and its
// timer must stay inside 32 bits.
inline constexpr size_t kMaxPageTextLength = size_t{1} << 20;

// The terminal's current page and its text (also the ending's scrolling text).
struct TerminalState {
  void FreeText();
  // "path" through the data files, up to its first NUL; false (and no text)
  // when it cannot be read or is longer than kMaxPageTextLength.
  bool LoadText(std::string_view path);

  int32_t page = 0;
  std::string pageText;
  // The page has a text (perhaps empty: a text page whose file is missing
  // still counts as one, so its keys lead off it); false on the menu pages.
  bool hasText = false;
  uint8_t pageFlag = 0;
  int32_t textScroll = 0;
  uint8_t scrollFlag = 0;
  int32_t shownShopEntry = 0;
  int32_t textLength = 0;
  bool redraw = true;  // set on every entry; the terminal clears it when drawn
};

// Where the mouse points on the map (the gameplay view and the editors).
struct MouseMapPosition {
  float cellX = 0.0f;
  float cellY = 0.0f;
  int32_t inOrOut = 0;
  int32_t pointerPicture = 0;
  float x = 0.0f;
  float y = 0.0f;
};

// The story briefing's mission text, typed letter by letter.
struct Typewriter {
  int32_t timer = 0;        // ms; 0: not typing
  int32_t shown = 0;        // characters shown
  int32_t msPerLetter = 0;
};

// The attract slideshow (the main menu counts its idle time in pageTime too).
struct DemoState {
  int32_t pageTime = 0;  // ms
  int32_t page = 0;
  bool pageChange = false;
};

// What the gameplay screen keeps: the cheats screen's AI read-out and camera
// switches, and the editor's frame and step read-outs.
inline constexpr int32_t kCameraNothing = -1;
inline constexpr int32_t kCameraPlayer = 0;
inline constexpr int32_t kCameraDebugUnit = 1;

struct GameViewState {
  bool aiDebug = false;
  int32_t cameraTarget = kCameraPlayer;
  uint32_t frameCounter = 0;
  uint32_t framesLastSecond = 0;
  uint32_t msAccumulator = 0;
  float biggestStep = 0.0f;
};

struct FrontendState {
  MenuBackground menuBackground;
  TerminalState terminal;
  float briefingWalkerY = 0.0f;  // how far down the story's walking figure has come
  Typewriter typewriter;
  // Why the briefing's level could not be loaded, shown in place of its
  // mission text; empty while nothing failed.
  std::string briefingError;
  DemoState demo;
  MouseMapPosition mouse;
  GameViewState view;
  MapLayerCache mapLayers;  // the main program's picture of the map's layers
  // The unit the level editor has under edit: the gameplay's "DebugUnit".
  int32_t selectedUnit = 0;
};
