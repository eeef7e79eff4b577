/*
 * Shared helpers for the data build: byte and text output, folder-bound source and output paths,
 * parsing of ';'-commented source text, record lines, a small RGB canvas and BMP encoding. Source
 * text flows ReadSource → SplitLines → SplitWords → ParseKeyValues, and errors go through
 * SourceError with a file and line. Pictures are drawn on Image or read by ParseTextPicture, then
 * EncodeBmp picks an 8-bit palette or 24-bit rows, and WriteOutput places the bytes under ctx.out
 * and counts them.
 */
#include "tools/gen_common.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "core/text_writer.h"
#include "platform/files.h"

namespace gen {

// Stores the float's raw bit pattern, so the byte order is the one U32 uses.
void Bytes::F32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  U32(bits);
}

// Always writes exactly size bytes, cutting longer text and padding shorter text. For example,
// "abc" with size 5 gives a, b, c, pad, pad.
void Bytes::Text(std::string_view text, size_t size, char pad) {
  for (size_t i = 0; i < size; ++i) U8(static_cast<uint8_t>(i < text.size() ? text[i] : pad));
}

// A failure to create the folders is ignored here, because the write that follows reports it.
bool WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  return platform::WriteHostFileAtomically(path.string(), bytes);
}

// Rejects an empty name, a leading slash or backslash, any ':' or NUL, and any empty or ".."
// component. Tracing "x/y": the part "x" is taken, then "y", then start becomes 4 and the loop
// ends. A name like "a/" ends with an empty part and fails, while "a/./b" passes.
bool IsNameInsideFolder(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  if (name.find(':') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = std::min(name.find_first_of("/\\", start), name.size());
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// ctx.files_written is incremented only after a successful write.
bool WriteOutput(BuildContext& ctx, std::string_view name, std::span<const uint8_t> bytes) {
  // Names come from the sources: a path joined to an absolute name or one with ".." would land elsewhere.
  if (!IsNameInsideFolder(name)) {
    std::fprintf(stderr, "build: output name \"%s\" leaves the output folder\n", std::string(name).c_str());
    return false;
  }
  const std::filesystem::path path = ctx.out / std::string(name);
  if (!WriteFileAtomic(path, bytes)) {
    std::fprintf(stderr, "build: cannot write %s: %s\n", path.c_str(), platform::FileErrorText(errno).c_str());
    return false;
  }
  ++ctx.files_written;
  if (ctx.verbose) std::printf("  %s (%zu bytes)\n", std::string(name).c_str(), bytes.size());
  return true;
}

// The text overload writes the characters as raw bytes, with no terminator.
bool WriteOutput(BuildContext& ctx, std::string_view name, std::string_view text) {
  return WriteOutput(ctx, name, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Reads the whole file in binary, so "\r" is kept and is later stripped as trailing space by
// SplitLines.
bool ReadSource(const BuildContext& ctx, std::string_view name, std::string& text) {
  if (!IsNameInsideFolder(name)) {
    std::fprintf(stderr, "build: source name \"%s\" leaves the source folder\n", std::string(name).c_str());
    return false;
  }
  const std::filesystem::path path = ctx.source / std::string(name);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "build: cannot read source %s\n", path.c_str());
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// Each '"' toggles quoting and there is no escape, so an unbalanced quote hides every later ';'.
// In `say "a;b" ; c` the second ';' is found.
size_t CommentStart(std::string_view line) {
  // A ';' inside a quoted text (a mission, a script) is part of the text.
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    else if (line[i] == ';' && !quoted) return i;
  }
  return std::string_view::npos;
}

std::vector<SourceLine> SplitLines(std::string_view text) {
  std::vector<SourceLine> lines;
  int number = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    ++number;
    const size_t comment = CommentStart(line);
    if (comment != std::string_view::npos) line = line.substr(0, comment);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
    lines.push_back({number, std::string(line)});
    if (end == text.size()) break;
    start = end + 1;
  }
  return lines;
}

// Quotes group spaces and are dropped from the word: `a "b c"d` gives "a" and "b cd", and `""`
// gives an empty word.
std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size()) break;
    std::string word;
    bool quoted = false;
    while (i < text.size() && (quoted || !std::isspace(static_cast<unsigned char>(text[i])))) {
      if (text[i] == '"') quoted = !quoted;
      else word += text[i];
      ++i;
    }
    words.push_back(std::move(word));
  }
  return words;
}

bool KeyValues::Has(std::string_view key) const {
  return std::any_of(items.begin(), items.end(), [&](const auto& kv) { return kv.first == key; });
}

// Scans from the end, so with duplicate keys the last value wins.
std::string KeyValues::Get(std::string_view key, std::string_view fallback) const {
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (it->first == key) return it->second;
  }
  return std::string(fallback);
}

// strtod has no end check here: "12abc" reads 12, and a present but non-numeric value gives 0
// rather than fallback.
double KeyValues::Number(std::string_view key, double fallback) const {
  if (!Has(key)) return fallback;
  return std::strtod(Get(key).c_str(), nullptr);
}

// A word without '=' becomes a key with an empty value. The split is at the first '=', so "a=b=c"
// gives key "a" and value "b=c".
KeyValues ParseKeyValues(const std::vector<std::string>& words, size_t first) {
  KeyValues kv;
  for (size_t i = first; i < words.size(); ++i) {
    const size_t eq = words[i].find('=');
    if (eq == std::string::npos) kv.items.emplace_back(words[i], "");
    else kv.items.emplace_back(words[i].substr(0, eq), words[i].substr(eq + 1));
  }
  return kv;
}

// Always returns false, so a parser can return SourceError(...) directly.
bool SourceError(std::string_view file, int line, std::string_view message) {
  std::fprintf(stderr, "build: %.*s:%d: %.*s\n", static_cast<int>(file.size()), file.data(), line,
               static_cast<int>(message.size()), message.data());
  return false;
}

// A value outside the int32 range marks the whole record failed, and Line then yields nothing for
// it.
RecordLine& RecordLine::Int(std::string_view key, int64_t value) {
  if (value < INT32_MIN || value > INT32_MAX) ok_ = false;
  items_.push_back({std::string(key), {}, static_cast<int32_t>(value), true});
  return *this;
}

RecordLine& RecordLine::Str(std::string_view key, std::string_view value) {
  items_.push_back({std::string(key), std::string(value), 0, false});
  return *this;
}

// Writes the items in order and stops at the first failure. On failure it reports the record and
// returns an empty string instead of a partial line.
std::string RecordLine::Line() const {
  TextWriter writer;
  bool ok = ok_ && writer.BeginRecord(name_, block_);
  for (const Item& item : items_) {
    if (!ok) break;
    ok = item.isNumber ? writer.WriteInt(item.key, item.number) : writer.WriteString(item.key, item.text);
  }
  if (ok && writer.EndRecord()) return std::string(writer.Committed());
  std::fprintf(stderr, "build: record %s cannot be written\n", name_.c_str());
  return {};
}

// Pixels are row-major, width times height, each set to fill.
Image::Image(int width, int height, Rgb fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

void Image::Fill(int x, int y, int w, int h, Rgb c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) Set(i, j, c);
}

// Unlike Fill, Blend checks its own bounds and draws nothing outside the image.
void Image::Blend(int x, int y, Rgb c, double alpha) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  Set(x, y, Mix(Get(x, y), c, alpha));
}

// Draws the four one-pixel edges inside the rectangle, so the corners are drawn twice.
void Image::Frame(int x, int y, int w, int h, Rgb c) {
  Fill(x, y, w, 1, c);
  Fill(x, y + h - 1, w, 1, c);
  Fill(x, y, 1, h, c);
  Fill(x + w - 1, y, 1, h, c);
}

// Bresenham's line over all octants, with both ends drawn. For (0,0)-(3,1), dx=3, dy=-1 and err
// starts at 2, which sets (0,0), (1,0), (2,1) and (3,1).
void Image::Line(int x0, int y0, int x1, int y1, Rgb c) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Set(x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x0 += sx; }
    if (e2 <= dx) { err += dx; y0 += sy; }
  }
}

// A pixel is set when its centre (x+0.5, y+0.5) lies within radius, and the loops reach one past
// the truncated bounds. For centre (2,2) and radius 1 this sets the 2×2 block from (1,1) to (2,2).
void Image::Disc(double cx, double cy, double radius, Rgb c) {
  for (int y = static_cast<int>(cy - radius) - 1; y <= static_cast<int>(cy + radius) + 1; ++y)
    for (int x = static_cast<int>(cx - radius) - 1; x <= static_cast<int>(cx + radius) + 1; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      if (dx * dx + dy * dy <= radius * radius) Set(x, y, c);
    }
}

// Source pixels equal to kTransparent are skipped, so the destination shows through.
void Image::Blit(const Image& source, int x, int y) {
  for (int j = 0; j < source.Height(); ++j)
    for (int i = 0; i < source.Width(); ++i) {
      const Rgb c = source.Get(i, j);
      if (!(c == kTransparent)) Set(x + i, y + j, c);
    }
}

// Linear blend with t clamped to 0..1 and rounded. Mixing channels 0 and 255 at 0.5 gives 127.5,
// which rounds to 128.
Rgb Mix(Rgb a, Rgb b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  auto m = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// Each channel is clamped, so 200 scaled by 1.5 gives 255.
Rgb Scale(Rgb c, double factor) {
  auto s = [factor](uint8_t x) { return static_cast<uint8_t>(std::clamp(std::lround(x * factor), 0L, 255L)); };
  return {s(c.r), s(c.g), s(c.b)};
}

namespace {

// Writes the 14-byte file header and the 40-byte info header, with the pixels at 54 + 4 per
// palette entry; a 256-entry palette puts them at 1078.
void BmpHeaders(Bytes& b, int width, int height, int bits, uint32_t palette_entries, uint32_t image_size) {
  const uint32_t offset = 14 + 40 + palette_entries * 4;
  b.Text("BM", 2);
  b.U32(offset + image_size);
  b.U32(0);
  b.U32(offset);
  b.U32(40);
  b.U32(static_cast<uint32_t>(width));
  b.U32(static_cast<uint32_t>(height));  // positive: rows bottom-up
  b.U16(1);
  b.U16(static_cast<uint32_t>(bits));
  b.U32(0);  // uncompressed
  b.U32(image_size);
  // 2835 pixels per metre.
  b.U32(2835);  // 72 dpi
  b.U32(2835);
  b.U32(palette_entries);
  b.U32(0);
}

}  // namespace

std::vector<uint8_t> EncodeBmp8(int width, int height, std::span<const uint8_t> indexes,
                                std::span<const Rgb> palette) {
  // Rows are padded to a multiple of 4 bytes, so width 5 gives a stride of 8 with 3 zero bytes per
  // row.
  const uint32_t stride = (static_cast<uint32_t>(width) + 3) & ~3u;
  Bytes b;
  // The decoder always reads a full table of 256 entries.
  BmpHeaders(b, width, height, 8, 256, stride * height);
  // Entries are written blue, green, red, 0, and any entries beyond the given palette are Rgb{}.
  for (size_t i = 0; i < 256; ++i) {
    const Rgb c = i < palette.size() ? palette[i] : Rgb{};
    b.U8(c.b);
    b.U8(c.g);
    b.U8(c.r);
    b.U8(0);
  }
  // indexes are top-down and row-major, but they are written from the last row up to match the
  // positive height.
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) b.U8(indexes[static_cast<size_t>(y) * width + x]);
    for (uint32_t x = width; x < stride; ++x) b.U8(0);
  }
  return b.Data();
}

// Uses an 8-bit palette when the picture has at most 256 distinct colours and 24-bit rows
// otherwise. It fails on an empty size or a 24-bit width the decoder refuses.
bool EncodeBmp(const Image& image, std::vector<uint8_t>& out) {
  const int w = image.Width(), h = image.Height();
  if (w <= 0 || h <= 0) return false;
  // Palette: the transparent colour first, then colours as they first appear.
  std::vector<Rgb> palette{kTransparent};
  std::map<uint32_t, uint8_t> lookup{{0xFF00FFu, 0}};
  std::vector<uint8_t> indexes(static_cast<size_t>(w) * h);
  bool fits = true;
  for (int y = 0; y < h && fits; ++y)
    for (int x = 0; x < w && fits; ++x) {
      const Rgb c = image.Get(x, y);
      // Packs a colour into 24 bits, so (1,2,3) becomes 0x010203.
      const uint32_t key = (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
      auto it = lookup.find(key);
      if (it == lookup.end()) {
        // A 257th distinct colour stops the scan and falls through to 24-bit output.
        if (palette.size() == 256) { fits = false; break; }
        it = lookup.emplace(key, static_cast<uint8_t>(palette.size())).first;
        palette.push_back(c);
      }
      indexes[static_cast<size_t>(y) * w + x] = it->second;
    }
  if (fits) {
    out = EncodeBmp8(w, h, indexes, palette);
    return true;
  }
  // The game's decoder takes 24-bit rows only for widths leaving 0 or 3 mod 4.
  if (w % 4 == 1 || w % 4 == 2) {
    std::fprintf(stderr, "build: a 24-bit picture %d pixels wide would not load\n", w);
    return false;
  }
  // 24-bit rows are padded to 4 bytes, so width 7 gives 21 bytes of colour plus 3 bytes of
  // padding.
  const uint32_t stride = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
  Bytes b;
  BmpHeaders(b, w, h, 24, 0, stride * h);
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const Rgb c = image.Get(x, y);
      b.U8(c.b);
      b.U8(c.g);
      b.U8(c.r);
    }
    for (uint32_t x = static_cast<uint32_t>(w) * 3; x < stride; ++x) b.U8(0);
  }
  out = b.Data();
  return true;
}

bool WriteBmp(BuildContext& ctx, std::string_view name, const Image& image) {
  std::vector<uint8_t> bytes;
  if (!EncodeBmp(image, bytes)) {
    std::fprintf(stderr, "build: cannot encode %.*s\n", static_cast<int>(name.size()), name.data());
    return false;
  }
  return WriteOutput(ctx, name, bytes);
}

// "palette" starts lines of the form CHAR red green blue, and "picture" starts the rows; non-empty
// lines before any "picture" line that are not palette lines are ignored. '.' starts as
// transparent but a palette line may redefine it. Rows are trimmed, so leading spaces are not
// pixels.
bool ParseTextPicture(std::string_view file, std::string_view text, Image& image) {
  std::map<char, Rgb> colours{{'.', kTransparent}};
  std::vector<std::string> rows;
  bool in_palette = false;
  int first_row_line = 0;
  for (const SourceLine& line : SplitLines(text)) {
    const std::string_view t = Trim(line.text);
    if (t == "palette") { in_palette = true; continue; }
    if (t == "picture") { in_palette = false; first_row_line = line.number; continue; }
    if (in_palette) {
      if (t.empty()) continue;
      const std::vector<std::string> words = SplitWords(t);
      if (words.size() != 4 || words[0].size() != 1)
        return SourceError(file, line.number, "palette lines are: CHAR red green blue");
      colours[words[0][0]] = Rgb{static_cast<uint8_t>(std::stoi(words[1])),
                                 static_cast<uint8_t>(std::stoi(words[2])),
                                 static_cast<uint8_t>(std::stoi(words[3]))};
    } else if (first_row_line > 0 && !t.empty()) {
      rows.emplace_back(t);
    }
  }
  // Row errors cite the line of the "picture" keyword, which is 0 when that keyword never
  // appeared.
  if (rows.empty()) return SourceError(file, first_row_line, "no picture rows");
  const size_t width = rows[0].size();
  for (size_t y = 0; y < rows.size(); ++y)
    if (rows[y].size() != width) return SourceError(file, first_row_line, "picture rows differ in length");
  // The first row sets the width, and every other row must match it.
  image = Image(static_cast<int>(width), static_cast<int>(rows.size()));
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < width; ++x) {
      const auto it = colours.find(rows[y][x]);
      if (it == colours.end()) return SourceError(file, first_row_line, std::string("unknown colour ") + rows[y][x]);
      image.Set(static_cast<int>(x), static_cast<int>(y), it->second);
    }
  return true;
}

}  // namespace gen
