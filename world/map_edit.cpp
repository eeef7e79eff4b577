/*
 * Edits a Map's cells in place through GetCellLayer and SetCellLayer. It copies, pastes, mirrors
 * and flips a brush of floor and overlay tiles. It rewrites obstruction floors as wall pieces
 * chosen from their eight neighbours, repaints each tile set's floors with random floor and shade
 * pieces, and scatters overlay decorations beside walls. It can also rebuild the floor layer from
 * a palette picture or remap tiles from a match table file. Random choices all come from
 * RandomInt, so repeated runs give different cells. Each generator reads neighbouring cells as
 * they stand when it reaches them, so its result depends on what earlier passes wrote.
 */
#include "world/map_edit.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/bitmap.h"
#include "core/text_reader.h"
#include "platform/debug_output.h"
#include "world/random_int.h"

namespace {

// Indices into MapCell::layer, in the order the map header gives them.
constexpr int32_t kFloorLayer = 0;
constexpr int32_t kOverlayLayer = 1;
constexpr int32_t kDoorLayer = 2;
constexpr int32_t kLastCell = kMapCells - 1;

// Checks the whole 100 x 100 grid, not the map's set width and height; IsWall uses those instead.
bool InGrid(int32_t x, int32_t y) { return x >= 0 && x < kMapCells && y >= 0 && y < kMapCells; }

// A tile number GetTileDef refuses reads as None, so callers need no null check.
TileType TypeOf(const Map& map, int32_t tile) {
  const TileDef* def = map.GetTileDef(tile);
  return def != nullptr ? def->type : TileType::None;
}

int32_t Floor(const Map& map, int32_t x, int32_t y) { return map.GetCellLayer(kFloorLayer, x, y); }
int32_t Overlay(const Map& map, int32_t x, int32_t y) { return map.GetCellLayer(kOverlayLayer, x, y); }
TileType FloorType(const Map& map, int32_t x, int32_t y) { return TypeOf(map, Floor(map, x, y)); }

bool IsOneOf(TileType type, std::initializer_list<TileType> types) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

// A tile number the tile set does not hold is never written.
void SetLayer(Map& map, int32_t layer, int32_t x, int32_t y, int32_t tile) {
  // Both checks come first, so an out-of-set tile number or an off-grid cell leaves the map
  // untouched; SetCellLayer's own result is ignored.
  if (map.IsValidTile(tile) && InGrid(x, y)) map.SetCellLayer(layer, x, y, tile);
}

// Wall generation and decoration count everything outside the map as wall.
bool IsWall(const Map& map, int32_t x, int32_t y) {
  // Cells inside the 100-cell grid but past the map's width or height count as wall too.
  if (x < 0 || x >= map.MapWidth() || y < 0 || y >= map.MapHeight()) return true;
  return FloorType(map, x, y) == TileType::Obstruction;
}

// The vector must not be empty; GenerateFloorRange and ShadedFloor make sure of that before
// calling.
int32_t RandomOf(const std::vector<int32_t>& tiles) {
  return tiles[static_cast<size_t>(RandomInt(static_cast<uint32_t>(tiles.size())))];
}

}  // namespace

// ---- brush

bool CopyToBrush(Map& map, int32_t x, int32_t y, int32_t width, int32_t height) {
  // Cleared first, so a refused size leaves an empty brush and IsBrushReady false.
  map.brush.clear();
  map.brushWidth = map.brushHeight = 0;
  if (width < 1 || height < 1 || width > kMaxBrushSize || height > kMaxBrushSize) return false;
  // Brush cells start as {0, 0}, not transparent, so a copy reaching past the grid stores tile 0
  // there. Copying at x 98 with width 4 leaves columns 2 and 3 as 0, and pasting writes 0 back.
  map.brush.assign(static_cast<size_t>(width) * static_cast<size_t>(height), BrushCell{0, 0});
  map.brushWidth = width;
  map.brushHeight = height;
  for (int32_t r = 0; r < height; ++r) {
    for (int32_t c = 0; c < width; ++c) {
      if (!InGrid(x + c, y + r)) continue;
      // Row-major: cell (c, r) sits at r * width + c.
      BrushCell& cell = map.brush[static_cast<size_t>(r * width + c)];
      cell.floor = Floor(map, x + c, y + r);
      cell.overlay = Overlay(map, x + c, y + r);
    }
  }
  return true;
}

bool IsBrushReady(const Map& map) {
  // The size check refuses a brush vector edited to a length that no longer matches brushWidth x
  // brushHeight.
  return map.CellsLoaded() && map.brushWidth >= 1 && map.brushHeight >= 1 &&
         map.brush.size() == static_cast<size_t>(map.brushWidth) * static_cast<size_t>(map.brushHeight);
}

// Nothing limits the paste to the map's width or height; only the grid edge, applied in SetLayer,
// drops cells.
bool PasteBrush(Map& map, int32_t x, int32_t y) {
  if (!IsBrushReady(map)) return false;
  for (int32_t r = 0; r < map.brushHeight; ++r) {
    for (int32_t c = 0; c < map.brushWidth; ++c) {
      const BrushCell& cell = map.brush[static_cast<size_t>(r * map.brushWidth + c)];
      // -1 is transparent; SetLayer skips it with every other number outside the tile set.
      SetLayer(map, kFloorLayer, x + c, y + r, cell.floor);
      SetLayer(map, kOverlayLayer, x + c, y + r, cell.overlay);
    }
  }
  return true;
}

void MirrorBrush(Map& map) {
  if (!IsBrushReady(map)) return;
  for (int32_t r = 0; r < map.brushHeight; ++r) {
    // Each row is reversed in place: a row of 3 reading a b c becomes c b a.
    const auto row = map.brush.begin() + r * map.brushWidth;
    std::reverse(row, row + map.brushWidth);
  }
}

void FlipBrush(Map& map) {
  if (!IsBrushReady(map)) return;
  // Swaps rows pairwise from the outside in; with height 3 rows 0 and 2 swap and row 1 stays.
  for (int32_t top = 0, bottom = map.brushHeight - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(map.brush.begin() + top * map.brushWidth,
                     map.brush.begin() + (top + 1) * map.brushWidth,
                     map.brush.begin() + bottom * map.brushWidth);
  }
}

// ---- wall generation

int32_t WallTileFor(uint32_t walls, int32_t coin, int32_t quarter) {
  const bool ul = walls & kWallUpLeft, ur = walls & kWallUpRight;
  const bool dl = walls & kWallDownLeft, dr = walls & kWallDownRight;
  auto pick = [coin](int32_t first, int32_t second) { return coin == 0 ? first : second; };
  switch (walls & (kWallUp | kWallLeft | kWallRight | kWallDown)) {
    case 0: return 1300;
    case kWallUp: return 1325;
    case kWallLeft: return 1308;
    case kWallRight: return 1309;
    case kWallDown: return 1324;
    case kWallUp | kWallLeft: return (ul || dr) ? 1306 : 1374;
    case kWallUp | kWallRight: return (!ul && !ur && !dl && !dr) ? 1371 : 1300;
    case kWallUp | kWallDown: return pick(1310, 1342);
    case kWallLeft | kWallRight: return pick(1291, 1293);
    case kWallLeft | kWallDown: return dl ? 1290 : (ul || ur || dr) ? 1301 : 1294;
    case kWallRight | kWallDown: return dr ? 1284 : (ul || ur) ? 1302 : 1355;
    case kWallUp | kWallLeft | kWallRight: return (!ul && !ur) ? 1372 : pick(1305, 1304);
    case kWallUp | kWallLeft | kWallDown: return (!ul && !dl) ? 1358 : pick(1350, 1334);
    case kWallUp | kWallRight | kWallDown: return (!ur && !dr) ? 1357 : pick(1349, 1333);
    case kWallLeft | kWallRight | kWallDown: return (!dl && !dr) ? 1356 : pick(1289, 1288);
    default: break;  // walls on all four sides: the diagonals decide
  }
  // Reached only with walls on all four straight sides, so only the diagonal bits are left to tell
  // cases apart.
  const uint32_t diagonals = walls & (kWallUpLeft | kWallUpRight | kWallDownLeft | kWallDownRight);
  switch (diagonals) {
    case kWallUpLeft | kWallUpRight | kWallDownLeft | kWallDownRight:
      // Quarter 0 and 3 each have their own piece; 1 and 2 share one.
      return quarter == 0 ? 1314 : quarter == 3 ? 1330 : 1315;
    case kWallUpLeft | kWallUpRight | kWallDownLeft: return 1302;
    case kWallUpLeft | kWallUpRight | kWallDownRight: return 1301;
    case kWallUpLeft | kWallDownLeft | kWallDownRight: return 1286;
    case kWallUpRight | kWallDownLeft | kWallDownRight: return 1285;
    case kWallUpLeft | kWallUpRight: return 1356;
    case kWallDownLeft | kWallDownRight: return 1372;
    case kWallUpLeft | kWallDownLeft: return 1357;
    case kWallUpRight | kWallDownRight: return 1358;
    default: return 1373;
  }
}

// Scans the full 100 x 100 grid row by row and rewrites only cells whose floor type is
// Obstruction.
void GenerateWalls(Map& map) {
  if (!map.IsReady()) return;
  static constexpr std::array<std::pair<int32_t, int32_t>, 8> kSteps = {{
      {0, -1}, {-1, 0}, {1, 0}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}}};
  for (int32_t y = 0; y < kMapCells; ++y) {
    for (int32_t x = 0; x < kMapCells; ++x) {
      if (FloorType(map, x, y) != TileType::Obstruction) continue;
      // Drawn for every obstruction cell whether or not its case uses it, so the random sequence
      // advances once per cell.
      const int32_t coin = RandomInt(2);
      uint32_t walls = 0;
      for (size_t k = 0; k < kSteps.size(); ++k) {
        // Bit k stands for kSteps[k]; off-map neighbours set their bits, so a cell at x 0 always
        // has its left and both left diagonal bits.
        if (IsWall(map, x + kSteps[k].first, y + kSteps[k].second)) walls |= 1u << k;
      }
      // Drawn only when all eight neighbours are walls (0xFF); otherwise quarter is 0.
      const int32_t quarter = walls == 0xFFu ? RandomInt(4) : 0;
      SetLayer(map, kFloorLayer, x, y, WallTileFor(walls, coin, quarter));
    }
  }
}

// ---- floor generation

namespace {

// One tile set range sorted by type. Floors and mid shades are kept as lists; each single-tile
// field holds the last tile of that type found, or 0 when the range has none.
struct FloorRange {
  std::vector<int32_t> often, irregular, shadeMid;
  int32_t shadeLB = 0, shadeRB = 0, shadeRT = 0;
  int32_t angleBLShade = 0, angleURShade = 0, angleULShade = 0;
  int32_t angleBL = 0, angleUR = 0, angleUL = 0;
  int32_t start = 0, end = 0;  // end exclusive
};

FloorRange CollectRange(const Map& map, int32_t start, int32_t total) {
  FloorRange range;
  range.start = start;
  range.end = start + total;
  for (int32_t t = range.start; t < range.end; ++t) {
    // Dereferenced unchecked: GenerateFloorRange only passes ranges inside 0 .. TileCount.
    const TileDef& def = *map.GetTileDef(t);
    switch (def.type) {
      case TileType::Floor:
        if (def.frequency == TileFrequency::Often) range.often.push_back(t);
        if (def.frequency == TileFrequency::Irregular) range.irregular.push_back(t);
        break;
      case TileType::ShadeMid: range.shadeMid.push_back(t); break;
      case TileType::ShadeLB: range.shadeLB = t; break;
      case TileType::ShadeRB: range.shadeRB = t; break;
      case TileType::ShadeRT: range.shadeRT = t; break;
      case TileType::WallAngleBLShade: range.angleBLShade = t; break;
      case TileType::WallAngleURShade: range.angleURShade = t; break;
      case TileType::WallAngleULShade: range.angleULShade = t; break;
      case TileType::WallAngleBL: range.angleBL = t; break;
      case TileType::WallAngleUR: range.angleUR = t; break;
      case TileType::WallAngleUL: range.angleUL = t; break;
      default: break;
    }
  }
  return range;
}

bool IsSolid(const Map& map, int32_t x, int32_t y) {
  return IsOneOf(FloorType(map, x, y), {TileType::Obstruction, TileType::Computer});
}

// Deliberate: a shade piece the range lacks (0) leaves the floor tile alone, never an empty cell.
void ShadeWith(int32_t& tile, int32_t shade) {
  if (shade != 0) tile = shade;
}

// Returns the new floor for one floor or shade cell. It draws a base floor, then replaces it with
// a shade piece where a solid cell lies above, to the left or above-left. shade is redrawn on each
// call when the range has ShadeMid tiles; otherwise it stays at the 0 that GenerateFloorRange set.
int32_t ShadedFloor(const Map& map, const FloorRange& range, int32_t x, int32_t y, int32_t& shade) {
  int32_t tile = 0;
  // An irregular floor is used only when RandomInt(12) gives 0; when the range has no Often
  // floors, the irregular list is used every time.
  if (!range.irregular.empty() && RandomInt(12) == 0) {
    tile = RandomOf(range.irregular);
  } else {
    tile = RandomOf(range.often.empty() ? range.irregular : range.often);
  }
  if (!range.shadeMid.empty()) shade = RandomOf(range.shadeMid);

  // A solid cell above takes the mid shade. When the cell above-left is open, the corner piece
  // shadeLB is used instead.
  const bool aboveSolid = y > 0 && IsSolid(map, x, y - 1);
  if (aboveSolid) {
    ShadeWith(tile, shade);
    // Column 0 has no left neighbours to test.
    if (x == 0) return tile;
    if (!IsSolid(map, x - 1, y - 1) && shade != 0) ShadeWith(tile, range.shadeLB);
  }
  if (x > 0) {
    // A solid cell to the left shades too. The shadeRT corner is used only when the cell above is
    // not solid and the cell above-left is open.
    if (IsSolid(map, x - 1, y)) {
      ShadeWith(tile, shade);
      if (!aboveSolid) {
        if (y == 0) return tile;
        if (!IsSolid(map, x - 1, y - 1) && shade != 0) ShadeWith(tile, range.shadeRT);
      }
    }
    if (y > 0) {
      // A solid cell above-left alone still shades a tile that no earlier test shaded.
      if (tile != shade && IsSolid(map, x - 1, y - 1) && shade != 0) tile = shade;
      // A WallAngleBR floor above-left overrides everything before it with shadeRB, when the range
      // has one.
      if (FloorType(map, x - 1, y - 1) == TileType::WallAngleBR) ShadeWith(tile, range.shadeRB);
    }
  }
  return tile;
}

// Swaps an unshaded angle piece for its shaded one when the cell it borders is solid or already
// shaded. When both tests hold, the UR result, set second, wins; 0 means leave the cell.
int32_t AngleShade(const Map& map, const FloorRange& range, int32_t x, int32_t y, int32_t floor) {
  int32_t result = 0;
  if (y > 0 && floor == range.angleBL &&
      IsOneOf(FloorType(map, x, y - 1), {TileType::Computer, TileType::Obstruction,
                                          TileType::ShadeMid, TileType::ShadeRT})) {
    result = range.angleBLShade;
  }
  if (x > 0 && floor == range.angleUR &&
      IsOneOf(FloorType(map, x - 1, y), {TileType::Computer, TileType::Obstruction,
                                          TileType::ShadeMid, TileType::ShadeLB})) {
    result = range.angleURShade;
  }
  return result;
}

// The reverse of AngleShade: a shaded angle piece whose bordering cell is no longer shaded or
// solid goes back to its plain piece. 0 means leave the cell.
int32_t AngleUnshade(const Map& map, const FloorRange& range, int32_t x, int32_t y, int32_t floor) {
  int32_t result = 0;
  if (y > 0 && floor == range.angleBLShade &&
      !IsOneOf(FloorType(map, x, y - 1), {TileType::ShadeMid, TileType::ShadeRT})) {
    result = range.angleBL;
  }
  if (x > 0) {
    const TileType left = FloorType(map, x - 1, y);
    if (floor == range.angleURShade && !IsOneOf(left, {TileType::ShadeMid, TileType::ShadeLB})) {
      result = range.angleUR;
    }
    if (floor == range.angleULShade && !IsOneOf(left, {TileType::Obstruction, TileType::Computer})) {
      result = range.angleUL;
    }
  }
  return result;
}

}  // namespace

void GenerateFloorRange(Map& map, int32_t start, int32_t total) {
  const int32_t count = map.TileCount();
  // start + total is summed in 64 bits so a large total cannot wrap. With start 10, total 5 and 12
  // tiles, 15 > 12 refuses the range.
  if (!map.CellsLoaded() || !map.HasTileDefs() || count < 1 || start < 0 || start > count ||
      total < 1 || static_cast<int64_t>(start) + total > count) {
    return;
  }
  const FloorRange range = CollectRange(map, start, total);
  // With no Often or Irregular floors there is nothing to draw from.
  if (range.often.empty() && range.irregular.empty()) return;
  int32_t shade = 0;
  for (int32_t y = 0; y < kMapCells; ++y) {
    for (int32_t x = 0; x < kMapCells; ++x) {
      const int32_t floor = Floor(map, x, y);
      // Only cells whose floor already lies in this range are repainted, so each tile set keeps to
      // its own area.
      if (floor < range.start || floor >= range.end) continue;
      const TileType type = TypeOf(map, floor);
      int32_t tile = 0;
      if (IsOneOf(type, {TileType::Floor, TileType::ShadeLB, TileType::ShadeMid, TileType::ShadeRB,
                         TileType::ShadeRT}) ||
          (type == TileType::None && map.fillNoneTiles)) {
        tile = ShadedFloor(map, range, x, y, shade);
      } else if (IsOneOf(type, {TileType::WallAngleBL, TileType::WallAngleUR})) {
        tile = AngleShade(map, range, x, y, floor);
      } else if (IsOneOf(type, {TileType::WallAngleBLShade, TileType::WallAngleURShade,
                                TileType::WallAngleULShade})) {
        tile = AngleUnshade(map, range, x, y, floor);
      }
      // 0 from any branch means the cell keeps its tile.
      if (tile != 0) SetLayer(map, kFloorLayer, x, y, tile);
    }
  }
}

void AutoGenerateFloor(Map& map) {
  // With no tile sets, the whole tile set is one range.
  if (map.TileSets().empty()) {
    GenerateFloorRange(map, 0, map.TileCount());
    return;
  }
  // A copy: the ranges are read while the cells change.
  const std::vector<TileSet> sets = map.TileSets();
  for (const TileSet& set : sets) GenerateFloorRange(map, set.start, set.total);
}

// ---- decoration

namespace {

// An overlay that is empty (type None) or of type Floor may be overwritten with a decoration.
bool TakesDecoration(const Map& map, int32_t x, int32_t y) {
  return InGrid(x, y) && IsOneOf(TypeOf(map, Overlay(map, x, y)), {TileType::None, TileType::Floor});
}

// Decorates a cell whose left neighbour is wall. Choices up to 4 put one piece in the cell.
// Choices 5 and 6 put a piece in the cell plus caps above and below where the wall continues
// diagonally. Higher choices put a taller piece reaching up to two cells down.
void DecorateBesideLeftWall(Map& map, int32_t x, int32_t y) {
  auto set = [&](int32_t dx, int32_t dy, int32_t tile) { SetLayer(map, kOverlayLayer, x + dx, y + dy, tile); };
  const int32_t choice = RandomInt(8);
  if (choice <= 4) {
    set(0, 0, std::array{1533, 1529, 1527, 1523, 1445}[static_cast<size_t>(choice)]);
    return;
  }
  const bool wallUL = IsWall(map, x - 1, y - 1), wallDL = IsWall(map, x - 1, y + 1);
  const bool openUp = !IsWall(map, x, y - 1), openDown = !IsWall(map, x, y + 1);
  if (choice <= 6) {
    set(0, 0, 1471);
    if (wallUL && openUp && y > 0) set(0, -1, 1455);
    // y <= 98 keeps y + 1 inside the grid.
    if (wallDL && openDown && y <= 98) set(0, 1, 1487);
    return;
  }
  set(0, 0, 1296);
  if (wallUL && openUp && y > 0) set(0, -1, 1280);
  if (wallDL) {
    if (y < kLastCell) set(0, 1, 1312);
    // The third piece two cells down needs y < 98 to stay in the grid, an overlay there that takes
    // decoration, and wall to its left or x at 0.
    if (y < 98 && TakesDecoration(map, x, y + 2) && (x <= 0 || IsWall(map, x - 1, y + 2))) set(0, 2, 1328);
  }
}

// The mirror of DecorateBesideLeftWall for a wall to the right, with one fewer single-piece
// choice.
void DecorateBesideRightWall(Map& map, int32_t x, int32_t y) {
  auto set = [&](int32_t dx, int32_t dy, int32_t tile) { SetLayer(map, kOverlayLayer, x + dx, y + dy, tile); };
  const int32_t choice = RandomInt(7);
  if (choice <= 3) {
    set(0, 0, std::array{1532, 1528, 1526, 1522}[static_cast<size_t>(choice)]);
    return;
  }
  const bool wallUR = IsWall(map, x + 1, y - 1), wallDR = IsWall(map, x + 1, y + 1);
  const bool openUp = !IsWall(map, x, y - 1), openDown = !IsWall(map, x, y + 1);
  if (choice <= 5) {
    set(0, 0, 1470);
    if (wallUR && openUp && y > 0) set(0, -1, 1454);
    if (wallDR && openDown && y <= 98) set(0, 1, 1486);
    return;
  }
  set(0, 0, 1297);
  if (wallUR && openUp && y > 0) set(0, -1, 1281);
  if (wallDR) {
    if (y < kLastCell) set(0, 1, 1313);
    // The lowest piece needs wall to the right of the cell two down, or x of 98 or more.
    if (y < 98 && TakesDecoration(map, x, y + 2) && (x >= 98 || IsWall(map, x + 1, y + 2))) set(0, 2, 1329);
  }
}

// Decorates along a wall below the cell, with side pieces to the left and right where that wall
// continues diagonally. Choice 0 puts nothing unless the cell below-left is wall.
void DecorateAboveWallBelow(Map& map, int32_t x, int32_t y) {
  auto set = [&](int32_t dx, int32_t dy, int32_t tile) { SetLayer(map, kOverlayLayer, x + dx, y + dy, tile); };
  const int32_t choice = RandomInt(5);
  const bool wallDL = IsWall(map, x - 1, y + 1), wallDR = IsWall(map, x + 1, y + 1);
  switch (choice) {
    case 0:
      if (!wallDL) return;
      set(0, 0, 1508);
      if (x > 0) set(-1, 0, 1507);
      return;
    case 1:
    case 2:
      set(0, 0, choice == 1 ? 1525 : 1531);
      if (wallDL && x > 0) set(-1, 0, choice == 1 ? 1524 : 1530);
      return;
    case 3:
      set(0, 0, 1468);
      if (wallDL && x > 0) set(-1, 0, 1467);
      if (wallDR && x <= 98) set(1, 0, 1469);
      return;
    default:
      set(0, 0, 1516);
      if (wallDL && x > 0) set(-1, 0, 1515);
      if (wallDR) {
        if (x < kLastCell) set(1, 0, 1517);
        // A piece two cells right needs x < 98, an overlay there that takes decoration, and wall
        // beneath it or y on the last row.
        if (x < 98 && TakesDecoration(map, x + 2, y) && (y >= kLastCell || IsWall(map, x + 2, y + 1))) set(2, 0, 1518);
      }
      return;
  }
}

// Decorates along a wall above the cell, laid out like DecorateAboveWallBelow. Choice 2 puts
// nothing unless the cell above-left is wall.
void DecorateBelowWallAbove(Map& map, int32_t x, int32_t y) {
  auto set = [&](int32_t dx, int32_t dy, int32_t tile) { SetLayer(map, kOverlayLayer, x + dx, y + dy, tile); };
  const int32_t choice = RandomInt(7);
  const bool wallUL = IsWall(map, x - 1, y - 1), wallUR = IsWall(map, x + 1, y - 1);
  switch (choice) {
    case 0:
    case 1:
      set(0, 0, choice == 0 ? 1466 : 1344);
      return;
    case 2:
      if (!wallUL) return;
      set(0, 0, 1492);
      if (x > 0) set(-1, 0, 1491);
      return;
    case 3:
    case 4:
      set(0, 0, choice == 3 ? 1521 : 1535);
      if (wallUL && x > 0) set(-1, 0, choice == 3 ? 1520 : 1534);
      return;
    case 5:
      set(0, 0, 1500);
      if (wallUL && x > 0) set(-1, 0, 1499);
      if (wallUR) {
        if (x < kLastCell) set(1, 0, 1501);
        if (x < 98 && TakesDecoration(map, x + 2, y) && (y >= kLastCell || IsWall(map, x + 2, y + 1))) set(2, 0, 1502);
      }
      return;
    default:
      set(0, 0, 1484);
      if (wallUL && x > 0) set(-1, 0, 1483);
      if (wallUR && x <= 98) set(1, 0, 1485);
      return;
  }
}

}  // namespace

// Tries kDecorateTries random cells, so one cell may be picked twice and its later decoration
// overwrites the first.
void AutoDecorate(Map& map) {
  if (!map.IsReady()) return;
  for (int32_t k = 0; k < kDecorateTries; ++k) {
    const int32_t x = RandomInt(kMapCells);
    const int32_t y = RandomInt(kMapCells);
    const int32_t floor = Floor(map, x, y);
    // Empty floors (tile 0) and obstruction cells are never decorated.
    if (floor == 0 || TypeOf(map, floor) == TileType::Obstruction) continue;
    // The wall sides are tested left, right, below, then above; only the first that matches
    // decorates the cell.
    if (IsWall(map, x - 1, y)) {
      DecorateBesideLeftWall(map, x, y);
    } else if (IsWall(map, x + 1, y)) {
      DecorateBesideRightWall(map, x, y);
    } else if (IsWall(map, x, y + 1)) {
      DecorateAboveWallBelow(map, x, y);
    } else if (IsWall(map, x, y - 1)) {
      DecorateBelowWallAbove(map, x, y);
    }
  }
}

// Sets every tile's type to None and keeps its frequency; nothing happens until cells are loaded.
void ClearTileTypes(Map& map) {
  if (!map.HasTileDefs() || !map.CellsLoaded()) return;
  for (int32_t t = 0; t < map.TileCount(); ++t) {
    map.SetTileType(t, TileType::None, map.GetTileDef(t)->frequency);
  }
}

// ---- conversions

namespace {

int32_t FirstTileOfType(const Map& map, int32_t start, int32_t end, TileType type,
                        std::initializer_list<int32_t> skip = {}) {
  // Tile 0 is never returned as a match, so 0 also means none found; the end is capped at
  // TileCount.
  for (int32_t t = std::max(start, 1); t < std::min(end, map.TileCount()); ++t) {
    if (std::find(skip.begin(), skip.end(), t) != skip.end()) continue;
    if (TypeOf(map, t) == type) return t;
  }
  return 0;
}

void ClearAllLayers(Map& map) {
  // The door layer is zeroed here too, so the rebuilt map has no door marks left.
  map.ClearLayers();
  for (int32_t y = 0; y < kMapCells; ++y) {
    for (int32_t x = 0; x < kMapCells; ++x) map.SetCellLayer(kDoorLayer, x, y, 0);
  }
}

}  // namespace

// Rebuilds the floor layer from an 8-bit picture of kBmpMapSize square. Black becomes the first
// wall tile and white empty. Another colour takes the floor of the first tile set with that
// colour, or, when there are no sets, 192 grey takes the first floor. Any other colour leaves 0.
bool ConvertBmpMap(Map& map, const PalettePicture& picture) {
  if (!map.IsReady()) return false;
  if (picture.bitsPerPixel != 8 || picture.width != kBmpMapSize || picture.height != kBmpMapSize ||
      picture.stride < picture.width ||
      picture.pixels.size() < static_cast<size_t>(picture.stride) * static_cast<size_t>(picture.height)) {
    return false;
  }
  // Tile 1 is the closed-door mark and 5 the invisible blocker: neither is a wall to draw with.
  const int32_t wall = FirstTileOfType(map, 1, map.TileCount(), TileType::Obstruction, {1, 5});
  const int32_t floor = FirstTileOfType(map, 1, map.TileCount(), TileType::Floor);
  const std::vector<TileSet>& sets = map.TileSets();
  std::vector<int32_t> setFloors;
  for (const TileSet& set : sets) {
    const int64_t end = static_cast<int64_t>(set.start) + set.total;
    // A set whose range falls outside the tile count gets 0, so its colour never matches.
    const bool valid = set.start >= 0 && set.total >= 0 && end <= map.TileCount();
    setFloors.push_back(valid ? FirstTileOfType(map, set.start, static_cast<int32_t>(end), TileType::Floor) : 0);
  }

  // Cleared only after the picture passes its checks, so a refused picture leaves the cells alone.
  ClearAllLayers(map);
  for (int32_t y = 0; y < kBmpMapSize; ++y) {
    // Bottom-up pictures store their last row first.
    const int32_t row = picture.topDown ? y : picture.height - 1 - y;
    const auto pixels = picture.pixels.subspan(static_cast<size_t>(row) * static_cast<size_t>(picture.stride));
    for (int32_t x = 0; x < kBmpMapSize; ++x) {
      // Palette entries are 4 bytes with r, g, b first: pixel value 3 reads bytes 12 to 14.
      const size_t entry = static_cast<size_t>(pixels[static_cast<size_t>(x)]) * 4;
      if (entry + 3 > picture.palette.size()) continue;  // no such colour: empty cell
      const int32_t r = picture.palette[entry], g = picture.palette[entry + 1], b = picture.palette[entry + 2];
      int32_t tile = 0;
      if (r == 0 && g == 0 && b == 0) {
        tile = wall;
      } else if (r == 255 && g == 255 && b == 255) {
        tile = 0;
      } else if (!sets.empty()) {
        for (size_t s = 0; s < sets.size(); ++s) {
          if (setFloors[s] != 0 && sets[s].r == r && sets[s].g == g && sets[s].b == b) {
            tile = setFloors[s];
            break;
          }
        }
      } else if (r == 192 && g == 192 && b == 192) {
        tile = floor;
      }
      // Written directly, not through SetLayer, so a colour with no tile writes 0.
      map.SetCellLayer(kFloorLayer, x, y, tile);
    }
  }
  return true;
}

bool ConvertBmpMap(Map& map, std::string_view file) {
  if (file.empty() || !map.IsReady()) return false;
  Bitmap bitmap;
  if (!bitmap.LoadBmp("data", file)) {
    platform::DebugOutput("Cannot read the colour map " + std::string(file) + ": " + bitmap.LastError() + "\n");
    return false;
  }
  const PalettePicture picture{bitmap.Width(), bitmap.Height(), bitmap.BitsPerPixel(), bitmap.Stride(),
                               false, bitmap.Palette(), bitmap.Pixels()};
  return ConvertBmpMap(map, picture);
}

// Reads TILE records into three tables indexed by tile number, with fields that are absent left at
// 0. It then rewrites every cell, so a floor or overlay tile with no record becomes 0.
bool RemapTiles(Map& map, std::string_view file) {
  if (file.empty() || !map.HasTileDefs()) return false;
  TextReader reader;
  if (!reader.ReadFromFile("data\\" + std::string(file))) return false;
  std::array<int32_t, kMatchTableSize> changeTo{}, upper{}, lower{};
  while (reader.NextRecord()) {
    if (!reader.IsRecord("TILE")) continue;
    int32_t number = 0;
    // A record with no number is skipped.
    if (!reader.GetInt("number", number)) continue;
    if (number < 0 || number >= kMatchTableSize) {
      platform::DebugOutput("Match record for tile " + std::to_string(number) + " outside 0 to " +
                            std::to_string(kMatchTableSize - 1) + " in " + std::string(file) + "\n");
      continue;
    }
    // A tile the set lacks is kept like any other: the map's queries read it as 0.
    const size_t n = static_cast<size_t>(number);
    reader.GetInt("changeto", changeTo[n]);
    reader.GetInt("upper", upper[n]);
    reader.GetInt("lower", lower[n]);
  }
  // Checked after the loop, so a syntax error refuses the whole file before any cell changes.
  if (reader.StoppedOnError()) {
    platform::DebugOutput("Syntax error in " + std::string(file) + "\n");
    return false;
  }
  // Tiles the tables cannot name are left as they are.
  auto inTable = [](int32_t tile) { return tile >= 0 && tile < kMatchTableSize; };
  for (int32_t y = 0; y < kMapCells; ++y) {
    for (int32_t x = 0; x < kMapCells; ++x) {
      const int32_t f = Floor(map, x, y), o = Overlay(map, x, y);
      const size_t fi = static_cast<size_t>(f), oi = static_cast<size_t>(o);
      // A floor with an upper entry moves that entry into the overlay and takes lower, or changeto
      // when lower is 0. Floor 7 with upper 20, lower 0 and changeto 9 becomes floor 9 under
      // overlay 20; floor 0 keeps its floor.
      if (inTable(f) && upper[fi] != 0) {
        map.SetCellLayer(kOverlayLayer, x, y, upper[fi]);
        if (f != 0) map.SetCellLayer(kFloorLayer, x, y, lower[fi] != 0 ? lower[fi] : changeTo[fi]);
      } else {
        if (inTable(o)) map.SetCellLayer(kOverlayLayer, x, y, changeTo[oi]);
        if (inTable(f)) map.SetCellLayer(kFloorLayer, x, y, changeTo[fi]);
      }
      // Every door mark is cleared, whatever the tables say.
      map.SetCellLayer(kDoorLayer, x, y, 0);
    }
  }
  return true;
}
