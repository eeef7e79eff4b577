// Pictures of the world drawn by code: the deck tiles and the sprites of the
// object types. Everything is deterministic: noise comes from fixed seeds.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "tools/gen_world.h"

namespace gen::world {
namespace {

// Degrees-to-radians factor for the facing angles in RenderShapes and TurnPoint, and the angle
// step for legs, veins, blades and spikes.
constexpr double kPi = 3.14159265358979323846;

// ---- palette of the outpost
constexpr Rgb kSteel{86, 92, 104};
constexpr Rgb kSteelDark{46, 50, 60};
constexpr Rgb kSteelLight{132, 140, 152};
// Base colour of every deck plate. The painters scale it up or down for bevels, seams and shadow
// rather than using separate colours.
constexpr Rgb kFloor{72, 78, 84};
constexpr Rgb kHazardYellow{222, 184, 40};
constexpr Rgb kHazardBlack{30, 28, 26};
constexpr Rgb kScreenGreen{80, 230, 120};
constexpr Rgb kResin{58, 70, 46};
constexpr Rgb kAcid{120, 200, 40};
constexpr Rgb kBlood{120, 14, 12};
constexpr Rgb kWhite{250, 250, 240};

// Used by ShapeDepth to keep a point's projection on a capsule's segment, so the capsule ends are
// round caps.
double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

}  // namespace

// Each call advances state_ in place and returns it, so the values that follow a given seed are
// fixed. Unit keeps only the low 24 bits of this value.
uint32_t Noise::Next() {
  // xorshift32: small, fast and the same everywhere.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

// For an ellipse, x1 and y1 hold the radii, not an end point. ShapeDepth reads them that way.
Shape Ellipse(double cx, double cy, double rx, double ry, Rgb colour, double shade) {
  Shape s;
  s.kind = Shape::Kind::Ellipse;
  s.x0 = cx;
  s.y0 = cy;
  s.x1 = rx;
  s.y1 = ry;
  s.colour = colour;
  s.shade = shade;
  return s;
}

// For a capsule, (x0,y0) and (x1,y1) are the ends of the centre segment and radius is the half
// width. The header's default shade here is 0.2, lighter than an ellipse's 0.35.
Shape Capsule(double x0, double y0, double x1, double y1, double radius, Rgb colour, double shade) {
  Shape s;
  s.kind = Shape::Kind::Capsule;
  s.x0 = x0;
  s.y0 = y0;
  s.x1 = x1;
  s.y1 = y1;
  s.radius = radius;
  s.colour = colour;
  s.shade = shade;
  return s;
}

namespace {

// How far inside the shape a point is: 0 at the centre line, 1 at the rim, >1 outside.
double ShapeDepth(const Shape& s, double x, double y) {
  // Normalised elliptic distance. For example, with rx 4 and ry 2, the point (2,1) from the centre
  // gives u = v = 0.5 and a depth of about 0.71, so it is inside.
  if (s.kind == Shape::Kind::Ellipse) {
    // Zero or negative radii count as outside (2.0), so RenderShapes skips the shape instead of
    // dividing by zero.
    if (s.x1 <= 0 || s.y1 <= 0) return 2.0;
    const double u = (x - s.x0) / s.x1, v = (y - s.y0) / s.y1;
    return std::sqrt(u * u + v * v);
  }
  const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  const double len2 = dx * dx + dy * dy;
  // The point is projected onto the segment. A zero-length segment gives t = 0, so the capsule
  // becomes a disc around (x0,y0).
  double t = len2 > 0 ? ((x - s.x0) * dx + (y - s.y0) * dy) / len2 : 0.0;
  t = Clamp01(t);
  // Distance to the nearest point of the segment, divided by the half width. With segment
  // (0,0)-(0,10), radius 2 and point (1,15), t is clamped from 1.5 to 1 and the depth is
  // sqrt(26)/2, about 2.55, so the point is outside.
  const double px = s.x0 + t * dx - x, py = s.y0 + t * dy - y;
  return s.radius > 0 ? std::sqrt(px * px + py * py) / s.radius : 2.0;
}

}  // namespace

// First pass: each pixel centre is turned back into the sprite's own frame and coloured by the
// first shape that covers it. Second pass: a one-pixel outline is added around what the first pass
// drew.
void RenderShapes(Image& image, int left, int top, int size, double angle, const ShapeList& shapes,
                  Rgb outline) {
  const double a = angle * kPi / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  const double half = size / 2.0;
  // Marks the pixels this call painted. The outline pass reads only this mask, so earlier drawing
  // in the cell is never outlined.
  std::vector<uint8_t> drawn(static_cast<size_t>(size) * size, 0);
  for (int j = 0; j < size; ++j) {
    for (int i = 0; i < size; ++i) {
      // The +0.5 samples each pixel's centre, measured from the cell centre.
      const double dx = i + 0.5 - half, dy = j + 0.5 - half;
      // Inverse rotation by the angle. At 90 degrees a screen point 5 px right of centre maps to
      // ly = -5, the sprite's front, so the front points right, clockwise from up as kFacings
      // orders it.
      const double lx = dx * c + dy * s, ly = -dx * s + dy * c;
      // Shapes are scanned from last to first, so each list is written back to front: later
      // entries cover earlier ones.
      for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
        const double d = ShapeDepth(*it, lx, ly);
        if (d > 1.0) continue;
        // A light from the top left of the screen, whatever way the sprite turns.
        const double light = -(dx + dy) / (size * 1.2);
        // At the centre (d = 0) the factor is 1.08 plus the light term. At the rim (d = 1) the
        // light term vanishes, leaving 1.08 - shade: 0.73 for the ellipse default.
        const double factor = 1.08 - it->shade * d * d + 0.25 * light * (1.0 - d);
        image.Set(left + i, top + j, Scale(it->colour, factor));
        drawn[static_cast<size_t>(j) * size + i] = 1;
        // Only the topmost covering shape colours a pixel.
        break;
      }
    }
  }
  // Neighbours outside the cell count as not drawn, so the outline never leaves the size x size
  // cell. A shape that touches the cell edge gets no outline on that side.
  auto was = [&](int i, int j) {
    return i >= 0 && j >= 0 && i < size && j < size && drawn[static_cast<size_t>(j) * size + i];
  };
  for (int j = 0; j < size; ++j) {
    for (int i = 0; i < size; ++i) {
      if (was(i, j)) continue;
      // Pixels that already hold a colour keep it. The outline only fills pixels still
      // kTransparent.
      if (!(image.Get(left + i, top + j) == kTransparent)) continue;
      if (was(i - 1, j) || was(i + 1, j) || was(i, j - 1) || was(i, j + 1)) {
        image.Set(left + i, top + j, outline);
      }
    }
  }
}

// Forward rotation of a sprite-frame point into the cell, rounded down. At angle 0 in a 32 cell,
// the point (0,-10) lands at (16,6).
void TurnPoint(double angle, int size, double x, double y, int& px, int& py) {
  const double a = angle * kPi / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  px = static_cast<int>(std::floor(size / 2.0 + x * c - y * s));
  py = static_cast<int>(std::floor(size / 2.0 + x * s + y * c));
}

// ---- tiles

namespace {

// Each of the 1024 pixels draws one noise value for a grain of up to ±4%. Anything painted after
// Plate with the same Noise therefore starts 1024 values further along.
void Plate(Image& im, int x, int y, Rgb base, Noise& n) {
  for (int j = 0; j < kTileSize; ++j)
    for (int i = 0; i < kTileSize; ++i) {
      const double grain = (n.Unit() - 0.5) * 0.08;
      im.Set(x + i, y + j, Scale(base, 1.0 + grain));
    }
  // Plate seams and bevel.
  im.Fill(x, y, kTileSize, 1, Scale(base, 1.25));
  // The seams overwrite the grained edge pixels: light top and left rows, dark bottom and right
  // rows, so the plate looks raised.
  im.Fill(x, y, 1, kTileSize, Scale(base, 1.2));
  im.Fill(x, y + kTileSize - 1, kTileSize, 1, Scale(base, 0.6));
  im.Fill(x + kTileSize - 1, y, 1, kTileSize, Scale(base, 0.65));
}

// Four rivets at offsets 3 and 28, each a bright pixel with a dark pixel diagonally below right.
void Rivets(Image& im, int x, int y, Rgb base) {
  for (int k : {3, kTileSize - 4})
    for (int l : {3, kTileSize - 4}) {
      im.Set(x + k, y + l, Scale(base, 1.5));
      im.Set(x + k + 1, y + l + 1, Scale(base, 0.5));
    }
}

void Bulkhead(Image& im, int x, int y, Noise& n) {
  Plate(im, x, y, kSteelDark, n);
  // A light frame inset 3 px, then a dark one inset 4 px, makes a raised panel edge. The rivets
  // drawn next sit on the outer frame's corners.
  im.Frame(x + 3, y + 3, kTileSize - 6, kTileSize - 6, Scale(kSteelDark, 1.35));
  im.Frame(x + 4, y + 4, kTileSize - 8, kTileSize - 8, Scale(kSteelDark, 0.7));
  Rivets(im, x, y, kSteelDark);
}

void Grating(Image& im, int x, int y, Noise& n, Rgb base) {
  for (int j = 0; j < kTileSize; ++j)
    for (int i = 0; i < kTileSize; ++i) {
      // Bars lie on every fourth column and every eighth row. Noise is drawn only for bar pixels,
      // because only the chosen branch of the conditional runs.
      const bool bar = (i % 4 == 0) || (j % 8 == 0);
      im.Set(x + i, y + j, bar ? Scale(base, 1.2 + (n.Unit() - 0.5) * 0.1) : Scale(base, 0.35));
    }
}

void Hazard(Image& im, int x, int y) {
  for (int j = 0; j < kTileSize; ++j)
    for (int i = 0; i < kTileSize; ++i)
      im.Set(x + i, y + j, ((i + j) / 6) % 2 ? kHazardBlack : kHazardYellow);
}

// Fills the triangle of the tile on the given corner's side of its diagonal.
void Corner(Image& im, int x, int y, bool right, bool bottom, Noise& n) {
  // The bulkhead is painted into a scratch tile so it can be copied per pixel into one triangle.
  // Its noise is drawn before the floor plate's.
  Image wall(kTileSize, kTileSize);
  Bulkhead(wall, 0, 0, n);
  Plate(im, x, y, kFloor, n);
  for (int j = 0; j < kTileSize; ++j)
    for (int i = 0; i < kTileSize; ++i) {
      // u and v mirror the axes so the wall triangle sits on the chosen corner. For right and
      // bottom, pixel (31,31) gives u = v = 0 and is wall.
      const int u = right ? kTileSize - 1 - i : i;
      const int v = bottom ? kTileSize - 1 - j : j;
      // Pixels with u + v equal to 31 form the one-pixel diagonal, drawn in light steel.
      if (u + v < kTileSize - 1) im.Set(x + i, y + j, wall.Get(i, j));
      else if (u + v == kTileSize - 1) im.Set(x + i, y + j, Scale(kSteelLight, 1.1));
    }
}

void Rail(Image& im, int x, int y, int side, Noise& n) {  // 0 bottom, 1 top, 2 right, 3 left
  Plate(im, x, y, kFloor, n);
  for (int k = 0; k < kTileSize; ++k)
    for (int w = 0; w < 5; ++w) {
      // A band 5 px wide: its outer and inner lines are dark, and the three between carry hazard
      // stripes that change every 4 px. e counts inward from the far edge, so side 0 fills rows 27
      // to 31.
      const Rgb c = w == 0 || w == 4 ? kSteelDark : ((k / 4) % 2 ? kHazardYellow : kHazardBlack);
      const int e = kTileSize - 1 - w;
      if (side == 0) im.Set(x + k, y + e, c);
      if (side == 1) im.Set(x + k, y + w, c);
      if (side == 2) im.Set(x + e, y + k, c);
      if (side == 3) im.Set(x + w, y + k, c);
    }
}

// A terminal of the network, set into the wall: a desk with a lit green
// bezel, and green light spilling onto the deck in front of it where the
// marine stands to use it.
void Terminal(Image& im, int x, int y, bool facingDown, Noise& n) {
  Plate(im, x, y, kFloor, n);
  // The desk is 14 rows high: rows 0-13 when facing down, rows 18-31 otherwise.
  const int deskTop = facingDown ? 0 : 18;
  for (int j = 0; j < kTileSize; ++j) {
    // fromDesk is the distance into the deck from the desk side. The green blend falls from 0.3 at
    // that distance to 0 at 18 px; for facing down, row 14 gets 0.3 and row 23 gets 0.15.
    const int fromDesk = facingDown ? j - 14 : 17 - j;
    if (fromDesk < 0) continue;
    for (int i = 0; i < kTileSize; ++i) im.Blend(x + i, y + j, kScreenGreen, 0.3 * (1.0 - fromDesk / 18.0));
  }
  im.Fill(x + 2, y + deskTop, kTileSize - 4, 14, kSteelDark);
  im.Frame(x + 2, y + deskTop, kTileSize - 4, 14, kScreenGreen);
  im.Fill(x + 6, y + deskTop + 3, kTileSize - 12, 8, {8, 40, 16});
  // The screen's three text lines are 11, 16 and 6 px long, for r = 0, 1 and 2.
  for (int r = 0; r < 3; ++r) im.Fill(x + 8, y + deskTop + 4 + 2 * r, 6 + 5 * ((r + 1) % 3), 1, kScreenGreen);
  // Keyboard lip toward the deck.
  im.Fill(x + 8, y + (facingDown ? 15 : 15), kTileSize - 16, 2, kSteelLight);
}

// Plant machinery standing on the deck: an ochre pump housing with a fan
// grille and pipe stubs, and no screen or lamp, so that it never passes for
// one of the terminals.
void Machine(Image& im, int x, int y, Noise& n) {
  constexpr Rgb kHousing{128, 100, 52};
  Plate(im, x, y, kFloor, n);
  im.Fill(x + 1, y + 1, kTileSize - 2, kTileSize - 2, kHousing);
  im.Fill(x + 1, y + 1, kTileSize - 2, 1, Scale(kHousing, 1.3));
  im.Fill(x + 1, y + 1, 1, kTileSize - 2, Scale(kHousing, 1.25));
  im.Fill(x + 1, y + kTileSize - 2, kTileSize - 2, 1, Scale(kHousing, 0.5));
  im.Fill(x + kTileSize - 2, y + 1, 1, kTileSize - 2, Scale(kHousing, 0.55));
  // The fan: a dark well, four steel blades and a hub.
  im.Disc(x + 16, y + 16, 11, Scale(kHousing, 0.45));
  im.Disc(x + 16, y + 16, 10, {18, 18, 20});
  for (int k = 0; k < 4; ++k) {
    // Four blades at right angles, turned 0.4 rad off the axes.
    const double a = k * kPi / 2 + 0.4;
    for (double t = 2; t < 9.5; t += 0.5) {
      // Each blade is sampled in half-pixel steps along (t from 2 to 9.5) and across (d within
      // ±w). It tapers from a half width of about 2.16 to about 1.26, and brightens toward the
      // tip.
      const double w = 2.4 - t * 0.12;
      for (double d = -w; d <= w; d += 0.5) {
        const double bx = 16 + t * std::cos(a) - d * std::sin(a), by = 16 + t * std::sin(a) + d * std::cos(a);
        im.Set(x + static_cast<int>(bx), y + static_cast<int>(by), Scale(kSteelLight, 0.8 + 0.03 * t));
      }
    }
  }
  im.Disc(x + 16, y + 16, 3, kSteelDark);
  im.Disc(x + 16, y + 16, 1.5, kSteelLight);
  // Bolts in the housing's corners.
  for (int k : {3, kTileSize - 5})
    for (int l : {3, kTileSize - 5}) im.Fill(x + k, y + l, 2, 2, Scale(kHousing, 0.55));
}

void Post(Image& im, int x, int y, int side, Noise& n) {  // which side the doorway is on
  Bulkhead(im, x, y, n);
  for (int k = 0; k < kTileSize; ++k)
    for (int w = 0; w < 6; ++w) {
      // The band is 6 px deep: two light pixels on the outer edge, then hazard stripes that change
      // every 5 px.
      const Rgb c = w < 2 ? kSteelLight : ((k / 5) % 2 ? kHazardYellow : kHazardBlack);
      const int e = kTileSize - 1 - w;
      if (side == 0) im.Set(x + e, y + k, c);  // doorway to the right
      if (side == 1) im.Set(x + w, y + k, c);  // to the left
      if (side == 2) im.Set(x + k, y + e, c);  // below
      if (side == 3) im.Set(x + k, y + w, c);  // above
    }
}

void Track(Image& im, int x, int y, bool horizontal, Noise& n) {
  Plate(im, x, y, kFloor, n);
  for (int k = 0; k < kTileSize; ++k)
    for (int w = 13; w < 19; ++w) {
      // A six-pixel band through the middle of the tile (13 to 18), with dark rails on its two
      // outer lines.
      const Rgb c = (w == 13 || w == 18) ? kSteelDark : Scale(kSteel, 0.8);
      if (horizontal) im.Set(x + k, y + w, c);
      else im.Set(x + w, y + k, c);
    }
}

void Splash(Image& im, int x, int y, Rgb colour, uint32_t seed) {
  // Splash starts its own Noise from the tile seed, so the splash layout does not depend on how
  // many values the plate below drew.
  Noise n(seed);
  for (int k = 0; k < 7; ++k) {
    // Seven discs centred between 8 and 24 px, with radii 2 to 7. Each scans the whole tile, and
    // overlaps are blended twice, so they are stronger.
    const double cx = 8 + n.Unit() * 16, cy = 8 + n.Unit() * 16, r = 2 + n.Unit() * 5;
    for (int j = 0; j < kTileSize; ++j)
      for (int i = 0; i < kTileSize; ++i) {
        const double dx = i + 0.5 - cx, dy = j + 0.5 - cy;
        if (dx * dx + dy * dy <= r * r) im.Blend(x + i, y + j, colour, 0.75);
      }
  }
}

// Wall pieces: a bulkhead with a lit lip on each side that faces open deck
// ("wall_" then the sides u, d, l, r, or "none").
void WallPiece(Image& im, int x, int y, std::string_view open, Noise& n) {
  Bulkhead(im, x, y, n);
  constexpr int kLip = 3;
  // Each letter gets its own lip. A repeated letter only repaints the same lip, and an empty
  // string leaves a plain bulkhead.
  for (char side : open) {
    const bool vertical = side == 'l' || side == 'r';
    // 'd' and 'r' lips cover pixels 29-31 with the dark line at 28. 'u' and 'l' lips cover 0-2
    // with the dark line at 3.
    const int edge = (side == 'd' || side == 'r') ? kTileSize - kLip : 0;
    const int inner = (side == 'd' || side == 'r') ? edge - 1 : kLip;
    if (vertical) {
      im.Fill(x + edge, y, kLip, kTileSize, kSteelLight);
      im.Fill(x + inner, y, 1, kTileSize, Scale(kSteelDark, 0.5));
    } else {
      im.Fill(x, y + edge, kTileSize, kLip, kSteelLight);
      im.Fill(x, y + inner, kTileSize, 1, Scale(kSteelDark, 0.5));
    }
  }
}

// Wall decorations: transparent overlays hugging the wall on one side
// ("decor_" then l, r, t or b); the tile number picks one of four fittings.
void Decoration(Image& im, int x, int y, char side, uint32_t seed) {
  // The tile is cleared to transparent so that the fitting overlays whatever lies under it on the
  // map.
  im.Fill(x, y, kTileSize, kTileSize, kTransparent);
  // u runs along the wall, v away from it.
  auto put = [&](int u, int v, Rgb c) {
    // Points outside the tile are dropped. u runs along the wall and v away from it, and the side
    // letter mirrors them onto the tile.
    if (u < 0 || u >= kTileSize || v < 0 || v >= kTileSize) return;
    if (side == 'l') im.Set(x + v, y + u, c);
    if (side == 'r') im.Set(x + kTileSize - 1 - v, y + u, c);
    if (side == 't') im.Set(x + u, y + v, c);
    if (side == 'b') im.Set(x + u, y + kTileSize - 1 - v, c);
  };
  // PaintTileSet passes 1000 + t, and 1000 is a multiple of 4, so the fitting is t % 4. For
  // example, tile 13 gets the cable pair.
  switch (seed % 4) {
    case 0:  // a pipe along the wall
      for (int u = 0; u < kTileSize; ++u)
        for (int v = 0; v < 6; ++v) put(u, v, Scale({150, 110, 70}, 0.6 + 0.5 * std::sin((v + 0.5) * 0.52)));
      break;
    case 1:  // a cable pair
      for (int u = 0; u < kTileSize; ++u) {
        // The dark cable steps between v = 2 and v = 3 every 8 px.
        put(u, 2 + (u / 8) % 2, {40, 40, 44});
        put(u, 5, {170, 40, 30});
      }
      break;
    case 2:  // a control panel with lamps
      for (int u = 6; u < 26; ++u)
        for (int v = 0; v < 7; ++v) put(u, v, v == 6 || u == 6 || u == 25 ? kSteelDark : kSteel);
      // Lamps at u = 9, 15 and 21; the middle one is red.
      for (int k = 0; k < 3; ++k) put(9 + 6 * k, 3, k == 1 ? Rgb{255, 80, 40} : Rgb{80, 255, 120});
      break;
    default:  // a wall lamp
      for (int u = 10; u < 22; ++u)
        for (int v = 0; v < 4; ++v) put(u, v, v == 3 ? kSteelDark : Rgb{220, 230, 200});
      for (int u = 8; u < 24; ++u) put(u, 4, Scale({220, 230, 200}, 0.5));
      break;
  }
}

// Shaded deck: the shadow a wall or terminal casts to the lower right.
// "shade" and "shaderivets" are wholly in shadow; "shadelb" is lit below the
// diagonal (the end of a wall above), "shadert" above it (the end of a wall to the left).
void ShadedPlate(Image& im, int x, int y, std::string_view p, Noise& n) {
  Plate(im, x, y, kFloor, n);
  // "shaderivets" differs from "shade" only by the rivets added before darkening.
  if (p == "shaderivets") Rivets(im, x, y, kFloor);
  for (int j = 0; j < kTileSize; ++j)
    for (int i = 0; i < kTileSize; ++i) {
      // For "shadelb", pixels with i >= j (the upper right, including the diagonal) are darkened
      // to 60%; for example (10,3) is shaded. "shadert" darkens j >= i. Any other name darkens the
      // whole tile.
      const bool shaded = p == "shadelb" ? i >= j : p == "shadert" ? j >= i : true;
      if (shaded) im.Set(x + i, y + j, Scale(im.Get(x + i, y + j), 0.6));
    }
}

bool IsWallPieceName(std::string_view p) {
  // Requires the "wall_" prefix. A shorter name fails here, so substr(5) below is always in range.
  if (p.substr(0, 5) != "wall_") return false;
  const std::string_view sides = p.substr(5);
  if (sides == "none") return true;
  // Accepts "none" or any non-empty run of u, d, l and r. Repeats such as "wall_uu" pass; a bare
  // "wall_" does not.
  return !sides.empty() && sides.find_first_not_of("udlr") == std::string_view::npos;
}

bool IsDecorationName(std::string_view p) {
  // Exactly "decor_" followed by one of l, r, t or b.
  return p.size() == 7 && p.substr(0, 6) == "decor_" && std::string_view("lrtb").find(p[6]) != std::string_view::npos;
}

void PaintTile(Image& im, int x, int y, std::string_view p, uint32_t seed) {
  // A fresh Noise per tile means a tile's picture depends only on its name and seed, not on the
  // tiles painted before it.
  Noise n(seed);
  // "none" becomes an empty side list, giving a bulkhead with no lips.
  if (IsWallPieceName(p)) return WallPiece(im, x, y, p.substr(5) == "none" ? "" : p.substr(5), n);
  if (IsDecorationName(p)) return Decoration(im, x, y, p[6], seed);
  if (p == "shade" || p == "shaderivets" || p == "shadelb" || p == "shadert") return ShadedPlate(im, x, y, p, n);
  if (p == "void") {
    im.Fill(x, y, kTileSize, kTileSize, {4, 4, 8});
    // Three star pixels. Unit is below 1, so the offsets stay within 0-31.
    for (int k = 0; k < 3; ++k) im.Set(x + static_cast<int>(n.Unit() * 32), y + static_cast<int>(n.Unit() * 32), {90, 90, 110});
  } else if (p == "doormark") {
    im.Fill(x, y, kTileSize, kTileSize, {90, 10, 10});
    // A red X along both diagonals.
    for (int k = 0; k < kTileSize; ++k) { im.Set(x + k, y + k, {255, 60, 60}); im.Set(x + kTileSize - 1 - k, y + k, {255, 60, 60}); }
  } else if (p == "aimark") {
    // The editor and AI markers below are drawn on a transparent tile so they overlay the map.
    im.Fill(x, y, kTileSize, kTileSize, kTransparent);
    im.Disc(x + 16, y + 16, 5, {60, 255, 90});
  } else if (p == "blocker") {
    im.Fill(x, y, kTileSize, kTileSize, kTransparent);
    im.Frame(x + 1, y + 1, kTileSize - 2, kTileSize - 2, {255, 40, 40});
    im.Line(x + 1, y + 1, x + 30, y + 30, {255, 40, 40});
    im.Line(x + 30, y + 1, x + 1, y + 30, {255, 40, 40});
  } else if (p == "editmark") {
    im.Fill(x, y, kTileSize, kTileSize, kTransparent);
    im.Frame(x, y, kTileSize, kTileSize, {40, 220, 255});
  } else if (p == "plate") {
    Plate(im, x, y, kFloor, n);
  } else if (p == "plate2") {
    Plate(im, x, y, Scale(kFloor, 0.85), n);
    // A darker plate with a dark slot across its middle.
    im.Fill(x + 6, y + 15, 20, 2, Scale(kFloor, 0.6));
  } else if (p == "rivets") {
    Plate(im, x, y, kFloor, n);
    Rivets(im, x, y, kFloor);
  } else if (p == "railbottom" || p == "railtop" || p == "railright" || p == "railleft") {
    // Maps the rail's name to the edge Rail draws its band on.
    Rail(im, x, y, p == "railbottom" ? 0 : p == "railtop" ? 1 : p == "railright" ? 2 : 3, n);
  } else if (p == "cornerbr" || p == "cornertr" || p == "cornertl" || p == "cornerbl") {
    // In "cornerbr", character 6 is the vertical side and character 7 the horizontal one.
    Corner(im, x, y, p[7] == 'r', p[6] == 'b', n);
  } else if (p == "bulkhead") {
    Bulkhead(im, x, y, n);
  } else if (p == "pipes") {
    Bulkhead(im, x, y, n);
    for (int k : {7, 15, 23}) {
      // Three pipes 5 px high at rows 7, 15 and 23. Brightness drops 22% per row away from each
      // centre row, down to 0.56 at the edges.
      for (int w = -2; w <= 2; ++w) im.Fill(x, y + k + w, kTileSize, 1, Scale({150, 110, 70}, 1.0 - std::abs(w) * 0.22));
    }
  } else if (p == "window") {
    Bulkhead(im, x, y, n);
    im.Fill(x + 6, y + 6, 20, 20, {6, 8, 24});
    // Six stars placed inside the 20 x 20 pane, at 7 to 24 px.
    for (int k = 0; k < 6; ++k) im.Set(x + 7 + static_cast<int>(n.Unit() * 18), y + 7 + static_cast<int>(n.Unit() * 18), kWhite);
    im.Frame(x + 5, y + 5, 22, 22, kSteelLight);
  } else if (p == "grating") {
    Grating(im, x, y, n, kSteel);
  } else if (p == "grating2") {
    Grating(im, x, y, n, {70, 84, 76});
  } else if (p == "hazard") {
    Hazard(im, x, y);
  } else if (p == "lift") {
    Plate(im, x, y, {54, 70, 96}, n);
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 12; ++i) {
        // Each of the three rows draws a V whose arms move inward and down by half a pixel per
        // step, so the chevrons point down.
        im.Set(x + 4 + i, y + 6 + k * 8 + i / 2, {120, 200, 255});
        im.Set(x + 27 - i, y + 6 + k * 8 + i / 2, {120, 200, 255});
      }
  } else if (p == "termdown" || p == "termup") {
    Terminal(im, x, y, p == "termdown", n);
  } else if (p == "postleft" || p == "postright" || p == "posttop" || p == "postbottom") {
    // "postleft" gets side 0, so its striped band runs down the tile's right edge. Each name's
    // band lies on the opposite side to the one it names.
    Post(im, x, y, p == "postleft" ? 0 : p == "postright" ? 1 : p == "posttop" ? 2 : 3, n);
  } else if (p == "trackh" || p == "trackv") {
    Track(im, x, y, p == "trackh", n);
  } else if (p == "acid") {
    Plate(im, x, y, kFloor, n);
    Splash(im, x, y, kAcid, seed);
  } else if (p == "blood") {
    Plate(im, x, y, kFloor, n);
    Splash(im, x, y, kBlood, seed);
  } else if (p == "resin") {
    for (int j = 0; j < kTileSize; ++j)
      for (int i = 0; i < kTileSize; ++i) {
        // Whole periods across the tile, so neighbouring resin cells join without a seam.
        const double w = std::sin(i * (2 * kPi / 16) + std::sin(j * (2 * kPi / 32)) * 2.0) * 0.5 + 0.5;
        // Brightness ranges from 0.7 to 1.2 along the wave, with ±5% grain on top.
        im.Set(x + i, y + j, Scale(kResin, 0.7 + 0.5 * w + (n.Unit() - 0.5) * 0.1));
      }
  } else if (p == "crate") {
    Plate(im, x, y, kFloor, n);
    // A crate with a darker frame and crossed braces, standing on a plate.
    im.Fill(x + 3, y + 3, 26, 26, {120, 92, 54});
    im.Frame(x + 3, y + 3, 26, 26, {60, 44, 24});
    im.Line(x + 4, y + 4, x + 27, y + 27, {80, 60, 32});
    im.Line(x + 27, y + 4, x + 4, y + 27, {80, 60, 32});
  } else if (p == "vent") {
    Plate(im, x, y, kFloor, n);
    im.Fill(x + 5, y + 5, 22, 22, {20, 22, 26});
    // Five steel slats across a dark 22 x 22 opening.
    for (int k = 0; k < 5; ++k) im.Fill(x + 6, y + 7 + 4 * k, 20, 2, kSteel);
  } else if (p == "light") {
    // A floor lamp set into the plate: a soft glow on the plate, a dark
    // housing, and a lit lens behind a grille, brightest along its middle.
    Plate(im, x, y, kFloor, n);
    const Rgb glow{150, 200, 230};
    for (int j = 0; j < kTileSize; ++j)
      for (int i = 0; i < kTileSize; ++i) {
        // Distance from the rectangle of columns 9.5-21.5 and rows 4.5-26.5. Only pixels up to 6
        // px outside it glow; for example (25,15) is 3.5 px out and gets about 0.09.
        const double dx = std::max(0.0, std::fabs(i - 15.5) - 6.0), dy = std::max(0.0, std::fabs(j - 15.5) - 11.0);
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d > 0.0 && d < 6.0) im.Blend(x + i, y + j, glow, 0.22 * (1.0 - d / 6.0));
      }
    im.Fill(x + 9, y + 3, 14, 26, kSteelDark);
    im.Frame(x + 9, y + 3, 14, 26, Scale(kSteelDark, 0.6));
    for (int j = 0; j < 22; ++j)
      for (int i = 0; i < 10; ++i) {
        // The lens brightens toward its middle column and middle row. Their product weights the
        // mix toward near-white.
        const double across = 1.0 - std::fabs(i - 4.5) / 5.5, along = 1.0 - std::fabs(j - 10.5) / 14.0;
        im.Set(x + 11 + i, y + 5 + j, Mix({70, 110, 140}, {235, 248, 255}, across * along));
      }
    // Grille bars at rows 8, 13, 18 and 23 across the lens.
    for (int j = 8; j < 27; j += 5) im.Fill(x + 11, y + j, 10, 1, Scale(kSteelDark, 0.9));  // the grille
  } else if (p == "machine") {
    Machine(im, x, y, n);
  } else if (p == "reactor") {
    Bulkhead(im, x, y, n);
    // Three concentric discs: dark blue rim, bright core and a white centre.
    im.Disc(x + 16, y + 16, 11, {30, 60, 90});
    im.Disc(x + 16, y + 16, 7, {90, 200, 255});
    im.Disc(x + 16, y + 16, 3, kWhite);
  } else if (p == "warning") {
    Plate(im, x, y, kFloor, n);
    for (int k = 0; k < 12; ++k) {
      // Horizontal lines on every second row from 6 to 28, each k px either side of column 16.
      // Together they make a yellow triangle that widens downward.
      im.Line(x + 16 - k, y + 6 + k * 2, x + 16 + k, y + 6 + k * 2, kHazardYellow);
    }
    // The bar and dot of an exclamation mark inside the triangle.
    im.Fill(x + 15, y + 12, 2, 8, kHazardBlack);
    im.Fill(x + 15, y + 24, 2, 2, kHazardBlack);
  } else if (p == "switch") {
    // A floor switch: a square blue pressure pad sunk in a steel frame with
    // bolts at its corners, lit from the top left; nothing like a mine.
    Plate(im, x, y, kFloor, n);
    im.Fill(x + 5, y + 5, 22, 22, kSteelDark);
    im.Frame(x + 5, y + 5, 22, 22, kSteelLight);
    for (int j = 0; j < 14; ++j)
      for (int i = 0; i < 14; ++i) {
        // lit is 1 at the pad's top-left pixel and 0 at (13,13), so the pad shades from light blue
        // to dark blue.
        const double lit = 1.0 - (i + j) / 26.0;
        im.Set(x + 9 + i, y + 9 + j, Mix({30, 70, 170}, {120, 190, 255}, lit));
      }
    im.Frame(x + 9, y + 9, 14, 14, {20, 40, 110});
    // Bolts in the frame's corners at 6 and 24.
    for (const int bx : {6, 24})
      for (const int by : {6, 24}) im.Fill(x + bx, y + by, 2, 2, kSteelLight);
  } else {
    im.Fill(x, y, kTileSize, kTileSize, {255, 0, 128});  // unreachable: names are checked first
  }
}

// The names PaintTile matches exactly. "wall_" and "decor_" names are checked by pattern instead.
constexpr std::string_view kTilePainters[] = {
    "void", "doormark", "aimark", "blocker", "editmark", "plate", "plate2", "rivets",
    "railbottom", "railtop", "railright", "railleft", "cornerbr", "cornertr", "cornertl", "cornerbl",
    "bulkhead", "pipes", "window", "grating", "grating2", "hazard", "lift", "termdown", "termup",
    "postleft", "postright", "posttop", "postbottom", "trackh", "trackv", "acid", "blood", "resin",
    "crate", "vent", "light", "machine", "reactor", "warning", "switch", "shade", "shaderivets", "shadelb",
    "shadert"};

}  // namespace

bool IsKnownTilePainter(std::string_view name) {
  // Lets callers reject a name that PaintTile would otherwise fill with the magenta fallback.
  return std::find(std::begin(kTilePainters), std::end(kTilePainters), name) != std::end(kTilePainters) ||
         IsWallPieceName(name) || IsDecorationName(name);
}

Image PaintTileSet(const std::vector<std::string>& painters) {
  constexpr int kColumns = 32;  // 1536 tiles stay inside 1024 x 1536 pixels
  // Rows round up. For example, 33 painters give 2 rows and a sheet 64 px tall; an empty list
  // still gets one row.
  const int rows = static_cast<int>((painters.size() + kColumns - 1) / kColumns);
  // The tile slots in the last row that no painter fills stay the colour given here.
  Image im(kColumns * kTileSize, std::max(rows, 1) * kTileSize, {0, 0, 0});
  for (size_t t = 0; t < painters.size(); ++t) {
    // Tile t sits in column t % 32, row t / 32. For example, t = 40 lands at pixel (256,32).
    const int x = static_cast<int>(t % kColumns) * kTileSize, y = static_cast<int>(t / kColumns) * kTileSize;
    // Each slot has its own seed, so two tiles with the same name differ in grain. A tile's
    // picture depends on its place in the list.
    PaintTile(im, x, y, painters[t], 1000 + static_cast<uint32_t>(t));
  }
  return im;
}

// ---- the marine

namespace {

// Marine colours. Life pickups reuse the helmet and visor colours.
constexpr Rgb kArmour{78, 104, 74};
constexpr Rgb kArmourDark{54, 72, 52};
constexpr Rgb kPad{104, 130, 96};
constexpr Rgb kBoot{40, 38, 36};
constexpr Rgb kGun{52, 54, 60};
constexpr Rgb kHelmet{92, 124, 88};
constexpr Rgb kVisor{120, 210, 240};

ShapeList MarineShapes(int walk) {
  // A four-frame stride. The boots move 6.4 px in opposite directions, so in frame 1 the left boot
  // is at y = -5.4, ahead of the body toward the front (-y).
  static constexpr double kStride[4] = {0, 4, 0, -4};
  // walk % 4 keeps the index inside kStride for any non-negative frame number.
  const double s = kStride[walk % 4];
  // Written back to front: boots first and the visor last, so the visor is drawn over the helmet.
  return {
      Ellipse(-4, 1 - 1.6 * s, 2.8, 4.2, kBoot),
      Ellipse(4, 1 + 1.6 * s, 2.8, 4.2, kBoot),
      Ellipse(0, 6, 6, 3.5, kArmourDark),
      Ellipse(0, 1, 9, 6, kArmour),
      Ellipse(-8, 0, 3.5, 4, kPad),
      Ellipse(8, 0, 3.5, 4, kPad),
      Capsule(-7, 0, 3.5, -7, 2.2, kArmourDark),
      Capsule(8, 0, 6, -6, 2.2, kArmourDark),
      Capsule(5.5, -2, 5.5, -13, 1.6, kGun),
      Ellipse(0, -1, 4.8, 5, kHelmet),
      Ellipse(0, -4, 3.2, 1.6, kVisor, 0.1),
  };
}

ShapeList MarineDying(int k) {
  // The blood pool comes first in the list, so it lies under everything. It grows from 4 x 3 at k
  // = 0 to 13.6 x 10.8 at k = 3.
  ShapeList shapes{Ellipse(0, 3, 4 + 3.2 * k, 3 + 2.6 * k, kBlood, 0.2)};
  // Frames 0-2 sink and spread the body. From k = 3 on, only a collapsed heap and the helmet
  // remain.
  if (k < 3) {
    shapes.push_back(Ellipse(0, 2 + k, 9 - k, 6 - k, kArmour));
    shapes.push_back(Ellipse(-8 + k, 1 + k, 3.5, 4 - k * 0.5, kPad));
    shapes.push_back(Ellipse(8 - k, 1 + k, 3.5, 4 - k * 0.5, kPad));
    shapes.push_back(Ellipse(0, -1 + 2 * k, 4.8, 5 - k, kHelmet));
  } else {
    shapes.push_back(Ellipse(-3, 4, 5, 3, kArmourDark));
    shapes.push_back(Ellipse(3, 0, 3, 2.5, kHelmet));
  }
  // The dropped gun slides further out with each frame.
  shapes.push_back(Capsule(9 + k, -6 + k, 9 + 2 * k, 4 + k, 1.5, kGun));
  return shapes;
}

}  // namespace

// Column d is facing d at d x 45 degrees. Rows 0-3 hold the walk and rows 4-7 the dying frames, so
// the sheet is 256 x 256, and even the dying frames are turned per facing.
Image PaintMarine() {
  Image im(kFacings * 32, 8 * 32);
  for (int d = 0; d < kFacings; ++d) {
    for (int w = 0; w < 4; ++w) RenderShapes(im, d * 32, w * 32, 32, d * 45.0, MarineShapes(w));
    for (int k = 0; k < 4; ++k) RenderShapes(im, d * 32, (4 + k) * 32, 32, d * 45.0, MarineDying(k));
  }
  return im;
}

// ---- aliens and the boss

namespace {

ShapeList CreatureShapes(const CreatureLook& l, int walk, bool firing) {
  // Every length scales with the frame size: f is 2 for a 64 px creature.
  const double f = l.size / 32.0;
  ShapeList shapes;
  if (l.tail) {
    // The tail goes first so it lies under the body, and it sways ±2.5f over the walk cycle.
    const double sway = std::sin(walk * kPi / 2) * 2.5 * f;
    shapes.push_back(Capsule(0, l.bodyRy * 0.6, sway, l.bodyRy + 9 * f, 1.6 * f, Scale(l.shell, 0.8)));
  }
  for (int p = 0; p < l.legPairs; ++p) {
    // Leg pairs are spread evenly between -0.6 and +0.6 of bodyRy. With bodyRy 10 and three pairs,
    // they sit at y = -6, 0 and 6; a single pair sits at 0.
    const double ly = l.legPairs == 1 ? 0 : -l.bodyRy * 0.6 + 1.2 * l.bodyRy * p / (l.legPairs - 1);
    for (int side : {-1, 1}) {
      // Sides are half a cycle apart and so are neighbouring pairs, so diagonal legs swing
      // together.
      const double swing = std::sin(walk * kPi / 2 + p * kPi + (side > 0 ? kPi : 0)) * 3.0 * f;
      // Each leg is two capsules: from the body to a knee at 0.55 of legLength, then from the knee
      // to the foot.
      const double kx = side * (l.bodyRx + l.legLength * 0.55), ky = ly - 2 * f + swing;
      const double fx = side * (l.bodyRx + l.legLength), fy = ly + 2.5 * f + swing * 1.3;
      shapes.push_back(Capsule(side * l.bodyRx * 0.7, ly, kx, ky, 1.3 * f, l.leg));
      shapes.push_back(Capsule(kx, ky, fx, fy, 1.0 * f, Scale(l.leg, 0.8)));
    }
  }
  shapes.push_back(Ellipse(0, 2 * f, l.bodyRx, l.bodyRy, l.shell));
  shapes.push_back(Ellipse(0, 3 * f, l.bodyRx * 0.45, l.bodyRy * 0.7, l.belly, 0.25));
  // The head centre sits in front of the body. With f = 1, bodyRy = 8 and headR = 4, hy is 2 - 8 -
  // 1.4 = -7.4.
  const double hy = 2 * f - l.bodyRy - l.headR * 0.35;
  for (int side : {-1, 1}) {
    // The mandible tips spread 2.5f further apart in the firing frame.
    const double open = firing ? 2.5 * f : 0.0;
    shapes.push_back(Capsule(side * l.headR * 0.5, hy - l.headR * 0.5, side * (l.headR * 0.25 + open),
                             hy - l.headR * 1.6, 0.9 * f, Scale(l.leg, 1.2)));
  }
  shapes.push_back(Ellipse(0, hy, l.headR, l.headR * 1.1, Scale(l.shell, 0.85)));
  // Only the firing frame has the glowing mouth, drawn over the head.
  if (firing) shapes.push_back(Ellipse(0, hy - l.headR * 0.8, l.headR * 0.55, l.headR * 0.45, l.eye, 0.0));
  for (int side : {-1, 1}) {
    // The eyes go last so they are always on top.
    shapes.push_back(Ellipse(side * l.headR * 0.45, hy - l.headR * 0.35, 1.3 * f, 1.1 * f, l.eye, 0.0));
  }
  return shapes;
}

ShapeList CreatureDying(const CreatureLook& l, int k) {
  const double f = l.size / 32.0;
  // The pool takes a darkened eye colour and grows with k. Body and head drift apart by 2.5f per
  // frame, and from k = 3 they shrink to scraps.
  ShapeList shapes{Ellipse(0, 2 * f, (5 + 3.5 * k) * f, (4 + 3 * k) * f, Scale(l.eye, 0.55), 0.2)};
  const double spread = k * 2.5 * f;
  if (k < 3) {
    shapes.push_back(Ellipse(-spread, 2 * f, l.bodyRx * (1 - 0.2 * k), l.bodyRy * (1 - 0.2 * k), l.shell));
    shapes.push_back(Ellipse(spread, -l.bodyRy * 0.8, l.headR * (1 - 0.15 * k), l.headR, Scale(l.shell, 0.8)));
  } else {
    shapes.push_back(Ellipse(-spread, 3 * f, l.bodyRx * 0.5, l.bodyRy * 0.4, Scale(l.shell, 0.7)));
    shapes.push_back(Ellipse(spread, -2 * f, l.headR * 0.6, l.headR * 0.5, Scale(l.shell, 0.6)));
  }
  return shapes;
}

}  // namespace

Image PaintCreature(const CreatureLook& look) {
  const int s = look.size;
  // Nine rows per facing. For example, s = 48 gives a sheet of 384 x 432.
  Image im(kFacings * s, 9 * s);
  for (int d = 0; d < kFacings; ++d) {
    for (int w = 0; w < 4; ++w) RenderShapes(im, d * s, w * s, s, d * 45.0, CreatureShapes(look, w, false));
    // The fire row reuses walk pose 0, with the mandibles open and the mouth lit.
    RenderShapes(im, d * s, 4 * s, s, d * 45.0, CreatureShapes(look, 0, true));
    for (int k = 0; k < 4; ++k) RenderShapes(im, d * s, (5 + k) * s, s, d * 45.0, CreatureDying(look, k));
  }
  return im;
}

// ---- eggs and domes

Image PaintEgg(bool dome) {
  // Domes are drawn at 64 px, which doubles every length through f = 2.
  const int s = dome ? 64 : 32;
  const double f = s / 32.0;
  const Rgb skin = dome ? Rgb{96, 70, 96} : Rgb{120, 112, 70};
  const Rgb vein = dome ? Rgb{190, 90, 170} : Rgb{170, 200, 60};
  Image im(9 * s, s);
  for (int k = 0; k < 9; ++k) {
    ShapeList shapes;
    if (k < 4) {  // idle: a slow pulse
      // The idle pulse over the four frames is 0, +0.8f, about 0 and -0.8f.
      const double pulse = std::sin(k * kPi / 2) * 0.8 * f;
      shapes.push_back(Ellipse(0, 1 * f, 11 * f + pulse, 12 * f + pulse, skin));
      for (int v = 0; v < 4; ++v) {
        const double a = v * kPi / 2 + kPi / 4;
        // Four flat veins at 45, 135, 225 and 315 degrees. They lean further toward the vein
        // colour with each idle frame.
        shapes.push_back(Capsule(0, 0, std::cos(a) * 9 * f, std::sin(a) * 9 * f, 0.8 * f, Mix(skin, vein, 0.4 + 0.15 * k), 0.0));
      }
      shapes.push_back(Ellipse(0, 0, 3 * f, 3 * f, Scale(skin, 0.7)));
      if (dome) {
        for (int h = 0; h < 3; ++h) {
          const double a = h * 2 * kPi / 3;
          // Domes add three spots 120 degrees apart, brightening with each idle frame.
          shapes.push_back(Ellipse(std::cos(a) * 6 * f, std::sin(a) * 6 * f, 2 * f, 2 * f, Scale(vein, 0.5 + 0.1 * k), 0.0));
        }
      }
    } else if (k == 4) {  // spawning: open, glowing
      shapes.push_back(Ellipse(0, 1 * f, 12 * f, 13 * f, skin));
      shapes.push_back(Ellipse(0, 0, 7 * f, 7 * f, vein, 0.6));
      shapes.push_back(Ellipse(0, 0, 3.5 * f, 3.5 * f, kWhite, 0.3));
    } else {  // burst
      const int b = k - 5;
      // Burst frames: the pool grows by 3f each frame while four skin fragments fly outward and
      // turn 0.3 rad per frame.
      shapes.push_back(Ellipse(0, 1 * f, (6 + 3 * b) * f, (5 + 3 * b) * f, Scale(vein, 0.6), 0.2));
      for (int p = 0; p < 4; ++p) {
        const double a = p * kPi / 2 + b * 0.3;
        const double r = (5 + 2.5 * b) * f;
        shapes.push_back(Ellipse(std::cos(a) * r, std::sin(a) * r, (4 - 0.6 * b) * f, (3 - 0.5 * b) * f, skin));
      }
    }
    // Eggs are never turned: angle 0 for every frame.
    RenderShapes(im, k * s, 0, s, 0.0, shapes);
  }
  return im;
}

// ---- explosions

Image PaintExplosion(int size, int frames, uint32_t seed) {
  Image im(frames * size, size);
  for (int k = 0; k < frames; ++k) {
    // Each frame has its own seed, so every frame can be reproduced without painting the ones
    // before it.
    Noise n(seed + 17 * static_cast<uint32_t>(k));
    // t runs from 0 to 1 across the frames; a single frame uses t = 0.
    const double t = frames > 1 ? double(k) / (frames - 1) : 0.0;
    const double cx = size / 2.0, cy = size / 2.0;
    // The blobs' reach grows from 0.18 to 0.46 of the size, while their radii shrink by up to 35%.
    const double reach = size * (0.18 + 0.28 * t);
    const int blobs = 14;
    for (int b = 0; b < blobs; ++b) {
      const double a = n.Unit() * 2 * kPi, d = n.Unit() * reach;
      const double r = size * (0.08 + 0.12 * n.Unit()) * (1.0 - 0.35 * t);
      Rgb c;
      // Colour follows three stages: white to yellow, orange to red, then dark red to grey smoke.
      // For example, with 8 frames, k = 2 gives t = 0.286, in the second stage at weight 0.1.
      if (t < 0.25) c = Mix(kWhite, {255, 220, 90}, t * 4);
      else if (t < 0.6) c = Mix({255, 200, 60}, {220, 80, 20}, (t - 0.25) / 0.35);
      else c = Mix({160, 60, 20}, {50, 46, 44}, (t - 0.6) / 0.4);
      // The extra noise value is drawn only when t > 0.75, because && stops at the first false
      // operand.
      if (t > 0.75 && n.Unit() < 0.4) continue;  // the smoke thins out
      im.Disc(k * size + cx + std::cos(a) * d, cy + std::sin(a) * d, r, c);
    }
    // A hot core is drawn over the blobs during the first half of the frames, shrinking as t
    // grows.
    if (t < 0.5) im.Disc(k * size + cx, cy, size * 0.12 * (1 - t), Mix(kWhite, {255, 240, 160}, t * 2));
  }
  return im;
}

// ---- shots

namespace {

ShapeList ShotShapes(ShotLook look, int k) {
  // k animates only some looks: flame growth (r = 3 + 1.1k), the plasma pulse, the rocket flame
  // flicker and the worm's wiggle. Bullet, MgBullet and Laser ignore it.
  switch (look) {
    case ShotLook::Bullet:
      return {Capsule(0, 0, 0, 2.5, 1.6, {200, 120, 40}), Capsule(0, -2.5, 0, 1, 1.1, {255, 240, 150}, 0.0)};
    case ShotLook::MgBullet:
      return {Capsule(0, -2, 0, 2, 1.0, {255, 220, 110}, 0.0)};
    case ShotLook::Flame: {
      const double r = 3.0 + k * 1.1;
      return {Ellipse(0, 1, r + 1, r + 1.5, {200, 60, 20}, 0.2), Ellipse(0, 0, r * 0.7, r, {255, 170, 40}, 0.1),
              Ellipse(0, -1, r * 0.3, r * 0.45, {255, 250, 200}, 0.0)};
    }
    case ShotLook::Laser:
      return {Capsule(0, -7, 0, 7, 1.8, {255, 40, 60}, 0.0), Capsule(0, -6, 0, 6, 0.7, {255, 230, 230}, 0.0)};
    case ShotLook::Plasma: {
      const double r = 4.5 + (k % 2) * 0.8;
      return {Ellipse(0, 0, r, r, {40, 170, 255}, 0.3), Ellipse(0, 0, r * 0.45, r * 0.45, {230, 250, 255}, 0.0)};
    }
    case ShotLook::Rocket:
      return {Ellipse(0, 5.5, 1.8, 2.5 + (k % 2), {255, 170, 40}, 0.0), Capsule(0, -5, 0, 3, 2.0, {170, 176, 180}),
              Ellipse(0, -5, 1.6, 1.8, {220, 40, 30}), Capsule(-2.5, 3, 2.5, 3, 0.8, {90, 94, 100})};
    case ShotLook::Worm: {
      const double w = (k % 2) ? 1.2 : -1.2;
      return {Ellipse(w, 4, 2.5, 2.5, {80, 160, 40}), Ellipse(-w, 0.5, 3, 3, {110, 200, 50}),
              Ellipse(w * 0.5, -3.5, 3.2, 3.2, {150, 240, 70}), Ellipse(w * 0.5, -4.5, 1.2, 1.2, {255, 255, 180}, 0.0)};
    }
  }
  // Reached only for a value outside ShotLook's enumerators, which leaves the frame empty.
  return {};
}

}  // namespace

Image PaintShot(ShotLook look, int size, int frames) {
  Image im(kFacings * size, frames * size);
  for (int d = 0; d < kFacings; ++d)
    for (int k = 0; k < frames; ++k) RenderShapes(im, d * size, k * size, size, d * 45.0, ShotShapes(look, k), {60, 30, 10});
  return im;
}

Image PaintGunFire() {
  constexpr int kSize = 16;
  // One cell more than the facings. The ninth cell is never drawn on.
  Image im((kFacings + 1) * kSize, kSize);
  for (int d = 0; d < kFacings; ++d) {
    RenderShapes(im, d * kSize, 0, kSize, d * 45.0,
                 {Ellipse(0, 1, 4.5, 3.5, {255, 140, 30}, 0.1), Ellipse(0, -1.5, 2.2, 6, {255, 230, 120}, 0.0),
                  Ellipse(0, 0, 1.6, 2.5, kWhite, 0.0)},
                 {200, 90, 20});
  }
  return im;  // the last frame stays blank: the flash is out
}

// ---- doors

Image PaintDoor(bool horizontal, bool keyDoor) {
  const int w = 64, h = 32;
  Image strip(5 * w, h);
  const Rgb panel = keyDoor ? Rgb{120, 84, 60} : Rgb{84, 100, 124};
  for (int k = 0; k < 5; ++k) {
    // Both panels shrink by 7 px per frame, so at k = 4 each is 4 px wide.
    const int shift = k * 7;  // each panel slides this far into the wall
    Noise n(77 + static_cast<uint32_t>(k));
    for (int half = 0; half < 2; ++half) {
      const int width = 32 - shift;
      if (width <= 0) continue;
      // The left panel stays at the frame's left edge, and the right panel starts at 32 + shift,
      // so both retreat outward.
      const int x0 = half == 0 ? k * w : k * w + 32 + shift;
      for (int j = 2; j < h - 2; ++j)
        for (int i = 0; i < width; ++i) {
          const double grain = (n.Unit() - 0.5) * 0.06;
          // Rows 2 to 29 are painted, with their first and last rows darkened by 30%. Rows 0, 1,
          // 30 and 31 keep the image's starting pixels.
          strip.Set(x0 + i, j, Scale(panel, 1.0 + grain - (j == 2 || j == h - 3 ? 0.3 : 0.0)));
        }
      // Ribs, and hazard stripes on key doors.
      for (int r = 0; r < width; r += 6) strip.Fill(x0 + r, 4, 1, h - 8, Scale(panel, 0.7));
      if (keyDoor) {
        for (int i = 0; i < width; ++i)
          for (int j = 13; j < 19; ++j) strip.Set(x0 + i, j, ((i + j + half * 3) / 4) % 2 ? kHazardBlack : kHazardYellow);
      }
      // The leading edge where the panels meet.
      const int edge = half == 0 ? x0 + width - 1 : x0;
      strip.Fill(edge, 2, 1, h - 4, Scale(panel, 1.5));
    }
    // Only the closed frame of a key door shows the lock lamp, centred across the seam at 28-35.
    if (keyDoor && k == 0) {
      strip.Fill(k * w + 28, 6, 8, 5, {30, 30, 30});
      strip.Fill(k * w + 29, 7, 6, 3, {255, 50, 40});
    }
  }
  if (horizontal) return strip;
  // Each 64 x 32 frame is transposed into 32 x 64. For example, pixel (40,5) of frame 1 lands at
  // (37,40).
  Image turned(5 * h, w);  // vertical doors: each frame transposed
  for (int k = 0; k < 5; ++k)
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) turned.Set(k * h + j, i, strip.Get(k * w + i, j));
  return turned;
}

// ---- pickups

namespace {

void DrawPickupIcon(Image& im, int x, PickupLook look) {
  // card draws a 12 x 8 card with a darker border and a gold chip; the offsets let two cards
  // overlap.
  auto card = [&](Rgb c, int dx, int dy) {
    im.Fill(x + 2 + dx, 4 + dy, 12, 8, c);
    im.Frame(x + 2 + dx, 4 + dy, 12, 8, Scale(c, 0.5));
    im.Fill(x + 4 + dx, 6 + dy, 3, 3, {240, 220, 120});
  };
  auto coin = [&](Rgb c) {
    // coin draws a dark ring, the face and a slot down its middle.
    im.Disc(x + 8, 8, 6.5, Scale(c, 0.55));
    im.Disc(x + 8, 8, 5.5, c);
    im.Fill(x + 7, 4, 2, 8, Scale(c, 0.6));
  };
  switch (look) {
    case PickupLook::Key: card({230, 190, 40}, 0, 0); break;
    case PickupLook::Keys10:
      card({200, 150, 30}, -1, -2);
      card({230, 190, 40}, 1, 2);
      // A white tag on the front card marks the bundle.
      im.Fill(x + 10, 11, 4, 3, {255, 255, 255});
      break;
    case PickupLook::AmmoClip:
      im.Fill(x + 5, 2, 6, 12, {60, 64, 70});
      im.Frame(x + 5, 2, 6, 12, {20, 20, 24});
      for (int k = 0; k < 3; ++k) im.Fill(x + 6, 3 + 3 * k, 4, 2, {210, 170, 60});
      break;
    case PickupLook::Credits100: coin({190, 120, 70}); break;
    case PickupLook::Credits1000: coin({200, 205, 215}); break;
    case PickupLook::Credits10000: coin({250, 205, 60}); break;
    case PickupLook::Life:
      im.Disc(x + 8, 8, 6.5, {40, 60, 40});
      im.Disc(x + 8, 8, 5.5, kHelmet);
      im.Fill(x + 5, 5, 6, 2, kVisor);
      // A white plus sign beside the helmet.
      im.Fill(x + 11, 9, 4, 2, {255, 255, 255});
      im.Fill(x + 12, 8, 2, 4, {255, 255, 255});
      break;
    case PickupLook::FirstAid:
      im.Fill(x + 2, 3, 12, 10, {235, 235, 230});
      im.Frame(x + 2, 3, 12, 10, {120, 120, 120});
      // A red cross on the white box.
      im.Fill(x + 7, 4, 2, 8, {220, 30, 30});
      im.Fill(x + 4, 7, 8, 2, {220, 30, 30});
      break;
    case PickupLook::Scanner:
      im.Fill(x + 3, 2, 10, 12, {50, 56, 60});
      im.Fill(x + 4, 3, 8, 6, {10, 50, 20});
      im.Disc(x + 8, 6, 2, kScreenGreen);
      im.Fill(x + 5, 11, 2, 2, {220, 60, 40});
      im.Fill(x + 9, 11, 2, 2, {220, 200, 40});
      break;
    case PickupLook::BluePass: card({50, 110, 230}, 0, 0); break;
  }
}

}  // namespace

Image PaintPickup(PickupLook look) {
  Image im(4 * 16, 16);
  for (int k = 0; k < 4; ++k) {
    DrawPickupIcon(im, k * 16, look);
    // A glint runs across the item; the last frame is plain.
    if (k < 3) {
      for (int i = 0; i < 16; ++i) {
        // The glint is a slanted line from the bottom row up, moving 1 px right every 4 rows. Its
        // start moves 4 px per frame; for k = 1 it runs from x = 23 at the bottom to x = 26 at the
        // top.
        const int gx = k * 16 + 3 + k * 4 + i / 4, gy = 15 - i;
        // Transparent pixels are skipped, so the glint shows only on the item.
        if (!(im.Get(gx, gy) == kTransparent)) im.Blend(gx, gy, kWhite, 0.6);
      }
    }
  }
  return im;
}

Image PaintHostage() {
  Image im(4 * 32, 32);
  for (int k = 0; k < 4; ++k) {
    // The arms wave by 0, +3, about 0 and -3 px over the four frames.
    const double wave = std::sin(k * kPi / 2) * 3;
    ShapeList shapes{Ellipse(0, 2, 11, 13, kResin, 0.5),
                     Capsule(-7, -2, -8 - wave, -10, 1.6, Scale(kResin, 1.3)),
                     Capsule(8, -3, 12, -9 + wave, 1.8, {200, 160, 130}),
                     Ellipse(0, 4, 6, 7, {60, 90, 140}),
                     Ellipse(0, -5, 4.2, 4.5, {210, 170, 140}),
                     Ellipse(-1.5, -6, 0.8, 0.8, {30, 30, 30}, 0.0),
                     Ellipse(1.5, -6, 0.8, 0.8, {30, 30, 30}, 0.0),
                     Capsule(-9, 6, 9, 8, 2.0, Scale(kResin, 1.2))};
    // The cocoon is first in the list, under everything else, and the strand across the body is
    // last, on top.
    RenderShapes(im, k * 32, 0, 32, 0.0, shapes);
  }
  return im;
}

Image PaintBarrel() {
  Image im(2 * 32, 32);
  // Frame 0 is the intact barrel and frame 1, at x = 32, its scorched remains.
  RenderShapes(im, 0, 0, 32, 0.0,
               {Ellipse(0, 0, 12, 12, {170, 40, 30}, 0.5), Ellipse(0, 0, 9.5, 9.5, {200, 60, 40}, 0.2),
                Ellipse(0, 0, 5, 5, kHazardYellow, 0.1), Ellipse(0, 0, 2, 2, kHazardBlack, 0.0),
                Ellipse(5.5, -5.5, 1.8, 1.8, {90, 90, 90})});
  RenderShapes(im, 32, 0, 32, 0.0,
               {Ellipse(0, 0, 13, 12, {30, 26, 24}, 0.3), Ellipse(-3, 2, 3, 2, {255, 120, 30}, 0.0),
                Ellipse(4, -3, 2, 1.5, {255, 170, 60}, 0.0)});
  return im;
}

Image PaintMine() {
  // A low spiked disc with a blinking red eye: nothing like the round red barrel.
  Image im(3 * 32, 32);
  for (int k = 0; k < 2; ++k) {
    ShapeList shapes;
    for (int spike = 0; spike < 8; ++spike) {
      // Eight spikes offset by 22.5 degrees, so none lies on an axis.
      const double a = spike * kPi / 4.0 + kPi / 8.0;
      shapes.push_back(Capsule(0, 0, 12.5 * std::cos(a), 12.5 * std::sin(a), 1.4, {150, 155, 140}, 0.3));
    }
    shapes.push_back(Ellipse(0, 0, 8.5, 8.5, {70, 80, 62}, 0.55));
    shapes.push_back(Ellipse(0, 0, 5.5, 5.5, {44, 48, 40}, 0.2));
    // The eye is lit in frame 0 and dark in frame 1, so alternating them makes it blink.
    shapes.push_back(Ellipse(0, 0, 2.6, 2.6, k == 0 ? Rgb{255, 50, 30} : Rgb{110, 24, 18}, 0.0));
    RenderShapes(im, k * 32, 0, 32, 0.0, shapes);
  }
  // The third frame, at x = 64, is the scorch mark.
  RenderShapes(im, 64, 0, 32, 0.0,
               {Ellipse(0, 0, 11, 10, {34, 30, 26}, 0.3), Ellipse(2, -1, 2.5, 2, {255, 140, 40}, 0.0)});
  return im;
}

Image PaintTrigger(int size) {
  // Every pixel is opaque so contacts register; the game never draws it.
  Image im(size, size, {20, 60, 80});
  for (int j = 0; j < size; ++j)
    for (int i = 0; i < size; ++i)
      if (((i / 4) + (j / 4)) % 2) im.Set(i, j, {30, 90, 120});
  im.Frame(0, 0, size, size, {120, 220, 255});
  return im;
}

Image PaintTerminal() {
  Image im(4 * 32, 32);
  for (int k = 0; k < 4; ++k) {
    const int x = k * 32;
    im.Fill(x + 6, 3, 20, 10, {8, 40, 16});
    // Each frame has its own seed, so line lengths change from frame to frame but stay fixed
    // between runs.
    Noise n(300 + static_cast<uint32_t>(k));
    for (int r = 0; r < 4; ++r) {
      // Line lengths run from 4 to 15 px, so every line ends by x + 22, inside the screen.
      const int len = 4 + static_cast<int>(n.Unit() * 12);
      // Line r is white when r equals k, so the highlight steps down one line per frame.
      im.Fill(x + 8, 4 + 2 * r, len, 1, r == k ? kWhite : kScreenGreen);
    }
    if (k % 2) im.Fill(x + 22, 10, 2, 2, kScreenGreen);  // the cursor blinks
  }
  return im;
}

}  // namespace gen::world
