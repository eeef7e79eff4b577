#include "core/text_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/text_reader.h"
#include "platform/files.h"

namespace {

// Bytes the reader turns into NULs or uses for structure, so they cannot be
// part of a written token.
bool BreaksToken(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '=' || c == '"' || c == '<' ||
         c == '>' || c == '\0';
}

// A name or key the reader reads back as this one token.
bool IsReadableToken(std::string_view text) {
  if (text.empty() || !StartsRecordToken(static_cast<unsigned char>(text.front()))) return false;
  for (char c : text) {
    if (BreaksToken(c)) return false;
  }
  return true;
}

// A string value as the reader reads it back, in quotes when it holds a byte
// that would end the token outside them. An empty value is written as "key=",
// which reads back as an empty text. Leading bytes that cannot start a token
// are written as given; the reader skips them, as it does in every file.
// Deliberate: tab, "=" and line end are quoted like a space; '"', '<', '>', NUL, a bare line end refused.
bool FormatValue(std::string_view text, bool block, std::string& out) {
  bool quote = false;
  for (char c : text) {
    if (c == '"' || c == '<' || c == '>' || c == '\0') return false;
    if ((c == '\r' || c == '\n') && !block) return false;
    if (c == ' ' || c == '\t' || c == '=' || c == '\r' || c == '\n') quote = true;
  }
  out.clear();
  if (quote) out += '"';
  out.append(text);
  if (quote) out += '"';
  return true;
}

}  // namespace

struct TextWriter::Impl {
  std::string buffer;       // committed lines, then the unfinished line
  uint32_t committed = 0;   // bytes of all finished lines
  uint32_t lineLength = 0;  // bytes of the unfinished line
  bool block = false;
  bool refused = false;     // an item was refused since construction
  bool hasBuffer = true;    // false once Reset has freed it
  bool emptyValue = false;  // the current line's last item has a value the reader reads as none

  void Clear() {
    buffer.clear();
    buffer.reserve(4096);
    committed = 0;
    lineLength = 0;
    block = false;
    refused = false;
    emptyValue = false;
  }
  bool Refuse() {
    refused = true;
    return false;
  }
  // Appends text when it fits with its NUL into what is left of the capacity.
  bool Append(std::string_view text) {
    if (!hasBuffer || committed >= kCapacity) return Refuse();
    const uint64_t needed = static_cast<uint64_t>(buffer.size()) + text.size() + 1;
    if (needed > kCapacity) return Refuse();
    buffer.append(text);
    lineLength += static_cast<uint32_t>(text.size());
    return true;
  }
  bool AppendItem(std::string_view key, std::string_view value, bool givesToken = true) {
    if (!IsReadableToken(key)) return Refuse();
    // Deliberate: no item follows a value the reader reads as none, which would take the item for its value.
    if (emptyValue) return Refuse();
    std::string item;
    if (lineLength != 0) item += ' ';
    item.append(key);
    item += '=';
    item.append(value);
    if (!Append(item)) return false;
    emptyValue = !givesToken;
    return true;
  }
};

TextWriter::TextWriter() : impl_(std::make_unique<Impl>()) { impl_->Clear(); }
TextWriter::~TextWriter() = default;

// The buffer is freed and every count is 0; the writer then accepts nothing.
void TextWriter::Reset() {
  impl_->Clear();
  std::string().swap(impl_->buffer);
  impl_->hasBuffer = false;
}

bool TextWriter::BeginRecord(std::string_view name, bool block) {
  Impl& w = *impl_;
  if (!IsReadableToken(name) || w.emptyValue) return w.Refuse();
  std::string text;
  if (w.lineLength != 0) text += ' ';
  if (block) text += '<';
  for (char c : name) text += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  if (!w.Append(text)) return false;
  w.block = block;
  return true;
}

bool TextWriter::WriteInt(std::string_view key, int32_t value) {
  return impl_->AppendItem(key, std::to_string(value));
}

bool TextWriter::WriteUInt(std::string_view key, uint32_t value) {
  // Written as the signed value, which GetInt reads back bit for bit.
  return impl_->AppendItem(key, std::to_string(static_cast<int32_t>(value)));
}

bool TextWriter::WriteFloat(std::string_view key, float value) {
  if (!std::isfinite(value)) return impl_->Refuse();
  char text[64];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(value));  // six decimals, as always
  return impl_->AppendItem(key, text);
}

bool TextWriter::WriteString(std::string_view key, std::string_view text) {
  std::string value;
  if (!FormatValue(text, impl_->block, value)) return impl_->Refuse();
  // A value without a byte a token starts with reads back as none (empty, "__", " ").
  const bool givesToken = std::any_of(text.begin(), text.end(), [](char c) {
    return c != '"' && StartsRecordToken(static_cast<unsigned char>(c));
  });
  return impl_->AppendItem(key, value, givesToken);
}

bool TextWriter::EndRecord() {
  Impl& w = *impl_;
  if (!w.Append(w.block ? ">\r\n" : "\r\n")) return false;
  w.committed = static_cast<uint32_t>(w.buffer.size());
  w.lineLength = 0;
  w.block = false;
  w.emptyValue = false;
  return true;
}

std::string_view TextWriter::Committed() const {
  return std::string_view(impl_->buffer).substr(0, impl_->committed);
}

bool TextWriter::SaveToFile(std::string_view path, bool encode) {
  const Impl& w = *impl_;
  if (path.empty() || !w.hasBuffer || w.refused || w.committed >= kCapacity) return false;
  std::vector<uint8_t> bytes(w.buffer.begin(), w.buffer.begin() + w.committed);
  // Deliberate: the copy is encoded, so the writer's own text stays plain for another save.
  if (encode && !EncodeRunningSum(bytes.data(), static_cast<uint32_t>(bytes.size()))) return false;
  return platform::WriteFileAtomically(path, bytes);
}

bool EncodeRunningSum(uint8_t* buffer, uint32_t length) {
  if (buffer == nullptr || length < 2) return false;
  for (uint32_t i = 1; i < length; ++i) buffer[i] = static_cast<uint8_t>(buffer[i] + buffer[i - 1]);
  return true;
}

bool DecodeRunningSum(uint8_t* buffer, uint32_t length) {
  if (buffer == nullptr || length < 2) return false;
  for (uint32_t i = length - 1; i >= 1; --i) buffer[i] = static_cast<uint8_t>(buffer[i] - buffer[i - 1]);
  return true;
}
