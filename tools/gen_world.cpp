/*
 * Builds the game world from its text sources in a fixed order. First the tile set in
 * world/tiles.txt is painted into decktiles.bmp. Then every object type in world/units.txt is
 * written as a .uni file with its bitmap. Then each level source in world/levels becomes a cells
 * file, a tile definitions file and a .lev record file. Last, objectnames.txt lists the type files
 * in source order. The TileSetInfo and the TypeInfo map from the first two steps are passed
 * read-only to the level step, which uses the tile letters, the obstruction types, the frame
 * sizes, the spawn states and the animated states. A level is rejected unless its deck is closed,
 * every unit can be reached from the player, and CheckLevel finds a way to finish it. Level names
 * loaded by scripts are checked against the made levels at the end. Sounds named in animations are
 * added to ctx.required_effects.
 */
#include "tools/gen_world.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <set>

#include "core/text_writer.h"
#include "tools/level_check.h"
#include "world/level.h"
#include "world/map.h"
#include "world/object_type.h"
#include "world/player_stats.h"
#include "world/unit.h"

namespace gen {
namespace {

using world::kFacings;
using world::kFacingStates;
using world::kDieStates;
using world::kTileSize;

constexpr char kTilesSource[] = "world/tiles.txt";
constexpr char kUnitsSource[] = "world/units.txt";
constexpr char kLevelsFolder[] = "world/levels";
constexpr char kWeaponsSource[] = "weapons/weapons.txt";
constexpr char kTileBitmap[] = "decktiles.bmp";
constexpr int kLogicalScreenWidth = 400;
constexpr int kLogicalScreenHeight = 300;

// ---- the tile set

struct TileInfo {
  // The name handed to world::PaintTileSet, which paints this tile.
  std::string painter;
  TileType type = TileType::None;
  TileFrequency frequency = TileFrequency::None;
  char mapChar = 0;  // 0: not drawn in maps
  // An overlay tile goes on layer 1 of a map cell, with the plain '.' deck drawn beneath it on
  // layer 0.
  bool overlay = false;
};

struct TileSetInfo {
  std::vector<TileInfo> tiles;
  std::vector<TileSet> sets;  // the TILESET records every level's tile definitions carry
  // Maps a map letter to its tile number. A space is never a key, because a space marks an empty
  // cell.
  std::map<char, int> byChar;
  // Filled in by BuildTileSet after painting, and used by BuildLevel to cut the bitmap into tiles.
  int width = 0, height = 0;  // of the tile bitmap
};

// Reads lines of the form "set N key=value..." and "tile N key=value...". Tile numbers must go
// strictly up, and gaps are filled with "void" tiles: tile 0 followed by tile 3 creates void tiles
// 1 and 2. A set may only cover tiles already read: start=3 total=4 needs at least 7 tiles listed
// before it. After reading, tiles with fixed jobs in the game are checked.
bool ReadTiles(const BuildContext& ctx, TileSetInfo& set) {
  std::string text;
  if (!ReadSource(ctx, kTilesSource, text)) return false;
  for (const SourceLine& line : SplitLines(text)) {
    const std::vector<std::string> words = SplitWords(line.text);
    if (words.empty()) continue;
    if (words[0] == "set" && words.size() >= 2) {
      // atoi gives 0 for a non-numeric word, so "set x" is taken as set 0.
      if (std::atoi(words[1].c_str()) != static_cast<int>(set.sets.size())) return SourceError(kTilesSource, line.number, "sets must be numbered 0, 1, 2, ... in order");
      const KeyValues kv = ParseKeyValues(words, 2);
      TileSet ts;
      // A missing start defaults to -1, so the range check below rejects it. A missing total
      // defaults to 0 and is rejected as well.
      ts.start = static_cast<int32_t>(kv.Number("start", -1));
      ts.total = static_cast<int32_t>(kv.Number("total", 0));
      ts.r = static_cast<int32_t>(kv.Number("r", 0));
      ts.g = static_cast<int32_t>(kv.Number("g", 0));
      ts.b = static_cast<int32_t>(kv.Number("b", 0));
      if (ts.start < 0 || ts.total < 1 || ts.start + ts.total > static_cast<int>(set.tiles.size()))
        return SourceError(kTilesSource, line.number, "a set covers tiles listed before it");
      set.sets.push_back(ts);
      continue;
    }
    if (words[0] != "tile" || words.size() < 2) return SourceError(kTilesSource, line.number, "expected: tile NUMBER ...");
    const int number = std::atoi(words[1].c_str());
    // A number below the current count is either a repeat or a step back. kMaxTileCount caps the
    // table.
    if (number < static_cast<int>(set.tiles.size()) || number >= kMaxTileCount) return SourceError(kTilesSource, line.number, "tile numbers must go up");
    // Numbers left out are unused empty tiles.
    while (static_cast<int>(set.tiles.size()) < number) set.tiles.push_back(TileInfo{"void"});
    const KeyValues kv = ParseKeyValues(words, 2);
    TileInfo tile;
    tile.painter = kv.Get("painter");
    // The painter is checked here, before BuildTileSet paints, so an unknown name fails with its
    // source line.
    if (!world::IsKnownTilePainter(tile.painter)) return SourceError(kTilesSource, line.number, "unknown painter " + tile.painter);
    if (!TileTypeFromName(kv.Get("type", "none"), tile.type)) return SourceError(kTilesSource, line.number, "unknown tile type");
    if (!TileFrequencyFromName(kv.Get("frequency", "none"), tile.frequency)) return SourceError(kTilesSource, line.number, "unknown frequency");
    // Only the exact word "yes" makes a tile an overlay.
    tile.overlay = kv.Get("overlay") == "yes";
    const std::string c = kv.Get("char");
    if (c.size() > 1) return SourceError(kTilesSource, line.number, "char is one character");
    if (c.size() == 1) {
      tile.mapChar = c[0];
      // A space is kept for empty map cells, and each letter may name only one tile.
      if (c[0] == ' ' || set.byChar.count(c[0])) return SourceError(kTilesSource, line.number, "char already taken");
      set.byChar[c[0]] = number;
    }
    set.tiles.push_back(tile);
  }
  // The game gives these numbers fixed jobs; a tile set without them misbehaves.
  if (set.tiles.size() < 15) return SourceError(kTilesSource, 0, "the tile set needs at least 15 tiles");
  if (set.tiles[1].type != TileType::Obstruction) return SourceError(kTilesSource, 0, "tile 1 (the door mark) must be an obstruction");
  for (int t = 7; t <= 14; ++t)
    if (set.tiles[t].type != TileType::Obstruction) return SourceError(kTilesSource, 0, "tiles 7 to 14 are angled walls and must be obstructions");
  // '.' is the default floor under markers and the floor under every overlay tile in BuildLevel.
  if (!set.byChar.count('.')) return SourceError(kTilesSource, 0, "the plain deck floor needs the char .");
  return true;
}

// Must run after ReadTiles. Painters are passed in tile-number order, including the "void"
// fillers, so the painted sheet lines up with tile numbers. The image size is kept for the level
// step.
bool BuildTileSet(BuildContext& ctx, TileSetInfo& set) {
  std::vector<std::string> painters;
  for (const TileInfo& t : set.tiles) painters.push_back(t.painter);
  const Image image = world::PaintTileSet(painters);
  set.width = image.Width();
  set.height = image.Height();
  return WriteBmp(ctx, kTileBitmap, image);
}

// ---- object types

// One ".uni" file being written, record by record.
class UniWriter {
 public:
  // Appends one record's text. Records stay in the order they are added.
  void Add(const RecordLine& record) { text_ += record.Line(); }
  // An animation of frames (tile, time); sounds by frame index.
  void Animation(std::string_view state, const std::vector<std::pair<int, int>>& frames,
                 std::string_view finish = "", int fireTile = 0, int fireX = 0, int fireY = 0,
                 int randomTime = 0, const std::map<int, std::string>& sounds = {}) {
    // Writes one ANIMATION record, then one FRAME record per frame. Optional keys are written only
    // when they differ from their defaults, so a zero fire tile or zero offset never appears.
    // sounds maps a frame index to a sound: {{1, "door.wav"}} puts door.wav on the second FRAME.
    RecordLine a("ANIMATION");
    a.Str("state", state).Int("numframes", static_cast<int64_t>(frames.size()));
    if (!finish.empty()) a.Str("finishstate", finish);
    if (fireTile != 0) a.Int("firetile", fireTile);
    if (fireX != 0) a.Int("firex", fireX);
    if (fireY != 0) a.Int("firey", fireY);
    Add(a);
    for (size_t i = 0; i < frames.size(); ++i) {
      RecordLine f("FRAME");
      f.Int("tile", frames[i].first).Int("time", frames[i].second);
      // randomtime is repeated on every frame of the animation, not stored once on the ANIMATION
      // record.
      if (randomTime != 0) f.Int("randomtime", randomTime);
      const auto sound = sounds.find(static_cast<int>(i));
      if (sound != sounds.end()) {
        f.Str("sound", sound->second);
        // Kept with repeats. BuildObjectTypes removes duplicates when it copies these into
        // required_effects.
        soundsUsed_.push_back(sound->second);
      }
      Add(f);
    }
  }
  const std::string& Text() const { return text_; }
  const std::vector<std::string>& SoundsUsed() const { return soundsUsed_; }

 private:
  std::string text_;
  std::vector<std::string> soundsUsed_;
};

// What the level step needs from each .uni file. The frame size is used for centring and map
// bounds. stats is compared against a marker's overrides. states is used to check a marker's
// state=.
struct TypeInfo {
  std::string file;
  int width = 0, height = 0;  // frame size
  // Indexed by UnitStat. Stats not given in units.txt stay 0.
  std::array<int32_t, kUnitStatCount> stats{};
  ObjectKind kind = ObjectKind::None;
  AIType aitype = AIType::None;
  Action collision = Action::Nothing;
  std::string spawnState;
  std::set<std::string> states;  // states with an animation
};

// A look's picture, frame size, spawn state, and a callback that writes its ANIMATION records.
// image starts at 1 x 1, and MakeLook sets the real sheet.
struct Look {
  std::string picture;  // bitmap file
  Image image{1, 1};
  int width = 0, height = 0;
  std::string spawnState;
  std::function<void(UniWriter&)> animations;
};

// Every listed tile gets the same time: Frames({0, 1}, 400) gives (0, 400) and (1, 400).
std::vector<std::pair<int, int>> Frames(std::initializer_list<int> tiles, int time) {
  std::vector<std::pair<int, int>> frames;
  for (int t : tiles) frames.emplace_back(t, time);
  return frames;
}

// Steps through count tiles: Run(d, 4, kFacings, t) gives tiles d, d+kFacings, d+2*kFacings and
// d+3*kFacings. On a sheet kFacings cells wide, that is column d of four rows.
std::vector<std::pair<int, int>> Run(int first, int count, int step, int time) {
  std::vector<std::pair<int, int>> frames;
  for (int i = 0; i < count; ++i) frames.emplace_back(first + i * step, time);
  return frames;
}

// The fire point of a facing: the muzzle of the marine's gun, measured from the
// corner or edge of the frame that the shot placement of that facing starts from.
void FirePoint(int facing, int& fx, int& fy) {
  int mx = 0, my = 0;
  // TurnPoint gets facing * 45 degrees, so each facing step turns the muzzle by one eighth of a
  // circle.
  world::TurnPoint(facing * 45.0, 32, 5.5, -14.5, mx, my);
  const bool fromRight = facing >= 1 && facing <= 3;   // upright, right, downright
  const bool fromBottom = facing >= 3 && facing <= 5;  // downright, down, downleft
  // For facings 1 to 3, x is measured back from the right edge by subtracting 32. For facings 3 to
  // 5, y is measured up from the bottom. Facing 3 gets both, and facing 0 keeps the turned point
  // as it is.
  fx = fromRight ? mx - 32 : mx;
  fy = fromBottom ? my - 32 : my;
}

// A white-washed copy of row `from` into row `to` of a sheet: the hit flash.
void AddFlashRow(Image& sheet, int cell, int from, int to) {
  // Covers one row of cells, cell pixels tall, across the full sheet width. Transparent pixels
  // stay transparent, and all other pixels are mixed toward white by 0.65.
  for (int y = 0; y < cell; ++y)
    for (int x = 0; x < sheet.Width(); ++x) {
      const Rgb c = sheet.Get(x, from * cell + y);
      sheet.Set(x, to * cell + y, c == kTransparent ? c : Mix(c, {255, 255, 255}, 0.65));
    }
}

// Makes a larger canvas with the picture at its top-left, so that more rows or cells can be
// painted beside it.
Image Grow(const Image& image, int width, int height) {
  Image out(width, height);
  out.Blit(image, 0, 0);
  return out;
}

// The sheet layout is: rows 0 to 3 are walking (column = facing), row 4 column 4 is firing, rows 5
// to 8 are dying (column 4 for the plain death, column d for facing d), and row 9 holds the
// white-washed copy of row 0. Each facing's fire tile points at that flash row.
void CreatureAnimations(UniWriter& u, int walkTime, bool firing) {
  constexpr int kFlashRow = 9;
  for (int d = 0; d < kFacings; ++d) {
    u.Animation(kFacingStates[d], Run(d, 4, kFacings, walkTime), "", kFlashRow * kFacings + d);
  }
  // As many firing frames as walking ones: a walk frame carried into firing stays drawable.
  if (firing) u.Animation("firing", Frames({4 * kFacings + 4, 4 * kFacings + 4, 4 * kFacings + 4, 4 * kFacings + 4}, 120), "",
                          kFlashRow * kFacings + 4);
  // aliendie.wav plays on the second dying frame. Every death ends in "remove".
  u.Animation("dying", Run(5 * kFacings + 4, 4, kFacings, 110), "remove", 0, 0, 0, 0, {{1, "aliendie.wav"}});
  for (int d = 0; d < kFacings; ++d) u.Animation(kDieStates[d], Run(5 * kFacings + d, 4, kFacings, 110), "remove");
}

// Chooses the painted sheet, frame size, spawn state and animation set for a look name. Only a
// name that is neither a named look nor a pickup returns false. The bitmap is named "obj" + name +
// ".bmp", so types sharing a look share one picture.
bool MakeLook(const std::string& name, Look& look) {
  using namespace world;
  look.picture = "obj" + name + ".bmp";
  auto creature = [&](CreatureLook c, int walkTime, bool firing) {
    // The creature sheet is kFacings cells wide and 10 rows tall, and row 9 becomes the flash copy
    // of row 0.
    Image sheet = Grow(PaintCreature(c), kFacings * c.size, 10 * c.size);
    AddFlashRow(sheet, c.size, 0, 9);
    look.image = sheet;
    look.width = look.height = c.size;
    look.spawnState = "movedown";
    look.animations = [walkTime, firing](UniWriter& u) { CreatureAnimations(u, walkTime, firing); };
  };
  if (name == "marine") {
    look.image = PaintMarine();
    look.width = look.height = 32;
    look.spawnState = "movedown";
    look.animations = [](UniWriter& u) {
      for (int d = 0; d < kFacings; ++d) {
        int fx = 0, fy = 0;
        FirePoint(d, fx, fy);
        // The marine's fire tile is tile d, its own first walk frame for that facing. The muzzle
        // offset comes from FirePoint.
        u.Animation(kFacingStates[d], Run(d, 4, kFacings, 110), "", d, fx, fy);
      }
      // The marine's deaths start at row 4: column 4 for "dying", column d for each facing's
      // death.
      u.Animation("dying", Run(4 * kFacings + 4, 4, kFacings, 160), "remove");
      for (int d = 0; d < kFacings; ++d) u.Animation(kDieStates[d], Run(4 * kFacings + d, 4, kFacings, 160), "remove");
    };
  } else if (name == "drone") {
    creature({{70, 46, 96}, {120, 190, 80}, {170, 255, 90}, {50, 34, 70}, 7, 8, 4.5, 7, 3, false, 32}, 90, false);
  } else if (name == "runner") {
    creature({{170, 96, 40}, {230, 190, 90}, {255, 230, 80}, {120, 60, 30}, 5, 7, 3.8, 9, 2, true, 32}, 70, false);
  } else if (name == "brute") {
    creature({{120, 40, 36}, {200, 120, 90}, {255, 120, 40}, {80, 26, 24}, 10, 10, 5.5, 5, 3, true, 32}, 130, false);
  } else if (name == "queen") {
    creature({{60, 30, 70}, {170, 90, 160}, {255, 90, 200}, {40, 20, 50}, 17, 19, 9, 9, 4, true, 64}, 120, true);
  } else if (name == "mother") {  // the brood mother: drops runners
    creature({{150, 110, 40}, {230, 200, 120}, {255, 240, 120}, {100, 70, 30}, 16, 20, 8, 10, 4, true, 64}, 110, true);
  } else if (name == "spitter") {  // the worm spitter: sprays worms
    creature({{40, 90, 70}, {120, 200, 150}, {120, 255, 200}, {24, 60, 44}, 19, 16, 10, 7, 3, false, 64}, 130, true);
  } else if (name == "behemoth") {  // the behemoth: heavy, drops brutes
    creature({{110, 30, 30}, {190, 100, 70}, {255, 200, 60}, {70, 20, 20}, 20, 21, 11, 6, 3, true, 64}, 150, true);
  } else if (name == "nest" || name == "dronenest") {
    // A hive nest: it pulses (idle) until it swells open (spawning); the
    // spawner rules emit from the open nest and send it back to idle.
    Image egg = PaintEgg(true);
    // The first nine 64-pixel cells are copies of the egg sheet with recoloured pixels: the egg's
    // green goes into red, and 0.8 of its red goes into green. Cell 9 is made from cell 8 below.
    Image sheet(10 * 64, 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 9 * 64; ++x) {
        const Rgb c = egg.Get(x, y);
        sheet.Set(x, y, c == kTransparent ? c : Rgb{c.g, static_cast<uint8_t>(c.r * 0.8), c.b});
      }
    for (int y = 0; y < 64; ++y)  // the burnt-out husk of a nest shut down
      for (int x = 0; x < 64; ++x) {
        const Rgb c = sheet.Get(8 * 64 + x, y);
        // Cell 9 is cell 8 scaled down to 0.35, and the "dead" animation shows it.
        sheet.Set(9 * 64 + x, y, c == kTransparent ? c : Scale(c, 0.35));
      }
    look.image = sheet;
    look.width = look.height = 64;
    look.spawnState = "idle";
    // A drone nest breeds slower than a runner nest.
    const int pulse = name == "nest" ? 260 : 520;
    look.animations = [pulse](UniWriter& u) {
      // Ten idle frames, with randomtime 100 on each, then "spawning". The spawning animation has
      // no finish state, so it holds until something else changes the state.
      u.Animation("idle", Frames({0, 1, 2, 3, 2, 1, 0, 1, 2, 3}, pulse), "spawning", 0, 0, 0, 100);
      u.Animation("spawning", Frames({4, 3, 4, 3}, 150));
      u.Animation("dead", Frames({9}, 0));
    };
  } else if (name == "mine") {
    look.image = PaintMine();
    look.width = look.height = 32;
    look.spawnState = "idle";
    look.animations = [](UniWriter& u) {
      u.Animation("idle", Frames({0, 1}, 400));
      u.Animation("dying", Frames({2}, 200), "remove");
    };
  } else if (name == "egg" || name == "dome") {
    const bool dome = name == "dome";
    const int s = dome ? 64 : 32;
    Image sheet = Grow(PaintEgg(dome), 10 * s, s);
    for (int y = 0; y < s; ++y)
      for (int x = 0; x < s; ++x) {
        const Rgb c = sheet.Get(x, y);
        // Cell 9 is a white-washed copy of cell 0, used as the fire tile of idle and spawning.
        sheet.Set(9 * s + x, y, c == kTransparent ? c : Mix(c, {255, 255, 255}, 0.65));
      }
    look.image = sheet;
    look.width = look.height = s;
    look.spawnState = "idle";
    look.animations = [dome](UniWriter& u) {
      // The pulse runs out into the spawning state; the spawner rules take it from there.
      u.Animation("idle", Frames({0, 1, 2, 3, 2, 1}, dome ? 1100 : 900), "spawning", 9, 0, 0, 400);
      u.Animation("spawning", Frames({4}, 0), "", 9);
      u.Animation("dying", Frames({5, 6, 7, 8}, 120), "remove", 0, 0, 0, 0, {{1, "explodesmall.wav"}});
    };
  } else if (name == "explosionsmall" || name == "explosionbig") {
    const bool big = name == "explosionbig";
    const int s = big ? 64 : 32, frames = big ? 8 : 6;
    // Each explosion is a single cell row, 6 small frames or 8 big ones.
    look.image = PaintExplosion(s, frames, big ? 901 : 902);
    look.width = look.height = s;
    look.spawnState = "idle";
    look.animations = [frames, big](UniWriter& u) {
      // Plays once at 60 per frame with its sound on the second frame, then the object is removed.
      u.Animation("idle", Run(0, frames, 1, 60), "remove", 0, 0, 0, 0,
                  {{1, big ? "explodebig.wav" : "explodesmall.wav"}});
    };
  } else if (name == "gunfire") {
    look.image = PaintGunFire();
    look.width = look.height = 16;
    look.spawnState = "idle";
    look.animations = [](UniWriter& u) {
      // Tile kFacings is the resting frame. Each facing shows its own tile, then that resting
      // tile, and returns to idle.
      u.Animation("idle", Frames({kFacings}, 0));
      for (int d = 0; d < kFacings; ++d) u.Animation(kFacingStates[d], Frames({d, kFacings}, 40), "idle");
    };
  } else if (name == "bullet" || name == "mgbullet" || name == "flame" || name == "laser" || name == "plasma" ||
             name == "rocket" || name == "worm") {
    const ShotLook shot = name == "bullet" ? ShotLook::Bullet : name == "mgbullet" ? ShotLook::MgBullet
                        : name == "flame" ? ShotLook::Flame : name == "laser" ? ShotLook::Laser
                        : name == "plasma" ? ShotLook::Plasma : name == "rocket" ? ShotLook::Rocket : ShotLook::Worm;
    // Bullets are 8-pixel frames and the rest are 16-pixel frames. Flame has 4 frames per facing,
    // plasma, rocket and worm have 2, and the others 1.
    const int s = (shot == ShotLook::Bullet || shot == ShotLook::MgBullet) ? 8 : 16;
    const int frames = shot == ShotLook::Flame ? 4 : (shot == ShotLook::Plasma || shot == ShotLook::Rocket || shot == ShotLook::Worm) ? 2 : 1;
    look.image = PaintShot(shot, s, frames);
    look.width = look.height = s;
    look.spawnState = "moveup";
    look.animations = [frames, shot](UniWriter& u) {
      for (int d = 0; d < kFacings; ++d) {
        if (shot == ShotLook::Flame) {
          u.Animation(kFacingStates[d], Run(d, frames, kFacings, 90), "remove");  // the jet burns out
        } else {
          // A one-frame shot gets time 0, and a two-frame shot alternates at 70.
          u.Animation(kFacingStates[d], Run(d, frames, kFacings, frames > 1 ? 70 : 0));
        }
      }
    };
  } else if (name == "doorh" || name == "doorv" || name == "keydoorh" || name == "keydoorv") {
    // A trailing 'h' means a 64 x 32 horizontal door, otherwise a 32 x 64 vertical one. A leading
    // 'k' makes it a key door.
    const bool horizontal = name.back() == 'h', key = name[0] == 'k';
    look.image = PaintDoor(horizontal, key);
    look.width = horizontal ? 64 : 32;
    look.height = horizontal ? 32 : 64;
    look.spawnState = "closed";
    look.animations = [key](UniWriter& u) {
      // Key doors get their sound from the key rule; plain ones from their animation.
      const std::map<int, std::string> sound = key ? std::map<int, std::string>{} : std::map<int, std::string>{{1, "door.wav"}};
      u.Animation("closed", Frames({0}, 0));
      u.Animation("opening", Frames({1, 2, 3, 4}, 90), "open", 0, 0, 0, 0, sound);
      u.Animation("open", Frames({4}, 0));
      // Closing plays door.wav for every door kind, key doors included.
      u.Animation("closing", Frames({3, 2, 1, 0}, 90), "closed", 0, 0, 0, 0, {{1, "door.wav"}});
    };
  } else if (name == "hostage") {
    // A cocooned colonist, then four frames of the cocoon dissolving as he is cut free.
    const Image cocoon = PaintHostage();
    Image sheet = Grow(cocoon, 8 * 32, 32);
    Noise noise(733);
    std::vector<double> cut(32 * 32);
    for (double& v : cut) v = noise.Unit();
    // Cells 4 to 7 dissolve in steps. A pixel is cleared once its noise value is under 0.22, 0.44,
    // 0.66 or 0.88, one threshold per frame. The remaining pixels are whitened by 0.15 per step.
    for (int k = 0; k < 4; ++k)
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
          const Rgb c = cocoon.Get(x, y);
          const bool gone = cut[static_cast<size_t>(y) * 32 + x] < 0.22 * (k + 1);
          sheet.Set((4 + k) * 32 + x, y, c == kTransparent || gone ? kTransparent : Mix(c, {255, 255, 255}, 0.15 * k));
        }
    look.image = sheet;
    look.width = look.height = 32;
    look.spawnState = "idle";
    look.animations = [](UniWriter& u) {
      u.Animation("idle", Frames({0, 1, 2, 3}, 220), "", 0, 0, 0, 120);
      u.Animation("dying", Frames({4, 5, 6, 7}, 160), "remove", 0, 0, 0, 0, {{1, "life.wav"}});
    };
  } else if (name == "barrel") {
    look.image = PaintBarrel();
    look.width = look.height = 32;
    look.spawnState = "idle";
    look.animations = [](UniWriter& u) {
      u.Animation("idle", Frames({0}, 0));
      u.Animation("dying", Frames({1}, 250), "remove");
    };
  } else if (name == "trigger" || name == "triggerbig") {
    const int s = name == "trigger" ? 32 : 64;
    look.image = PaintTrigger(s);
    look.width = look.height = s;
    look.spawnState = "idle";
    look.animations = [](UniWriter& u) {
      u.Animation("idle", Frames({0}, 0));
      // Both trigger states show the same tile.
      u.Animation("inactive", Frames({0}, 0));
    };
  } else if (name == "terminal") {
    look.image = PaintTerminal();
    look.width = look.height = 32;
    look.spawnState = "idle";
    look.animations = [](UniWriter& u) { u.Animation("idle", Frames({0, 1, 2, 3}, 260)); };
  } else {
    // Any look name not handled above must be one of these pickups. Otherwise MakeLook returns
    // false and the unit line fails.
    static const std::map<std::string, PickupLook> kPickups = {
        {"key", PickupLook::Key}, {"keys10", PickupLook::Keys10}, {"ammoclip", PickupLook::AmmoClip},
        {"credits100", PickupLook::Credits100}, {"credits1000", PickupLook::Credits1000},
        {"credits10000", PickupLook::Credits10000}, {"life", PickupLook::Life},
        {"firstaid", PickupLook::FirstAid}, {"scanner", PickupLook::Scanner}, {"bluepass", PickupLook::BluePass}};
    const auto it = kPickups.find(name);
    if (it == kPickups.end()) return false;
    look.image = PaintPickup(it->second);
    look.width = look.height = 16;
    look.spawnState = "idle";
    look.animations = [](UniWriter& u) { u.Animation("idle", Frames({0, 1, 2, 3}, 140), "", 0, 0, 0, 0); };
  }
  return true;
}

// Each line reads "unit FILE.uni key=value...". For each line, the look is built, the kind, AI
// type and actions are parsed, and the stats are collected. The .uni file is then written in this
// record order: BITMAP, OBJECTTYPE, STATS, COLLISION, BLAST, SPAWN, SPAWNOBJECT, then the
// animations. types keeps what levels need, and order keeps the source order for objectnames.txt.
bool BuildObjectTypes(BuildContext& ctx, std::map<std::string, TypeInfo>& types, std::vector<std::string>& order) {
  std::string text;
  if (!ReadSource(ctx, kUnitsSource, text)) return false;
  std::set<std::string> pictures;
  for (const SourceLine& line : SplitLines(text)) {
    const std::vector<std::string> words = SplitWords(line.text);
    if (words.empty()) continue;
    auto fail = [&](const std::string& why) { return SourceError(kUnitsSource, line.number, why); };
    if (words[0] != "unit" || words.size() < 2) return fail("expected: unit FILE.uni ...");
    TypeInfo info;
    info.file = words[1];
    // At least one character must come before ".uni", and a file name may appear only once.
    if (info.file.size() < 5 || info.file.substr(info.file.size() - 4) != ".uni" || types.count(info.file))
      return fail("a new FILE.uni name is needed");
    const KeyValues kv = ParseKeyValues(words, 2);
    Look look;
    if (!MakeLook(kv.Get("look"), look)) return fail("unknown look " + kv.Get("look"));
    if (!ObjectKindFromName(kv.Get("kind", "none"), info.kind)) return fail("unknown kind");
    AIType ai = AIType::None;
    if (!AITypeFromName(kv.Get("aitype", "none"), ai)) return fail("unknown aitype");
    Action collision = Action::Nothing, blast = Action::Nothing;
    if (!FindAction(kv.Get("collision", "Nothing"), collision) || !FindAction(kv.Get("blast", "Nothing"), blast))
      return fail("unknown action");
    RecordLine stats("STATS");
    // Stats are written in the order they appear on the line. FireFlash is held back and written
    // below under two keys.
    for (const auto& [key, value] : kv.items) {
      UnitStat stat;
      if (UnitStatFromName(key, stat)) {
        // atoi turns a non-numeric value into 0 without an error.
        info.stats[static_cast<size_t>(stat)] = std::atoi(value.c_str());
        if (stat != UnitStat::FireFlash) stats.Int(UnitStatName(stat), info.stats[static_cast<size_t>(stat)]);
      } else if (key != "look" && key != "kind" && key != "aitype" && key != "collision" && key != "blast" &&
                 key != "spawnobject") {
        return fail("unknown key " + key);
      }
    }
    // The flash timer under both programs' keys: each reads its own and skips the other.
    const int32_t flash = info.stats[static_cast<size_t>(UnitStat::FireFlash)];
    stats.Int(kFlashStatKeyMain, flash).Int(kFlashStatKeyDd, flash);
    info.width = look.width;
    info.height = look.height;
    info.aitype = ai;
    info.collision = collision;
    info.spawnState = look.spawnState;

    UniWriter u;
    u.Add(RecordLine("BITMAP").Str("file", look.picture).Int("tileheight", look.height).Int("tilewidth", look.width));
    u.Add(RecordLine("OBJECTTYPE").Str("type", ObjectKindName(info.kind)).Str("aitype", AITypeName(ai)));
    u.Add(stats);
    if (collision != Action::Nothing) u.Add(RecordLine("COLLISION").Str("action", ActionName(collision)));
    if (blast != Action::Nothing) u.Add(RecordLine("BLAST").Str("action", ActionName(blast)));
    u.Add(RecordLine("SPAWN").Str("state", look.spawnState));
    if (kv.Has("spawnobject")) u.Add(RecordLine("SPAWNOBJECT").Str("file", kv.Get("spawnobject")));
    look.animations(u);
    // The animated states are read back from the written text, so they always match what the .uni
    // file contains.
    for (const SourceLine& record : SplitLines(u.Text()))
      if (record.text.rfind("ANIMATION", 0) == 0) {
        const KeyValues a = ParseKeyValues(SplitWords(record.text), 1);
        info.states.insert(a.Get("state"));
      }
    if (!info.states.count(info.spawnState)) return fail("the spawn state has no animation");
    for (const std::string& sound : u.SoundsUsed())
      if (std::find(ctx.required_effects.begin(), ctx.required_effects.end(), sound) == ctx.required_effects.end())
        ctx.required_effects.push_back(sound);
    // A picture is written only the first time its name appears. Later types with the same look
    // reuse it.
    if (pictures.insert(look.picture).second && !WriteBmp(ctx, look.picture, look.image)) return false;
    if (!WriteOutput(ctx, info.file, u.Text())) return false;
    order.push_back(info.file);
    types[info.file] = info;
  }
  // Spawn objects must be types of this set.
  for (const SourceLine& line : SplitLines(text)) {
    const std::vector<std::string> words = SplitWords(line.text);
    if (words.size() < 2) continue;
    const KeyValues kv = ParseKeyValues(words, 2);
    if (kv.Has("spawnobject") && !types.count(kv.Get("spawnobject")))
      return SourceError(kUnitsSource, line.number, "spawn object " + kv.Get("spawnobject") + " is not made here");
  }
  // Names the game itself asks for.
  for (const char* fixed : {"gunfire.uni", "explosionbig.uni", "explosionsmall.uni", "enemy5.uni", "enemy9.uni",
                            "firebossworm.uni"}) {
    if (!types.count(fixed)) return SourceError(kUnitsSource, 0, std::string("the game needs ") + fixed);
  }
  return true;
}

// ---- levels

struct Marker {
  // file names the object type, name is the unit's name in the level, and action is its script.
  std::string file, name, action, state;
  std::string ai;  // an AI state name: the unit gets an AI slot that starts in it
  // The tile letter drawn under the unit's cell.
  char floor = '.';
  // Per-unit stat overrides. They are sorted by stat once parsed.
  std::vector<std::pair<UnitStat, int32_t>> stats;
  // The source line, used for error messages.
  int line = 0;
};

struct LevelSource {
  std::string sourceName;
  std::string file, cells, defs, name, mission, action;
  double health = 1.0;
  bool noScanner = false;
  bool hasCountdown = false;
  int countdownDelay = 0, countdownTime = 0, countdownRed = 1, countdownShake = 1;
  // Set from the start line's counter keys, as pairs of counter index and value.
  std::vector<std::pair<int, int32_t>> start;  // counter index, value
  std::vector<std::string> weapons;            // owned at the start, besides the first
  std::string weapon;                          // held at the start
  // Kept in source order, which is also the order units are written.
  std::vector<std::pair<char, Marker>> markers;
  // Every line after "map", kept verbatim, blank ones included.
  std::vector<std::string> rows;
  int rowsLine = 0;
};

// Splits at commas and drops empty items: "a,,b," gives {"a", "b"}. The loop also runs when from
// equals the size, and the min with the size turns npos into the end.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  size_t from = 0;
  while (from <= text.size()) {
    const size_t comma = std::min(text.find(',', from), text.size());
    if (comma > from) items.push_back(text.substr(from, comma - from));
    from = comma + 1;
  }
  return items;
}

// Header lines run until "map". After it, every line is taken as a map row, so no header may
// follow the map. Only the second word of a header line is kept for file, cells, defs, name,
// mission and action. Trailing blank rows are dropped before the required fields are checked.
bool ParseLevel(const std::string& sourceName, std::string_view text, LevelSource& level) {
  level.sourceName = sourceName;
  bool inMap = false;
  for (const SourceLine& line : SplitLines(text)) {
    auto fail = [&](const std::string& why) { return SourceError(sourceName, line.number, why); };
    if (inMap) {
      level.rows.push_back(line.text);
      continue;
    }
    const std::vector<std::string> words = SplitWords(line.text);
    if (words.empty()) continue;
    const std::string& what = words[0];
    const std::string rest = words.size() > 1 ? words[1] : "";
    if (what == "map") {
      inMap = true;
      level.rowsLine = line.number + 1;
    } else if (what == "file") level.file = rest;
    else if (what == "cells") level.cells = rest;
    else if (what == "defs") level.defs = rest;
    else if (what == "name") level.name = rest;
    else if (what == "mission") level.mission = rest;
    else if (what == "action") level.action = rest;
    else if (what == "hardness") {
      const KeyValues kv = ParseKeyValues(words, 1);
      level.health = kv.Number("health", 1.0);
      // Only scanner=0 turns the scanner off. Any other value keeps it on.
      level.noScanner = kv.Get("scanner", "1") == "0";
    } else if (what == "countdown") {
      const KeyValues kv = ParseKeyValues(words, 1);
      level.hasCountdown = true;
      level.countdownDelay = static_cast<int>(kv.Number("delay", 0));
      level.countdownTime = static_cast<int>(kv.Number("time", 0));
      level.countdownRed = static_cast<int>(kv.Number("fadered", 1));
      level.countdownShake = static_cast<int>(kv.Number("shake", 1));
    } else if (what == "start") {
      const KeyValues kv = ParseKeyValues(words, 1);
      for (const auto& [key, value] : kv.items) {
        if (key == "weapon") {
          level.weapon = value;
          continue;
        }
        if (key == "own") {
          for (const std::string& w : SplitList(value)) level.weapons.push_back(w);
          continue;
        }
        // The key is matched against every counter name. An unknown name fails the whole level.
        int index = -1;
        for (int i = 0; i < kPlayerCounterCount; ++i)
          if (PlayerVariableName(i) == key) index = i;
        if (index < 0) return fail("unknown player counter " + key);
        level.start.emplace_back(index, std::atoi(value.c_str()));
      }
    } else if (what == "mark") {
      if (rest.size() != 1) return fail("expected: mark CHAR file=...");
      const KeyValues kv = ParseKeyValues(words, 2);
      Marker m;
      m.line = line.number;
      m.file = kv.Get("file");
      m.name = kv.Get("name");
      m.action = kv.Get("action");
      m.state = kv.Get("state");
      m.ai = kv.Get("ai");
      const std::string floor = kv.Get("floor", ".");
      if (floor.size() != 1) return fail("floor is one map character");
      m.floor = floor[0];
      for (const auto& [key, value] : kv.items) {
        UnitStat stat;
        if (UnitStatFromName(key, stat)) m.stats.emplace_back(stat, std::atoi(value.c_str()));
        else if (key != "file" && key != "name" && key != "action" && key != "state" && key != "floor" && key != "ai")
          return fail("unknown key " + key);
      }
      // Sorting makes the written order of overrides fixed, whatever order the keys had on the
      // line.
      std::sort(m.stats.begin(), m.stats.end());
      for (const auto& [c, other] : level.markers)
        if (c == rest[0]) return fail("marker already defined");
      level.markers.emplace_back(rest[0], m);
    } else {
      return fail("unknown line " + what);
    }
  }
  while (!level.rows.empty() && Trim(level.rows.back()).empty()) level.rows.pop_back();
  if (level.file.empty() || level.cells.empty() || level.defs.empty() || level.rows.empty())
    return SourceError(sourceName, 0, "a level needs file, cells, defs and a map");
  return true;
}

// A text the record writer gives back unchanged (what Level::Save would refuse
// cannot be shipped either).
bool IsWritableText(std::string_view text) {
  // The first character must be a letter, or a character from '!' to '9', which covers digits and
  // most punctuation. A quote, CR, LF, angle bracket or tab anywhere is refused.
  if (text.empty()) return false;
  const unsigned char first = static_cast<unsigned char>(text.front());
  if (!((first >= '!' && first <= '9') || (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z'))) return false;
  return text.find_first_of("\"\r\n<>\t") == std::string_view::npos;
}

std::string Value(std::string_view text) {
  // A text holding a space or '=' is wrapped in quotes: Deck 3 becomes "Deck 3".
  const bool quote = text.find_first_of(" =") != std::string_view::npos;
  return quote ? "\"" + std::string(text) + "\"" : std::string(text);
}

std::string Float(double v) {
  char buffer[64];
  // Rounds through float, then prints six decimals: 1.1 is written as 1.100000.
  std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(static_cast<float>(v)));
  return buffer;
}

struct Placed {
  // Points into LevelSource::markers, so it stays valid only while the source does.
  const Marker* marker;
  int column, row;
};

struct WeaponInfo {
  std::string name;
  int repeatTime = 0;
};

// The weapon table in order: every player owns the first, and the repeat time
// of the weapon in hand fills the fire timer at a reset.
bool ReadWeapons(const BuildContext& ctx, std::vector<WeaponInfo>& weapons) {
  std::string text;
  if (!ReadSource(ctx, kWeaponsSource, text)) return false;
  for (const SourceLine& line : SplitLines(text)) {
    const std::vector<std::string> words = SplitWords(line.text);
    // Tool lines and other lines are skipped, so indexes follow weapon order only.
    if (words.empty() || words[0] != "weapon") continue;
    const KeyValues kv = ParseKeyValues(words, 1);
    weapons.push_back({kv.Get("name"), static_cast<int>(kv.Number("repeattime", 0))});
    if (weapons.back().name.empty()) return SourceError(kWeaponsSource, line.number, "a weapon needs a name");
  }
  if (weapons.empty()) return SourceError(kWeaponsSource, 0, "no weapon");
  return true;
}

// Gives the table index of a weapon name, or -1 when no weapon has that name.
int WeaponIndex(const std::vector<WeaponInfo>& weapons, const std::string& name) {
  for (size_t i = 0; i < weapons.size(); ++i)
    if (weapons[i].name == name) return static_cast<int>(i);
  return -1;
}

// Turns one parsed level into cells, tile definitions and a .lev file. It also adds the level
// names its scripts load to nextLevels. Checks run in this order: map size, marker letters, map
// letters, one Player, reachability, closed deck, and units on open cells. Outputs are only
// written after those checks pass. The .lev file is written last, after CheckLevel confirms the
// level can be finished.
bool BuildLevel(BuildContext& ctx, const TileSetInfo& tiles, const std::map<std::string, TypeInfo>& types,
                const LevelSource& src, const std::vector<WeaponInfo>& weapons,
                std::vector<std::string>& nextLevels) {
  auto fail = [&](int line, const std::string& why) { return SourceError(src.sourceName, line, why); };
  const int height = static_cast<int>(src.rows.size());
  int width = 0;
  // The widest row sets the width, and shorter rows are read as if padded with spaces, which are
  // empty cells.
  for (const std::string& row : src.rows) width = std::max(width, static_cast<int>(row.size()));
  if (width < 1 || width > kMapCells || height > kMapCells) return fail(src.rowsLine, "maps are at most 100 x 100 cells");

  Map map;
  // The bitmap size comes from BuildTileSet, so the tile set must be painted before any level is
  // built.
  if (!map.CutTiles(kTileBitmap, tiles.width, tiles.height, kTileSize, kTileSize, kLogicalScreenWidth,
                    kLogicalScreenHeight) ||
      !map.SetMapSize(width, height)) {
    return fail(0, "the tile set cannot be cut");
  }
  std::map<char, const Marker*> markers;
  for (const auto& [c, m] : src.markers) {
    // A marker letter must not also be a tile letter or a space, or a map cell would be ambiguous.
    if (tiles.byChar.count(c) || c == ' ') return fail(m.line, std::string("marker ") + c + " is a tile letter");
    if (!types.count(m.file)) return fail(m.line, m.file + " is not an object type of the set");
    if (!tiles.byChar.count(m.floor)) return fail(m.line, "unknown floor letter");
    markers[c] = &m;
  }
  std::vector<Placed> placed;
  for (int r = 0; r < height; ++r) {
    const std::string& row = src.rows[static_cast<size_t>(r)];
    for (int c = 0; c < width; ++c) {
      const char ch = c < static_cast<int>(row.size()) ? row[static_cast<size_t>(c)] : ' ';
      if (ch == ' ') continue;
      int floor = 0, overlay = 0;
      // A marker cell gets the marker's floor tile on layer 0 and no overlay.
      if (const auto m = markers.find(ch); m != markers.end()) {
        floor = tiles.byChar.at(m->second->floor);
        placed.push_back({m->second, c, r});
      } else if (const auto t = tiles.byChar.find(ch); t != tiles.byChar.end()) {
        // An overlay tile sits on layer 1 over the plain '.' deck.
        if (tiles.tiles[static_cast<size_t>(t->second)].overlay) {
          floor = tiles.byChar.at('.');
          overlay = t->second;
        } else {
          floor = t->second;
        }
      } else {
        return fail(src.rowsLine + r, std::string("unknown map letter ") + ch);
      }
      // Cells skipped as spaces are never set. blocks() and the edge check treat a layer-0 value
      // of 0 as empty.
      map.SetCellLayer(0, c, r, floor);
      map.SetCellLayer(1, c, r, overlay);
    }
  }
  // A cell blocks when it is outside the map, empty on layer 0, or an obstruction on either layer.
  // Cells are indexed with a stride of kMapCells, whatever the map's width.
  auto blocks = [&](int c, int r) {
    if (c < 0 || r < 0 || c >= width || r >= height) return true;
    const MapCell& cell = map.Cell(r * kMapCells + c);
    if (cell.layer[0] == 0) return true;
    for (int l = 0; l < 2; ++l)
      if (tiles.tiles[static_cast<size_t>(cell.layer[static_cast<size_t>(l)])].type == TileType::Obstruction) return true;
    return false;
  };

  // Units in marker order, each marker's places in map order; the nozzle flash follows the player.
  std::vector<Placed> units;
  // Units are grouped by marker order. Within one marker, units keep the row-then-column order of
  // the map.
  for (const auto& [c, m] : src.markers)
    for (const Placed& p : placed)
      if (p.marker == &m) units.push_back(p);
  int players = 0;
  std::set<std::string> names;
  for (const Placed& p : units) {
    if (p.marker->name.empty()) continue;
    if (!names.insert(p.marker->name).second) return fail(p.marker->line, "two units named " + p.marker->name);
    players += p.marker->name == "Player";
  }
  if (players != 1) return fail(0, "a level needs exactly one unit named Player");
  if (names.count("GunFire")) return fail(0, "the GunFire unit is added with the player");

  // Every unit must be reachable from the player's cell over open deck.
  std::vector<uint8_t> seen(static_cast<size_t>(width) * height, 0);
  std::vector<std::pair<int, int>> todo;
  for (const Placed& p : units)
    if (p.marker->name == "Player") todo.emplace_back(p.column, p.row);
  seen[static_cast<size_t>(todo[0].second) * width + todo[0].first] = 1;
  while (!todo.empty()) {
    const auto [c, r] = todo.back();
    todo.pop_back();
    for (const auto& [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      const int nc = c + dc, nr = r + dr;
      if (blocks(nc, nr) || seen[static_cast<size_t>(nr) * width + nc]) continue;
      seen[static_cast<size_t>(nr) * width + nc] = 1;
      todo.emplace_back(nc, nr);
    }
  }
  // The game does not wall in the drawn deck: past its edge and on empty cells
  // nothing blocks, and a player who walks off the map is put at its top-left.
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      if (!seen[static_cast<size_t>(r) * width + c]) continue;
      for (const auto& [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int nc = c + dc, nr = r + dr;
        const bool outside = nc < 0 || nr < 0 || nc >= width || nr >= height;
        if (outside || map.Cell(nr * kMapCells + nc).layer[0] == 0)
          return fail(src.rowsLine + r, "the deck is open to the edge of the map at column " + std::to_string(c + 1) +
                                            ": walls must close it");
      }
    }
  }
  for (const Placed& p : units) {
    if (blocks(p.column, p.row)) return fail(src.rowsLine + p.row, "a unit stands on a wall");
    if (!seen[static_cast<size_t>(p.row) * width + p.column])
      return fail(src.rowsLine + p.row, "unit " + p.marker->file + " at column " + std::to_string(p.column + 1) +
                                            " cannot be reached from the player");
  }

  // Tile definitions and cells.
  std::string defs = RecordLine("DIMENSIONS").Int("mapwidth", width).Int("mapheight", height).Line();
  if (!tiles.sets.empty()) defs += RecordLine("TILESETSINFO").Int("total", static_cast<int64_t>(tiles.sets.size())).Line();
  for (size_t i = 0; i < tiles.sets.size(); ++i) {
    const TileSet& ts = tiles.sets[i];
    defs += RecordLine("TILESET").Int("number", static_cast<int64_t>(i)).Int("start", ts.start).Int("total", ts.total)
                .Int("r", ts.r).Int("g", ts.g).Int("b", ts.b).Line();
  }
  for (size_t t = 0; t < tiles.tiles.size(); ++t) {
    defs += RecordLine("TILE").Int("number", static_cast<int64_t>(t))
                .Str("type", TileTypeName(tiles.tiles[t].type))
                .Str("frequency", TileFrequencyName(tiles.tiles[t].frequency))
                .Line();
  }
  const std::vector<uint8_t> cells = map.EncodeCells();
  // An empty encoding is taken as a failure.
  if (cells.empty()) return fail(0, "the cells cannot be encoded");
  if (!WriteOutput(ctx, src.defs, defs) || !WriteOutput(ctx, src.cells, cells)) return false;

  // The level file, record for record as the game writes it back.
  for (const std::string* text : {&src.name, &src.mission, &src.action})
    if (!text->empty() && !IsWritableText(*text)) return fail(0, "NAME, MISSION and ACTION texts must be one line without quotes or angle brackets");
  if (src.mission.size() > 1023 || src.name.size() > 127 || src.action.size() > 255) return fail(0, "a text is too long");
  std::string out;
  // The records are NAME, ACTION and MISSION, each written only when given. MISSION alone is
  // wrapped in angle brackets.
  if (!src.name.empty()) out += "NAME name=" + Value(src.name) + "\r\n";
  if (!src.action.empty()) out += "ACTION action=" + Value(src.action) + "\r\n";
  if (!src.mission.empty()) out += "<MISSION text=" + Value(src.mission) + ">\r\n";
  out += RecordLine("MAPTILEBITMAP").Str("file", kTileBitmap).Int("tileheight", kTileSize).Int("tilewidth", kTileSize).Line();
  out += RecordLine("MAPTILEDEFINE").Str("file", src.defs).Line();
  out += RecordLine("MAPTILEDATA").Str("file", src.cells).Line();
  // HARDNESSBIAS is always written, with scanner=0 only when the level turns the scanner off.
  out += "HARDNESSBIAS health=" + Float(src.health) + (src.noScanner ? " scanner=0" : "") + "\r\n";
  // A countdown with zero delay and zero time writes nothing. fadered is always written, and shake
  // only when it is 0.
  if (src.hasCountdown && (src.countdownDelay != 0 || src.countdownTime != 0)) {
    RecordLine c("COUNTDOWNDATA");
    c.Int("delay", src.countdownDelay).Int("time", src.countdownTime).Int("fadered", src.countdownRed);
    if (src.countdownShake == 0) c.Int("shake", 0);
    out += c.Line();
  }
  if (!src.start.empty() || !src.weapon.empty() || !src.weapons.empty()) {
    // Starting counters over those of a fresh game (fire timer full, first weapon owned).
    out += RecordLine("LEVEL").Str("state", "Normal").Line();
    constexpr int kCurrentWeapon = 14, kFireTimer = 15;
    // The owned list is the first weapon, the own= list, then the held weapon. It is sorted into
    // table order and duplicates are removed. With weapons A, B, C, own=C and weapon=B: {A, C, B}
    // becomes {A, B, C}, and held is 1.
    std::vector<std::string> owned{weapons[0].name};
    for (const std::string& w : src.weapons) owned.push_back(w);
    int held = 0;
    if (!src.weapon.empty()) {
      owned.push_back(src.weapon);
      held = WeaponIndex(weapons, src.weapon);
    }
    // An unknown held weapon gives held = -1, but it is caught here before held indexes weapons.
    for (const std::string& w : owned)
      if (WeaponIndex(weapons, w) < 0) return fail(0, "no weapon called " + w);
    std::sort(owned.begin(), owned.end(), [&](const std::string& a, const std::string& b) {
      return WeaponIndex(weapons, a) < WeaponIndex(weapons, b);
    });
    owned.erase(std::unique(owned.begin(), owned.end()), owned.end());
    // Player 0 gets the level's start, and player 1 gets a fresh one: the first weapon, with the
    // fire timer set to that weapon's repeat time. Start values are applied after the held weapon,
    // so they can override it. Only non-zero counters are written.
    for (int player = 0; player < 2; ++player) {
      std::array<int32_t, kPlayerCounterCount> counters{};
      counters[kFireTimer] = weapons[static_cast<size_t>(player == 0 ? held : 0)].repeatTime;
      if (player == 0) {
        counters[kCurrentWeapon] = held;
        for (const auto& [index, value] : src.start) counters[static_cast<size_t>(index)] = value;
      }
      RecordLine p("PLAYERSTATS");
      p.Int("Player", player);
      for (int i = 0; i < kPlayerCounterCount; ++i)
        if (counters[static_cast<size_t>(i)] != 0) p.Int(PlayerVariableName(i), counters[static_cast<size_t>(i)]);
      for (const std::string& w : player == 0 ? owned : std::vector<std::string>{weapons[0].name}) p.Int(w, 1);
      out += p.Line();
    }
  }
  // Returns an empty string when the unit cannot be written: it sticks out past the map, its state
  // is not animated, or its action is not allowed or not writable. A unit smaller than a cell is
  // centred, so one half a cell wide is moved in by a quarter cell.
  auto unitRecord = [&](const Placed& p, const std::string& name, const std::string& file,
                        const Marker* m) {
    const TypeInfo& type = types.at(file);
    // Items smaller than a cell sit in its middle.
    const int x = p.column * kTileSize + std::max(0, (kTileSize - type.width) / 2);
    const int y = p.row * kTileSize + std::max(0, (kTileSize - type.height) / 2);
    if (p.column * kTileSize + type.width > width * kTileSize || p.row * kTileSize + type.height > height * kTileSize)
      return std::string();
    std::string u = "<UNIT";
    if (!name.empty()) u += " name=" + Value(name);
    u += " file=" + file + " tileposx=" + Float(x) + " tileposy=" + Float(y);
    if (m != nullptr) {
      // state= is written only when it differs from the type's spawn state, and only for a state
      // the type animates.
      if (!m->state.empty() && m->state != type.spawnState) {
        if (!type.states.count(m->state)) return std::string();
        u += " state=" + m->state;
      }
      // Only Character and Trigger units may carry an action.
      const bool keepsAction = type.kind == ObjectKind::Character || type.kind == ObjectKind::Trigger;
      if (!m->action.empty()) {
        if (!keepsAction || !IsWritableText(m->action)) return std::string();
        u += " action=" + Value(m->action);
      }
      // An override is written only when it differs from the type's value in units.txt.
      for (const auto& [stat, value] : m->stats)
        if (value != type.stats[static_cast<size_t>(stat)]) {
          u += " " + std::string(UnitStatName(stat)) + "=" + std::to_string(value);
          // Both programs' keys for the flash timer.
          if (stat == UnitStat::FireFlash) u += " " + std::string(kFlashStatKeyDd) + "=" + std::to_string(value);
        }
    }
    return u + ">\r\n";
  };
  // Units take the slots in file order after a level is cleared; AI slots
  // name them by that slot and come before them, as the game writes them.
  TextWriter aiRecords;
  std::string unitRecords;
  // Each unit takes one slot, and the Player also brings GunFire into the next slot. With Player,
  // then A with ai=charge: Player is slot 0, GunFire slot 1, A slot 2, and A's AIDATA record
  // refers to slot 2.
  int slot = 0, aiSlots = 0;
  for (const Placed& p : units) {
    const std::string record = unitRecord(p, p.marker->name, p.marker->file, p.marker);
    if (record.empty()) return fail(p.marker->line, "unit " + p.marker->file + ": bad state, action or position");
    unitRecords += record;
    if (!p.marker->ai.empty()) {
      if (p.marker->ai != "charge") return fail(p.marker->line, "ai=charge is the one AI start a level gives");
      if (aiSlots == kMaxAISlots) return fail(p.marker->line, "more units with an AI slot than there are slots");
      AIData ai;
      ai.aiHighState = AIHighState::Charge;
      ai.aiState = AIState::LookingAround;
      if (!WriteAIDataRecord(aiRecords, aiSlots++, ai, slot)) return fail(p.marker->line, "AIDATA cannot be written");
    }
    ++slot;
    if (p.marker->name == "Player") {
      unitRecords += unitRecord(p, "GunFire", "gunfire.uni", nullptr);
      ++slot;
    }
  }
  // All AIDATA records come before all UNIT records.
  out += std::string(aiRecords.Committed()) + unitRecords;

  // The level must be finishable, keys, doors and scripts followed.
  std::vector<CheckUnit> checkUnits;
  for (const Placed& p : units) {
    const TypeInfo& type = types.at(p.marker->file);
    CheckUnit u;
    u.name = p.marker->name;
    u.action = p.marker->action;
    u.kind = type.kind;
    u.aitype = type.aitype;
    u.collision = type.collision;
    u.column = p.column;
    u.row = p.row;
    // The footprint in whole cells is at least 1 x 1. A 64-pixel door covers two cells along its
    // length.
    u.columns = std::max(1, type.width / kTileSize);
    u.rows = std::max(1, type.height / kTileSize);
    u.keyDoor = type.stats[static_cast<size_t>(UnitStat::OpensWithKey)] != 0;
    // A unit counts as open only when its marker's state is exactly "open".
    u.open = p.marker->state == "open";
    checkUnits.push_back(u);
  }
  // The countdown counts only when it has a positive delay.
  const CheckResult check = CheckLevel(width, height, blocks, checkUnits, src.action,
                                       src.hasCountdown && src.countdownDelay > 0);
  if (!check.finished) {
    std::string why = "the level cannot be finished: no script line reaches LOADNEXTLEVEL or SETGAMEMODE EndGame";
    for (const std::string& note : check.notes) why += "\n  " + note;
    return fail(0, why);
  }
  if (ctx.verbose) std::printf("  %s ends with: %s\n", src.file.c_str(), check.exit.c_str());
  // Remember the levels the scripts load, to check them once all are made.
  std::vector<std::string> scripts{src.action};
  for (const auto& [c, m] : src.markers) scripts.push_back(m.action);
  for (const std::string& script : scripts) {
    const std::vector<std::string> words = SplitWords(script);
    for (size_t i = 0; i + 1 < words.size(); ++i)
      if (words[i] == "LOADNEXTLEVEL") nextLevels.push_back(words[i + 1]);
  }
  return WriteOutput(ctx, src.file, out);
}

bool BuildLevels(BuildContext& ctx, const TileSetInfo& tiles, const std::map<std::string, TypeInfo>& types) {
  std::vector<WeaponInfo> weapons;
  if (!ReadWeapons(ctx, weapons)) return false;
  std::error_code ec;
  std::vector<std::filesystem::path> sources;
  for (const auto& entry : std::filesystem::directory_iterator(ctx.source / kLevelsFolder, ec))
    if (entry.path().extension() == ".txt") sources.push_back(entry.path());
  if (ec || sources.empty()) return SourceError(kLevelsFolder, 0, "no level sources");
  std::sort(sources.begin(), sources.end());  // a fixed order whatever the file system gives
  std::vector<std::string> made, wanted;
  std::set<std::string> outputs, withStart;
  for (const auto& path : sources) {
    const std::string name = std::string(kLevelsFolder) + "/" + path.filename().string();
    std::string text;
    LevelSource level;
    if (!ReadSource(ctx, name, text) || !ParseLevel(name, text, level)) return false;
    for (const std::string* file : {&level.file, &level.cells, &level.defs}) {
      if (!outputs.insert(*file).second) return SourceError(name, 0, *file + " is made twice");
      // ParseLevel has made sure none of these names is empty, so back() is valid.
      if (file->back() == 'm') return SourceError(name, 0, "file names ending in m are read as old byte maps");
    }
    if (!BuildLevel(ctx, tiles, types, level, weapons, wanted)) return false;
    made.push_back(level.file);
    if (!level.start.empty() || !level.weapon.empty() || !level.weapons.empty()) withStart.insert(level.file);
  }
  if (std::find(made.begin(), made.end(), "level1.lev") == made.end())
    return SourceError(kLevelsFolder, 0, "level1.lev is where a new game starts; it must exist");
  for (const std::string& next : wanted) {
    if (std::find(made.begin(), made.end(), next) == made.end())
      return SourceError(kLevelsFolder, 0, "a script loads " + next + ", which no level source makes");
    // Progress carries: a level the one before it loads keeps the player's counters and weapons.
    const bool campaignStart = next == "level1.lev" || next.find("01") != std::string::npos;
    if (withStart.count(next) && !campaignStart)
      return SourceError(kLevelsFolder, 0, next + " follows another level: only a campaign's first level has a start line");
  }
  return true;
}

}  // namespace

// The steps run in a fixed order. Tiles are read before painting. Painting comes before levels,
// which need the bitmap size. Types come before levels, which place them. The first failing step
// stops the rest.
bool BuildWorld(BuildContext& ctx) {
  TileSetInfo tiles;
  std::map<std::string, TypeInfo> types;
  std::vector<std::string> order;
  if (!ReadTiles(ctx, tiles) || !BuildTileSet(ctx, tiles) || !BuildObjectTypes(ctx, types, order) ||
      !BuildLevels(ctx, tiles, types)) {
    return false;
  }
  // The editors' object list: one type file a line, each line ended by CR LF.
  std::string names;
  for (const std::string& file : order) names += file + "\r\n";
  return WriteOutput(ctx, "objectnames.txt", names);
}

}  // namespace gen
