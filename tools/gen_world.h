#pragma once
// The world content of the data set: the deck tile set, the object types
// (".uni") with their pictures, "objectnames.txt" and the campaign levels with
// their tile definitions and map cell files.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/gen_common.h"

namespace gen {

// Makes every world file under ctx.out from the sources under
// ctx.source/world. Effects the object types play are added to
// ctx.required_effects.
bool BuildWorld(BuildContext& ctx);

namespace world {

inline constexpr int kTileSize = 32;  // map tiles, pixels

// The eight facings in the order the sprite sheets hold them (column index),
// clockwise from up, with their unit state names.
inline constexpr int kFacings = 8;
inline constexpr std::string_view kFacingStates[kFacings] = {
    "moveup", "moveupright", "moveright", "movedownright",
    "movedown", "movedownleft", "moveleft", "moveupleft"};
inline constexpr std::string_view kDieStates[kFacings] = {
    "dieup", "dieupright", "dieright", "diedownright",
    "diedown", "diedownleft", "dieleft", "dieupleft"};

// Shapes in a sprite's own frame: origin at the frame centre, front toward -y.
struct Shape {
  enum class Kind { Ellipse, Capsule } kind = Kind::Ellipse;
  double x0 = 0, y0 = 0;  // ellipse centre, or capsule start
  double x1 = 0, y1 = 0;  // ellipse radii, or capsule end
  double radius = 0;      // capsule half width
  Rgb colour;
  double shade = 0.35;    // how much darker the rim is than the middle
};
using ShapeList = std::vector<Shape>;
Shape Ellipse(double cx, double cy, double rx, double ry, Rgb colour, double shade = 0.35);
Shape Capsule(double x0, double y0, double x1, double y1, double radius, Rgb colour, double shade = 0.2);

// Draws shapes turned by angle degrees (clockwise, 0 = facing up) into the
// size x size cell at (left, top); a dark outline rings what was drawn.
void RenderShapes(Image& image, int left, int top, int size, double angle, const ShapeList& shapes,
                  Rgb outline = {16, 16, 20});
// Where a point of the sprite's own frame lands in the cell, in whole pixels.
void TurnPoint(double angle, int size, double x, double y, int& px, int& py);

// A small deterministic noise source for the painters (same seed, same picture).
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed * 2654435761u + 1u) {}
  uint32_t Next();
  double Unit() { return (Next() & 0xFFFFFF) / double(0x1000000); }  // 0 <= u < 1

 private:
  uint32_t state_;
};

// The pictures of the object types, drawn by code. Each returns the sheet;
// the frame layouts are those the object-type builders in gen_world.cpp use.
Image PaintTileSet(const std::vector<std::string>& painters);  // one painter name per tile
bool IsKnownTilePainter(std::string_view name);
Image PaintMarine();                 // 8 x 8 of 32: rows 0-3 walk, 4-7 dying
struct CreatureLook {
  Rgb shell, belly, eye, leg;
  double bodyRx, bodyRy, headR, legLength;
  int legPairs;
  bool tail;
  int size;  // frame size in pixels
};
Image PaintCreature(const CreatureLook& look);  // 8 x (4 walk + 1 fire + 4 dying) frames
Image PaintEgg(bool dome);          // 4 idle, 1 spawning, 4 dying; one row
Image PaintExplosion(int size, int frames, uint32_t seed);
enum class ShotLook { Bullet, MgBullet, Flame, Laser, Plasma, Rocket, Worm };
Image PaintShot(ShotLook look, int size, int frames);  // 8 x frames
Image PaintGunFire();                // 8 flashes then a blank frame, 16 x 16
Image PaintDoor(bool horizontal, bool keyDoor);  // 5 frames: closed .. open
enum class PickupLook { Key, Keys10, AmmoClip, Credits100, Credits1000, Credits10000, Life, FirstAid,
                        Scanner, BluePass };
Image PaintPickup(PickupLook look);  // 4 frames of 16 x 16
Image PaintHostage();                // 4 frames of 32 x 32
Image PaintBarrel();                 // intact, scorched; 32 x 32
Image PaintMine();                   // eye lit, eye dark, scorched; 32 x 32
Image PaintTrigger(int size);        // one opaque pad frame
Image PaintTerminal();               // 4 frames of 32 x 32

}  // namespace world
}  // namespace gen
