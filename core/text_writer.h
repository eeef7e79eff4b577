#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

// Writer of the record text format into a 1,000,000-byte buffer.
// Implemented in core/text_writer.cpp.
class TextWriter {
 public:
  static constexpr uint32_t kCapacity = 1000000;

  TextWriter();
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  void Reset();
  bool BeginRecord(std::string_view name, bool block = false);
  bool WriteInt(std::string_view key, int32_t value);
  bool WriteUInt(std::string_view key, uint32_t value);
  bool WriteFloat(std::string_view key, float value);
  bool WriteString(std::string_view key, std::string_view text);
  bool EndRecord();
  // Written to a temporary file beside the target and renamed over it; false
  // when any item since construction was refused, and after Reset.
  bool SaveToFile(std::string_view path, bool encode = false);

  std::string_view Committed() const;  // bytes of all finished lines

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

bool EncodeRunningSum(uint8_t* buffer, uint32_t length);
bool DecodeRunningSum(uint8_t* buffer, uint32_t length);
