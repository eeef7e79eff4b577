#include "core/text_reader.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/data_files.h"
#include "core/strings.h"
#include "core/text_writer.h"
#include "core/variant.h"
#include "platform/debug_output.h"

namespace {

constexpr std::string_view kBufferSourceName = "ReadFromBuffer";

// Bytes that can begin a token: "!" to "9", "A" to "Z", "a" to "z".
bool StartsToken(unsigned char c) {
  return (c >= '!' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The value as by atol on a system whose long is 32 bits: saturated, not wrapped.
int32_t ToInt32(const char* text) {
  errno = 0;
  const long long v = std::strtoll(text, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

struct TextReader::Impl {
  struct Token {
    const char* text = nullptr;
    bool isKey = false;  // the name of a key=value item
  };

  std::string source;
  std::vector<char> text;  // the whole text and a NUL
  uint32_t length = 0;
  uint32_t position = 0;
  uint32_t line = 1;      // line of the read position, for diagnostics
  bool stoppedOnError = false;
  // Slot 0 is the lowest; the record name is in the highest slot.
  std::vector<Token> slots;

  bool Loaded() const { return !text.empty(); }
  bool SyntaxError(uint32_t atLine, const char* what);
  bool Load(std::vector<char> bytes, uint32_t size, bool decode);
  const Token* FindValue(std::string_view key, bool& hasValue) const;
};

bool TextReader::Impl::SyntaxError(uint32_t atLine, const char* what) {
  stoppedOnError = true;
  slots.clear();
  platform::DebugOutput(source + "(" + std::to_string(atLine) + "): syntax error: " + what + "\n");
  return false;
}

bool TextReader::Impl::Load(std::vector<char> bytes, uint32_t size, bool decode) {
  if (decode && kTextFilesEncoded) {
    if (!DecodeRunningSum(reinterpret_cast<uint8_t*>(bytes.data()), size)) return false;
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
  r.text.clear();
  r.text.shrink_to_fit();
  r.slots.clear();
  r.length = 0;
  r.position = 0;
  r.line = 1;
  r.stoppedOnError = false;
}

bool TextReader::ReadFromFile(std::string_view path, bool decode) {
  Close();
  FileData file;
  if (DataFiles* files = GlobalOrNull<DataFiles>()) {
    file = files->LoadFile("", path);
  } else {
    DataFiles looseOnly;  // no archive open: loose files only
    file = looseOnly.LoadFile("", path);
  }
  if (!file) return false;
  const uint32_t size = file.Size();
  std::vector<char> bytes(file.Data(), file.Data() + size + 1);
  if (!impl_->Load(std::move(bytes), size, decode)) {
    Close();
    return false;
  }
  impl_->source.assign(path);
  return true;
}

bool TextReader::ReadFromBuffer(std::string_view text, bool decode) {
  Close();
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  if (text.empty() || text.size() >= UINT32_MAX) return false;
  std::vector<char> bytes(text.begin(), text.end());
  bytes.push_back('\0');
  if (!impl_->Load(std::move(bytes), static_cast<uint32_t>(text.size()), decode)) {
    Close();
    return false;
  }
  impl_->source.assign(kBufferSourceName);
  return true;
}

bool TextReader::StoppedOnError() const { return impl_->stoppedOnError; }
const std::string& TextReader::SourceName() const { return impl_->source; }

bool TextReader::NextRecord() {
  Impl& r = *impl_;
  if (!r.Loaded() || r.position >= r.length || r.stoppedOnError) return false;
  r.slots.clear();
  char* const text = r.text.data();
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

  // Tokenise the extent in place, the ending byte included.
  r.slots.assign(2 * static_cast<size_t>(equals) + 1, Impl::Token{});
  size_t nextSlot = r.slots.size();
  Impl::Token* last = nullptr;  // the latest token, until an "=" or a new token follows it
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
      if (c == '=') {
        if (last != nullptr) last->isKey = true;
        last = nullptr;
      }
    } else if (c == '\0') {
      if (block && k < end) return r.SyntaxError(tokenLine, "NUL byte inside a block");
    } else if (!inToken && StartsToken(c)) {
      if (nextSlot == 0) return r.SyntaxError(tokenLine, "more tokens than the record's items allow");
      inToken = true;
      Impl::Token& t = r.slots[--nextSlot];
      t.text = text + k;
      last = &t;
    }
  }
  // A quote left open would let the last value run on into the next line.
  if (end < length) text[end] = '\0';

  r.position = end;
  r.line = line + (end < length ? 1 : 0);  // the line end that closed the record
  return true;
}

// The value token of the last item named key; hasValue false for an item
// whose "=" has nothing behind it. Only item names are keys: the record name
// and the values are never matched.
const TextReader::Impl::Token* TextReader::Impl::FindValue(std::string_view key, bool& hasValue) const {
  hasValue = false;
  if (!Loaded() || slots.empty() || key.empty()) return nullptr;
  const size_t nameSlot = slots.size() - 1;
  for (size_t s = 0; s < nameSlot; ++s) {
    const Token& t = slots[s];
    if (t.text == nullptr || !t.isKey || !StrEqualNoCase(t.text, key)) continue;
    if (s == 0) return nullptr;  // the last token of a full record: counts as missing
    const Token& v = slots[s - 1];
    hasValue = v.text != nullptr && !v.isKey;
    return &t;
  }
  return nullptr;
}

bool TextReader::IsRecord(std::string_view name) const {
  const Impl& r = *impl_;
  if (r.slots.empty() || r.slots.back().text == nullptr) return false;
  return StrEqualNoCase(r.slots.back().text, name);
}

bool TextReader::GetRecordName(std::string& name) const {
  const Impl& r = *impl_;
  if (!r.Loaded() || r.slots.empty()) return false;
  name = r.slots.back().text != nullptr ? r.slots.back().text : "x";
  return true;
}

bool TextReader::GetInt(std::string_view key, int32_t& value) const {
  bool hasValue = false;
  const Impl::Token* k = impl_->FindValue(key, hasValue);
  if (k == nullptr) return false;
  value = hasValue ? ToInt32((k - 1)->text) : 0;
  return true;
}

bool TextReader::GetLong(std::string_view key, int32_t& value) const {
  return GetInt(key, value);
}

bool TextReader::GetShort(std::string_view key, int16_t& value) const {
  int32_t wide = 0;
  if (!GetInt(key, wide)) return false;
  value = static_cast<int16_t>(wide);  // deliberate: truncated to 16 bits, not clamped
  return true;
}

bool TextReader::GetFloat(std::string_view key, float& value) const {
  bool hasValue = false;
  const Impl::Token* k = impl_->FindValue(key, hasValue);
  if (k == nullptr) return false;
  value = hasValue ? static_cast<float>(std::atof((k - 1)->text)) : 0.0f;
  return true;
}

bool TextReader::GetBool(std::string_view key, bool& value) const {
  bool hasValue = false;
  const Impl::Token* k = impl_->FindValue(key, hasValue);
  if (k == nullptr || !hasValue) return false;
  // Deliberate: only as far as the value goes, so "t" and "truex" are true.
  value = StrNEqualNoCase((k - 1)->text, "true", 4);
  return true;
}

bool TextReader::GetString(std::string_view key, std::string& value) const {
  bool hasValue = false;
  const Impl::Token* k = impl_->FindValue(key, hasValue);
  if (k == nullptr) return false;
  value = hasValue ? (k - 1)->text : "";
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
  bool hasValue = false;
  const Impl::Token* k = impl_->FindValue(key, hasValue);
  if (k == nullptr) return false;
  if (hasValue) length = static_cast<uint32_t>(std::strlen((k - 1)->text));
  return true;
}
