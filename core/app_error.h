#pragma once
#include <string>
#include <string_view>

#include "core/global.h"

namespace platform {
class Window;
}

// The fatal-error reporter: error file, debugger output, message box and quit.
class AppError {
 public:
  static constexpr size_t kMaxText = 255;  // message and caption, as the fields always held
  static constexpr std::string_view kDefaultCaption = "AppError";
  static constexpr std::string_view kErrorFileName = "appError.txt";

  AppError() : caption_(kDefaultCaption) {}

  void SetMessage(std::string_view text);
  const std::string& Message() const { return message_; }
  // Owner window (may be null) and caption of the message box.
  void SetWindow(const platform::Window* window, std::string_view caption);
  const platform::Window* Owner() const { return window_; }
  const std::string& Caption() const { return caption_; }

  // Rewrites the error file with "Error: %d\n" and the last system error
  // code, sends the text to the debugger output and, when fatal, shows it in
  // a message box and posts the quit message.
  void Report(std::string_view text, bool fatal);

 private:
  std::string message_;
  const platform::Window* window_ = nullptr;
  std::string caption_;
};

inline AppError& GetAppError() { return Global<AppError>(); }
