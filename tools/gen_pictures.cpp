/*
 * Draws the game's fixed pictures from recipe lines in pictures/pictures.txt. BuildPictures loads
 * the glyph masks once, then for each non-empty line "RECIPE NAME key=value..." looks the first
 * word up in the Recipes table. It calls that function with a Recipe holding the build context,
 * the glyphs, the lower-cased output name, the key values and the line number. Each recipe draws
 * an Image with the helpers here (alien head, star field, deck plates, scanlines, centred labels)
 * and writes it with WriteBmp; the selector also writes a ".aff" through EncodeAff. The first
 * failing line stops the build.
 */
#include "tools/gen_pictures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "platform/random.h"
#include "tools/gen_fonts.h"

namespace gen {
namespace {

constexpr char kSource[] = "pictures/pictures.txt";
constexpr double kPi = 3.14159265358979323846;

// Passes each byte through unsigned char, as std::tolower needs, so output names do not depend on
// the case used in the source.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A missing key, or a value that is not three comma-separated integers, gives the fallback; parsed
// values are cast straight to uint8_t.
Rgb ColourOr(const KeyValues& kv, std::string_view key, Rgb fallback) {
  int r, g, b;
  if (!kv.Has(key) || std::sscanf(kv.Get(key).c_str(), "%d,%d,%d", &r, &g, &b) != 3) return fallback;
  return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

// The number is truncated towards zero by the cast.
int IntOr(const KeyValues& kv, std::string_view key, int fallback) {
  return static_cast<int>(kv.Number(key, fallback));
}

// Everything a recipe line may use.
struct Recipe {
  // ctx and glyphs refer to BuildPictures' own objects, which outlive each recipe call; line lets
  // a recipe report its own source errors.
  BuildContext& ctx;
  const GlyphSet& glyphs;
  std::string name;  // output file, lower case
  KeyValues kv;
  int line;
};

// ---------------------------------------------------------------- alien head

// Draws the alien head filling the box (x, y, w, h): a crested skull with
// slanted black eyes, lit from the upper left, with a dark outline.
void DrawAlienHead(Image& image, int bx, int by, int bw, int bh, Rgb skin, Rgb eye_glint) {
  // The head shape in box coordinates u, v from -1 to 1. A row at height v is inside for |u| below
  // sqrt(1 - v²) * (0.80 - 0.24 v), so the half-width is about 0.80 at v = -0.5 and about 0.59 at
  // v = 0.5: wider at the cranium than at the chin.
  auto inside = [&](double u, double v) {
    if (v < -1 || v > 1) return false;
    const double f = std::sqrt(std::max(0.0, 1 - v * v)) * (0.80 - 0.24 * v);
    return std::fabs(u) < f;
  };
  auto to_uv = [&](int px, int py, double& u, double& v) {
    // Maps a pixel centre so the box's left and right edges become u = -1 and 1, and its top and
    // bottom v = -1 and 1.
    u = (px + 0.5 - bx - bw / 2.0) / (bw / 2.0);
    v = (py + 0.5 - by - bh / 2.0) / (bh / 2.0);
  };
  const Rgb outline = Scale(skin, 0.18);
  for (int py = by; py < by + bh; ++py)
    for (int px = bx; px < bx + bw; ++px) {
      double u, v;
      to_uv(px, py, u, v);
      if (!inside(u, v)) continue;
      // Outline where a neighbour lies outside.
      bool edge = false;
      for (int d = 0; d < 4 && !edge; ++d) {
        double nu, nv;
        // d = 0..3 tests the right, left, lower and upper neighbours in turn.
        to_uv(px + (d == 0) - (d == 1), py + (d == 2) - (d == 3), nu, nv);
        edge = !inside(nu, nv);
      }
      if (edge) { image.Set(px, py, outline); continue; }
      // s is u scaled to the row's half-width and nz the depth of a sphere with that profile. The
      // light direction has negative u and v parts, so the upper left is brightest, and light
      // stays between 0.30 and 1.0. Above v = -0.15, rows where |sin(7.5 s)| < 0.12 drop to 78
      // percent.
      const double f = std::sqrt(std::max(0.0, 1 - v * v)) * (0.80 - 0.24 * v);
      const double s = u / f;
      const double nz = std::sqrt(std::max(0.0, 1 - s * s));
      double light = 0.30 + 0.70 * std::clamp(-0.35 * s - 0.35 * v + 0.75 * nz, 0.0, 1.0);
      // Grooves over the cranium.
      if (v < -0.15 && std::fabs(std::sin(s * 7.5)) < 0.12) light *= 0.78;
      Rgb c = Scale(skin, light);
      // Eyes: two slanted ellipses.
      for (int side = -1; side <= 1; side += 2) {
        // Each eye is centred at u = ±0.34, v = 0.10 and turned by 0.45 radians. d < 1 lies inside
        // an ellipse with half-axes 0.27 and 0.12, graded along ry, and 1 <= d < 1.35 is a
        // darkened rim.
        const double ex = u - side * 0.34, ey = v - 0.10;
        const double a = -side * 0.45;  // slant: outer corners up
        const double rx = ex * std::cos(a) + ey * std::sin(a);
        const double ry = -ex * std::sin(a) + ey * std::cos(a);
        const double d = (rx * rx) / (0.27 * 0.27) + (ry * ry) / (0.12 * 0.12);
        if (d < 1.0) {
          c = Mix(Rgb{4, 6, 10}, Rgb{20, 40, 36}, std::max(0.0, ry / 0.12));
          const double gx = rx + side * 0.08, gy = ry + 0.05;
          // The glint is a dot of radius about 0.063, the square root of 0.004, offset from the
          // eye's centre.
          if (gx * gx + gy * gy < 0.004) c = eye_glint;
        } else if (d < 1.35) {
          c = Scale(c, 0.6);
        }
      }
      // Nostrils and mouth.
      if ((std::pow(std::fabs(u) - 0.07, 2) + std::pow(v - 0.50, 2)) < 0.0012) c = Scale(skin, 0.2);
      if (std::fabs(v - 0.70) < 0.018 && std::fabs(u) < 0.13) c = Scale(skin, 0.25);
      image.Set(px, py, c);
    }
}

// ---------------------------------------------------------------- backgrounds

void DrawStars(Image& image, int count, uint32_t seed) {
  // Reseeds the platform generator from seed before drawing. Brightness runs 90 to 255; tint 1
  // lowers blue to three quarters, tint 2 lowers red, and tint 0 stays grey-white. Stars above 235
  // get the cross.
  platform::Srand(seed);
  for (int i = 0; i < count; ++i) {
    const int x = platform::Rand() % image.Width();
    const int y = platform::Rand() % image.Height();
    const int b = 90 + platform::Rand() % 166;
    const int tint = platform::Rand() % 3;
    const Rgb c{static_cast<uint8_t>(tint == 2 ? b * 3 / 4 : b), static_cast<uint8_t>(b),
                static_cast<uint8_t>(tint == 1 ? b * 3 / 4 : b)};
    image.Set(x, y, c);
    if (b > 235) {  // the brightest get a small cross
      image.Blend(x - 1, y, c, 0.4);
      image.Blend(x + 1, y, c, 0.4);
      image.Blend(x, y - 1, c, 0.4);
      image.Blend(x, y + 1, c, 0.4);
    }
  }
}

void DrawNebula(Image& image, double cx, double cy, double radius, Rgb colour) {
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      // An elliptical glow whose vertical radius is 0.6 of its horizontal one. Alpha falls as
      // exp(-1.6 d) and the wobble scales it by 0.35 to 0.65, so at the centre it lies between
      // those two values; pixels under 0.01 are untouched.
      const double dx = (x - cx) / radius, dy = (y - cy) / (radius * 0.6);
      const double d = dx * dx + dy * dy;
      const double wobble = 0.5 + 0.5 * std::sin(x * 0.05 + std::sin(y * 0.07) * 2.0);
      const double a = std::exp(-d * 1.6) * (0.35 + 0.3 * wobble);
      if (a > 0.01) image.Blend(x, y, colour, a);
    }
}

// Darkens the picture towards black within `edge` pixels of its border.
void Vignette(Image& image, int edge) {
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      // d is the distance to the nearest border and the factor is the smoothstep of d / edge: 0 on
      // the border, 0.5 halfway. With edge 20, a pixel at d = 10 is halved.
      const int d = std::min({x, y, image.Width() - 1 - x, image.Height() - 1 - y});
      if (d >= edge) continue;
      const double t = static_cast<double>(d) / edge;
      image.Set(x, y, Scale(image.Get(x, y), t * t * (3 - 2 * t)));
    }
}

// Riveted floor plates of a deck, seen from above.
void DrawDeck(Image& image, Rgb base, uint32_t seed) {
  platform::Srand(seed);
  // Plates are 40 pixels square. x / plate and y / plate are integer plate indexes, so the sine
  // gives each whole plate one shade between 0.75 and 0.95.
  const int plate = 40;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const int px = x % plate, py = y % plate;
      double shade = 0.85 + 0.1 * std::sin((x / plate * 7 + y / plate * 3) * 1.3);
      // Column or row 0 of a plate is a dark seam and 1 a bright lip. Rivets sit 5 pixels in from
      // each corner, and a faint diagonal hatch every 8 pixels covers the plate's inner part.
      if (px == 0 || py == 0) shade = 0.45;
      else if (px == 1 || py == 1) shade = 1.15;
      if ((px == 5 || px == plate - 5) && (py == 5 || py == plate - 5)) shade = 1.3;
      if ((px + py) % 8 == 0 && px > 8 && px < plate - 8 && py > 8 && py < plate - 8) shade *= 0.93;
      image.Set(x, y, Scale(base, shade));
    }
  // Hazard stripes along the bottom edge.
  for (int y = image.Height() - 10; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      image.Set(x, y, ((x + y) / 8) % 2 ? Rgb{200, 160, 20} : Rgb{24, 22, 18});
}

void DrawScanlines(Image& image, Rgb base, Rgb line) {
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      // Brightness runs from 0.75 at the top and bottom rows to 1.0 in the middle. Every third row
      // is dimmed to 70 percent, and every 25th row and column is mixed 35 percent towards the
      // line colour.
      Rgb c = Scale(base, 0.75 + 0.25 * (1.0 - std::fabs(y - image.Height() / 2.0) / (image.Height() / 2.0)));
      if (y % 3 == 0) c = Scale(c, 0.7);
      if (x % 25 == 0 || y % 25 == 0) c = Mix(c, line, 0.35);
      image.Set(x, y, c);
    }
}

void CentredLabel(Image& image, const GlyphSet& glyphs, int y, std::string_view text, Rgb colour, int scale) {
  // LabelWidth equals DrawLabel's advance, so the text lands centred; a black shadow is drawn
  // under it.
  const int w = LabelWidth(glyphs, text, scale);
  DrawLabel(image, glyphs, (image.Width() - w) / 2, y, text, colour, scale, Rgb{0, 0, 0});
}

// ---------------------------------------------------------------- recipes

bool TextPicture(Recipe& r) {
  // The file key names a text picture under the source tree; a failed read, parse or write fails
  // the recipe.
  const std::string file = r.kv.Get("file");
  std::string text;
  Image image(1, 1);
  return ReadSource(r.ctx, file, text) && ParseTextPicture(file, text, image) && WriteBmp(r.ctx, r.name, image);
}

bool Bar(Recipe& r) {
  Image image(IntOr(r.kv, "width", 96), IntOr(r.kv, "height", 6));
  const Rgb top = ColourOr(r.kv, "top", {255, 236, 140}), bottom = ColourOr(r.kv, "bottom", {176, 112, 16});
  for (int y = 0; y < image.Height(); ++y) {
    // Vertical gradient from top to bottom colour. A one-row bar uses t = 0 instead of dividing by
    // zero, and the top row is mixed halfway to white.
    Rgb c = Mix(top, bottom, image.Height() > 1 ? static_cast<double>(y) / (image.Height() - 1) : 0);
    if (y == 0) c = Mix(c, Rgb{255, 255, 255}, 0.5);
    image.Fill(0, y, image.Width(), 1, c);
  }
  return WriteBmp(r.ctx, r.name, image);
}

// The HUD bar: a metal strip with dark troughs where the game draws the
// energy bar and the rows of marks (their positions are fixed by the game).
bool Hud(Recipe& r) {
  Image image(IntOr(r.kv, "width", 400), IntOr(r.kv, "height", 18));
  const int mark_h = IntOr(r.kv, "markheight", 6);
  for (int y = 0; y < image.Height(); ++y)
    image.Fill(0, y, image.Width(), 1, Mix(Rgb{78, 84, 96}, Rgb{22, 24, 30}, static_cast<double>(y) / image.Height()));
  // The top row is redrawn light as an edge over the darkening gradient.
  image.Fill(0, 0, image.Width(), 1, Rgb{120, 128, 140});
  struct Slot { int x, w; const char* label; };
  const Slot slots[] = {{32, 96, "ENERGY"}, {134, 32, "LIVES"}, {206, 32, "CLIPS"}, {250, 50, "AMMO"}, {337, 56, "KEYS"}};
  for (const Slot& s : slots) {
    // Each trough starts one pixel left of its slot, is two pixels wider and runs from row 0 down
    // to mark_h. A light line sits below it, and the label starts at row mark_h + 3.
    image.Fill(s.x - 1, 0, s.w + 2, mark_h + 1, Rgb{8, 8, 10});
    image.Fill(s.x - 1, mark_h + 1, s.w + 2, 1, Rgb{110, 116, 128});
    DrawLabel(image, r.glyphs, s.x, mark_h + 3, s.label, Rgb{200, 206, 190}, 1, Rgb{0, 0, 0});
  }
  // A 16-pixel-wide head at the left end, one pixel clear of the top and bottom.
  DrawAlienHead(image, 8, 1, 16, image.Height() - 2, Rgb{110, 190, 120}, Rgb{255, 255, 255});
  return WriteBmp(r.ctx, r.name, image);
}

bool AlienHead(Recipe& r) {
  Image image(IntOr(r.kv, "width", 260), IntOr(r.kv, "height", 150));
  const int head_h = IntOr(r.kv, "headheight", 124);
  // The head is three quarters as wide as it is tall and centred across; the defaults give a 93 by
  // 124 head at x = 83 in a 260-wide picture.
  const int head_w = head_h * 3 / 4;
  const int head_y = IntOr(r.kv, "heady", 0);  // rows above stay clear for the screens' titles
  DrawAlienHead(image, (image.Width() - head_w) / 2, head_y, head_w, head_h, ColourOr(r.kv, "skin", {110, 190, 120}),
                ColourOr(r.kv, "glint", {255, 255, 255}));
  const std::string title = r.kv.Get("title");
  // The title sits just under the chin, clear of the head and of the items below the picture.
  if (!title.empty())
    CentredLabel(image, r.glyphs, head_y + head_h + 2, title, ColourOr(r.kv, "titlecolour", {255, 220, 120}), 2);
  return WriteBmp(r.ctx, r.name, image);
}

bool Icon(Recipe& r) {
  const int size = IntOr(r.kv, "size", 32);
  const Rgb back = ColourOr(r.kv, "back", {16, 24, 48});
  Image image(size, size, back);
  // Shade runs from 1.3 times back on the top row down towards 0.7 at the bottom, under a frame at
  // twice back's brightness.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      image.Set(x, y, Scale(back, 0.7 + 0.6 * (1.0 - static_cast<double>(y) / size)));
  image.Frame(0, 0, size, size, Scale(back, 2.0));
  // The head spans from size / 8 to 7 / 8 of the width; a 32-pixel icon gets x 4, width 24, height
  // 30.
  DrawAlienHead(image, size / 8, 1, size * 3 / 4, size - 2, ColourOr(r.kv, "skin", {110, 190, 120}), Rgb{255, 255, 255});
  return WriteBmp(r.ctx, r.name, image);
}

// A menu selector: arrows at both ends that pulse and move in and out, frames
// stacked from the top. The picture and its ".aff" share the recipe's name.
bool Selector(Recipe& r) {
  const int w = IntOr(r.kv, "width", 200), h = IntOr(r.kv, "height", 24);
  // At least one frame, so the phase division and the picture height stay valid.
  const int frames = std::max(1, IntOr(r.kv, "frames", 8));
  const Rgb colour = ColourOr(r.kv, "colour", {255, 200, 60});
  Image image(w, h * frames);
  std::vector<AffTile> tiles;
  std::vector<int> order;
  for (int f = 0; f < frames; ++f) {
    // Frame f sits at angle 2π f / frames of one cycle. The arrows' inset follows the sine from 0
    // to 4 pixels and their brightness follows the cosine from 0.6 to 1.0, so frame 0 is brightest
    // with an inset of 2.
    const double phase = 2 * kPi * f / frames;
    const int shift = static_cast<int>(std::lround(2 + 2 * std::sin(phase)));
    const Rgb c = Scale(colour, 0.6 + 0.4 * (0.5 + 0.5 * std::cos(phase)));
    const int top = f * h, mid = top + h / 2;
    // Each chevron spans arm rows either side of the middle row, reaching arm - dy pixels in from
    // the inset, and is mirrored at the right end. h = 24 gives arm 8, so the middle row is 9
    // pixels long and the tip rows 1.
    const int arm = h / 2 - 4;
    // Solid chevrons pointing inwards, with a darker rim.
    for (int y = 0; y < h; ++y) {
      const int dy = std::abs(top + y - mid);
      if (dy > arm) continue;
      const int reach = (arm - dy);
      for (int x = 0; x <= reach; ++x) {
        const Rgb p = (x == reach || dy == arm) ? Scale(c, 0.45) : c;
        image.Set(shift + x, top + y, p);
        image.Set(w - 1 - shift - x, top + y, p);
      }
    }
    // Thin rails above and below the item, with a light running along them.
    for (int x = arm + 6; x < w - arm - 6; ++x) {
      // The light's peak moves along the rails as phase advances from frame to frame.
      const double a = 0.5 + 0.5 * std::sin(x * 0.08 - phase);
      const Rgb rail = Scale(c, 0.35 + 0.5 * a);
      image.Set(x, top, rail);
      image.Set(x, top + h - 1, rail);
    }
    // One tile per frame, played in stacking order.
    tiles.push_back({0, top, w, h});
    order.push_back(f);
  }
  // The ".aff" names the picture with its extension; time defaults to 70 ms per frame.
  const std::string picture = r.name + ".bmp";
  return WriteBmp(r.ctx, picture, image) &&
         WriteOutput(r.ctx, r.name + ".aff", EncodeAff(picture, tiles, order, IntOr(r.kv, "time", 70)));
}

// Seven-segment countdown digits: 0 to 4 in the top row, 5 to 9 below, each
// cell 12 by 32 pixels.
bool Countdown(Recipe& r) {
  constexpr int kCellW = 12, kCellH = 32;
  const Rgb on = ColourOr(r.kv, "colour", {255, 48, 32});
  const Rgb off = Scale(on, 0.22);
  Image image(kCellW * 5, kCellH * 2);
  // Segments a..g as rectangles inside a cell.
  struct Seg { int x, y, w, h; };
  const Seg segs[7] = {{2, 1, 8, 3}, {9, 3, 3, 13}, {9, 16, 3, 13}, {2, 28, 8, 3},
                       {0, 16, 3, 13}, {0, 3, 3, 13}, {2, 14, 8, 3}};
  // Bit s of lit[d] lights segment s of digit d; unlit segments are still drawn at 22 percent of
  // the lit colour.
  const uint8_t lit[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  for (int d = 0; d < 10; ++d) {
    const int cx = (d % 5) * kCellW, cy = (d / 5) * kCellH;
    for (int s = 0; s < 7; ++s) {
      const bool l = lit[d] & (1 << s);
      const Seg& g = segs[s];
      image.Fill(cx + g.x, cy + g.y, g.w, g.h, l ? on : off);
      // A lit segment gets a pale line one pixel inside it along its length: one row w - 2 wide
      // when horizontal, one column h - 2 tall when vertical.
      if (l) image.Fill(cx + g.x + (g.w > g.h ? 1 : 1), cy + g.y + 1, g.w > g.h ? g.w - 2 : 1, g.w > g.h ? 1 : g.h - 2,
                        Mix(on, Rgb{255, 230, 200}, 0.6));
    }
  }
  return WriteBmp(r.ctx, r.name, image);
}

// A full screen picture: a background, optionally the alien head, a title
// and lines of text.
bool Screen(Recipe& r) {
  // The style picks the background, which seed and tint feed; an unknown style is a source error
  // on the recipe's line.
  Image image(IntOr(r.kv, "width", 400), IntOr(r.kv, "height", 300), Rgb{0, 0, 0});
  const std::string style = r.kv.Get("style", "stars");
  const uint32_t seed = static_cast<uint32_t>(IntOr(r.kv, "seed", 1));
  const Rgb tint = ColourOr(r.kv, "tint", {40, 60, 140});
  if (style == "stars") {
    DrawNebula(image, image.Width() * 0.65, image.Height() * 0.4, image.Width() * 0.5, tint);
    DrawStars(image, 260, seed);
    // A picture smaller than the screen fades out at its edges into the
    // black around it instead of ending in a hard box.
    if (const int edge = IntOr(r.kv, "vignette", 0); edge > 0) Vignette(image, edge);
  } else if (style == "deck") {
    DrawDeck(image, tint, seed);
  } else if (style == "terminal") {
    DrawScanlines(image, tint, Scale(tint, 2.2));
  } else if (style == "plain") {
    image.Fill(0, 0, image.Width(), image.Height(), tint);
  } else {
    return SourceError(kSource, r.line, "unknown screen style " + style);
  }
  if (r.kv.Has("head")) {
    // head gives the head's height, with width three quarters of it; headx defaults to centring it
    // across and heady to 40.
    const int hh = IntOr(r.kv, "head", 120);
    DrawAlienHead(image, IntOr(r.kv, "headx", (image.Width() - hh * 3 / 4) / 2), IntOr(r.kv, "heady", 40), hh * 3 / 4,
                  hh, ColourOr(r.kv, "skin", {110, 190, 120}), Rgb{255, 255, 255});
  }
  if (r.kv.Has("title"))
    CentredLabel(image, r.glyphs, IntOr(r.kv, "titley", 16), r.kv.Get("title"), ColourOr(r.kv, "titlecolour", {255, 220, 120}), 2);
  // Up to four lines, text1 to text4, sit 12 pixels apart from texty at scale 1; a missing key
  // leaves its slot empty without moving the lines after it.
  for (int i = 1; i <= 4; ++i) {
    const std::string key = "text" + std::to_string(i);
    if (r.kv.Has(key))
      CentredLabel(image, r.glyphs, IntOr(r.kv, "texty", 220) + (i - 1) * 12, r.kv.Get(key), ColourOr(r.kv, "textcolour", {210, 220, 230}), 1);
  }
  return WriteBmp(r.ctx, r.name, image);
}

// A data disk, for the game-saved screen.
bool Disk(Recipe& r) {
  // A square disk scaled from size: a shutter across the top with a darker slot in it, a label on
  // the lower half ruled every 6 pixels, and pixels of the top row made transparent.
  const int s = IntOr(r.kv, "size", 64);
  Image image(s, s);
  const Rgb body = ColourOr(r.kv, "colour", {40, 70, 150});
  image.Fill(0, 0, s, s, body);
  image.Frame(0, 0, s, s, Scale(body, 0.4));
  image.Fill(s / 4, 2, s / 2, s * 3 / 10, Rgb{190, 196, 204});        // shutter
  image.Fill(s / 4 + s / 3, 5, s / 10, s * 3 / 10 - 6, Rgb{60, 60, 70});
  image.Fill(s / 8, s / 2, s * 3 / 4, s / 2 - 3, Rgb{236, 236, 226});  // label
  for (int y = s / 2 + 6; y < s - 6; y += 6) image.Fill(s / 8 + 4, y, s * 3 / 4 - 8, 1, Rgb{150, 160, 200});
  image.Set(0, 0, kTransparent);  // clipped corner
  for (int i = 0; i < 5; ++i) image.Fill(s - 1 - i, 0, i + 1, 1, kTransparent);
  return WriteBmp(r.ctx, r.name, image);
}

using RecipeFn = bool (*)(Recipe&);
// Built once, on the first call; each key is the first word of a recipe line.
const std::map<std::string, RecipeFn>& Recipes() {
  static const std::map<std::string, RecipeFn> table = {
      {"text", TextPicture}, {"bar", Bar},         {"hud", Hud},           {"alienhead", AlienHead},
      {"icon", Icon},        {"selector", Selector}, {"countdown", Countdown}, {"screen", Screen},
      {"disk", Disk},
  };
  return table;
}

}  // namespace

// One ANIMATION record gives the tile and frame counts, frame time and picture. A TILE record
// follows for each tile, numbered from 0, then a FRAME record for each entry in frames naming a
// tile index. A record RecordLine cannot write adds nothing to the text.
std::string EncodeAff(std::string_view picture, const std::vector<AffTile>& tiles, const std::vector<int>& frames,
                      int frame_ms) {
  std::string out = RecordLine("ANIMATION")
                        .Int("numtiles", static_cast<int>(tiles.size()))
                        .Int("numframes", static_cast<int>(frames.size()))
                        .Int("time", frame_ms)
                        .Str("file", picture)
                        .Line();
  for (size_t i = 0; i < tiles.size(); ++i)
    out += RecordLine("TILE")
               .Int("tile", static_cast<int>(i))
               .Int("x", tiles[i].x)
               .Int("y", tiles[i].y)
               .Int("w", tiles[i].w)
               .Int("h", tiles[i].h)
               .Line();
  for (const int f : frames) out += RecordLine("FRAME").Int("tile", f).Line();
  return out;
}

// Glyphs are loaded once and shared by every recipe; a failing recipe is reported with its name
// and line, and the build stops there.
bool BuildPictures(BuildContext& ctx) {
  GlyphSet glyphs;
  std::string text;
  if (!LoadGlyphs(ctx, glyphs) || !ReadSource(ctx, kSource, text)) return false;
  for (const SourceLine& line : SplitLines(text)) {
    const std::vector<std::string> words = SplitWords(line.text);
    if (words.empty()) continue;
    if (words.size() < 2) return SourceError(kSource, line.number, "expected: RECIPE NAME key=value...");
    const auto it = Recipes().find(words[0]);
    if (it == Recipes().end()) return SourceError(kSource, line.number, "unknown recipe " + words[0]);
    // Key values start at the third word, after the recipe and the name.
    Recipe recipe{ctx, glyphs, Lower(words[1]), ParseKeyValues(words, 2), line.number};
    if (!it->second(recipe)) return SourceError(kSource, line.number, "making " + recipe.name + " failed");
  }
  return true;
}

}  // namespace gen
