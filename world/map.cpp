/*
 * Keeps one map: a tile picture cut into numbered tile rectangles, a definitions file giving tiles
 * a type and frequency plus the map size and tile sets, and a grid of kMapCells by kMapCells cells
 * with several tile layers each. Calls go in order: CutTiles resets everything and makes the
 * tiles, LoadTileDefinitions is refused until a cut gave tiles, and LoadCells is refused until
 * definitions were read and the map has a size; the save methods mirror these conditions. Failures
 * are recorded in error_ through Fail, whose result each check returns. Unit collision follows:
 * FindTileUnderUnit scans the cells under a unit's box and applies special rules to angled wall
 * tiles 7 to 14.
 */
#include "world/map.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>

#include "platform/allocation.h"
#include "core/byte_order.h"
#include "core/data_files.h"
#include "core/enum_names.h"
#include "core/strings.h"
#include "core/text_reader.h"
#include "core/text_writer.h"
#include "platform/files.h"
#include "world/to_pixel.h"
#include "world/unit.h"
#include "world/world_util.h"


namespace {

// Names are listed in TileType order; saving writes these names and reading maps them back, so
// renaming one makes files written earlier fail to read.
constexpr EnumNames<TileType, kTileTypeCount> kTileTypeNames({
    "none",         "floor",          "fixed",            "obstruction",      "computer",
    "lift",         "shadelb",        "shademid",         "shaderb",          "shadert",
    "wallanglebr",  "wallAngleBLShade", "wallAngleURShade", "wallAngleULShade", "wallAngleBL",
    "wallAngleUR",  "wallAngleUL",
});
constexpr EnumNames<TileFrequency, kTileFrequencyCount> kTileFrequencyNames({"none", "often", "irregular"});

std::string DataPath(std::string_view name) { return "data\\" + std::string(name); }

// The sum is taken in 64 bits so an a near INT32_MAX does not overflow; b must be positive. For
// example CeilDiv(600, 32) gives 631 / 32 = 19.
int32_t CeilDiv(int32_t a, int32_t b) { return static_cast<int32_t>((static_cast<int64_t>(a) + b - 1) / b); }

}  // namespace

std::string_view TileTypeName(TileType type) { return kTileTypeNames.Name(type); }
bool TileTypeFromName(std::string_view name, TileType& type) { return kTileTypeNames.FromName(name, type); }

std::string_view TileFrequencyName(TileFrequency frequency) { return kTileFrequencyNames.Name(frequency); }
bool TileFrequencyFromName(std::string_view name, TileFrequency& frequency) {
  return kTileFrequencyNames.FromName(name, frequency);
}

bool IsValidCellIndex(int32_t index) { return index >= 0 && index < kCellCount; }

Map::Map() { Reset(); }
Map::~Map() = default;
Map::Map(Map&&) noexcept = default;
Map& Map::operator=(Map&&) noexcept = default;

// error_ is left as it is; each public entry point clears it itself.
void Map::Reset() {
  tileColumns_ = tileRows_ = tileCount_ = 0;
  tileDefinitionsFile_.clear();
  cellFile_.clear();
  tileBitmapFile_.clear();
  mapWidth_ = mapHeight_ = 0;
  tileDefs_.clear();
  // Every cell of the full grid is emptied, not only the map's rectangle.
  cells_.assign(kCellCount, MapCell{});
  tileHeight_ = tileWidth_ = 0;
  screenColumns_ = screenRows_ = 0;
  cellsLoaded_ = false;
  viewX = viewY = 0.0f;
  editorScrollSpeed = 0.0f;
  brush.clear();
  brushHeight = brushWidth = 0;
  fillNoneTiles = false;
  selectedTile = 0;
  worldHeight_ = worldWidth_ = kDefaultWorldSize;
  tileSets_.clear();
}

bool Map::CheckFileName(std::string_view file) {
  if (file.empty()) return error_.Fail("no file named");
  // Deliberate: a name longer than the map's file fields is refused, not cut to another file's name.
  if (file.size() > kMapFileNameMax) {
    return error_.Fail("a file name longer than " + std::to_string(kMapFileNameMax) + " characters");
  }
  return true;
}

// Because of ||, Fail runs only when no tiles have been cut.
bool Map::CheckCut() {
  return !tileDefs_.empty() || error_.Fail("no tile picture has been cut into tiles");
}

bool Map::CanCut(std::string_view bitmapFile, int32_t bitmapWidth, int32_t bitmapHeight, int32_t tileHeight,
                 int32_t tileWidth) {
  // The checks run in this order and the first failing one is the reported reason.
  error_.Clear();
  if (!CheckFileName(bitmapFile)) return false;
  // Deliberate: a negative tile size is refused like 0, as it would cut negative rectangles.
  if (tileHeight <= 0 || tileWidth <= 0) {
    return error_.Fail("a tile size of " + std::to_string(tileWidth) + "x" + std::to_string(tileHeight) +
                       " pixels");
  }
  // Deliberate: a tile larger than the bitmap is refused, as it would cut no tile at all.
  if (tileWidth > bitmapWidth) {
    return error_.Fail("a tile " + std::to_string(tileWidth) + " pixels wide is wider than the picture (" +
                       std::to_string(bitmapWidth) + ")");
  }
  if (tileHeight > bitmapHeight) {
    return error_.Fail("a tile " + std::to_string(tileHeight) + " pixels high is higher than the picture (" +
                       std::to_string(bitmapHeight) + ")");
  }
  // Deliberate: a tile side is capped, so the world's 100 tiles keep its pixel size inside 32 bits.
  constexpr int32_t kMaxTileSide = 1000000;
  if (tileWidth > kMaxTileSide || tileHeight > kMaxTileSide) {
    return error_.Fail("a tile side above " + std::to_string(kMaxTileSide) + " pixels");
  }
  return true;
}

bool Map::CutTiles(std::string_view bitmapFile, int32_t bitmapWidth, int32_t bitmapHeight,
                   int32_t tileHeight, int32_t tileWidth, int32_t screenWidth,
                   int32_t screenHeight) {
  Reset();
  if (!CanCut(bitmapFile, bitmapWidth, bitmapHeight, tileHeight, tileWidth)) return false;
  tileBitmapFile_ = std::string(bitmapFile);
  tileHeight_ = tileHeight;
  tileWidth_ = tileWidth;
  // Negative screen sizes count as 0; a 600-pixel-high screen with 32-pixel tiles gives 19 rows,
  // the last one partly visible.
  screenRows_ = CeilDiv(std::max(screenHeight, 0), tileHeight);
  screenColumns_ = CeilDiv(std::max(screenWidth, 0), tileWidth);
  // Pixels past the last whole tile are dropped: a 100x70 picture cut into 32-pixel tiles gives 3
  // columns and 2 rows.
  tileColumns_ = bitmapWidth / tileWidth;
  tileRows_ = bitmapHeight / tileHeight;
  // The unclamped product is kept only for the out-of-memory message.
  const int64_t count = static_cast<int64_t>(tileColumns_) * tileRows_;
  // TileCountOf clamps to kMaxTileCount, so the loop below may cover fewer tiles than columns
  // times rows.
  tileCount_ = TileCountOf(bitmapWidth, bitmapHeight, tileHeight, tileWidth);
  worldHeight_ = WorldSizeOf(tileHeight);
  worldWidth_ = WorldSizeOf(tileWidth);
  if (!platform::TryAllocating([&] { tileDefs_.resize(static_cast<size_t>(tileCount_)); })) {
    // A second Reset leaves no half-cut map behind after a failed allocation.
    Reset();
    return error_.Fail("no memory for " + std::to_string(count) + " tile definitions");
  }
  for (int32_t n = 0; n < tileCount_; ++n) {
    TileDef& def = tileDefs_[static_cast<size_t>(n)];
    // Tiles are numbered row by row: with 3 columns and 32-pixel tiles, tile 4 is column 1, row 1,
    // so its rectangle starts at 32,32.
    def.left = (n % tileColumns_) * tileWidth;
    def.top = (n / tileColumns_) * tileHeight;
    def.right = def.left + tileWidth;
    def.bottom = def.top + tileHeight;
  }
  return true;
}

namespace {

using DefinitionKind = TileDefinitions::Kind;
// The order matches values[0] and values[1] of a DIMENSIONS record.
constexpr std::string_view kDimensionKeys[] = {"mapwidth", "mapheight"};

bool IsMapSide(int32_t side) { return side >= 0 && side <= kMapCells; }
bool IsTileSetCount(int32_t total) { return total >= 0 && total <= kMaxTileCount; }

// Why a definitions record refuses its file (a tile record only when its
// number is inside the tile set); empty when it does not.
std::string RefusalOf(const TileDefinitions::Record& record, std::string_view file) {
  const auto& v = record.values;
  const std::string in = " in " + std::string(file);
  // Type is checked before frequency; reading sets badFrequency only without badType, so at most
  // one flag is set.
  if (record.kind == DefinitionKind::Tile) {
    if (record.badType) return "Unknown tile type \"" + record.badName + "\"" + in;
    if (record.badFrequency) return "Unknown tile frequency \"" + record.badName + "\"" + in;
  } else if (record.kind == DefinitionKind::Dimensions) {
    // The first out-of-range key in this order, width then height, is the one reported.
    for (size_t i = 0; i < std::size(kDimensionKeys); ++i) {
      if (v[i].present && !IsMapSide(v[i].value)) {
        return "Map " + std::string(kDimensionKeys[i]) + " " + std::to_string(v[i].value) + " outside 0 to 100" + in;
      }
    }
  } else if (record.kind == DefinitionKind::TileSetsInfo) {
    if (v[0].present && !IsTileSetCount(v[0].value)) {
      return "Tile set count " + std::to_string(v[0].value) + " outside 0 to " + std::to_string(kMaxTileCount) + in;
    }
  }
  return {};
}

bool IsRefused(const TileDefinitions::Record& record) {
  if (record.kind == DefinitionKind::Tile) return record.badType || record.badFrequency;
  // Any non-empty reason means refused; the empty file name only affects the text, which is thrown
  // away.
  return !RefusalOf(record, {}).empty();
}

// Prepares RefusalFor: firstRefusal keeps the earliest refused non-tile record, and refusedTiles
// pairs each refused tile number with its record index.
void IndexRefusals(TileDefinitions& out) {
  for (size_t i = 0; i < out.records.size(); ++i) {
    const TileDefinitions::Record& record = out.records[i];
    if (record.kind == DefinitionKind::Dimensions) {
      // Each present key overwrites the last, so the file's last width and height end up here,
      // whether refused or not.
      if (record.values[0].present) out.mapWidth = record.values[0];
      if (record.values[1].present) out.mapHeight = record.values[1];
    }
    if (!IsRefused(record)) continue;
    if (record.kind != DefinitionKind::Tile) {
      out.firstRefusal = std::min(out.firstRefusal, i);
    } else if (record.values[0].value >= 0) {
      out.refusedTiles.emplace_back(record.values[0].value, i);
    }
  }
  // After a stable sort by tile number, each entry's index becomes the smallest among entries
  // numbered no higher. Pairs (3, record 7), (10, record 2), (6, record 11) sort to 3, 6, 10 and
  // end as 3→7, 6→7, 10→2.
  std::stable_sort(out.refusedTiles.begin(), out.refusedTiles.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  size_t earliest = TileDefinitions::kNone;
  for (auto& tile : out.refusedTiles) tile.second = earliest = std::min(earliest, tile.second);
}

bool ReadTileDefinitionsFile(std::string_view path, TileDefinitions& out, std::string& reason) {
  TextReader reader;
  if (!reader.ReadFromFile(path)) {
    reason = reader.LastError();
    return false;
  }
  using Kind = TileDefinitions::Kind;
  // present is what GetInt reports, so a missing or unreadable key leaves value at its default.
  auto value = [&reader](std::string_view key) {
    TileDefinitions::Value v;
    v.present = reader.GetInt(key, v.value);
    return v;
  };
  // Resetting first means a reused struct keeps nothing from an earlier file.
  out = TileDefinitions{};
  while (reader.NextRecord()) {
    TileDefinitions::Record record;
    if (reader.IsRecord("TILE")) {
      record.kind = Kind::Tile;
      record.values[0] = value("number");
      std::string name;
      record.hasType = reader.GetString("type", name);
      record.badType = record.hasType && !TileTypeFromName(name, record.type);
      if (record.badType) record.badName = name;
      record.hasFrequency = reader.GetString("frequency", name);
      // Frequency is judged only when the type was fine, so badName holds the one name the refusal
      // reports.
      record.badFrequency = !record.badType && record.hasFrequency && !TileFrequencyFromName(name, record.frequency);
      if (record.badFrequency) record.badName = name;
    } else if (reader.IsRecord("DIMENSIONS")) {
      record.kind = Kind::Dimensions;
      record.values[0] = value("mapwidth");
      record.values[1] = value("mapheight");
    } else if (reader.IsRecord("TILESETSINFO")) {
      record.kind = Kind::TileSetsInfo;
      record.values[0] = value("total");
    } else if (reader.IsRecord("TILESET")) {
      record.kind = Kind::TileSet;
      int32_t i = 0;
      // Keys land in values 0 to 5 in this order, which RunTileDefinitions reads as number, then
      // start, total, r, g and b.
      for (std::string_view key : {"number", "start", "total", "r", "g", "b"}) record.values[i++] = value(key);
    } else {
      // Records with any other name are skipped without error.
      continue;
    }
    // On allocation failure the read fails with reason left empty, so the caller's message carries
    // no parenthesis.
    if (!platform::TryAllocating([&] { out.records.push_back(std::move(record)); })) return false;
  }
  // Records before the syntax error are kept; the flag fails the load only after they are applied.
  out.syntaxError = reader.StoppedOnError();
  if (!platform::TryAllocating([&] { IndexRefusals(out); })) return false;
  // Marks the struct filled, so RunTileDefinitions does not read the file again.
  out.read = true;
  return true;
}

}  // namespace

// The index of the first record that refuses the file for a tile set of tileCount tiles: refused
// tiles numbered at or above tileCount do not count. With the example entries 3→7, 6→7, 10→2 and
// tileCount 8, lower_bound stops at 10, the entry before gives record 7, and that is returned if
// no earlier non-tile refusal exists.
size_t TileDefinitions::RefusalFor(int32_t tileCount) const {
  const auto end = std::lower_bound(refusedTiles.begin(), refusedTiles.end(), tileCount,
                                    [](const auto& tile, int32_t count) { return tile.first < count; });
  const size_t tile = end == refusedTiles.begin() ? kNone : std::prev(end)->second;
  // A result equal to records.size() means nothing refuses the file.
  return std::min({firstRefusal, tile, records.size()});
}

bool Map::LoadTileDefinitions(std::string_view file) {
  TileDefinitions read;
  return LoadTileDefinitions(file, read);
}

bool Map::LoadTileDefinitions(std::string_view file, TileDefinitions& read) {
  error_.Clear();
  // && stops at the first failing check, so a bad name is reported before a missing cut.
  return CheckFileName(file) && CheckCut() && RunTileDefinitions(file, read, tileCount_, true);
}

// Only validates against a given tile count: apply is false, so nothing in the map changes.
bool Map::CheckTileDefinitions(std::string_view file, TileDefinitions& read, int32_t tileCount) {
  error_.Clear();
  if (!CheckFileName(file)) return false;
  if (tileCount <= 0) return error_.Fail("no tile picture has been cut into tiles");
  return RunTileDefinitions(file, read, tileCount, false);
}

// Returns 0 for non-positive tile sides and otherwise whole tiles across times down, clamped to 0
// to kMaxTileCount; a 100x70 picture in 32-pixel tiles gives 3 * 2 = 6.
int32_t Map::TileCountOf(int32_t bitmapWidth, int32_t bitmapHeight, int32_t tileHeight, int32_t tileWidth) {
  if (tileHeight <= 0 || tileWidth <= 0) return 0;
  const int64_t count = static_cast<int64_t>(bitmapWidth / tileWidth) * (bitmapHeight / tileHeight);
  return static_cast<int32_t>(std::clamp<int64_t>(count, 0, kMaxTileCount));
}

bool Map::RunTileDefinitions(std::string_view file, TileDefinitions& read, int32_t tileCount, bool apply) {
  std::string reason;
  // A struct already filled, for example by CheckTileDefinitions, is used without reading the file
  // again.
  if (!read.read && !ReadTileDefinitionsFile(DataPath(file), read, reason)) {
    return error_.Fail(std::string(file) + " cannot be read" + (reason.empty() ? "" : " (" + reason + ")"));
  }
  if (apply) {
    editorScrollSpeed = 0.45f;
    // The file name is set before applying and stays even if a record refuses the file.
    tileDefinitionsFile_ = std::string(file);
  }

  // Each record takes effect as it is read, so the records before a refused
  // one stay applied, and the keys of the refused record before its bad one;
  // a tile set may name tiles the tile set does not hold (floor generation and
  // bitmap conversion take only sets inside it).
  const size_t refusal = read.RefusalFor(tileCount);
  // Records up to and including the refused one are applied. Earlier tiles, sizes and tile sets
  // are not cleared first, so only what the file gives changes.
  const size_t applied = apply ? std::min(refusal + 1, read.records.size()) : 0;
  for (size_t i = 0; i < applied; ++i) {
    const TileDefinitions::Record& record = read.records[i];
    const auto& v = record.values;
    if (record.kind == DefinitionKind::Tile) {
      const int32_t number = v[0].value;
      // Tile numbers outside the set are skipped without refusal, and so is a tile with an unknown
      // type.
      if (number < 0 || number >= tileCount || record.badType) continue;
      TileDef& def = tileDefs_[static_cast<size_t>(number)];
      if (record.hasType) def.type = record.type;
      // A tile refused for its frequency still gets its type.
      if (record.hasFrequency && !record.badFrequency) def.frequency = record.frequency;
    } else if (record.kind == DefinitionKind::Dimensions) {
      // Each key on its own: a record may give one of them, and a later record
      // (or a later key in the same one) overrides an earlier value. A size of
      // 0 is kept (such a map takes no cell file); the grid holds no more than
      // 100 cells a side, and a negative size none at all.
      int32_t* sizes[] = {&mapWidth_, &mapHeight_};
      for (size_t k = 0; k < std::size(sizes); ++k) {
        if (!v[k].present) continue;
        // A record with mapwidth 40 and mapheight 150 sets the width to 40, stops at the height,
        // and the file then fails with the height's message.
        if (!IsMapSide(v[k].value)) break;
        *sizes[k] = v[k].value;
      }
    } else if (record.kind == DefinitionKind::TileSetsInfo) {
      // A refused total is skipped, and a valid one replaces all earlier tile sets with empty
      // ones.
      if (!v[0].present || !IsTileSetCount(v[0].value)) continue;
      const int32_t total = v[0].value;
      if (!platform::TryAllocating([&] { tileSets_.assign(static_cast<size_t>(total), TileSet{}); })) {
        return error_.Fail("no memory for " + std::to_string(total) + " tile sets in " + std::string(file));
      }
    } else {
      const int32_t number = v[0].value;
      // TILESET records before any TILESETSINFO, or without a number, have no set to fill and are
      // ignored.
      if (tileSets_.empty() || !v[0].present) continue;
      if (number < 0 || number >= static_cast<int32_t>(tileSets_.size())) continue;
      TileSet& set = tileSets_[static_cast<size_t>(number)];
      int32_t* fields[] = {&set.start, &set.total, &set.r, &set.g, &set.b};
      for (size_t k = 0; k < std::size(fields); ++k) {
        if (v[k + 1].present) *fields[k] = v[k + 1].value;
      }
    }
  }
  // The refusal is reported only after the records up to it were applied.
  if (refusal < read.records.size()) return error_.Fail(RefusalOf(read.records[refusal], file));
  // Deliberate: a syntax error fails the read, where a file cut there would give half the definitions.
  if (read.syntaxError) return error_.Fail("Syntax error in " + std::string(file));
  return true;
}

bool Map::SaveTileDefinitions() const {
  // Refused unless definitions were read and cells loaded, so a file cannot be overwritten from a
  // map that was never fully loaded.
  if (tileDefinitionsFile_.empty() || tileDefs_.empty() || !cellsLoaded_) return false;
  TextWriter writer;
  writer.BeginRecord("DIMENSIONS");
  writer.WriteInt("mapwidth", mapWidth_);
  writer.WriteInt("mapheight", mapHeight_);
  writer.EndRecord();
  // TILESETSINFO precedes the TILESET records, so reading the file back makes the sets before
  // filling them.
  if (!tileSets_.empty()) {
    writer.BeginRecord("TILESETSINFO");
    writer.WriteInt("total", static_cast<int32_t>(tileSets_.size()));
    writer.EndRecord();
    for (size_t i = 0; i < tileSets_.size(); ++i) {
      const TileSet& set = tileSets_[i];
      writer.BeginRecord("TILESET");
      writer.WriteInt("number", static_cast<int32_t>(i));
      writer.WriteInt("start", set.start);
      writer.WriteInt("total", set.total);
      writer.WriteInt("r", set.r);
      writer.WriteInt("g", set.g);
      writer.WriteInt("b", set.b);
      writer.EndRecord();
    }
  }
  // Every tile is written with names for both fields, so a reread file holds type and frequency
  // for each tile.
  for (int32_t n = 0; n < tileCount_; ++n) {
    const TileDef& def = tileDefs_[static_cast<size_t>(n)];
    writer.BeginRecord("TILE");
    writer.WriteInt("number", n);
    writer.WriteString("type", TileTypeName(def.type));
    writer.WriteString("frequency", TileFrequencyName(def.frequency));
    writer.EndRecord();
  }
  const std::string path = DataPath(tileDefinitionsFile_);
  // The directory path is made first; if it cannot be, nothing is written.
  if (!world_util::MakePath(path)) return false;
  return writer.SaveToFile(path);
}

// Returns the cell file's bytes for the map's rectangle, or an empty vector when the map has no
// size or a layer value does not fit in 16 bits.
std::vector<uint8_t> Map::EncodeCells() const {
  std::vector<uint8_t> out;
  if (mapWidth_ <= 0 || mapHeight_ <= 0) return out;
  const int32_t count = mapWidth_ * mapHeight_;
  const auto cellAt = [this](int32_t k) -> const MapCell& {
    // Maps rectangle order to grid order: with width 40, k = 85 is row 2, column 5, grid cell 205.
    return cells_[static_cast<size_t>((k / mapWidth_) * kMapCells + k % mapWidth_)];
  };
  // Whatever a cell file gave is written back: version 2 holds floors and
  // overlays of 0 to 32767; a negative number (only version 1 has them) makes
  // the whole file version 1. Numbers beyond 16 bits no file holds.
  bool fitsVersion2 = true;
  for (int32_t k = 0; k < count; ++k) {
    const MapCell& cell = cellAt(k);
    if (cell.layer[0] < INT16_MIN || cell.layer[0] > INT16_MAX || cell.layer[1] < INT16_MIN ||
        cell.layer[1] > INT16_MAX) {
      // An empty result makes SaveCells return false instead of writing values cut to 16 bits.
      return {};
    }
    fitsVersion2 = fitsVersion2 && cell.layer[0] >= 0 && cell.layer[1] >= 0;
  }
  out.reserve(4 + static_cast<size_t>(count) * 4);
  // The version word and the zero word together read back as the 32-bit little-endian version
  // DecodeCells expects.
  AppendLe16(out, fitsVersion2 ? kCellFileVersion : 1);
  AppendLe16(out, 0);
  // The map's rectangle row by row; for a 100-wide map that is plain index order.
  for (int32_t k = 0; k < count; ++k) {
    const auto floor = static_cast<uint32_t>(cellAt(k).layer[0]) & 0xFFFFu;
    const int32_t overlay = cellAt(k).layer[1];
    // In version 2 floors are 0 to 32767, so bit 15 of a floor word is clear and a word with it
    // set can only be an overlay. Floor 5 with no overlay, then floor 6 with overlay 3, gives 05
    // 00 06 00 03 80.
    AppendLe16(out, floor);
    if (!fitsVersion2) {
      // Version 1 writes both words for every cell, negative values as their low 16 bits.
      AppendLe16(out, static_cast<uint32_t>(overlay) & 0xFFFFu);
    } else if (overlay != 0 || k == count - 1) {
      // The last cell always carries its overlay word, so the reader can look after every floor.
      AppendLe16(out, static_cast<uint32_t>(overlay) | 0x8000u);
    }
  }
  return out;
}

void Map::DecodeCells(std::span<const uint8_t> bytes, bool bytePerCell) {
  // Decodes for the map's current width and height.
  DecodeCells(bytes, bytePerCell, mapWidth_, mapHeight_);
}

void Map::DecodeCells(std::span<const uint8_t> bytes, bool bytePerCell, int32_t width, int32_t height) {
  // Every grid cell is emptied first, so cells outside the rectangle end empty too.
  for (MapCell& cell : cells_) cell = MapCell{};
  // Too short a file or a size outside 1 to kMapCells leaves all cells empty.
  if (bytes.size() < 4 || width <= 0 || height <= 0 || width > kMapCells || height > kMapCells) return;
  const uint32_t version = ReadLe32(bytes, 0);
  const int32_t count = width * height;
  size_t pos = 4;
  auto word = [&](size_t at) { return ReadLe16(bytes, at); };
  // Cells the file does not reach stay empty.
  for (int32_t k = 0; k < count; ++k) {
    // Same rectangle-to-grid mapping as in EncodeCells, bounded by the size check above.
    MapCell& cell = cells_[static_cast<size_t>((k / width) * kMapCells + k % width)];
    if (bytePerCell) {
      // In the byte-per-cell form the version is not looked at; each byte after the 4-byte header
      // is one floor.
      if (pos + 1 > bytes.size()) break;
      cell.layer[0] = bytes[pos++];
    } else if (version == 0) {
      if (pos + 2 > bytes.size()) break;
      cell.layer[0] = bytes[pos];
      cell.layer[1] = bytes[pos + 1];
      pos += 2;
    } else if (version == 1) {
      if (pos + 4 > bytes.size()) break;
      // Version 1 words are signed, so negative tile numbers come back as written.
      cell.layer[0] = static_cast<int16_t>(word(pos));
      cell.layer[1] = static_cast<int16_t>(word(pos + 2));
      pos += 4;
    } else if (version == 2) {
      if (pos + 2 > bytes.size()) break;
      cell.layer[0] = static_cast<int16_t>(word(pos));
      pos += 2;
      // An overlay is taken only when the next word carries bit 15; for 05 00 06 00 03 80 the word
      // after floor 5 is 0006, so cell 0 has no overlay and 0006 becomes the next floor, whose
      // following word 8003 gives overlay 3.
      if (pos + 2 <= bytes.size() && (word(pos) & 0x8000u) != 0) {
        cell.layer[1] = word(pos) & 0x7FFF;
        pos += 2;
      }
    } else {
      break;  // an unknown version gives empty cells
    }
  }
}

bool Map::LoadCells(std::string_view file) {
  FileData bytes;
  // An empty FileData makes the bytes come from the data files.
  return LoadCells(file, bytes);
}

// Checks run in this order: file name, tiles cut, definitions read, map size; the first failure is
// the reason.
bool Map::CheckCells(std::string_view file, int32_t tileCount, bool definitionsRead, int32_t width,
                     int32_t height) {
  error_.Clear();
  if (!CheckFileName(file)) return false;
  if (tileCount <= 0) return error_.Fail("no tile picture has been cut into tiles");
  if (!definitionsRead) return error_.Fail("no tile definitions have been read since the tile picture was cut");
  if (width == 0 || height == 0) {
    return error_.Fail("the map is " + std::to_string(width) + "x" + std::to_string(height) + " cells");
  }
  return true;
}

bool Map::ReadCells(std::string_view file, FileData& bytes) {
  DataFiles* files = GlobalOrNull<DataFiles>();
  if (files == nullptr) return error_.Fail("no data files are open");
  // Bytes the caller already supplied are used as they are, without reading.
  if (!bytes) bytes = files->LoadFile("data", file);
  if (!bytes) {
    const std::string& reason = files->LastError();
    return error_.Fail(std::string(file) + " cannot be read" + (reason.empty() ? "" : " (" + reason + ")"));
  }
  // Four bytes are needed for the version the decoder reads.
  if (bytes.Size() < 4) return error_.Fail(std::string(file) + " cannot be read (shorter than its 4-byte version)");
  return true;
}

bool Map::LoadCells(std::string_view file, FileData& bytes) {
  // A non-empty definitions file name stands for definitions having been read.
  if (!CheckCells(file, static_cast<int32_t>(tileDefs_.size()), !tileDefinitionsFile_.empty(), mapWidth_,
                  mapHeight_)) {
    return false;
  }
  // The name is kept even when the read below fails, so a later SaveCells can still write under
  // it.
  cellFile_ = std::string(file);
  if (!ReadCells(file, bytes)) return false;
  // Tile numbers outside the tile set are kept: every query gives 0 for them
  // and drawing leaves them out.
  DecodeCells(bytes.Bytes(), file.back() == 'm');
  cellsLoaded_ = true;
  return true;
}

bool Map::SaveCells() const {
  if (tileDefinitionsFile_.empty() || mapWidth_ == 0 || mapHeight_ == 0 || cellFile_.empty()) {
    return false;
  }
  const std::vector<uint8_t> bytes = EncodeCells();
  // An empty encoding means a value beyond 16 bits; nothing is written.
  if (bytes.empty()) return false;
  const std::string path = DataPath(cellFile_);
  if (!world_util::MakePath(path)) return false;
  // The write is atomic, so a failed save does not leave a partly written cell file.
  return platform::WriteFileAtomically(path, bytes);
}

// Ready once tiles exist and both map sides are non-zero.
bool Map::IsReady() const { return !tileDefs_.empty() && mapWidth_ != 0 && mapHeight_ != 0; }

void Map::ClearLayers() {
  // Only layers 0 and 1 are cleared; the third layer, which FindTileInCell reads as the door
  // layer, keeps its tiles.
  for (MapCell& cell : cells_) cell.layer[0] = cell.layer[1] = 0;
}

void Map::ReplaceTile(int32_t from, int32_t to) {
  // Every layer of every grid cell is replaced, including cells outside the map's rectangle.
  for (MapCell& cell : cells_) {
    for (int32_t& value : cell.layer) {
      if (value == from) value = to;
    }
  }
}

void Map::SetCellTile(int32_t tile, int32_t x, int32_t y, int32_t layer) {
  // Writes only a valid tile inside the map's rectangle; anything else is ignored without a
  // result.
  if (!IsValidTile(tile) || x < 0 || x >= mapWidth_ || y < 0 || y >= mapHeight_ || layer < 0 ||
      layer >= kMapLayers) {
    return;
  }
  cells_[static_cast<size_t>(y * kMapCells + x)].layer[static_cast<size_t>(layer)] = tile;
}

bool Map::SetCellLayer(int32_t layer, int32_t x, int32_t y, int32_t value) {
  // Each axis is checked, or column 100 (or -1) would write a cell of the next (or last) row.
  if (layer < 0 || layer >= kMapLayers || x < 0 || x >= kMapCells || y < 0 || y >= kMapCells) {
    return false;
  }
  cells_[static_cast<size_t>(y * kMapCells + x)].layer[static_cast<size_t>(layer)] = value;
  return true;
}

int32_t Map::GetCellLayer(int32_t layer, int32_t x, int32_t y) const {
  if (layer < 0 || layer >= kMapLayers || x < 0 || x >= kMapCells || y < 0 || y >= kMapCells) {
    return 0;
  }
  return cells_[static_cast<size_t>(y * kMapCells + x)].layer[static_cast<size_t>(layer)];
}

// Looks through layers 0 and 1, and 2 with the door layer, and returns the first tile of the
// wanted type.
int32_t Map::FindTileInCell(int32_t index, TileType type, bool withDoorLayer) const {
  if (!IsValidCellIndex(index)) return 0;
  const auto wanted = static_cast<int32_t>(type);
  if (wanted < 0 || wanted >= kTileTypeCount) return 0;
  const MapCell& cell = cells_[static_cast<size_t>(index)];
  const int32_t layers = withDoorLayer ? 3 : 2;
  for (int32_t l = 0; l < layers; ++l) {
    const int32_t tile = cell.layer[static_cast<size_t>(l)];
    // An invalid tile ends the search with 0, even when a later layer would match.
    if (!IsValidTile(tile)) return 0;
    // A match on tile 0 gives the same 0 as no match.
    if (tileDefs_[static_cast<size_t>(tile)].type == type) return tile;
  }
  return 0;
}

int32_t Map::FindTileAt(int32_t x, int32_t y, TileType type, bool withDoorLayer) const {
  // Bounds are the full grid, not the map's rectangle.
  if (x < 0 || x >= kMapCells || y < 0 || y >= kMapCells) return 0;
  return FindTileInCell(y * kMapCells + x, type, withDoorLayer);
}

bool Map::IsInsideWorldX(float x) const { return IsInsideWorld(x, worldWidth_); }
bool Map::IsInsideWorldY(float y) const { return IsInsideWorld(y, worldHeight_); }

void Map::Scroll(int32_t dx, int32_t dy) {
  viewX += static_cast<float>(dx);
  viewY += static_cast<float>(dy);
}

const TileDef* Map::GetTileDef(int32_t tile) const {
  // Null for any tile number outside the tile set.
  return IsValidTile(tile) ? &tileDefs_[static_cast<size_t>(tile)] : nullptr;
}

bool Map::SetTileType(int32_t tile, TileType type, TileFrequency frequency) {
  if (!IsValidTile(tile)) return false;
  tileDefs_[static_cast<size_t>(tile)].type = type;
  tileDefs_[static_cast<size_t>(tile)].frequency = frequency;
  return true;
}

bool Map::SetMapSize(int32_t width, int32_t height) {
  // Both sides must be at least 1 here, while the single-side setters below also accept 0.
  if (width < 1 || width > kMapCells || height < 1 || height > kMapCells) return false;
  mapWidth_ = width;
  mapHeight_ = height;
  return true;
}

bool Map::SetMapWidth(int32_t width) {
  if (width < 0 || width > kMapCells) return false;
  mapWidth_ = width;
  return true;
}

bool Map::SetMapHeight(int32_t height) {
  if (height < 0 || height > kMapCells) return false;
  mapHeight_ = height;
  return true;
}

void Map::SetTileDefinitionsFile(std::string_view name) {
  // Uses the same limit kMapFileNameMax that CheckFileName enforces on loads.
  tileDefinitionsFile_ = world_util::Bounded(name, kMapFileNameMax);
}

void Map::SetCellFile(std::string_view name) { cellFile_ = world_util::Bounded(name, kMapFileNameMax); }

// ---- Unit against tiles ----

namespace {

enum class Escape { None, A, B, C, D };

// Up to three states blocked outright, padded with kNo, and two diagonal states blocked unless
// their escape test holds.
struct AngledRule {
  std::array<UnitState, 3> outright;
  std::array<std::pair<UnitState, Escape>, 2> escapes;
};

constexpr UnitState kNo = UnitState::None;

// Tiles 7..14 are the angled wall pieces; each blocks some directions outright
// and others unless the unit's box already reaches past the piece's corner.
constexpr AngledRule kAngledRules[8] = {
    {{UnitState::MoveDown, kNo, kNo},
     {{{UnitState::MoveDownLeft, Escape::C}, {UnitState::MoveDownRight, Escape::B}}}},
    {{UnitState::MoveUp, kNo, kNo},
     {{{UnitState::MoveUpLeft, Escape::A}, {UnitState::MoveUpRight, Escape::D}}}},
    {{UnitState::MoveRight, kNo, kNo},
     {{{UnitState::MoveUpRight, Escape::C}, {UnitState::MoveDownRight, Escape::A}}}},
    {{UnitState::MoveLeft, kNo, kNo},
     {{{UnitState::MoveUpLeft, Escape::B}, {UnitState::MoveDownLeft, Escape::D}}}},
    {{UnitState::MoveDown, UnitState::MoveDownRight, UnitState::MoveRight},
     {{{UnitState::MoveUpRight, Escape::C}, {UnitState::MoveDownLeft, Escape::C}}}},
    {{UnitState::MoveUp, UnitState::MoveUpRight, UnitState::MoveRight},
     {{{UnitState::MoveUpLeft, Escape::A}, {UnitState::MoveDownRight, Escape::A}}}},
    {{UnitState::MoveUp, UnitState::MoveUpLeft, UnitState::MoveLeft},
     {{{UnitState::MoveUpRight, Escape::D}, {UnitState::MoveDownLeft, Escape::D}}}},
    {{UnitState::MoveDown, UnitState::MoveDownLeft, UnitState::MoveLeft},
     {{{UnitState::MoveUpLeft, Escape::B}, {UnitState::MoveDownRight, Escape::B}}}},
};

// Each test asks whether the box already reaches past two sides of the cell, that is past one of
// its corners: A right and top, B left and bottom, C right and bottom, D left and top.
bool EscapeHolds(Escape test, float left, float top, float right, float bottom, float cellLeft,
                 float cellTop, float cellRight, float cellBottom) {
  switch (test) {
    case Escape::A: return right > cellRight && top < cellTop;
    case Escape::B: return left < cellLeft && bottom > cellBottom;
    case Escape::C: return right > cellRight && bottom > cellBottom;
    case Escape::D: return left < cellLeft && top < cellTop;
    case Escape::None: break;
  }
  return false;
}

// Cells across (or down) that a box covers: the whole tiles of its size, plus
// one with round-up when the position is off a tile edge.
// Deliberate: at least one, so a shot smaller than a tile on a tile edge still meets its wall.
int32_t CoveredCells(int32_t position, int32_t size, int32_t tile, bool roundUp) {
  // A tile of no size covers no cells.
  if (tile <= 0) return 0;
  // Position 40, size 20, tile 32 with round-up gives 0 + 1 = 1; position 30, size 64 gives 2 + 1
  // = 3; position 64, size 16 gives 0, raised to 1.
  const int32_t cells = size / tile + ((roundUp && position % tile != 0) ? 1 : 0);
  return std::max(cells, 1);
}

}  // namespace

int32_t FindTileUnderUnit(const Map& map, const Unit& unit, int32_t columnOffset,
                          int32_t rowOffset, bool roundUp, TileType type, bool withDoorLayer,
                          bool useLastPosition, bool angledRules, float x, float y) {
  const ObjectType* objectType = unit.type;
  // Without an object type or a tile size there is nothing to measure, so no tile is found.
  if (objectType == nullptr || map.TileWidth() <= 0 || map.TileHeight() <= 0) return 0;
  // An x or y of -1 means use the unit's own position, current or last.
  const float px = x != -1.0f ? x : (useLastPosition ? unit.lastX : unit.x);
  const float py = y != -1.0f ? y : (useLastPosition ? unit.lastY : unit.y);
  const int32_t ix = ToPixel(px);
  const int32_t iy = ToPixel(py);
  const int32_t columns = CoveredCells(ix, objectType->tileWidth, map.TileWidth(), roundUp);
  const int32_t rows = CoveredCells(iy, objectType->tileHeight, map.TileHeight(), roundUp);
  // The offsets shift the start cell, so callers can test the cells beside the unit.
  const int32_t startColumn = ix / map.TileWidth() + columnOffset;
  const int32_t startRow = iy / map.TileHeight() + rowOffset;

  int32_t found = 0, foundColumn = 0, foundRow = 0;
  // Cells are searched column by column; the first match ends both loops and its cell is kept for
  // the escape test.
  for (int32_t c = 0; c < columns && found == 0; ++c) {
    for (int32_t r = 0; r < rows; ++r) {
      const int32_t tile = map.FindTileAt(startColumn + c, startRow + r, type, withDoorLayer);
      if (tile != 0) {
        found = tile;
        foundColumn = startColumn + c;
        foundRow = startRow + r;
        break;
      }
    }
  }
  if (found == 0) return 0;
  // Only obstruction searches with angled rules on go on to the angled pieces; any other found
  // tile is returned as is.
  if (!angledRules || type != TileType::Obstruction) return found;
  if (found < 7 || found > 14) return found;

  // Tiles 7 to 14 map to rules 0 to 7.
  const AngledRule& rule = kAngledRules[found - 7];
  bool blocked = std::find(rule.outright.begin(), rule.outright.end(), unit.state) !=
                     rule.outright.end() &&
                 unit.state != UnitState::None;
  if (!blocked) {
    // A matching diagonal is blocked unless the box already reaches past the piece's corner; a
    // state that matches no entry leaves the move unblocked and the result 0.
    for (const auto& [state, test] : rule.escapes) {
      if (state != unit.state) continue;
      const float cellLeft = static_cast<float>(foundColumn * map.TileWidth());
      const float cellTop = static_cast<float>(foundRow * map.TileHeight());
      blocked = !EscapeHolds(test, px, py, px + static_cast<float>(objectType->tileWidth),
                             py + static_cast<float>(objectType->tileHeight), cellLeft, cellTop,
                             cellLeft + static_cast<float>(map.TileWidth()),
                             cellTop + static_cast<float>(map.TileHeight()));
    }
  }
  if (!blocked) return 0;
  // A unit already standing on an angled piece may move off it.
  const int32_t before = FindTileUnderUnit(map, unit, columnOffset, rowOffset, roundUp,
                                           TileType::Obstruction, withDoorLayer, true, false);
  return (before >= 7 && before <= 14) ? 0 : found;
}

bool IsUnitOnTile(const Map& map, const Unit& unit, int32_t columnOffset, int32_t rowOffset,
                  bool roundUp, TileType type, bool withDoorLayer, bool angledRules, float x,
                  float y) {
  // Tests the current position, not the last one.
  return FindTileUnderUnit(map, unit, columnOffset, rowOffset, roundUp, type, withDoorLayer, false,
                           angledRules, x, y) != 0;
}
