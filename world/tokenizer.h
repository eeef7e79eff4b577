#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Splits a text it does not own into words at a separator character.
class Tokenizer {
 public:
  static constexpr size_t kTokenCapacity = 256;  // a word must stay below this

  // No text, empty token, separator space, nothing ignored.
  void Reset();
  // ignored is a character dropped from words, -1 for none.
  void SetText(std::string_view text, char separator, int32_t ignored = -1);
  // The next word into Token(); false at the end of the text and for a word
  // that reaches the capacity (the token is then empty). Two separators in a
  // row give an empty word.
  bool NextToken();
  const std::string& Token() const { return token_; }
  // Separators from the current position on.
  int32_t CountSeparators() const;

 private:
  std::string text_;  // its own copy: callers often pass a temporary
  size_t cursor_ = 0;
  bool hasText_ = false;
  char separator_ = ' ';
  int32_t ignored_ = -1;
  std::string token_;
};
