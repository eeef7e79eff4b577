#pragma once
// Counting a file's opens, so a test can tell how often a load read it.
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>

// How often a file, or a folder (a scan of its names), is opened, as the
// kernel reports it; opens of the files in a watched folder are not counted.
// Its closes are watched too: the kernel folds an event into an identical one
// still unread.
class FileOpens {
 public:
  explicit FileOpens(const std::filesystem::path& path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) watch_ = ::inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE);
  }
  ~FileOpens() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileOpens(const FileOpens&) = delete;
  FileOpens& operator=(const FileOpens&) = delete;
  bool Watching() const { return watch_ >= 0; }
  // The opens since the last call.
  int32_t Take() {
    int32_t opens = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if ((event->mask & IN_OPEN) != 0 && event->len == 0) ++opens;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return opens;
  }

 private:
  int fd_ = -1;
  int watch_ = -1;
};
