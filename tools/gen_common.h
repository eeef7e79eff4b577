#pragma once
// Shared pieces of the data-set generators: byte buffers, output files,
// source-text lines, record lines and BMP pictures.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_order.h"

namespace gen {

// Little-endian byte buffer.
class Bytes {
 public:
  void U8(uint32_t v) { data_.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) { AppendLe16(data_, v); }
  void U32(uint32_t v) { AppendLe32(data_, v); }
  void F32(float v);
  // Text padded with zeros (or cut) to exactly size bytes.
  void Text(std::string_view text, size_t size, char pad = '\0');
  void Append(std::span<const uint8_t> bytes) { data_.insert(data_.end(), bytes.begin(), bytes.end()); }
  void PatchU16(size_t at, uint32_t v) { WriteLe16(data_, at, v); }
  size_t Size() const { return data_.size(); }
  const std::vector<uint8_t>& Data() const { return data_; }

 private:
  std::vector<uint8_t> data_;
};

// Where a build writes its files and reads its sources; counts what it made.
struct BuildContext {
  std::filesystem::path source;  // the data/ source tree
  std::filesystem::path out;     // OUT_DIR/data
  int files_written = 0;
  bool verbose = false;
  // Effects other generators refer to (weapon fire sounds); the effect
  // generator refuses a build that leaves one of them without a recipe.
  std::vector<std::string> required_effects;
};

// A relative name that stays inside the folder it is joined to: not empty, no
// leading separator, no drive, no empty or ".." component ("/" and "\" both separate).
bool IsNameInsideFolder(std::string_view name);

// Writes bytes to out/name (refused when the name leaves it) through a temporary file renamed over the target.
bool WriteOutput(BuildContext& ctx, std::string_view name, std::span<const uint8_t> bytes);
bool WriteOutput(BuildContext& ctx, std::string_view name, std::string_view text);
// Any file a tool writes: its folders made, then platform::WriteHostFileAtomically
// (the old file stays whole on failure). False with errno set; the caller reports.
bool WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// A source text under the source tree; false (with a message) when unreadable
// or when the name leaves the tree.
bool ReadSource(const BuildContext& ctx, std::string_view name, std::string& text);

// Source lines without ";" comments (a ";" inside double quotes is text) and
// trailing blanks; empty lines are kept
// so pictures drawn as text keep their shape. Number is 1-based.
struct SourceLine {
  int number;
  std::string text;
};
// Where a line's comment starts (a ';' outside double quotes), npos when none.
size_t CommentStart(std::string_view line);
std::vector<SourceLine> SplitLines(std::string_view text);
std::vector<std::string> SplitWords(std::string_view text);
std::string_view Trim(std::string_view text);

// key=value words of a source line (the first word may be a plain name).
struct KeyValues {
  std::vector<std::pair<std::string, std::string>> items;
  bool Has(std::string_view key) const;
  std::string Get(std::string_view key, std::string_view fallback = "") const;
  double Number(std::string_view key, double fallback) const;
};
KeyValues ParseKeyValues(const std::vector<std::string>& words, size_t first);

// Reports a fault in a source file and returns false.
bool SourceError(std::string_view file, int line, std::string_view message);

// One record of the game's record text format, written by the game's own
// TextWriter as a single line ending in CR LF (a block between "<" and ">"
// when asked for). Line() is empty, with a message, when an item cannot be
// written (a number outside 32 bits, a value the reader cannot give back).
class RecordLine {
 public:
  explicit RecordLine(std::string_view name, bool block = false) : name_(name), block_(block) {}
  RecordLine& Int(std::string_view key, int64_t value);
  RecordLine& Str(std::string_view key, std::string_view value);
  RecordLine& Bool(std::string_view key, bool value) { return Str(key, value ? "true" : "false"); }
  std::string Line() const;

 private:
  struct Item {
    std::string key;
    std::string text;   // a string value
    int32_t number = 0;
    bool isNumber = false;
  };
  std::string name_;
  bool block_;
  bool ok_ = true;
  std::vector<Item> items_;
};

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};
inline constexpr Rgb kTransparent{255, 0, 255};

// A true-colour picture, top row first.
class Image {
 public:
  Image(int width, int height, Rgb fill = kTransparent);
  int Width() const { return width_; }
  int Height() const { return height_; }
  Rgb Get(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  void Set(int x, int y, Rgb c) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[static_cast<size_t>(y) * width_ + x] = c;
  }
  void Fill(int x, int y, int w, int h, Rgb c);
  void Blend(int x, int y, Rgb c, double alpha);  // alpha 0..1 over what is there
  void Frame(int x, int y, int w, int h, Rgb c);
  void Line(int x0, int y0, int x1, int y1, Rgb c);
  void Disc(double cx, double cy, double radius, Rgb c);
  void Blit(const Image& source, int x, int y);  // skips transparent pixels

 private:
  int width_, height_;
  std::vector<Rgb> pixels_;
};

Rgb Mix(Rgb a, Rgb b, double t);
Rgb Scale(Rgb c, double factor);

// BMP files the game's decoder accepts: uncompressed, bottom-up, image size
// filled in. EncodeBmp8 takes palette indexes (palette of up to 256 colours);
// EncodeBmp picks 8 bits when the picture has at most 256 colours, else 24.
std::vector<uint8_t> EncodeBmp8(int width, int height, std::span<const uint8_t> indexes,
                                std::span<const Rgb> palette);
bool EncodeBmp(const Image& image, std::vector<uint8_t>& out);
bool WriteBmp(BuildContext& ctx, std::string_view name, const Image& image);

// A picture drawn as text: a "palette" block of "C r g b" lines (C one
// character, "." transparent by default) followed by rows of characters.
bool ParseTextPicture(std::string_view file, std::string_view text, Image& image);

}  // namespace gen
