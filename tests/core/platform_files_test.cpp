// The file layer under the loaders: game paths, listings, atomic writes.
#include "platform/files.h"
#include "platform/streamed_file.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scratch_dir.h"
#include "support/special_files.h"

namespace {

TEST(PlatformFilesTest, ResolvesGamePathsWithoutLetterCase) {
  ScratchDir dir;
  WriteText("Data/Sound/Menu.XM", "x");
  const std::pair<const char*, const char*> cases[] = {
      {"data\\sound\\menu.xm", "Data/Sound/Menu.XM"},
      {"DATA/SOUND/MENU.XM", "Data/Sound/Menu.XM"},
      {".\\data\\sound\\menu.xm", "Data/Sound/Menu.XM"},
      {"data\\sound\\new.xm", "Data/Sound/new.xm"},   // a new name: folders matched, name as given
      {"data\\New\\x.txt", "Data/New/x.txt"},
      {"data\\", "Data"},
  };
  for (const auto& [game, host] : cases) {
    std::string resolved;
    EXPECT_TRUE(platform::ResolvePath(game, resolved)) << game;
    EXPECT_EQ(resolved, host) << game;
  }
  for (const char* refused : {"", "/etc/passwd", "\\data\\x", "c:\\appError.txt", "..\\x",
                              "data\\..\\..\\x", "data\\\\x", "."}) {
    std::string resolved;
    EXPECT_FALSE(platform::ResolvePath(refused, resolved)) << refused;
  }
  // Exact names win over case-insensitive ones.
  WriteText("data/sound/menu.xm", "y");
  std::string resolved;
  ASSERT_TRUE(platform::ResolvePath("data\\sound\\menu.xm", resolved));
  EXPECT_EQ(resolved, "data/sound/menu.xm");
}

TEST(PlatformFilesTest, FileReadsAndWritesExactCounts) {
  ScratchDir dir;
  platform::File f;
  ASSERT_TRUE(f.Open("out.bin", platform::File::Mode::kWrite));
  const uint8_t data[] = {1, 2, 3, 4, 5};
  EXPECT_TRUE(f.Write(data));
  f.Close();
  ASSERT_TRUE(f.Open("OUT.BIN", platform::File::Mode::kRead));
  uint64_t size = 0;
  EXPECT_TRUE(f.Size(size));
  EXPECT_EQ(size, 5u);
  uint8_t back[3] = {};
  EXPECT_TRUE(f.Seek(2));
  EXPECT_TRUE(f.Read(back));
  EXPECT_EQ(back[0], 3);
  EXPECT_FALSE(f.Read(back));  // only 0 bytes left: a short read fails
  EXPECT_FALSE(f.Open("missing.bin", platform::File::Mode::kRead));
  EXPECT_FALSE(f.IsOpen());
}

TEST(PlatformFilesTest, ListingIsSortedAndFiltered) {
  ScratchDir dir;
  for (const char* n : {"levels/c.lev", "levels/A.LEV", "levels/b.lev", "levels/notes.txt"}) WriteText(n, "x");
  std::filesystem::create_directories("levels/sub");
  std::vector<platform::DirEntry> entries;
  ASSERT_TRUE(platform::ListDirectory("Levels\\", "*.lev", entries));
  std::vector<std::string> names;
  for (const auto& e : entries) {
    names.push_back(e.name);
    EXPECT_GT(e.modified, 0);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"A.LEV", "b.lev", "c.lev"}));
  ASSERT_TRUE(platform::ListDirectory("levels", "", entries));
  EXPECT_EQ(entries.size(), 5u);
  EXPECT_TRUE(entries.back().isDirectory);
  EXPECT_FALSE(platform::ListDirectory("nothere", "*", entries));
  EXPECT_TRUE(platform::WildcardMatch("?.l*", "a.lev"));
  EXPECT_FALSE(platform::WildcardMatch("*.lev", "a.levx"));
}

TEST(PlatformFilesTest, AtomicWriteReplacesWholeOrNotAtAll) {
  ScratchDir dir;
  EXPECT_FALSE(platform::WriteFileAtomically("..\\x", "no"));
  ASSERT_TRUE(platform::WriteFileAtomically("Target.txt", "old"));
  EXPECT_TRUE(platform::WriteFileAtomically("target.txt", "new"));  // the existing file, any case
  EXPECT_EQ(ReadText("Target.txt"), "new");
  // A target that cannot be replaced (a folder): false, the old one stays
  // and no temporary file is left behind.
  WriteText("adir/inner.txt", "old");
  EXPECT_FALSE(platform::WriteFileAtomically("adir", "new"));
  EXPECT_EQ(ReadText("adir/inner.txt"), "old");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Target.txt", "adir"}));
}

// Every file below the working directory with its contents.
std::map<std::string, std::string> Tree() {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(".")) {
    files[e.path().generic_string()] = e.is_regular_file() ? ReadText(e.path()) : "<folder>";
  }
  return files;
}

// A file size limit for the process while it lives: writes past it fail
// with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = SIG_DFL;
};

TEST(PlatformFilesTest, HostAtomicWriteFailsWithoutTouchingTheOldFile) {
  ScratchDir dir;
  const std::string big(64 * 1024, 'n');
  struct Case {
    const char* what;
    std::string target;
    std::function<bool()> write;
  };
  const Case cases[] = {
      {"a folder in the way", "adir", [] { return platform::WriteHostFileAtomically("adir", "new"); }},
      {"the folder is missing", "nodir/x.txt",
       [] { return platform::WriteHostFileAtomically("nodir/x.txt", "new"); }},
      {"a path naming a folder", "adir/", [] { return platform::WriteHostFileAtomically("adir/", "new"); }},
      {"an empty path", "", [] { return platform::WriteHostFileAtomically("", "new"); }},
      {"the write stops part-way", "old.txt",
       [&big] {
         FileSizeLimit limit(1024);
         return platform::WriteHostFileAtomically("old.txt", big);
       }},
  };
  WriteText("adir/inner.txt", "old");
  WriteText("old.txt", "old");
  const auto before = Tree();
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_FALSE(c.write()) << c.what;
    EXPECT_NE(errno, 0) << c.what;
    EXPECT_EQ(Tree(), before) << c.what;  // the old files whole, no temporary file left
  }
  // The same write without the limit goes through and replaces the file.
  ASSERT_TRUE(platform::WriteHostFileAtomically("old.txt", big));
  EXPECT_EQ(ReadText("old.txt"), big);
  EXPECT_EQ(Tree().size(), before.size());
}

// A FIFO, a device or a folder at a writer's target is never replaced: each
// of the writers refuses it with the reason, leaves it what it was and leaves
// no temporary file behind. /dev/null itself is tried only once a device of
// the test's own has been refused, so a writer that would replace it never
// reaches it.
TEST(PlatformFilesTest, AWriterRefusesATargetThatIsNotARegularFile) {
  ScratchDir dir;
  ASSERT_TRUE(MakeFifo("pipe.sav"));
  std::filesystem::create_directory("folder.sav");
  const bool device = MakeNullDevice("null.sav");
  struct Case {
    const char* target;
    FileKind kind;
    int error;
  };
  std::vector<Case> cases = {{"pipe.sav", FileKind::kFifo, ENODEV}, {"folder.sav", FileKind::kFolder, EISDIR}};
  if (device) cases.push_back({"null.sav", FileKind::kCharDevice, ENODEV});
  const auto before = Tree();
  const auto bytes = [](std::string_view text) {
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  };
  for (const Case& c : cases) {
    const std::string upper = [&] {
      std::string name = c.target;
      for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      return name;
    }();
    const std::pair<const char*, std::function<bool()>> writers[] = {
        {"game path", [&] { return platform::WriteFileAtomically(upper, "new"); }},
        {"host path", [&] { return platform::WriteHostFileAtomically(c.target, "new"); }},
        {"streamed", [&] {
           platform::StreamedFile file;
           return file.Open(c.target) && file.Write(bytes("new")) && file.Commit(true);
         }},
    };
    for (const auto& [how, write] : writers) {
      errno = 0;
      EXPECT_FALSE(write()) << c.target << " " << how;
      EXPECT_EQ(errno, c.error) << c.target << " " << how;
      EXPECT_EQ(KindAt(c.target), c.kind) << c.target << " " << how;
    }
  }
  EXPECT_EQ(platform::FileErrorText(ENODEV), "not a regular file");
  EXPECT_EQ(platform::FileErrorText(EISDIR), std::strerror(EISDIR));
  EXPECT_EQ(Tree(), before) << "a temporary file was left behind";
  ASSERT_FALSE(HasFailure()) << "/dev/null is not tried while a writer replaces a device";
  if (!device) GTEST_SKIP() << "no device of the test's own could be made to try first";
  ASSERT_EQ(KindAt("/dev/null"), FileKind::kCharDevice);
  errno = 0;
  EXPECT_FALSE(platform::WriteHostFileAtomically("/dev/null", "new"));
  EXPECT_EQ(errno, ENODEV);
  EXPECT_EQ(KindAt("/dev/null"), FileKind::kCharDevice);
}

// A symbolic link at the target is written through: the link stays the same
// link and the file at the end of its chain gets the bytes, wherever it lies;
// a link to a FIFO or to itself is refused and stays.
TEST(PlatformFilesTest, AWriterWritesThroughASymbolicLink) {
  ScratchDir dir;
  WriteText("real.sav", "old");
  WriteText("far/other.sav", "old");
  ASSERT_TRUE(MakeFifo("pipe"));
  const std::string absolute = (std::filesystem::current_path() / "far" / "other.sav").string();
  struct Link {
    const char* name;
    std::string text;
    const char* file;  // the file that gets the bytes; null: refused
  };
  const Link links[] = {
      {"link.sav", "real.sav", "real.sav"},
      {"chain.sav", "link.sav", "real.sav"},
      {"sub/up.sav", "../far/other.sav", "far/other.sav"},
      {"abs.sav", absolute, "far/other.sav"},
      {"dangling.sav", "made.sav", "made.sav"},
      {"topipe.sav", "pipe", nullptr},
      {"loop.sav", "loop.sav", nullptr},
  };
  std::filesystem::create_directory("sub");
  for (const Link& link : links) std::filesystem::create_symlink(link.text, link.name);
  int round = 0;
  for (const Link& link : links) {
    for (const bool game : {true, false}) {
      const std::string text = "new " + std::to_string(++round);
      errno = 0;
      const bool written = game ? platform::WriteFileAtomically(link.name, text)
                                : platform::WriteHostFileAtomically(link.name, text);
      EXPECT_EQ(written, link.file != nullptr) << link.name << " " << std::strerror(errno);
      EXPECT_EQ(KindAt(link.name), FileKind::kLink) << link.name;
      EXPECT_EQ(LinkText(link.name), link.text) << link.name;
      if (link.file != nullptr) {
        EXPECT_EQ(KindAt(link.file), FileKind::kRegular) << link.name;
        EXPECT_EQ(ReadText(link.file), text) << link.name;
      }
    }
  }
  EXPECT_EQ(KindAt("pipe"), FileKind::kFifo);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
    EXPECT_EQ(entry.path().string().find(platform::kTemporaryMark), std::string::npos) << entry.path();
  }
}

// A link whose file lies on another file system (a saves folder linked onto
// another disk) is written through too: the temporary file stands beside the
// file that gets the bytes, since a rename cannot cross file systems.
TEST(PlatformFilesTest, AWriterWritesThroughALinkOntoAnotherFileSystem) {
  ScratchDir dir;
  const std::filesystem::path elsewhere = "/dev/shm";
  struct stat here {}, there {};
  if (::stat(".", &here) != 0 || ::stat(elsewhere.c_str(), &there) != 0 || here.st_dev == there.st_dev ||
      ::access(elsewhere.c_str(), W_OK) != 0) {
    GTEST_SKIP() << "no writable folder on another file system";
  }
  std::string pattern = (elsewhere / "skarnwar-far-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path farDir = pattern;
  const std::filesystem::path farFile = farDir / "kept.sav";
  {
    std::ofstream(farFile) << "old";
  }
  std::filesystem::create_symlink(farFile, "link.sav");
  const auto bytes = [](std::string_view text) {
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  };
  int round = 0;
  const std::pair<const char*, std::function<bool(const std::string&)>> writers[] = {
      {"game path", [](const std::string& text) { return platform::WriteFileAtomically("link.sav", text); }},
      {"host path", [](const std::string& text) { return platform::WriteHostFileAtomically("link.sav", text); }},
      {"streamed", [&](const std::string& text) {
         platform::StreamedFile file;
         return file.Open("link.sav") && file.Write(bytes(text)) && file.Commit(true);
       }},
  };
  for (const auto& [how, write] : writers) {
    const std::string text = "new " + std::to_string(++round);
    errno = 0;
    EXPECT_TRUE(write(text)) << how << " " << std::strerror(errno);
    EXPECT_EQ(KindAt("link.sav"), FileKind::kLink) << how;
    std::ifstream in(farFile);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text) << how;
  }
  for (const auto& folder : {std::filesystem::path("."), farDir}) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      EXPECT_EQ(entry.path().string().find(platform::kTemporaryMark), std::string::npos) << entry.path();
    }
  }
  std::filesystem::remove_all(farDir);
}

// The streamed writer shares the atomic writer's temporary file: named so the
// save list's clean-up finds one a killed program left, gone when dropped
// uncommitted or on a failed write, and the old file whole until Commit.
TEST(PlatformFilesTest, StreamedFileKeepsTheOldFileUntilCommit) {
  ScratchDir dir;
  WriteText("old.txt", "old");
  const auto before = Tree();
  const auto bytes = [](std::string_view text) {
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  };
  {
    platform::StreamedFile file;
    ASSERT_TRUE(file.Open("old.txt"));
    ASSERT_TRUE(file.Write(bytes("new text")));
    const auto open = Tree();
    ASSERT_EQ(open.size(), 2u);
    const auto& [tempName, tempText] = *std::next(open.begin());
    EXPECT_EQ(tempName.rfind("./old.txt" + std::string(platform::kTemporaryMark), 0), 0u) << tempName;
    EXPECT_EQ(tempName.size(), std::string("./old.txt").size() + platform::kTemporaryMark.size() + 6);
    EXPECT_TRUE(platform::IsTemporaryName(tempName, "txt")) << "the clean-up must know the writer's own name";
    EXPECT_EQ(tempText, "new text");
    EXPECT_EQ(ReadText("old.txt"), "old");
  }
  EXPECT_EQ(Tree(), before);  // dropped without Commit
  {
    platform::StreamedFile file;
    ASSERT_TRUE(file.Open("old.txt"));
    const std::string big(64 * 1024, 'n');
    FileSizeLimit limit(1024);
    errno = 0;
    EXPECT_FALSE(file.Write(bytes(big)));
    EXPECT_NE(errno, 0);
    EXPECT_FALSE(file.Commit(false));
  }
  EXPECT_EQ(Tree(), before);  // the failed write left nothing behind
  platform::StreamedFile file;
  ASSERT_TRUE(file.Open("old.txt"));
  ASSERT_TRUE(file.Write(bytes("new text")));
  ASSERT_TRUE(file.WriteAt(0, bytes("N")));
  ASSERT_TRUE(file.Commit(false));
  EXPECT_EQ(Tree(), (std::map<std::string, std::string>{{"./old.txt", "New text"}}));
}

}  // namespace
