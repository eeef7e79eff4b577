// DeleteFileConfirm lives apart from the other string and path helpers so
// that using those does not pull in the message box.
#include <cerrno>

#include "core/strings.h"
#include "core/variant.h"
#include "platform/files.h"
#include "platform/message_box.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

bool DeleteFileConfirm(std::string_view path, bool shell, bool noConfirm, int /*ignored*/,
                       const platform::Window* owner) {
  if (path.empty()) return false;
  if (!kDeleteFileAsks) return platform::DeleteFile(path);
  if (shell && IsSeparator(path.back())) return false;
  if (!noConfirm) {
    const platform::Window* asker = shell ? owner : nullptr;
    if (!platform::AskYesNo(asker, path, "Do you want to delete this file?")) return false;
  }
  if (platform::DeleteFile(path)) return true;
  if (platform::LastError() != EACCES && platform::LastError() != EPERM) return false;
  if (!SetFileAttribs(path, platform::kAttribNormal)) return false;
  return platform::DeleteFile(path);
}

