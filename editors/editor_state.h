#pragma once
// What the editor screens keep between frames.
#include <array>
#include <cstdint>

#include "world/object_type.h"

inline constexpr size_t kEditorFileNameCapacity = 64;   // bitmap map and match file names
inline constexpr size_t kMapFileNameCapacity = 256;     // the tile definitions file name
inline constexpr size_t kUnitNameLength = 16;           // characters a typed unit name keeps

// A name being typed into one of the editors' own buffers. The buffer lives
// here, never in a unit or the map, so nothing it points at can go away
// while the entry runs.
enum class TextTarget : int32_t { None = 0, MapFileName, BmpMapFile, MatchFile, UnitName };

struct EditorState {
  // Level editor: the unit being dragged (-1 none) and the role row 2 shows
  // and assigns. The unit under edit lives in the front end's state, whose
  // debug read-out shows it.
  int32_t movingUnit = -1;
  int32_t selectedSpecialUnit = 0;
  bool rightLatch = false;
  // Where the unit the object list replaces stands (map pixels).
  float objectListX = 0.0f;
  float objectListY = 0.0f;
  // Map editor: the tile row 9 replaces (the tile painting uses is the map's).
  int32_t tileToReplace = 0;

  // Map editor: the block being or last selected (map pixels, whole tiles).
  float selectX = 0.0f;
  float selectY = 0.0f;
  float selectWidth = 0.0f;
  float selectHeight = 0.0f;
  bool selecting = false;
  bool pasteDone = false;
  std::array<char, kEditorFileNameCapacity> bmpMapFile{};
  std::array<char, kEditorFileNameCapacity> matchFile{};
  std::array<char, kMapFileNameCapacity> mapFileName{};
  // The first palette row when there are no game rules to keep it (tests).
  int32_t paletteRowFallback = 0;

  // Text entry shared by the editors: what is being typed, and for a unit
  // name the slot it was started on.
  TextTarget textTarget = TextTarget::None;
  int32_t namingSlot = -1;
  std::array<char, kUnitNameLength + 1> unitName{};

  // Object viewer, shared with the level editor.
  ObjectType* currentType = nullptr;
  UnitState viewerState = UnitState::None;
  int32_t viewerFrame = 0;
  int32_t viewerFrameTime = 0;
  bool firing = false;

  bool TextEntryActive() const { return textTarget != TextTarget::None; }
};
