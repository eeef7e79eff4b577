/*
 * Maps the game's relative paths, written with either slash, onto host paths and gives POSIX file
 * operations over them. ResolvePath refuses absolute, drive-letter, empty and parent components.
 * It matches each missing component to a folder entry without regard to ASCII case. The operations
 * that take game paths resolve them first. File owns one descriptor and opens only regular files.
 * Atomic writes go through StreamedFile. Temporary files it leaves behind are recognised by name
 * and removed only when no writer holds their lock.
 */
#include "platform/files.h"

#include "platform/allocation.h"
#include "platform/streamed_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool PathExists(const std::string& host) {
  struct stat st;
  // lstat is used, so a dangling symbolic link still counts as present and is not swapped for a
  // case-insensitive match.
  return ::lstat(host.c_str(), &st) == 0;
}

// Names in one folder, sorted, without "." and "..".
std::vector<std::string> FolderNames(const std::string& hostDir) {
  std::vector<std::string> names;
  // An empty host path lists the working directory. A folder that cannot be opened gives an empty
  // list.
  DIR* dir = ::opendir(hostDir.empty() ? "." : hostDir.c_str());
  if (dir == nullptr) return names;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    names.emplace_back(n);
  }
  ::closedir(dir);
  // Sorting makes a case-insensitive lookup pick the same entry each time when several names
  // differ only in case.
  std::sort(names.begin(), names.end());
  return names;
}

std::string Join(const std::string& dir, std::string_view name) {
  std::string out = dir;
  if (!out.empty()) out += '/';
  out += name;
  return out;
}

// A directory path for listing and creation: one trailing separator is fine,
// the empty path is the working directory.
bool ResolveDirectory(std::string_view gameDir, std::string& host) {
  // ResolvePath refuses a path made only of '.' components, so these spellings mean the working
  // directory here, as an empty host path.
  if (gameDir.empty() || gameDir == "." || gameDir == ".\\" || gameDir == "./") {
    host.clear();
    return true;
  }
  return ResolvePath(gameDir, host);
}

std::string HostOrDot(const std::string& host) { return host.empty() ? std::string(".") : host; }

}  // namespace

int LastError() { return errno; }

bool ResolvePath(std::string_view gamePath, std::string& hostPath) {
  hostPath.clear();
  // Absolute paths, drive letters and embedded NULs are refused before any lookup on disk.
  if (gamePath.empty() || gamePath.size() > kMaxHostPath) return false;
  if (gamePath.front() == '\\' || gamePath.front() == '/') return false;
  if (gamePath.size() >= 2 && gamePath[1] == ':') return false;  // a drive letter
  if (gamePath.find('\0') != std::string_view::npos) return false;

  std::string path(gamePath);
  std::replace(path.begin(), path.end(), '\\', '/');
  // One trailing separator is dropped, so "a/" resolves like "a". In "a//" one separator remains,
  // which leaves an empty component, and the path fails.
  if (path.size() > 1 && path.back() == '/') path.pop_back();

  std::string host;
  bool parentExists = true;
  size_t start = 0;
  // The bound is inclusive so the last component, which has no separator after it, is taken once.
  // For "a/b", start goes 0, 2, then 4, which ends the loop.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view part(path.data() + start, end - start);
    start = end + 1;
    // A doubled separator or a '..' component fails the whole path.
    if (part.empty() || part == "..") return false;
    if (part == ".") continue;

    std::string candidate = Join(host, part);
    // The folder is listed only when the exact spelling is absent, so an exact name wins over a
    // case-insensitive one. For example, "Maps/level1.map" on a disk holding "maps/Level1.MAP"
    // resolves to the latter.
    if (parentExists && !PathExists(candidate)) {
      bool found = false;
      for (const std::string& name : FolderNames(host)) {
        if (EqualNoCase(name, part)) {
          candidate = Join(host, name);
          found = true;
          break;
        }
      }
      // Further components cannot exist below a missing one: take them as given.
      if (!found) parentExists = false;
    }
    host = std::move(candidate);
  }
  if (host.empty()) return false;  // only "." components
  if (host.size() > kMaxHostPath) return false;
  hostPath = std::move(host);
  return true;
}

File::~File() { Close(); }

// The moved-from File holds -1, so its destructor closes nothing.
File::File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

bool File::Open(std::string_view gamePath, Mode mode) {
  Close();
  std::string host;
  if (!ResolvePath(gamePath, host)) {
    errno = EINVAL;
    return false;
  }
  return OpenHost(host, mode);
}

bool File::OpenHost(const std::string& hostPath, Mode mode) {
  Close();
  if (hostPath.empty()) return false;
  // Writing creates the file with mode 0644, less the umask, or truncates an existing one.
  const int flags = mode == Mode::kRead ? O_RDONLY : (O_WRONLY | O_CREAT | O_TRUNC);
  // Opened without blocking, so a FIFO or a device is refused here rather than
  // waiting in open() for a writer that never comes.
  const int fd = ::open(hostPath.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) return false;
  struct stat st;
  // Anything but a regular file is refused after opening. A directory reports EISDIR and other
  // kinds report ENODEV, which FileErrorText shows as "not a regular file".
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const bool directory = S_ISDIR(st.st_mode);
    ::close(fd);
    errno = directory ? EISDIR : ENODEV;
    return false;
  }
  const int status = ::fcntl(fd, F_GETFL);
  // Blocking mode is restored so that later reads and writes wait as usual.
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void File::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool File::Read(std::span<uint8_t> bytes) {
  if (fd_ < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    // Short reads continue until the span is full. EINTR retries, while end of file before that (n
    // == 0) or an error fails.
    const ssize_t n = ::read(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool File::Write(std::span<const uint8_t> bytes) {
  if (fd_ < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool File::Seek(uint64_t offset) {
  // Offsets above LLONG_MAX are refused before they are cast to off_t.
  if (fd_ < 0 || offset > static_cast<uint64_t>(LLONG_MAX)) return false;
  return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

bool File::Size(uint64_t& size) const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0 || st.st_size < 0) return false;
  size = static_cast<uint64_t>(st.st_size);
  return true;
}

bool File::Sync() { return fd_ >= 0 && ::fsync(fd_) == 0; }

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // Iterative match with one backtrack point for the last '*'.
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  // Example: '*.map' against 'a.MAP'. The star is recorded, then '.' fails against 'a'.
  // Backtracking lets the star take 'a', and '.map' then matches without regard to case.
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      // After a mismatch behind a star, the star takes one more name character and matching
      // restarts just after it.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Trailing stars match an empty rest. Any other pattern left over fails.
  return p == pattern.size();
}

bool ListDirectory(std::string_view gameDir, std::string_view pattern,
                   std::vector<DirEntry>& entries) {
  entries.clear();
  std::string host;
  if (!ResolveDirectory(gameDir, host)) return false;
  const std::string dirPath = HostOrDot(host);
  struct stat st;
  // The folder must exist as a directory. An empty folder then succeeds with no entries.
  if (::stat(dirPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  for (const std::string& name : FolderNames(host)) {
    // An empty pattern lists every name.
    if (!pattern.empty() && !WildcardMatch(pattern, name)) continue;
    DirEntry e;
    e.name = name;
    // stat follows symbolic links, so a link to a folder lists as a directory. If stat fails, the
    // entry is still listed with only its name set here.
    if (::stat(Join(host, name).c_str(), &st) == 0) {
      e.isDirectory = S_ISDIR(st.st_mode);
      e.size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
      e.modified = static_cast<int64_t>(st.st_mtime);
    }
    entries.push_back(std::move(e));
  }
  return true;
}

bool FileExists(std::string_view gamePath) {
  std::string host;
  struct stat st;
  // Only regular files count; a folder of that name gives false.
  return ResolvePath(gamePath, host) && ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::string_view gamePath) {
  std::string host;
  struct stat st;
  if (!ResolveDirectory(gamePath, host)) return false;
  return ::stat(HostOrDot(host).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirectory(std::string_view gamePath) {
  std::string host;
  if (!ResolveDirectory(gamePath, host)) return false;
  if (host.empty()) return true;  // the working directory
  if (::mkdir(host.c_str(), 0755) == 0) return true;
  struct stat st;
  // An existing directory counts as created. An existing file of that name does not.
  return errno == EEXIST && ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFile(std::string_view gamePath) {
  std::string host;
  if (!ResolvePath(gamePath, host)) {
    errno = EINVAL;
    return false;
  }
  return ::unlink(host.c_str()) == 0;
}

std::string TemporaryNameTemplate(std::string_view target) {
  // The target, the mark, then kTemporaryUniqueLength 'X' characters for mkstemp to replace.
  return std::string(target) + std::string(kTemporaryMark) + std::string(kTemporaryUniqueLength, 'X');
}

bool IsTemporaryName(std::string_view name, std::string_view targetExtension) {
  const size_t tail = kTemporaryMark.size() + kTemporaryUniqueLength;
  // The name needs at least one character before the mark and its unique part.
  if (name.size() <= tail) return false;
  const std::string_view target = name.substr(0, name.size() - tail);
  const std::string_view end = name.substr(name.size() - tail);
  if (end.substr(0, kTemporaryMark.size()) != kTemporaryMark) return false;
  // The target is a name, a dot and the extension the caller's writer gives its files.
  const size_t extension = targetExtension.size() + 1;
  // Example with extension "sav": "slot1.sav" and "slot1.SAV" pass. "sav", ".sav" and "slot1sav"
  // fail, since a name and a dot must come before the extension.
  if (targetExtension.empty() || target.size() <= extension || target[target.size() - extension] != '.' ||
      !EqualNoCase(target.substr(target.size() - targetExtension.size()), targetExtension)) {
    return false;
  }
  // mkstemp fills the template with ASCII letters and digits only.
  return std::all_of(end.begin() + static_cast<std::ptrdiff_t>(kTemporaryMark.size()), end.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

bool DeleteAbandonedTemporary(std::string_view gamePath, std::string_view targetExtension) {
  std::string host;
  // Only the last component is checked against the temporary-name form.
  const size_t slash = gamePath.find_last_of("\\/");
  const std::string_view name = slash == std::string_view::npos ? gamePath : gamePath.substr(slash + 1);
  if (!IsTemporaryName(name, targetExtension) || !ResolvePath(gamePath, host)) {
    errno = EINVAL;
    return false;
  }
  // O_NOFOLLOW makes a symbolic link fail to open. O_NONBLOCK keeps a FIFO from blocking the open.
  const int fd = ::open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // A writer holds its temporary file locked until it is renamed or removed.
  bool removed = false;
  struct stat held {}, named {};
  // The exclusive lock fails at once while a writer holds it. The name must still lead to the
  // opened file, with the same device and inode, so a file put in its place after the open is not
  // unlinked.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
      ::lstat(host.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
    removed = ::unlink(host.c_str()) == 0;
  }
  // errno from the lock or unlink is kept across close, so the caller sees why removal failed.
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return removed;
}

bool RenameFile(std::string_view fromGamePath, std::string_view toGamePath) {
  std::string from, to;
  if (!ResolvePath(fromGamePath, from) || !ResolvePath(toGamePath, to)) {
    errno = EINVAL;
    return false;
  }
  // On POSIX, rename replaces an existing target in one step.
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool GetFileAttributes(std::string_view gamePath, uint32_t& attributes) {
  std::string host;
  struct stat st;
  if (!ResolvePath(gamePath, host) || ::stat(host.c_str(), &st) != 0) return false;
  attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= kAttribDirectory;
  // Read-only means the owner lacks write permission; group and other bits are not consulted.
  if ((st.st_mode & S_IWUSR) == 0) attributes |= kAttribReadOnly;
  // A plain file with neither flag reports kAttribNormal.
  if (attributes == 0) attributes = kAttribNormal;
  return true;
}

bool SetFileAttributes(std::string_view gamePath, uint32_t attributes) {
  std::string host;
  struct stat st;
  if (!ResolvePath(gamePath, host) || ::stat(host.c_str(), &st) != 0) return false;
  // Setting read-only removes write for owner, group and others. Clearing it adds back only the
  // owner's write bit. Other attribute bits are ignored.
  mode_t mode = st.st_mode & 07777;
  if (attributes & kAttribReadOnly) {
    mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  } else {
    mode |= S_IWUSR;
  }
  return ::chmod(host.c_str(), mode) == 0;
}

std::string FileErrorText(int error) {
  // ENODEV is the code OpenHost sets for non-regular files, hence its own wording.
  if (error == ENODEV) return "not a regular file";
  return std::strerror(error);
}

bool WriteHostFileAtomically(const std::string& hostPath, std::span<const uint8_t> bytes) {
  // The streamed writer with one block; its destructor removes the temporary file on failure.
  StreamedFile file;
  return file.Open(hostPath) && file.Write(bytes) && file.Commit(/*syncFolder=*/true);
}

bool WriteHostFileAtomically(const std::string& hostPath, std::string_view text) {
  return WriteHostFileAtomically(
      hostPath, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool WriteFileAtomically(std::string_view gamePath, std::span<const uint8_t> bytes) {
  std::string target;
  if (!ResolvePath(gamePath, target)) {
    errno = EINVAL;
    return false;
  }
  return WriteHostFileAtomically(target, bytes);
}

bool WriteFileAtomically(std::string_view gamePath, std::string_view text) {
  return WriteFileAtomically(
      gamePath, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool ReadHostFile(const std::string& hostPath, uint64_t maxSize, std::vector<uint8_t>& bytes) {
  bytes.clear();
  File file;
  uint64_t size = 0;
  if (!file.OpenHost(hostPath, File::Mode::kRead) || !file.Size(size)) return false;
  if (size > maxSize) {
    errno = EFBIG;
    return false;
  }
  // Memory the system refuses is reported as ENOMEM instead of an exception.
  if (!TryAllocating([&] { bytes.resize(static_cast<size_t>(size)); })) {
    errno = ENOMEM;
    return false;
  }
  // A file that shrank after Size makes Read reach end of file and fail, and bytes is emptied.
  if (!file.Read(bytes)) {
    bytes.clear();
    return false;
  }
  return true;
}

// With SIGXFSZ ignored, a write past the file-size limit fails with EFBIG instead of ending the
// process.
void IgnoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }

bool GetExecutableDirectory(std::string& directory) {
  directory.clear();
  std::vector<char> buffer(kMaxHostPath + 1);
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  // readlink adds no NUL. A result that fills the space offered may have been cut short, so it
  // fails.
  if (n <= 0 || static_cast<size_t>(n) >= buffer.size() - 1) return false;
  std::string path(buffer.data(), static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return false;
  // The directory keeps its trailing '/'.
  directory = path.substr(0, slash + 1);
  return true;
}

}  // namespace platform
