#include "core/text_reader.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/allocation.h"
#include "core/data_files.h"
#include "core/load_error.h"
#include "core/strings.h"
#include "core/text_writer.h"
#include "core/variant.h"
#include "platform/debug_output.h"

namespace {

constexpr std::string_view kBufferSourceName = "ReadFromBuffer";
static_assert(DataFiles::kMaxRecordTextSize > TextWriter::kCapacity, "a written file must read back");

// The value as by atol on a system whose long is 32 bits: saturated, not wrapped.
int32_t ToInt32(const char* text) {
  errno = 0;
  const long long v = std::strtoll(text, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The power of ten of the first significant digit of a decimal number (digits
// with an optional fraction and exponent), roughly; its sign tells a number
// too large for a double from one too small.
int64_t DecimalOrder(const char* p, const char* end) {
  if (p < end && (*p == '+' || *p == '-')) ++p;
  int64_t order = 0;
  bool significant = false;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    significant = significant || *p != '0';
    if (significant) ++order;
  }
  if (p < end && *p == '.') {
    for (++p; p < end && *p >= '0' && *p <= '9'; ++p) {
      if (significant) continue;
      if (*p != '0') significant = true;
      else --order;
    }
  }
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '+' || *p == '-')) ++p;
    int64_t exponent = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
      exponent = std::min<int64_t>(exponent * 10 + (*p - '0'), 1000000);
    }
    order += negative ? -exponent : exponent;
  }
  return order;
}

// The value as by atof, decimal notation only: an optional sign, digits with an
// optional fraction and an optional exponent, as long a prefix as forms one.
// Deliberate: "nan", "inf" and hex floats read as 0 and a magnitude past a float's range saturates (finite only).
float ToFloat(const char* text) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  const char* const begin = p;
  if (*p == '+' || *p == '-') ++p;
  const char* const digits = p;
  while (*p >= '0' && *p <= '9') ++p;
  bool any = p != digits;
  if (*p == '.') {
    const char* const fraction = ++p;
    while (*p >= '0' && *p <= '9') ++p;
    any = any || p != fraction;
  }
  if (!any) return 0.0f;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (*q >= '0' && *q <= '9') {
      while (*q >= '0' && *q <= '9') ++q;
      p = q;
    }
  }
  // from_chars takes no "+" and reads the same grammar, locale-free.
  const char* const first = *begin == '+' ? begin + 1 : begin;
  double v = 0.0;
  const auto [end, ec] = std::from_chars(first, p, v, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: saturate, or underflow to zero.
    if (DecimalOrder(first, p) <= 0) return 0.0f;
    return *first == '-' ? -FLT_MAX : FLT_MAX;
  }
  if (ec != std::errc{} || end != p) return 0.0f;
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}

}  // namespace

struct TextReader::Impl {
  struct Token {
    uint32_t offset = 0;  // into text
  };

  std::string source;
  FileData text;  // the whole text and a NUL: the one copy of the file
  uint32_t length = 0;
  uint32_t position = 0;
  uint32_t line = 1;      // line of the read position, for diagnostics
  bool stoppedOnError = false;
  // The record's slots: slotCount of them, 2 x (number of "=") + 1. Only the
  // filled ones are kept, in text order: tokens[j] sits in slot slotCount - 1 - j,
  // so the record name is in the highest slot and the slots below the last
  // token stay empty. Keeping only real tokens bounds the memory by the
  // record's length rather than by its "=" signs.
  std::vector<Token> tokens;
  uint64_t slotCount = 0;
  LoadError error;

  bool Loaded() const { return static_cast<bool>(text); }
  bool HasRecord() const { return slotCount != 0; }
  const char* TokenText(size_t j) const { return text.Data() + tokens[j].offset; }
  void ClearRecord() {
    tokens.clear();
    slotCount = 0;
  }
  bool SyntaxError(uint32_t atLine, const char* what);
  bool Load(FileData bytes, bool decode);
  const char* FindValue(std::string_view key, bool& found) const;
};

bool TextReader::Impl::SyntaxError(uint32_t atLine, const char* what) {
  stoppedOnError = true;
  ClearRecord();
  platform::DebugOutput(source + "(" + std::to_string(atLine) + "): syntax error: " + what + "\n");
  return false;
}

bool TextReader::Impl::Load(FileData bytes, bool decode) {
  const uint32_t size = bytes.Size();
  if (decode && kTextFilesEncoded) {
    if (!DecodeRunningSum(reinterpret_cast<uint8_t*>(bytes.Data()), size)) return error.Fail("cannot be decoded");
  }
  text = std::move(bytes);
  length = size;
  position = 0;
  line = 1;
  stoppedOnError = false;
  return true;
}

TextReader::TextReader() : impl_(std::make_unique<Impl>()) {}
TextReader::~TextReader() = default;

void TextReader::Close() {
  Impl& r = *impl_;
  r.source.clear();
  r.text = FileData();
  r.ClearRecord();
  r.tokens.shrink_to_fit();
  r.length = 0;
  r.position = 0;
  r.line = 1;
  r.stoppedOnError = false;
  r.error.Clear();
}

bool TextReader::ReadFromFile(std::string_view path, bool decode) {
  Close();
  DataFiles looseOnly;  // no archive open: loose files only
  DataFiles* files = GlobalOrNull<DataFiles>();
  if (files == nullptr) files = &looseOnly;
  // Deliberate: bounded before anything is allocated for it; kept as loaded (no copy).
  FileData file = files->LoadFile("", path, DataFiles::kMaxRecordTextSize);
  if (!file) {
    impl_->error.Fail(files->LastError());
    return false;
  }
  if (!impl_->Load(std::move(file), decode)) {
    const std::string why = "\"" + std::string(path) + "\" " + impl_->error.Text();
    Close();
    impl_->error.Fail(why);
    return false;
  }
  impl_->source.assign(path);
  return true;
}

bool TextReader::ReadFromBuffer(std::string_view text, bool decode) {
  Close();
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  if (text.empty()) return impl_->error.Fail("no text");
  if (text.size() > DataFiles::kMaxRecordTextSize) return impl_->error.Fail("the text is too large");
  std::vector<uint8_t> bytes;
  if (!platform::TryAllocatingFileBytes(bytes, text.size())) return impl_->error.Fail("no memory for a copy of the text");
  std::copy(text.begin(), text.end(), bytes.begin());
  if (!impl_->Load(FileData(std::move(bytes)), decode)) {
    const std::string why = "the text " + impl_->error.Text();
    Close();
    impl_->error.Fail(why);
    return false;
  }
  impl_->source.assign(kBufferSourceName);
  return true;
}

bool TextReader::StoppedOnError() const { return impl_->stoppedOnError; }
const std::string& TextReader::SourceName() const { return impl_->source; }
const std::string& TextReader::LastError() const { return impl_->error.Text(); }

bool TextReader::NextRecord() {
  Impl& r = *impl_;
  if (!r.Loaded() || r.position >= r.length || r.stoppedOnError) return false;
  r.ClearRecord();
  char* const text = r.text.Data();
  const uint32_t length = r.length;

  // Find the extent of the record: from start to the byte that ends it.
  uint32_t start = r.position;
  uint32_t line = r.line;
  uint32_t startLine = line;
  uint32_t equals = 0;
  bool content = false;
  bool block = false;
  uint32_t i = start;
  for (;;) {
    if (i >= length) break;  // the NUL behind the text ends the record too
    const char c = text[i];
    if (c == ' ' || c == '\0') {
      ++i;
    } else if (c == '<') {
      if (block) return r.SyntaxError(line, "\"<\" inside a block");
      block = true;
      ++i;
    } else if (c == '>') {
      if (!block) return r.SyntaxError(line, "\">\" without \"<\"");
      block = false;
      ++i;
    } else if (c == '=') {
      ++equals;
      ++i;
    } else if (c == '\r' && i + 1 < length && text[i + 1] == '\n') {
      ++i;  // CR LF: the LF decides
    } else if (c == '\n' || c == '\r') {
      if (block) {
        ++line;
        ++i;
        continue;
      }
      if (content || equals != 0) break;
      // A line with nothing on it: scanning goes on after its end.
      ++line;
      start = ++i;
      startLine = line;
    } else {
      content = true;
      ++i;
    }
  }
  const uint32_t end = i;  // index of the ending byte (length: the final NUL)
  if (block) return r.SyntaxError(line, "block not closed at the end of the text");
  if (!content) {
    // Only "=" signs: there is no record here, and reading cannot go on past it.
    if (equals != 0) return r.SyntaxError(startLine, "\"=\" without a key or value");
    r.position = length;
    return false;
  }

  // Tokenise the extent in place, the ending byte included. Tokens are
  // separated by at least one byte, so the extent holds at most half its
  // length (rounded up) of them.
  const uint64_t slotCount = 2 * static_cast<uint64_t>(equals) + 1;
  const uint64_t maxTokens = (static_cast<uint64_t>(end - start) + 2) / 2;
  if (!platform::TryAllocating([&] { r.tokens.reserve(static_cast<size_t>(std::min(slotCount, maxTokens))); })) {
    return r.SyntaxError(startLine, "no memory for the record's tokens");
  }
  r.slotCount = slotCount;
  bool inToken = false;
  bool quoted = false;
  block = false;
  uint32_t tokenLine = startLine;
  for (uint32_t k = start; k <= end; ++k) {
    const unsigned char c = static_cast<unsigned char>(text[k]);
    if (c == '\n') ++tokenLine;
    if (c == '"') {
      text[k] = '\0';
      quoted = !quoted;  // does not end a token already started
    } else if (c == '<' || c == '>') {
      text[k] = '\0';
      if (c == '<' && block) return r.SyntaxError(tokenLine, "\"<\" inside a block");
      if (c == '>' && !block) return r.SyntaxError(tokenLine, "\">\" without \"<\"");
      block = c == '<';
    } else if (!quoted && (c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '=')) {
      text[k] = '\0';
      inToken = false;
    } else if (c == '\0') {
      if (block && k < end) return r.SyntaxError(tokenLine, "NUL byte inside a block");
    } else if (!inToken && StartsRecordToken(c)) {
      if (r.tokens.size() >= slotCount) {
        return r.SyntaxError(tokenLine, "more tokens than the record's items allow");
      }
      inToken = true;
      r.tokens.push_back(Impl::Token{k});
    }
  }
  // Deliberate: the record's end is a NUL even in an open quote, or the last value would run on into the next line.
  if (end < length) text[end] = '\0';

  r.position = end;
  r.line = line + (end < length ? 1 : 0);  // the line end that closed the record
  return true;
}

// The token after the last token spelled like key, whether that one is an
// item's name, a value or the record name: found false when no token is,
// null when nothing follows it.
const char* TextReader::Impl::FindValue(std::string_view key, bool& found) const {
  found = false;
  if (!Loaded() || !HasRecord() || key.empty()) return nullptr;
  const size_t n = tokens.size();
  // From the lowest slot upwards: the last token in the text first.
  for (size_t j = n; j-- > 0;) {
    if (!StrEqualNoCase(TokenText(j), key)) continue;
    if (j + 1 == n && n == slotCount) return nullptr;  // the last token of a full record: missing
    found = true;
    return j + 1 < n ? TokenText(j + 1) : nullptr;
  }
  return nullptr;
}

bool TextReader::IsRecord(std::string_view name) const {
  const Impl& r = *impl_;
  if (!r.HasRecord() || r.tokens.empty()) return false;
  return StrEqualNoCase(r.TokenText(0), name);
}

bool TextReader::GetRecordName(std::string& name) const {
  const Impl& r = *impl_;
  if (!r.Loaded() || !r.HasRecord()) return false;
  name = r.tokens.empty() ? "x" : r.TokenText(0);
  return true;
}

bool TextReader::GetInt(std::string_view key, int32_t& value) const {
  bool found = false;
  const char* text = impl_->FindValue(key, found);
  if (!found) return false;
  value = text != nullptr ? ToInt32(text) : 0;
  return true;
}

bool TextReader::GetIntInRange(std::string_view key, int32_t& value, int32_t min, int32_t max) const {
  if (!GetInt(key, value)) return false;
  value = std::clamp(value, min, max);
  return true;
}

bool TextReader::GetLong(std::string_view key, int32_t& value) const {
  return GetInt(key, value);
}

bool TextReader::GetShort(std::string_view key, int16_t& value) const {
  int32_t wide = 0;
  if (!GetInt(key, wide)) return false;
  value = static_cast<int16_t>(wide);  // truncated to 16 bits, not clamped
  return true;
}

bool TextReader::GetFloat(std::string_view key, float& value) const {
  bool found = false;
  const char* text = impl_->FindValue(key, found);
  if (!found) return false;
  value = text != nullptr ? ToFloat(text) : 0.0f;
  return true;
}

bool TextReader::GetBool(std::string_view key, bool& value) const {
  bool found = false;
  const char* text = impl_->FindValue(key, found);
  if (!found || text == nullptr) return false;
  // Only as far as the value goes, so "t" and "truex" are true.
  value = StrNEqualNoCase(text, "true", 4);
  return true;
}

bool TextReader::GetString(std::string_view key, std::string& value) const {
  bool found = false;
  const char* text = impl_->FindValue(key, found);
  if (!found) return false;
  value = text != nullptr ? text : "";
  return true;
}

bool TextReader::GetString(std::string_view key, char* buffer, size_t capacity) const {
  if (buffer == nullptr || capacity == 0) return false;
  std::string value;
  if (!GetString(key, value)) return false;
  const size_t n = value.size() < capacity - 1 ? value.size() : capacity - 1;
  std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  return true;
}

bool TextReader::GetValueLength(std::string_view key, uint32_t& length) const {
  length = 0;
  bool found = false;
  const char* text = impl_->FindValue(key, found);
  if (!found) return false;
  if (text != nullptr) length = static_cast<uint32_t>(std::strlen(text));
  return true;
}

bool RecordValueAsRead(std::string_view value, std::string& asRead) {
  asRead.clear();
  // A block record, as the level files keep their units.
  TextWriter writer;
  if (!writer.BeginRecord("X", true) || !writer.WriteString("v", value) || !writer.EndRecord()) return false;
  TextReader reader;
  if (reader.ReadFromBuffer(writer.Committed()) && reader.NextRecord()) reader.GetString("v", asRead);
  return true;
}
