#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Bytes that can begin a token of the record text format: "!" to "9", "A" to
// "Z", "a" to "z". Other bytes before a token are skipped by the reader.
constexpr bool StartsRecordToken(unsigned char c) {
  return (c >= '!' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Reader of the record text format: records of key=value items, one record per
// line or one record in a <...> block. Implemented in core/text_reader.cpp.
class TextReader {
 public:
  TextReader();
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Loads through DataFiles::LoadFile with an empty directory (archive, then disk);
  // a file above DataFiles::kMaxRecordTextSize is refused before it is read.
  bool ReadFromFile(std::string_view path, bool decode = false);
  bool ReadFromBuffer(std::string_view text, bool decode = false);
  void Close();

  // False at the end of the text and on a syntax error; StoppedOnError() tells which.
  bool NextRecord();
  bool StoppedOnError() const;

  bool IsRecord(std::string_view name) const;
  bool GetRecordName(std::string& name) const;  // "x" when the record has no name

  bool GetInt(std::string_view key, int32_t& value) const;
  bool GetLong(std::string_view key, int32_t& value) const;
  // GetInt with the value clamped to [min, max]: the range the arithmetic that
  // uses it needs.
  bool GetIntInRange(std::string_view key, int32_t& value, int32_t min, int32_t max) const;
  bool GetShort(std::string_view key, int16_t& value) const;
  bool GetFloat(std::string_view key, float& value) const;
  bool GetBool(std::string_view key, bool& value) const;
  bool GetString(std::string_view key, std::string& value) const;
  // Bounded copy into a fixed field: at most capacity - 1 bytes and a NUL.
  bool GetString(std::string_view key, char* buffer, size_t capacity) const;
  bool GetValueLength(std::string_view key, uint32_t& length) const;

  const std::string& SourceName() const;
  // Why the last ReadFromFile or ReadFromBuffer failed, naming the file.
  const std::string& LastError() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The text a string value written by TextWriter::WriteString into a record
// gives back when that record is read: the value itself, unless the format
// cannot keep it (a first byte that cannot begin a token, leading spaces
// inside the quotes). False when the writer refuses the value.
bool RecordValueAsRead(std::string_view value, std::string& asRead);
