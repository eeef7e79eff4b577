/*
 * Holds the message and the message box's owner and caption, each text cut to kMaxText characters;
 * Report sends a failure to the error file and debugger output and, when fatal, to a box and the
 * quit message.
 */
#include "core/app_error.h"

#include <cerrno>
#include <string>

#include "platform/debug_output.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/window.h"

void AppError::SetMessage(std::string_view text) { message_.assign(text.substr(0, kMaxText)); }

void AppError::SetWindow(const platform::Window* window, std::string_view caption) {
  window_ = window;
  caption_.assign(caption.substr(0, kMaxText));
}

void AppError::Report(std::string_view text, bool fatal) {
  // Read before the error file is opened, whose own result would replace the failure's code.
  const int lastError = errno;
  platform::WriteFileAtomically(kErrorFileName, "Error: " + std::to_string(lastError) + "\n");
  platform::DebugOutput(text);
  // An empty text, or one without a final newline, gets one, so reports do not run together.
  if (text.empty() || text.back() != '\n') platform::DebugOutput("\n");
  if (fatal) {
    platform::ShowErrorBox(window_, caption_, text);
    platform::GetMessagePump().PostQuit(0);
  }
}
