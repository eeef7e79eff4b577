/*
 * Turns the glyph source into the game's bitmap fonts. ParseGlyphs reads one 5 by 9 ink mask per
 * character and ParseFaces reads the face descriptions. DrawFace renders each glyph of a face into
 * its own small cell, doubled and emboldened as the face asks. BuildFonts groups faces by picture,
 * LayOut packs their cells 16 to a row and records each glyph's rectangle, and the picture is
 * written as a BMP beside one ".bfd" per face, after its rectangles are checked against the
 * reader's rounding. DrawLabel and LabelWidth use the raw masks with one shared advance rule to
 * write text straight into other pictures.
 */
#include "tools/gen_fonts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace gen {
namespace {

// Each source glyph is 5 columns by 9 rows; in a band, glyph k starts at column k * 6, leaving one
// blank column between neighbours.
constexpr int kSourceWidth = 5;
constexpr int kSourceHeight = 9;
// Glyphs per row of a font picture; 95 glyphs fill six rows, the last holding 15.
constexpr int kGlyphsPerRow = 16;

using Mask = GlyphMask;

bool ParseGlyphs(std::string_view file, std::string_view text, GlyphSet& glyphs) {
  std::array<bool, kGlyphCount> seen{};
  std::vector<std::string> lines;
  std::vector<int> numbers;
  {
    // Splits on LF only and keeps each line whole apart from a trailing CR, so no ';' or '"' in a
    // band is treated as comment syntax; numbers are 1-based for messages.
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string line(text.substr(start, end - start));
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      numbers.push_back(++number);
      start = end + 1;
    }
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("chars ", 0) != 0) continue;
    const std::string chars = lines[i].substr(6);
    // A header at index i needs rows i+1 to i+9, so i + 9 must be a valid index; with 10 lines a
    // header at index 0 is accepted, one at index 1 is not.
    if (i + kSourceHeight >= lines.size())
      return SourceError(file, numbers[i], "band cut short");
    for (size_t k = 0; k < chars.size(); ++k) {
      // Read through unsigned char, so bytes above 127 fail the range check instead of turning
      // negative.
      const int code = static_cast<unsigned char>(chars[k]);
      if (code < kFirstChar || code >= kFirstChar + kGlyphCount)
        return SourceError(file, numbers[i], "character outside space to tilde");
      Mask& m = glyphs[code - kFirstChar];
      m.width = kSourceWidth;
      m.height = kSourceHeight;
      m.ink.assign(kSourceWidth * kSourceHeight, 0);
      for (int r = 0; r < kSourceHeight; ++r) {
        const std::string& row = lines[i + 1 + r];
        // Example: the third character (k = 2) reads columns 12 to 16 of each of its nine rows.
        const size_t at = k * (kSourceWidth + 1);
        if (row.size() < at + kSourceWidth) return SourceError(file, numbers[i + 1 + r], "glyph row too short");
        for (int c = 0; c < kSourceWidth; ++c) m.ink[r * kSourceWidth + c] = row[at + c] == '#';
      }
      seen[code - kFirstChar] = true;
    }
  }
  for (int c = 0; c < kGlyphCount; ++c)
    if (!seen[c]) return SourceError(file, 0, std::string("no glyph for '") + char(kFirstChar + c) + "'");
  return true;
}

// Doubles a mask, rounding off diagonal steps (the classic 2x pixel-art rule).
Mask Double(const Mask& m) {
  // Each source pixel p becomes a 2 by 2 block, e0 top left to e3 bottom right. A corner takes the
  // colour of the two neighbours meeting at it when they agree and the other two do not, else p.
  // Neighbours off the mask read as no ink through At, so edges round against empty space.
  Mask out{m.width * 2, m.height * 2, std::vector<uint8_t>(static_cast<size_t>(m.width) * m.height * 4)};
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x) {
      const bool p = m.At(x, y), a = m.At(x, y - 1), b = m.At(x + 1, y), c = m.At(x - 1, y), d = m.At(x, y + 1);
      const bool e0 = (c == a && c != d && a != b) ? a : p;
      const bool e1 = (a == b && a != c && b != d) ? b : p;
      const bool e2 = (d == c && d != b && c != a) ? c : p;
      const bool e3 = (b == d && b != a && d != c) ? d : p;
      const size_t w = out.width;
      out.ink[(2 * y) * w + 2 * x] = e0;
      out.ink[(2 * y) * w + 2 * x + 1] = e1;
      out.ink[(2 * y + 1) * w + 2 * x] = e2;
      out.ink[(2 * y + 1) * w + 2 * x + 1] = e3;
    }
  return out;
}

// Thickens the glyph by one column to the right, column by column: a column
// whose ink would close a one-column gap in any row stays thin in every row,
// so "m", "w" and "M" keep their strokes apart and each stroke one width.
Mask Embolden(const Mask& m) {
  // widens[x] is cleared when any row has ink at x, none at x + 1 and ink at x + 2; the row "#.#"
  // clears column 0, since copying it right would join the two strokes.
  std::vector<bool> widens(static_cast<size_t>(m.width), true);
  for (int x = 0; x < m.width; ++x)
    for (int y = 0; y < m.height; ++y)
      if (m.At(x, y) && !m.At(x + 1, y) && m.At(x + 2, y)) widens[x] = false;
  // The output is one column wider; a pixel is inked when the source has ink there, or when the
  // column to its left has ink and may widen.
  Mask out{m.width + 1, m.height, std::vector<uint8_t>(static_cast<size_t>(m.width + 1) * m.height)};
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < out.width; ++x)
      out.ink[y * out.width + x] = m.At(x, y) || (x > 0 && widens[x - 1] && m.At(x - 1, y));
  return out;
}

// The inked columns of a glyph; digits keep their full cell so numbers line up.
void InkColumns(const Mask& m, int code, int& first, int& last) {
  // first and last start past both ends so any inked column narrows them; a glyph with no ink,
  // such as space, leaves last at -1 and falls back to the whole cell.
  first = m.width;
  last = -1;
  for (int x = 0; x < m.width; ++x)
    for (int y = 0; y < m.height; ++y)
      if (m.At(x, y)) { first = std::min(first, x); last = std::max(last, x); }
  if ((code >= '0' && code <= '9') || last < 0) { first = 0; last = m.width - 1; }
}

// One line of fonts/faces.txt: font names the ".bfd" written, picture the BMP it may share with
// other faces, top and bottom the ink gradient, edge the shadow or outline colour, and space the
// width in pixels of the space cell.
struct Face {
  std::string font, picture;
  int scale = 1;
  bool bold = false, outline = false;
  bool mono = false;  // every glyph keeps its whole cell, so columns of text line up
  Rgb top, bottom, edge;
  int space = 3;
};

// Reads "r,g,b" with sscanf and fails unless three integers come back; each is cast to uint8_t, so
// only values 0..255 pass through unchanged.
bool ParseColour(const std::string& text, Rgb& c) {
  int r, g, b;
  if (std::sscanf(text.c_str(), "%d,%d,%d", &r, &g, &b) != 3) return false;
  c = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
  return true;
}

// Each non-empty line must be "face NAME key=value...". picture, top, bottom and edgecolour are
// required, scale must be 1 or 2, and bold, mono, edge and space are optional. The first bad line
// fails the whole parse, and so does a file with no faces.
bool ParseFaces(std::string_view file, std::string_view text, std::vector<Face>& faces) {
  for (const SourceLine& line : SplitLines(text)) {
    const std::vector<std::string> words = SplitWords(line.text);
    if (words.empty()) continue;
    if (words[0] != "face" || words.size() < 2) return SourceError(file, line.number, "expected: face NAME ...");
    const KeyValues kv = ParseKeyValues(words, 2);
    Face f;
    f.font = words[1];
    f.picture = kv.Get("picture");
    f.scale = static_cast<int>(kv.Number("scale", 1));
    f.bold = kv.Number("bold", 0) != 0;
    f.outline = kv.Get("edge") == "outline";
    f.mono = kv.Number("mono", 0) != 0;
    f.space = static_cast<int>(kv.Number("space", 3));
    if (f.picture.empty() || (f.scale != 1 && f.scale != 2) ||
        !ParseColour(kv.Get("top"), f.top) || !ParseColour(kv.Get("bottom"), f.bottom) ||
        !ParseColour(kv.Get("edgecolour"), f.edge))
      return SourceError(file, line.number, "bad face description");
    faces.push_back(f);
  }
  return !faces.empty() || SourceError(file, 0, "no faces");
}

// A face's glyphs drawn as small pictures, each the glyph's whole rectangle.
std::vector<Image> DrawFace(const Face& face, const GlyphSet& glyphs) {
  std::vector<Image> cells;
  // pad moves the ink one pixel right and down, so the outline's left and top ring fits inside the
  // cell.
  const int pad = face.outline ? 1 : 0;  // outline reaches one pixel left and up
  for (int c = 0; c < kGlyphCount; ++c) {
    Mask m = glyphs[c];
    if (face.scale == 2) m = Double(m);
    if (face.bold) m = Embolden(m);
    int first, last;
    InkColumns(m, kFirstChar + c, first, last);
    if (face.mono) {
      first = 0;
      last = m.width - 1;
    }
    const int ink_width = last - first + 1;
    const int edge = 1;  // shadow or outline reaches one pixel right and down
    const int height = m.height + pad + edge;
    // Example: at scale 1 with no outline, a glyph inked in columns 1 to 3 gets a cell 3 + 0 + 1 =
    // 4 wide and 9 + 0 + 1 = 10 high; scale 2 adds one more column.
    const int width = c == 0 ? face.space : ink_width + pad + edge + (face.scale == 2 ? 1 : 0);
    // Unset pixels stay kTransparent, which Blit skips when the cell is copied into the picture;
    // the space cell (c == 0) is left wholly blank.
    Image cell(width, height);
    if (c != 0) {
      // Maps a cell pixel back to the mask so the first inked column lands at x = pad; pixels
      // beyond the mask read as no ink.
      auto ink = [&](int x, int y) { return m.At(x + first - pad, y - pad); };
      // At scale 1 with no outline the baseline is row 7. Rows 0 to 7 run from top to bottom
      // colour, with row 7 giving t = 1, and rows 8 and below get the bottom colour at 80 percent.
      const int baseline = (face.scale * 7) + pad;  // shade to the baseline, deeper below it
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          if (ink(x, y)) {
            const double t = static_cast<double>(y - pad) / std::max(1, baseline - pad);
            cell.Set(x, y, t <= 1.0 ? Mix(face.top, face.bottom, t) : Scale(face.bottom, 0.8));
          } else if (face.outline) {
            // A blank pixel with ink among any of its eight neighbours takes the edge colour,
            // giving a one-pixel ring.
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
              for (int dx = -1; dx <= 1 && !near; ++dx) near = ink(x + dx, y + dy);
            if (near) cell.Set(x, y, face.edge);
          } else if (ink(x - 1, y - 1)) {
            cell.Set(x, y, face.edge);
          }
        }
    }
    cells.push_back(std::move(cell));
  }
  return cells;
}

struct PlacedFace {
  Face face;
  std::vector<Image> cells;
  std::array<GlyphRect, kGlyphCount> rects{};
};

// Lays the faces of one picture out row by row, 16 glyphs a row.
Image LayOut(std::vector<PlacedFace*>& faces) {
  // Glyphs run left to right with one pixel between cells, 16 to a row. Each face takes 6 rows of
  // its line height below the faces before it, and the picture is as wide as the widest row.
  int width = 0, height = 0;
  for (PlacedFace* f : faces) {
    // All cells of a face share one height, because every mask has 9 rows and a face doubles or
    // emboldens them all alike; the space cell therefore gives the line height.
    const int line = f->cells[0].Height();
    for (int c = 0; c < kGlyphCount; ++c) {
      const int row = c / kGlyphsPerRow;
      int x = 0;
      if (c % kGlyphsPerRow != 0) x = f->rects[c - 1].x + f->rects[c - 1].width + 1;
      f->rects[c] = {x, height + row * line, f->cells[c].Width(), line};
      width = std::max(width, x + f->cells[c].Width());
    }
    height += ((kGlyphCount + kGlyphsPerRow - 1) / kGlyphsPerRow) * line;
  }
  Image image(width, height);
  for (PlacedFace* f : faces)
    for (int c = 0; c < kGlyphCount; ++c) image.Blit(f->cells[c], f->rects[c].x, f->rects[c].y);
  return image;
}

}  // namespace

// Example: a fraction giving 12.5 pixels returns 13, and one giving 12.49 returns 12.
int BfdEdge(float fraction, int size) {
  const float v = fraction * static_cast<float>(size);
  const int whole = static_cast<int>(v);
  return whole + ((v - static_cast<float>(whole)) >= 0.5f ? 1 : 0);
}

// Writes the magic and version, then for each of the 95 glyphs its left, top, right and bottom
// edges as fractions of the picture size.
std::vector<uint8_t> EncodeBfd(const std::array<GlyphRect, kGlyphCount>& glyphs, int width, int height) {
  Bytes b;
  b.U32(kBfdMagic);
  b.U32(kBfdVersion);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  for (const GlyphRect& g : glyphs) {
    b.F32(static_cast<float>(g.x) / w);
    b.F32(static_cast<float>(g.y) / h);
    b.F32(static_cast<float>(g.x + g.width) / w);
    b.F32(static_cast<float>(g.y + g.height) / h);
  }
  return b.Data();
}

bool LoadGlyphs(const BuildContext& ctx, GlyphSet& glyphs) {
  std::string text;
  return ReadSource(ctx, "fonts/glyphs.txt", text) && ParseGlyphs("fonts/glyphs.txt", text, glyphs);
}

// Advances exactly as DrawLabel does: (ink width + 1) * scale per glyph and 3 * scale for a space,
// skipping characters outside 32..126. It therefore matches DrawLabel's return value, and the
// shadow's extra pixel is not counted.
int LabelWidth(const GlyphSet& glyphs, std::string_view text, int scale) {
  int width = 0;
  for (const char ch : text) {
    const int code = static_cast<unsigned char>(ch);
    if (code < kFirstChar || code >= kFirstChar + kGlyphCount) continue;
    int first, last;
    InkColumns(glyphs[code - kFirstChar], code, first, last);
    width += code == ' ' ? 3 * scale : (last - first + 2) * scale;
  }
  return width;
}

int DrawLabel(Image& image, const GlyphSet& glyphs, int x, int y, std::string_view text, Rgb colour, int scale,
              Rgb shadow) {
  const int start = x;
  for (const char ch : text) {
    const int code = static_cast<unsigned char>(ch);
    if (code < kFirstChar || code >= kFirstChar + kGlyphCount) continue;
    const Mask& m = glyphs[code - kFirstChar];
    if (code == ' ') { x += 3 * scale; continue; }
    int first, last;
    InkColumns(m, code, first, last);
    // The shadow pass draws first, one pixel right and down at any scale, then the ink goes over
    // it; each mask pixel fills a scale by scale square.
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 0 && shadow == kTransparent) continue;
      const int off = pass == 0 ? 1 : 0;
      for (int gy = 0; gy < m.height; ++gy)
        for (int gx = first; gx <= last; ++gx)
          if (m.At(gx, gy))
            image.Fill(x + (gx - first) * scale + off, y + gy * scale + off, scale, scale, pass == 0 ? shadow : colour);
    }
    x += (last - first + 2) * scale;
  }
  return x - start;
}

bool BuildFonts(BuildContext& ctx) {
  std::string face_text;
  GlyphSet glyphs;
  std::vector<Face> faces;
  if (!LoadGlyphs(ctx, glyphs) || !ReadSource(ctx, "fonts/faces.txt", face_text) ||
      !ParseFaces("fonts/faces.txt", face_text, faces))
    return false;
  // placed is filled completely before any pointer into it is taken, so no later push_back moves
  // what the members lists point at.
  std::vector<PlacedFace> placed;
  for (const Face& f : faces) placed.push_back({f, DrawFace(f, glyphs), {}});
  // Faces sharing a picture are stacked in it in file order.
  std::vector<std::string> pictures;
  for (const PlacedFace& p : placed)
    if (std::find(pictures.begin(), pictures.end(), p.face.picture) == pictures.end())
      pictures.push_back(p.face.picture);
  for (const std::string& picture : pictures) {
    std::vector<PlacedFace*> members;
    for (PlacedFace& p : placed)
      if (p.face.picture == picture) members.push_back(&p);
    // LayOut fills in each member's rects, which EncodeBfd and the check below read.
    const Image image = LayOut(members);
    if (!WriteBmp(ctx, picture, image)) return false;
    for (PlacedFace* p : members) {
      const std::vector<uint8_t> bfd = EncodeBfd(p->rects, image.Width(), image.Height());
      // Check that the game's reader gets the same rectangles back.
      for (const GlyphRect& g : p->rects) {
        const int x = BfdEdge(static_cast<float>(g.x) / image.Width(), image.Width());
        const int right = BfdEdge(static_cast<float>(g.x + g.width) / image.Width(), image.Width());
        if (x != g.x || right - x != g.width) {
          std::fprintf(stderr, "build: glyph rectangle of %s does not survive its glyph file\n", p->face.font.c_str());
          return false;
        }
      }
      if (!WriteOutput(ctx, p->face.font + ".bfd", bfd)) return false;
    }
  }
  return true;
}

}  // namespace gen
