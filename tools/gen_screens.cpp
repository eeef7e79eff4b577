/*
 * Draws the terminal and briefing screen assets, writes each as a BMP, and for the animated ones
 * also writes an ".aff" text through EncodeAff that lists the tiles and the order frames play in.
 * BuildScreenContent runs the builders one after another, loading the font glyphs first because
 * the weapon sheet needs them for its labels, and stops at the first one that fails. The weapon
 * sheet reads the weapon source and gives each weapon the frame equal to its tileimage. Page texts
 * are checked and turned into CR LF pages by MakePageText before they are written.
 */
#include "tools/gen_screens.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/gen_fonts.h"
#include "tools/gen_pictures.h"
#include "tools/gen_weapons.h"
#include "tools/gen_world.h"

namespace gen {
namespace {

using world::Capsule;
using world::Ellipse;
using world::ShapeList;

// Each non-blank line must read "text OUTPUT file=SOURCE maxchars=N"; anything else stops the
// build.
constexpr char kTextList[] = "texts/texts.txt";
// Only lines starting with "weapon" are used here, for their name and tileimage.
constexpr char kWeaponSource[] = "weapons/weapons.txt";

// ---------------------------------------------------------------- cursor

// A block as tall as a letter of the terminal's green font, with the font's
// shadow; it fades out and back so the terminal redraws about every 110 ms.
constexpr int kCursorW = 7, kCursorH = 10;
// At 110 ms a frame, the ten frames below make one 1100 ms cycle.
constexpr int kCursorFrameMs = 110;
// Brightness of each tile: tile t is drawn at kCursorLevels[t] of full colour, so there are four
// tiles.
constexpr double kCursorLevels[] = {1.0, 0.7, 0.4, 0.15};
// Tile 0 is held for four frames (440 ms), then the cursor dims through tiles 1, 2 and 3 and
// brightens back through 2 and 1.
constexpr int kCursorFrames[] = {0, 0, 0, 0, 1, 2, 3, 3, 2, 1};

// The sheet puts the four 7 x 10 tiles side by side, 28 x 10 in all.
bool MenuCursor(BuildContext& ctx) {
  const int tiles = static_cast<int>(std::size(kCursorLevels));
  Image image(kCursorW * tiles, kCursorH);
  std::vector<AffTile> rects;
  for (int t = 0; t < tiles; ++t) {
    const double level = kCursorLevels[t];
    const int left = t * kCursorW;
    // The shadow is the cell shifted one pixel right and down; the face drawn next covers columns
    // 0..5 and rows 0..8, so the shadow shows only in the right column and the bottom row.
    image.Fill(left + 1, 1, kCursorW - 1, kCursorH - 1, Scale(Rgb{0, 40, 8}, level));
    // The gradient runs over y / 8, so row 0 gets the light green and row 8, the last face row,
    // gets exactly the darker one.
    for (int y = 0; y < kCursorH - 1; ++y)
      image.Fill(left, y, kCursorW - 1, 1,
                 Scale(Mix(Rgb{170, 255, 150}, Rgb{40, 190, 60}, y / double(kCursorH - 2)), level));
    rects.push_back({left, 0, kCursorW, kCursorH});
  }
  const std::vector<int> frames(std::begin(kCursorFrames), std::end(kCursorFrames));
  // The && stops before the .aff is written if the BMP could not be written.
  return WriteBmp(ctx, "menucursor.bmp", image) &&
         WriteOutput(ctx, "menucursor.aff", EncodeAff("menucursor.bmp", rects, frames, kCursorFrameMs));
}

// ---------------------------------------------------------------- radar dots

// The radar's 2 x 2 dots, tiles 0 wall, 1 lift, 2 closed door, 3 computer;
// the upper left pixel is lit.
bool MapBits(BuildContext& ctx) {
  // Each dot has a dark body and one light pixel.
  struct Dot { Rgb light, dark; };
  const Dot dots[] = {{{150, 168, 196}, {96, 112, 138}},
                      {{255, 214, 80}, {206, 150, 30}},
                      {{255, 96, 64}, {196, 44, 30}},
                      {{120, 255, 220}, {40, 196, 150}}};
  // Four dots, 2 pixels wide each, make an 8 x 2 sheet.
  Image image(2 * static_cast<int>(std::size(dots)), 2);
  std::vector<AffTile> rects;
  std::vector<int> frames;
  for (int i = 0; i < static_cast<int>(std::size(dots)); ++i) {
    // The whole 2 x 2 dot is filled dark first, and then its upper-left pixel is overwritten with
    // the light colour.
    image.Fill(2 * i, 0, 2, 2, dots[i].dark);
    image.Set(2 * i, 0, dots[i].light);
    rects.push_back({2 * i, 0, 2, 2});
    // Frame i shows tile i, so the frame number the game picks is the dot kind.
    frames.push_back(i);
  }
  return WriteBmp(ctx, "mapbits.bmp", image) &&
         WriteOutput(ctx, "mapbits.aff", EncodeAff("mapbits.bmp", rects, frames, 1000));
}

// ---------------------------------------------------------------- weapon pictures

// One display panel per tileimage; the terminal draws it at (84, 135), below
// its cost line and above its items, so it may be 232 x 112.
constexpr int kPanelW = 232, kPanelH = 112;
// The shapes are rendered into a 220 x 220 layer, which DrawGun centres on the panel and clips to
// it.
constexpr int kGunCell = 220;  // the square the weapon's shapes are drawn in

constexpr Rgb kMetal{92, 98, 110}, kMetalDark{58, 62, 72}, kBlack{26, 26, 30}, kGrip{48, 42, 38};

// Side views, muzzle to the right, centred on the panel; back to front.
ShapeList GunShapes(std::string_view name) {
  // The name is lowered so that any mix of cases matches the drawings below.
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "pistol") {
    ShapeList s = {Capsule(-22, 4, -34, 40, 10, kGrip), Capsule(-40, 2, 28, 2, 7, kMetalDark),
                   Capsule(-10, 8, -6, 18, 2, kBlack),   Capsule(-46, -10, 50, -10, 10, kMetal)};
    // Five thin ridges at x -40, -36, -32, -28 and -24.
    for (int i = 0; i < 5; ++i) s.push_back(Capsule(-40 + 4 * i, -17, -40 + 4 * i, -4, 0.8, kMetalDark));
    s.push_back(Ellipse(56, -10, 4, 6, kBlack));
    s.push_back(Capsule(42, -21, 46, -21, 2, kBlack));
    s.push_back(Capsule(-42, -21, -36, -21, 2, kBlack));
    s.push_back(Ellipse(-18, -10, 2.2, 2.2, Rgb{90, 255, 140}, 0.1));
    return s;
  }
  if (lower == "flamer") {
    return {Capsule(-10, 4, -16, 34, 7, kGrip),
            Capsule(-88, 22, -36, 22, 13, Rgb{176, 52, 32}),
            Capsule(-76, 22, -50, 22, 3, Rgb{232, 196, 60}, 0.1),
            Capsule(-36, 22, 20, 8, 3, kBlack),
            Capsule(-70, -6, 30, -6, 11, kMetal),
            Capsule(30, -6, 90, -8, 5, kMetalDark),
            Ellipse(92, -8, 4, 6, kBlack),
            Ellipse(101, -8, 6, 3.2, Rgb{255, 170, 60}, 0.1),
            Ellipse(99, -8, 2.6, 1.6, Rgb{190, 226, 255}, 0.05)};
  }
  if (lower == "laserrifle") {
    return {Capsule(-98, -2, -66, -6, 8, Rgb{170, 176, 184}),
            Capsule(-30, 4, -36, 32, 7, kGrip),
            Capsule(-10, 6, -4, 26, 7, Rgb{60, 120, 150}),
            Capsule(46, -6, 90, -6, 5, kMetalDark),
            Capsule(-66, -6, 46, -6, 11, Rgb{186, 192, 200}),
            Capsule(-60, -9, 40, -9, 1.8, Rgb{80, 230, 255}, 0.05),
            Capsule(-30, -24, 10, -24, 5, kBlack),
            Ellipse(12, -24, 2, 4, Rgb{80, 230, 255}, 0.1),
            Ellipse(92, -6, 3, 6, Rgb{140, 244, 255}, 0.1)};
  }
  if (lower == "plasmarifle") {
    ShapeList s = {Capsule(-98, 0, -60, -6, 9, Rgb{70, 64, 84}), Capsule(-30, 6, -36, 34, 7, kGrip),
                   Capsule(20, -6, 92, -6, 5, kMetalDark), Capsule(-62, -6, 22, -6, 13, Rgb{96, 88, 114})};
    // Five bands across the barrel at x 32, 43, 54, 65 and 76.
    for (int i = 0; i < 5; ++i) s.push_back(Capsule(32 + 11 * i, -15, 32 + 11 * i, 3, 2.6, Rgb{190, 120, 56}));
    s.push_back(Ellipse(-6, -6, 22, 15, Rgb{150, 80, 220}, 0.45));
    s.push_back(Ellipse(-6, -6, 9, 6, Rgb{236, 200, 255}, 0.1));
    s.push_back(Ellipse(95, -6, 4, 7, Rgb{200, 150, 255}, 0.1));
    return s;
  }
  if (lower == "rocketlauncher") {
    return {Capsule(-10, 10, -16, 42, 7, kGrip),
            Capsule(30, 10, 26, 34, 6, kGrip),
            Ellipse(90, -4, 11, 9, Rgb{204, 62, 40}),
            Capsule(-96, -4, 80, -4, 15, Rgb{88, 100, 64}),
            Capsule(-64, -18, -64, 10, 1.6, Rgb{60, 70, 44}),
            Capsule(-30, -18, -30, 10, 1.6, Rgb{60, 70, 44}),
            Capsule(52, -18, 52, 10, 2.2, Rgb{232, 192, 44}, 0.1),
            Ellipse(-97, -4, 5, 17, kBlack),
            Ellipse(81, -4, 4, 16, kMetalDark),
            Capsule(-22, -25, 8, -25, 6, kMetalDark),
            Ellipse(10, -25, 2, 4, Rgb{255, 84, 60}, 0.1)};
  }
  if (lower == "machinegun") {
    ShapeList s = {Capsule(-96, 2, -62, -4, 9, kMetalDark), Capsule(-98, -8, -97, 12, 4, kBlack),
                   Capsule(-40, 6, -48, 34, 7, kGrip),       Capsule(-8, 8, -2, 44, 9, kMetalDark),
                   Capsule(30, -6, 98, -6, 3.5, kBlack),     Capsule(-64, -4, 30, -4, 12, kMetal),
                   Capsule(30, -6, 76, -6, 7, kMetalDark)};
    // Five holes along the barrel at x 38 to 70, 8 apart.
    for (int i = 0; i < 5; ++i) s.push_back(Ellipse(38 + 8 * i, -6, 2.2, 2.2, kBlack, 0.1));
    s.push_back(Capsule(-40, -21, 10, -21, 3, kMetalDark));
    s.push_back(Capsule(-36, -21, -36, -14, 2.5, kMetalDark));
    s.push_back(Capsule(6, -21, 6, -14, 2.5, kMetalDark));
    s.push_back(Capsule(-56, 1, 20, 1, 1.5, Rgb{222, 172, 44}, 0.1));
    return s;
  }
  // A weapon without its own drawing gets a plain rifle.
  return {Capsule(-96, 2, -60, -4, 9, kMetalDark), Capsule(-36, 6, -42, 32, 7, kGrip),
          Capsule(-6, 8, 0, 36, 7, kMetalDark),    Capsule(30, -6, 92, -6, 3.5, kBlack),
          Capsule(-62, -4, 32, -4, 11, kMetal)};
}

// Fills the panel row by row from the top with a vertical gradient, an 8-pixel grid and a soft
// central glow. It then dims every even row by 10% and adds ±3% grain. The noise is seeded, so a
// given seed gives the same grain on every build.
void DrawPanelBack(Image& image, int top, uint32_t seed) {
  world::Noise noise(seed);
  for (int y = 0; y < kPanelH; ++y)
    for (int x = 0; x < kPanelW; ++x) {
      Rgb c = Mix(Rgb{8, 26, 20}, Rgb{3, 12, 10}, y / double(kPanelH));
      if (x % 8 == 0 || y % 8 == 0) c = Mix(c, Rgb{30, 84, 62}, 0.30);
      const double dx = (x - kPanelW / 2.0) / (kPanelW / 2.0), dy = (y - kPanelH / 2.0) / (kPanelH / 2.0);
      // The glow weight is 0.35 * exp(-2r²), with r measured in half-panel units: 0.35 at the
      // centre and about 0.006 at a corner, where dx = dy = 1.
      c = Mix(c, Rgb{24, 96, 74}, 0.35 * std::exp(-(dx * dx + dy * dy) * 2.0));
      if (y % 2 == 0) c = Scale(c, 0.9);
      c = Scale(c, 0.97 + 0.06 * noise.Unit());
      image.Set(x, top + y, c);
    }
  const Rgb edge{46, 124, 92}, bracket{130, 255, 190};
  image.Frame(0, top, kPanelW, kPanelH, edge);
  constexpr int kArm = 10;
  // Each of the four corners gets an L-shaped bracket, 10 pixels along each edge.
  for (const int cx : {0, kPanelW - 1})
    for (const int cy : {top, top + kPanelH - 1}) {
      // sx and sy point inward from the corner, so the arms run along the panel's edges toward its
      // middle.
      const int sx = cx == 0 ? 1 : -1, sy = cy == top ? 1 : -1;
      for (int i = 0; i < kArm; ++i) {
        image.Set(cx + sx * i, cy, bracket);
        image.Set(cx, cy + sy * i, bracket);
      }
    }
}

// The weapon with a soft shadow below it, clipped to its panel.
void DrawGun(Image& image, int top, const ShapeList& shapes) {
  // The shadow is a single row at top + 98. u runs from -1 to 1 over x 20..212, giving a blend of
  // 0.45 at x 116 that falls to 0 at both ends.
  for (int x = 20; x < kPanelW - 20; ++x) {
    const double u = (x - kPanelW / 2.0) / 96.0;
    if (std::fabs(u) < 1.0) image.Blend(x, top + 98, Rgb{0, 0, 0}, 0.45 * (1 - u * u));
  }
  Image layer(kGunCell, kGunCell);
  world::RenderShapes(layer, 0, 0, kGunCell, 0.0, shapes);
  // ox = 116 - 110 = 6 and oy = 56 - 4 - 110 = -58, so the layer reaches past the panel at top and
  // bottom; the check below clips it.
  const int ox = kPanelW / 2 - kGunCell / 2, oy = kPanelH / 2 - 4 - kGunCell / 2;
  for (int y = 0; y < kGunCell; ++y)
    for (int x = 0; x < kGunCell; ++x) {
      const Rgb c = layer.Get(x, y);
      const int px = ox + x, py = oy + y;
      // Transparent pixels are skipped, and so is the outer one-pixel ring, which keeps the
      // panel's edge frame and brackets intact.
      if (c == kTransparent || px < 1 || py < 1 || px >= kPanelW - 1 || py >= kPanelH - 1) continue;
      image.Set(px, top + py, c);
    }
}

struct ShopWeapon {
  std::string name;
  int tileimage;
};

// Appends one entry per weapon line. A line without a tileimage reads as -1 and stops the build
// with a source error.
bool ReadShopWeapons(const BuildContext& ctx, std::vector<ShopWeapon>& weapons) {
  std::string text;
  if (!ReadSource(ctx, kWeaponSource, text)) return false;
  for (const SourceLine& line : SplitLines(text)) {
    const std::vector<std::string> words = SplitWords(line.text);
    if (words.empty() || words[0] != "weapon") continue;
    const KeyValues kv = ParseKeyValues(words, 1);
    const int tile = static_cast<int>(kv.Number("tileimage", -1));
    if (tile < 0 || tile >= kMaxTableEntries)
      return SourceError(kWeaponSource, line.number, "tileimage outside 0 .. table size - 1");
    weapons.push_back({kv.Get("name"), tile});
  }
  return true;
}

// Frame n of the sheet shows the weapon whose tileimage is n; a tileimage no
// weapon uses shows an empty panel.
bool AllWeapons(BuildContext& ctx, const GlyphSet& glyphs) {
  // Slots run from 0 to the highest tileimage. For tileimages 0, 2 and 5 the sheet is 6 panels
  // (232 x 672), and slots 1, 3 and 4 show NO DATA.
  std::vector<ShopWeapon> weapons;
  if (!ReadShopWeapons(ctx, weapons)) return false;
  // An empty list would give zero slots and a zero-height image, so it is refused here.
  if (weapons.empty()) return SourceError(kWeaponSource, 0, "no weapons for the shop pictures");
  int slots = 0;
  for (const ShopWeapon& w : weapons) slots = std::max(slots, w.tileimage + 1);
  Image image(kPanelW, kPanelH * slots);
  std::vector<AffTile> rects;
  std::vector<int> frames;
  for (int slot = 0; slot < slots; ++slot) {
    const int top = slot * kPanelH;
    // The seed 101 + slot differs per panel and stays the same from build to build.
    DrawPanelBack(image, top, 101 + static_cast<uint32_t>(slot));
    // When two weapons share a tileimage, the first one in the source is drawn.
    const auto it = std::find_if(weapons.begin(), weapons.end(), [&](const ShopWeapon& w) { return w.tileimage == slot; });
    if (it != weapons.end()) {
      DrawGun(image, top, GunShapes(it->name));
      std::string label = it->name;
      for (char& c : label) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      DrawLabel(image, glyphs, 8, top + kPanelH - 14, label, Rgb{130, 236, 170}, 1, Rgb{0, 30, 12});
      char code[16];
      // Slot 3 gives "HX-03", right-aligned 8 pixels from the panel's right edge.
      std::snprintf(code, sizeof code, "HX-%02d", slot);
      DrawLabel(image, glyphs, kPanelW - 8 - LabelWidth(glyphs, code), top + 5, code, Rgb{70, 170, 120}, 1,
                Rgb{0, 30, 12});
    } else {
      // NO DATA is centred horizontally and sits just above the panel's middle.
      const std::string_view none = "NO DATA";
      DrawLabel(image, glyphs, (kPanelW - LabelWidth(glyphs, none)) / 2, top + kPanelH / 2 - 4, none,
                Rgb{70, 170, 120}, 1, Rgb{0, 30, 12});
    }
    rects.push_back({0, top, kPanelW, kPanelH});
    frames.push_back(slot);
  }
  // The shop never advances this animation; it only picks the frame.
  return WriteBmp(ctx, "allweaps.bmp", image) &&
         WriteOutput(ctx, "allweaps.aff", EncodeAff("allweaps.bmp", rects, frames, 1000));
}

// ---------------------------------------------------------------- lift

constexpr int kLiftTile = 64;
// Four frames at 150 ms each make a 600 ms round of the lamps.
constexpr int kLiftFrames = 4;
constexpr int kLiftFrameMs = 150;

// Diagonal stripes: (i + j) / 4 changes parity every 4 steps along the diagonal, alternating
// yellow and dark bands.
void Hazard(Image& image, int x, int y, int w, int h) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) image.Set(i, j, ((i + j) / 4) % 2 ? Rgb{206, 164, 28} : Rgb{30, 28, 22});
}

// The lift platform seen from above with the marine standing on it; its
// corner lamps light one after the other.
bool DeckMan(BuildContext& ctx) {
  // The marine is copied from the column that faces down.
  const Image marine = world::PaintMarine();
  constexpr int kFacingDown = 4;  // column of "movedown"
  Image image(kLiftTile * kLiftFrames, kLiftTile);
  std::vector<AffTile> rects;
  std::vector<int> frames;
  for (int f = 0; f < kLiftFrames; ++f) {
    const int left = f * kLiftTile;
    // A 2-pixel inset leaves a 60 x 60 hazard square, with the grating drawn inside it from 6 to
    // 57.
    constexpr int kInset = 2, kSize = kLiftTile - 2 * kInset;
    Hazard(image, left + kInset, kInset, kSize, kSize);
    for (int y = 6; y < kLiftTile - 6; ++y)
      for (int x = 6; x < kLiftTile - 6; ++x) {
        Rgb c = Mix(Rgb{84, 90, 102}, Rgb{58, 62, 72}, (x + y) / double(2 * kLiftTile));
        // Two sets of diagonals every 4 pixels cross-hatch the plate. The +64 keeps x - y + 64 at
        // zero or above for x and y below 64, so % never gets a negative value.
        if ((x + y) % 4 == 0 || (x - y + 64) % 4 == 0) c = Scale(c, 0.72);  // grating
        image.Set(left + x, y, c);
      }
    image.Frame(left + kInset, kInset, kSize, kSize, Rgb{20, 20, 24});
    image.Frame(left + 6, 6, kLiftTile - 12, kLiftTile - 12, Rgb{36, 38, 44});
    // The lamps run clockwise from the top left, and frame f lights lamp f, so the light walks
    // around the platform once per cycle.
    const int lamps[4][2] = {{8, 8}, {kLiftTile - 9, 8}, {kLiftTile - 9, kLiftTile - 9}, {8, kLiftTile - 9}};
    for (int l = 0; l < 4; ++l) {
      const bool lit = l == f;
      image.Disc(left + lamps[l][0] + 0.5, lamps[l][1] + 0.5, 2.6, lit ? Rgb{255, 196, 70} : Rgb{92, 60, 22});
      if (lit) image.Set(left + lamps[l][0], lamps[l][1], Rgb{255, 246, 200});
    }
    for (int y = 0; y < world::kTileSize; ++y)
      for (int x = 0; x < world::kTileSize; ++x) {
        const Rgb c = marine.Get(kFacingDown * world::kTileSize + x, y);
        // Only the marine's opaque pixels are copied, drawn at (16, 16) in each tile.
        if (!(c == kTransparent)) image.Set(left + 16 + x, 16 + y, c);
      }
    rects.push_back({left, 0, kLiftTile, kLiftTile});
    frames.push_back(f);
  }
  return WriteBmp(ctx, "deckman.bmp", image) &&
         WriteOutput(ctx, "deckman.aff", EncodeAff("deckman.bmp", rects, frames, kLiftFrameMs));
}

// Dark deck plates with the open lift shaft on the left, where the briefing
// lets the lift ride down (x 28 .. 92); its hazard stripe ends at x 98, clear
// of the mission text typed from x 100 over the calm plates.
bool DeckLift(BuildContext& ctx) {
  // The shaft covers x 20..92. Its left stripe covers 14..19 and its right stripe covers 93..97.
  constexpr int kW = 400, kH = 300, kShaftLeft = 20, kShaftRight = 93, kStripe = 5, kPlate = 40;
  Image image(kW, kH);
  world::Noise noise(7);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // Plate seams: the first column and row of each 40-pixel plate are dark, and the second are
      // a highlight.
      const int px = x % kPlate, py = y % kPlate;
      // x / kPlate and y / kPlate are whole-plate indices, so each plate gets one brightness
      // between 0.89 and 0.99.
      Rgb c = Scale(Rgb{36, 40, 48}, 0.94 + 0.05 * std::sin((x / kPlate * 5 + y / kPlate * 3) * 1.7));
      if (px == 0 || py == 0) c = Rgb{22, 24, 30};
      else if (px == 1 || py == 1) c = Rgb{46, 50, 60};
      c = Scale(c, 0.98 + 0.04 * noise.Unit());
      image.Set(x, y, c);
    }
  Hazard(image, kShaftLeft - 6, 0, 6, kH);
  Hazard(image, kShaftRight, 0, kStripe, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = kShaftLeft; x < kShaftRight; ++x) {
      // Within 12 pixels of either shaft wall the shade fades from 0.55 up to full; for example, x
      // 20 gives 0.55 and x 32 gives 1.0.
      const double edge = std::min(x - kShaftLeft, kShaftRight - 1 - x) / 12.0;
      image.Set(x, y, Scale(Rgb{16, 18, 24}, 0.55 + 0.45 * std::min(1.0, edge)));
    }
  // Crossbeams 3 pixels tall every 60 pixels, starting at y 30.
  for (int y = 30; y < kH; y += 60) image.Fill(kShaftLeft, y, kShaftRight - kShaftLeft, 3, Rgb{28, 30, 36});
  // Rails 4 pixels wide at x 21..24 and 88..91, brightening by 0.15 per column.
  for (const int rail : {kShaftLeft + 1, kShaftRight - 5})
    for (int y = 0; y < kH; ++y)
      for (int i = 0; i < 4; ++i) image.Set(rail + i, y, Scale(Rgb{104, 110, 122}, 0.6 + 0.15 * i));
  // Amber lamps every 30 pixels at x 23 and 90, each with a 40% glow on the pixels above and
  // below.
  for (int y = 12; y < kH; y += 30)
    for (const int x : {kShaftLeft + 3, kShaftRight - 3}) {
      image.Set(x, y, Rgb{255, 190, 70});
      image.Blend(x, y - 1, Rgb{255, 190, 70}, 0.4);
      image.Blend(x, y + 1, Rgb{255, 190, 70}, 0.4);
    }
  // A single still picture, so no .aff is written.
  return WriteBmp(ctx, "decklift.bmp", image);
}

// ---------------------------------------------------------------- texts

bool BuildTexts(BuildContext& ctx) {
  std::string list;
  if (!ReadSource(ctx, kTextList, list)) return false;
  for (const SourceLine& line : SplitLines(list)) {
    const std::vector<std::string> words = SplitWords(line.text);
    if (words.empty()) continue;
    if (words[0] != "text" || words.size() < 3) return SourceError(kTextList, line.number, "expected: text OUTPUT file=SOURCE maxchars=N");
    // The key values start at word 2, since word 1 is the output name.
    const KeyValues kv = ParseKeyValues(words, 2);
    const std::string file = kv.Get("file");
    // A missing maxchars reads as 0 and is refused just below.
    const double max_chars = kv.Number("maxchars", 0);
    if (file.empty() || max_chars < 1) return SourceError(kTextList, line.number, "a text needs file= and maxchars=");
    std::string source, page, reason;
    if (!ReadSource(ctx, file, source)) return false;
    if (!MakePageText(source, static_cast<size_t>(max_chars), page, reason)) return SourceError(file, 0, reason);
    if (!WriteOutput(ctx, words[1], page)) return false;
  }
  return true;
}

}  // namespace

// Splits on '\n' and strips trailing CR and spaces from each line. A final "\n" adds no empty
// line, because the loop stops once the source is empty. For example, "Hi \r\n\r\n" gives the
// lines "Hi" and "", the trailing "" is dropped, and the result is "Hi\r\n", 4 characters.
bool MakePageText(std::string_view source, size_t max_chars, std::string& out, std::string& reason) {
  std::vector<std::string_view> lines;
  while (!source.empty()) {
    const size_t end = source.find('\n');
    std::string_view line = source.substr(0, end);
    // When there is no '\n', the whole rest is the line and the source becomes empty, which ends
    // the loop.
    source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  out.clear();
  for (size_t i = 0; i < lines.size(); ++i) {
    for (const char c : lines[i])
      if (static_cast<unsigned char>(c) < kFirstChar || static_cast<unsigned char>(c) >= kFirstChar + kGlyphCount) {
        reason = "line " + std::to_string(i + 1) + " holds a character the fonts cannot draw";
        return false;
      }
    out.append(lines[i]).append("\r\n");
  }
  // The limit counts the CR LF pairs as well, two characters per line.
  if (out.size() > max_chars) {
    reason = std::to_string(out.size()) + " characters, more than the " + std::to_string(max_chars) + " allowed";
    return false;
  }
  return true;
}

// The glyphs load first because AllWeapons draws labels with them. The && chain stops at the first
// failure, so the builders after it write nothing.
bool BuildScreenContent(BuildContext& ctx) {
  GlyphSet glyphs;
  return LoadGlyphs(ctx, glyphs) && MenuCursor(ctx) && MapBits(ctx) && AllWeapons(ctx, glyphs) && DeckMan(ctx) &&
         DeckLift(ctx) && BuildTexts(ctx);
}

}  // namespace gen
