#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Files and folders of the game. The game names files the way it always has,
// "data\name" relative to the working directory; this layer turns "\" into
// "/", finds each component without regard to letter case and refuses paths
// that would leave the working directory.
namespace platform {

// The longest host path this layer builds.
inline constexpr size_t kMaxHostPath = 4096;

// Maps a game path to a host path below the working directory. Each existing
// component is matched exactly first, then without regard to case among the
// folder's entries (the first in name order); components that do not exist
// (a file about to be created) are taken as given. Refuses an empty path, an
// absolute one ("/x", "\x", "c:..."), ".." and empty components ("a\\b");
// "." components are dropped and one trailing separator is allowed.
bool ResolvePath(std::string_view gamePath, std::string& hostPath);

// The system error code of the last failed call (errno).
int LastError();

class File {
 public:
  enum class Mode { kRead, kWrite };  // kWrite creates or truncates

  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool Open(std::string_view gamePath, Mode mode);
  // Opens a host path as it is (no resolution); used for temporary files.
  bool OpenHost(const std::string& hostPath, Mode mode);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Exact-count transfers: true only when all bytes were moved.
  bool Read(std::span<uint8_t> bytes);
  bool Write(std::span<const uint8_t> bytes);
  bool Seek(uint64_t offset);
  bool Size(uint64_t& size) const;
  bool Sync();

 private:
  int fd_ = -1;
};

struct DirEntry {
  std::string name;
  bool isDirectory = false;
  uint64_t size = 0;
  int64_t modified = 0;  // seconds since 1970 (UTC)
};

// Entries of a folder (empty path: the working directory), sorted by name,
// without "." and "..". The pattern is "*" or a wildcard such as "*.lev"
// ('*' and '?', letter case ignored); an empty pattern takes everything.
bool ListDirectory(std::string_view gameDir, std::string_view pattern,
                   std::vector<DirEntry>& entries);
bool WildcardMatch(std::string_view pattern, std::string_view name);

bool FileExists(std::string_view gamePath);
bool DirectoryExists(std::string_view gamePath);
// Creates one folder; an existing folder counts as success.
bool CreateDirectory(std::string_view gamePath);
bool DeleteFile(std::string_view gamePath);
bool RenameFile(std::string_view fromGamePath, std::string_view toGamePath);

// The file attributes that have a meaning here.
inline constexpr uint32_t kAttribReadOnly = 0x01;
inline constexpr uint32_t kAttribDirectory = 0x10;
inline constexpr uint32_t kAttribArchive = 0x20;
inline constexpr uint32_t kAttribNormal = 0x80;
bool GetFileAttributes(std::string_view gamePath, uint32_t& attributes);
// Only read-only has an effect: set removes the write bits, clear gives the owner write access.
bool SetFileAttributes(std::string_view gamePath, uint32_t attributes);

// Writes the bytes to a temporary file beside the target, flushes it to disk
// and renames it over the target, so a failed write leaves the old file whole
// and no temporary file behind. False with errno set on failure. Every file
// the game and its tools write goes through here or through StreamedFile
// (streamed_file.h), which this writes with, one block and the folder synced.
// A link at the target is written through and anything else that is not a
// regular file refused, as StreamedFile does.
// The temporary file is named target + kTemporaryMark + six letters or digits
// (TemporaryNameTemplate); one left by a killed program can be recognised by
// IsTemporaryName, and is no longer locked.
inline constexpr std::string_view kTemporaryMark = ".tmp-";
inline constexpr size_t kTemporaryUniqueLength = 6;
// The mkstemp template of a target's temporary file: target + kTemporaryMark + "XXXXXX".
std::string TemporaryNameTemplate(std::string_view target);
// True only for a name the writer makes for a target with that extension: a
// name, ".", the extension (letter case ignored), kTemporaryMark and exactly
// six ASCII letters or digits (a user's "notes.tmp-backup" is not one, nor is
// "notes.txt.tmp-AbC123" for the extension "sav").
bool IsTemporaryName(std::string_view name, std::string_view targetExtension);
bool WriteFileAtomically(std::string_view gamePath, std::span<const uint8_t> bytes);
// Deletes such a temporary file unless a writer still holds it (the writers
// keep theirs locked while they write); false when it was left or could not go,
// and for any name IsTemporaryName refuses for that extension (errno EINVAL).
bool DeleteAbandonedTemporary(std::string_view gamePath, std::string_view targetExtension);
bool WriteFileAtomically(std::string_view gamePath, std::string_view text);
// The same for a host path taken as it is (the data tool's outputs).
bool WriteHostFileAtomically(const std::string& hostPath, std::span<const uint8_t> bytes);
bool WriteHostFileAtomically(const std::string& hostPath, std::string_view text);

// A failed file call's errno as a reason to show: the system's text, and
// "not a regular file" for ENODEV, which this layer sets where a device, a
// FIFO or a socket stands in place of a file.
std::string FileErrorText(int error);

// Ignores SIGXFSZ, so a write beyond the file-size limit fails with EFBIG the
// way a full disk does (the atomic writer then keeps the old file) instead of
// killing the program. Each program calls it first thing.
void IgnoreFileSizeSignal();

// Reads a whole regular file at a host path, refusing one above maxSize before
// anything is allocated for it (errno EFBIG) and a FIFO or device (ENODEV).
bool ReadHostFile(const std::string& hostPath, uint64_t maxSize, std::vector<uint8_t>& bytes);

// The folder of the running program's file, ending in "/".
bool GetExecutableDirectory(std::string& directory);

}  // namespace platform
