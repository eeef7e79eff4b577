#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/data_files.h"
#include "core/load_error.h"

class Unit;

inline constexpr int32_t kMapCells = 100;              // cells across and down the grid
inline constexpr int32_t kCellCount = kMapCells * kMapCells;
inline constexpr int32_t kMapLayers = 3;               // floor, overlay, door mark
inline constexpr int32_t kMaxTileCount = 32768;        // floors are 15-bit in the cell file
inline constexpr size_t kMapFileNameMax = 255;         // 256-character name fields
inline constexpr int32_t kDefaultWorldSize = 3200;
inline constexpr int32_t kCellFileVersion = 2;

enum class TileType : int32_t {
  None = 0, Floor, Fixed, Obstruction, Computer, Lift, ShadeLB, ShadeMid, ShadeRB, ShadeRT,
  WallAngleBR, WallAngleBLShade, WallAngleURShade, WallAngleULShade, WallAngleBL, WallAngleUR,
  WallAngleUL,
};
inline constexpr int32_t kTileTypeCount = 17;

enum class TileFrequency : int32_t { None = 0, Often, Irregular };
inline constexpr int32_t kTileFrequencyCount = 3;

std::string_view TileTypeName(TileType type);            // empty for a value outside the table
bool TileTypeFromName(std::string_view name, TileType& type);  // case ignored
std::string_view TileFrequencyName(TileFrequency frequency);
bool TileFrequencyFromName(std::string_view name, TileFrequency& frequency);

struct TileDef {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  TileType type = TileType::None;
  TileFrequency frequency = TileFrequency::None;
};

struct TileSet {
  int32_t start = 0, total = 0, r = 0, g = 0, b = 0;
};

struct BrushCell {
  int32_t floor = -1, overlay = -1;  // -1 transparent
};

struct MapCell {
  std::array<int32_t, kMapLayers> layer{};
};

bool IsValidCellIndex(int32_t index);

// A tile definitions file as read: its records in file order, so the file is
// read once and may be applied to a cut map again. Names are looked up when
// read; a record whose name is unknown fails when it is applied.
struct TileDefinitions {
  enum class Kind : uint8_t { Tile, Dimensions, TileSetsInfo, TileSet };
  struct Value {
    bool present = false;
    int32_t value = 0;
  };
  struct Record {
    Kind kind = Kind::Tile;
    // Tile: number, type, frequency. Dimensions: width, height. TileSetsInfo:
    // total. TileSet: number, start, total, r, g, b.
    std::array<Value, 6> values{};
    bool hasType = false, hasFrequency = false;
    bool badType = false, badFrequency = false;
    std::string badName;  // Tile: an unknown type or frequency as written
    TileType type = TileType::None;
    TileFrequency frequency = TileFrequency::None;
  };
  bool read = false;
  std::vector<Record> records;
  bool syntaxError = false;
  // Found once when read, so a check for a tile count needs no walk: the
  // first record refused on any map, the refused tile records in number order
  // with the earliest record among them up to each, and the last map size given.
  static constexpr size_t kNone = static_cast<size_t>(-1);
  size_t firstRefusal = kNone;
  std::vector<std::pair<int32_t, size_t>> refusedTiles;
  Value mapWidth, mapHeight;
  // The record that refuses the file on a map of tileCount tiles; records.size() when none does.
  size_t RefusalFor(int32_t tileCount) const;
};

// The level's ground: 100 x 100 cells of three tile numbers, the tile set cut
// from the tile bitmap and the tile definitions and sets read for it.
class Map {
 public:
  Map();
  ~Map();
  Map(Map&&) noexcept;
  Map& operator=(Map&&) noexcept;
  Map(const Map&) = delete;
  Map& operator=(const Map&) = delete;

  void Reset();
  bool CutTiles(std::string_view bitmapFile, int32_t bitmapWidth, int32_t bitmapHeight,
                int32_t tileHeight, int32_t tileWidth, int32_t screenWidth, int32_t screenHeight);
  // False, with the reason, when CutTiles would refuse these; changes nothing else.
  bool CanCut(std::string_view bitmapFile, int32_t bitmapWidth, int32_t bitmapHeight, int32_t tileHeight,
              int32_t tileWidth);
  // A failed load says why in LastError(). The tile definitions read before a
  // refused record stay; LoadCells keeps the cell file name once its checks pass.
  bool LoadTileDefinitions(std::string_view file);
  // The same with the file as read before: `read` is filled when it is not yet.
  bool LoadTileDefinitions(std::string_view file, TileDefinitions& read);
  // False, with the reason, when LoadTileDefinitions would refuse the file on
  // a map cut into tileCount tiles; changes nothing else.
  bool CheckTileDefinitions(std::string_view file, TileDefinitions& read, int32_t tileCount);
  // The tiles CutTiles cuts from a picture (floors are 15-bit in the cell
  // file, so no tile number may reach the overlay flag).
  static int32_t TileCountOf(int32_t bitmapWidth, int32_t bitmapHeight, int32_t tileHeight, int32_t tileWidth);
  bool SaveTileDefinitions() const;
  bool LoadCells(std::string_view file);
  // The same with the file's bytes as read before: `bytes` is filled when empty.
  bool LoadCells(std::string_view file, FileData& bytes);
  // False, with the reason, when LoadCells would refuse the file before reading
  // it on a map of tileCount tiles and width x height cells whose definitions
  // are read or not; changes nothing else.
  bool CheckCells(std::string_view file, int32_t tileCount, bool definitionsRead, int32_t width, int32_t height);
  // Fills `bytes` when empty; false, with the reason, when there is no cell file to read.
  bool ReadCells(std::string_view file, FileData& bytes);
  bool SaveCells() const;
  const std::string& LastError() const { return error_.Text(); }

  // The cell file's bytes for the current cells, and their parsing. LoadCells and
  // SaveCells go through these; the editors and tests may use them directly.
  std::vector<uint8_t> EncodeCells() const;
  void DecodeCells(std::span<const uint8_t> bytes, bool bytePerCell);
  // The same as a map of width x height cells reads them.
  void DecodeCells(std::span<const uint8_t> bytes, bool bytePerCell, int32_t width, int32_t height);

  bool IsReady() const;
  void ClearLayers();
  void ReplaceTile(int32_t from, int32_t to);
  void SetCellTile(int32_t tile, int32_t x, int32_t y, int32_t layer);
  bool SetCellLayer(int32_t layer, int32_t x, int32_t y, int32_t value);
  int32_t GetCellLayer(int32_t layer, int32_t x, int32_t y) const;  // 0 outside the grid
  int32_t FindTileInCell(int32_t index, TileType type, bool withDoorLayer) const;
  int32_t FindTileAt(int32_t x, int32_t y, TileType type, bool withDoorLayer) const;
  bool IsInsideWorldX(float x) const;
  bool IsInsideWorldY(float y) const;
  // A world is 100 tiles of tileSide pixels a side, or kDefaultWorldSize before a cut.
  static int32_t WorldSizeOf(int32_t tileSide) { return tileSide > 0 ? tileSide * kMapCells : kDefaultWorldSize; }
  static bool IsInsideWorld(float at, int32_t worldSize) { return at >= 0.0f && at < static_cast<float>(worldSize); }
  void Scroll(int32_t dx, int32_t dy);

  bool IsValidTile(int32_t tile) const { return tile >= 0 && tile < tileCount_; }
  int32_t TileCount() const { return tileCount_; }
  int32_t TileColumns() const { return tileColumns_; }
  int32_t TileRows() const { return tileRows_; }
  const TileDef* GetTileDef(int32_t tile) const;  // null for an invalid tile number
  bool SetTileType(int32_t tile, TileType type, TileFrequency frequency);
  bool HasTileDefs() const { return !tileDefs_.empty(); }

  const std::vector<TileSet>& TileSets() const { return tileSets_; }
  std::vector<TileSet>& TileSets() { return tileSets_; }

  // Map size in cells, 1..100 each once set (0 after a reset).
  bool SetMapSize(int32_t width, int32_t height);
  // One side at a time, 0..100 (the map editor sets them before the cells exist).
  bool SetMapWidth(int32_t width);
  bool SetMapHeight(int32_t height);
  int32_t MapWidth() const { return mapWidth_; }
  int32_t MapHeight() const { return mapHeight_; }

  int32_t TileWidth() const { return tileWidth_; }
  int32_t TileHeight() const { return tileHeight_; }
  int32_t ScreenColumns() const { return screenColumns_; }
  int32_t ScreenRows() const { return screenRows_; }
  int32_t WorldWidth() const { return worldWidth_; }
  int32_t WorldHeight() const { return worldHeight_; }
  bool CellsLoaded() const { return cellsLoaded_; }
  void SetCellsLoaded(bool loaded) { cellsLoaded_ = loaded; }

  const std::string& TileDefinitionsFile() const { return tileDefinitionsFile_; }
  const std::string& CellFile() const { return cellFile_; }
  const std::string& TileBitmapFile() const { return tileBitmapFile_; }
  void SetTileDefinitionsFile(std::string_view name);
  void SetCellFile(std::string_view name);

  const MapCell& Cell(int32_t index) const { return cells_[static_cast<size_t>(index)]; }

  // Camera and editor state.
  float viewX = 0.0f;
  float viewY = 0.0f;
  float editorScrollSpeed = 0.0f;
  std::vector<BrushCell> brush;
  int32_t brushHeight = 0;
  int32_t brushWidth = 0;
  bool fillNoneTiles = false;
  // The map editor's tile: what painting puts down, 0 again with every cut.
  int32_t selectedTile = 0;

 private:
  int32_t tileColumns_ = 0;
  int32_t tileRows_ = 0;
  int32_t tileCount_ = 0;
  std::string tileDefinitionsFile_;
  std::string cellFile_;
  std::string tileBitmapFile_;
  int32_t mapWidth_ = 0;
  int32_t mapHeight_ = 0;
  std::vector<TileDef> tileDefs_;
  std::vector<MapCell> cells_;
  int32_t tileHeight_ = 0;
  int32_t tileWidth_ = 0;
  int32_t screenColumns_ = 0;
  int32_t screenRows_ = 0;
  bool cellsLoaded_ = false;
  int32_t worldHeight_ = kDefaultWorldSize;
  int32_t worldWidth_ = kDefaultWorldSize;
  std::vector<TileSet> tileSets_;
  // False, with the reason, for an empty or too long name and a map not cut yet.
  bool CheckFileName(std::string_view file);
  bool CheckCut();
  // Reads `read` when it is not yet, then applies it (apply) or only finds
  // what would refuse it on a map of tileCount tiles.
  bool RunTileDefinitions(std::string_view file, TileDefinitions& read, int32_t tileCount, bool apply);

  LoadError error_;
};

// The tile under a unit's box that blocks it, or 0. x and y of -1 mean the
// unit's own position (its last position when useLastPosition is set).
int32_t FindTileUnderUnit(const Map& map, const Unit& unit, int32_t columnOffset,
                          int32_t rowOffset, bool roundUp, TileType type, bool withDoorLayer,
                          bool useLastPosition, bool angledRules, float x = -1.0f,
                          float y = -1.0f);
bool IsUnitOnTile(const Map& map, const Unit& unit, int32_t columnOffset, int32_t rowOffset,
                  bool roundUp, TileType type, bool withDoorLayer, bool angledRules,
                  float x = -1.0f, float y = -1.0f);
