#pragma once
#include <string>
#include <utility>

// What a loader keeps of its last failure. The loader records the text and
// returns false; its caller decides whether to show, log or ignore it. Every
// loader offers it as `const std::string& LastError() const`.
class LoadError {
 public:
  // Records why; false, so that a loader can `return error_.Fail("...")`.
  bool Fail(std::string text) {
    text_ = std::move(text);
    return false;
  }
  void Clear() { text_.clear(); }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};
