#pragma once
// The map editor: paints the current level's map with the mouse, picks and
// types tiles in a palette held on the right button, copies and pastes blocks
// with the middle button, and runs the map-building operations from a column
// of command rows.
#include <cstdint>

#include "editors/editor_screen.h"

inline constexpr int32_t kMapEditorRowCount = 19;
inline constexpr int32_t kPalettePageDelta = 1920;  // 16 wheel notches: one palette page
inline constexpr int32_t kWheelNotch = 120;

// The map editor's command rows.
enum MapEditorRow : int32_t {
  kRowMapWidth = 0, kRowMapHeight, kRowMapFileName, kRowSaveMap, kRowLoadMap, kRowClearMap,
  kRowSelectedTile, kRowTileType, kRowTileFrequency, kRowReplaceTile, kRowMirror, kRowFlip,
  kRowGenerateFloor, kRowFillNoneTiles, kRowDecorate, kRowClearTileTypes, kRowConvertBmp,
  kRowMatchFile, kRowGenerateWalls,
};

class MapEditScreen final : public EditorScreen {
 public:
  using EditorScreen::EditorScreen;
  void Enter(ScreenContext& context, ScreenId id) override;
  void Frame(ScreenContext& context, uint32_t elapsedMs, bool paint) override;
  void Leave(ScreenContext& context, ScreenId next) override;
  // Every wheel message scrolls the palette (while it shows).
  void MouseWheel(ScreenContext& context, int32_t delta) override;

  // Moves the palette: delta in wheel units (120 a notch); with wheel set a
  // notch turns a whole page against its sign. Only while the palette shows.
  static void ScrollTilePalette(EditorContext& context, int32_t delta, bool wheel);
  static int32_t& PaletteRow(EditorContext& context);
  static bool PaletteShown(EditorContext& context);

  // The parts of a frame, each usable on its own.
  static void PaletteFrame(EditorContext& context);
  static void MapViewFrame(EditorContext& context);
  static void CommandRows(EditorContext& context);
  static void RunRow(EditorContext& context, int32_t row);
};
