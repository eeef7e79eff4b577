/*
 * Keeps a private copy of a text and hands it out one word at a time. SetText starts a scan at the
 * beginning, each NextToken moves the cursor past one separator, and CountSeparators looks only at
 * what lies ahead of the cursor.
 */
#include "world/tokenizer.h"

void Tokenizer::Reset() {
  text_.clear();
  cursor_ = 0;
  hasText_ = false;
  separator_ = ' ';
  ignored_ = -1;
  token_.clear();
}

void Tokenizer::SetText(std::string_view text, char separator, int32_t ignored) {
  text_.assign(text);
  cursor_ = 0;
  hasText_ = true;
  separator_ = separator;
  ignored_ = ignored;
  token_.clear();
}

bool Tokenizer::NextToken() {
  token_.clear();
  if (!hasText_ || cursor_ >= text_.size()) return false;
  while (cursor_ < text_.size()) {
    const char c = text_[cursor_++];
    if (c == separator_) break;
    if (ignored_ >= 0 && static_cast<unsigned char>(c) == static_cast<unsigned char>(ignored_)) continue;
    token_.push_back(c);
    // A word this long fails the call with an empty token, and the cursor is left inside the word.
    if (token_.size() >= kTokenCapacity) {
      token_.clear();
      return false;
    }
  }
  return true;
}

int32_t Tokenizer::CountSeparators() const {
  if (!hasText_) return 0;
  int32_t count = 0;
  for (size_t i = cursor_; i < text_.size(); ++i) count += text_[i] == separator_ ? 1 : 0;
  return count;
}
