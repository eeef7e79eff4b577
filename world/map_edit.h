#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "world/map.h"

// The map editor's building operations on a Map's floor and overlay layers:
// the rectangular brush, wall pieces around obstructions, floor and shading per
// tile set, wall decorations, clearing tile types, colour-coded bitmap
// conversion and remapping through a match file. Random choices use RandomInt.

inline constexpr int32_t kMaxBrushSize = kMapCells;   // either side, in cells
inline constexpr int32_t kMatchTableSize = 600;       // tile numbers a match file can name
inline constexpr int32_t kBmpMapSize = kMapCells;     // the colour map is 100 x 100 pixels
inline constexpr int32_t kDecorateTries = 50;

// ---- brush

bool CopyToBrush(Map& map, int32_t x, int32_t y, int32_t width, int32_t height);
bool IsBrushReady(const Map& map);
bool PasteBrush(Map& map, int32_t x, int32_t y);
void MirrorBrush(Map& map);  // each row reversed
void FlipBrush(Map& map);    // the rows reversed

// ---- generators

// Wall neighbours of a cell, one bit each, for WallTileFor.
enum WallNeighbour : uint32_t {
  kWallUp = 1u << 0, kWallLeft = 1u << 1, kWallRight = 1u << 2, kWallDown = 1u << 3,
  kWallUpLeft = 1u << 4, kWallUpRight = 1u << 5, kWallDownLeft = 1u << 6, kWallDownRight = 1u << 7,
};
// The wall piece for a wall cell with these wall neighbours; coin is 0 or 1,
// quarter 0..3 (drawn only when all eight neighbours are walls).
int32_t WallTileFor(uint32_t walls, int32_t coin, int32_t quarter);

void GenerateWalls(Map& map);
void GenerateFloorRange(Map& map, int32_t start, int32_t total);
void AutoGenerateFloor(Map& map);
void AutoDecorate(Map& map);
void ClearTileTypes(Map& map);

// ---- conversions

// A decoded palette picture as a BMP holds it: `height` rows of `stride` bytes,
// bottom row first unless topDown; the palette has 4 bytes an entry (red,
// green, blue, unused), as Bitmap::Palette gives them.
struct PalettePicture {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;
  int32_t stride = 0;
  bool topDown = false;
  std::span<const uint8_t> palette;
  std::span<const uint8_t> pixels;
};

// Rewrites all cells from a 100 x 100 8-bit colour map: black is wall, white
// empty, a tile set's colour its first floor tile (grey the first floor tile
// without tile sets). False, with the map unchanged, when the map is not ready
// or the picture is not such a map.
bool ConvertBmpMap(Map& map, const PalettePicture& picture);
// The same from the BMP file "data\" + file (archive or loose file).
bool ConvertBmpMap(Map& map, std::string_view file);

// Rewrites every cell through the TILE records of "data\" + file.
bool RemapTiles(Map& map, std::string_view file);
