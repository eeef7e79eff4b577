/*
 * Checks the string and path helpers: case-insensitive comparison, splitting paths with backslash
 * or slash separators, creating the folders of a relative file path, deleting files without a
 * prompt, the executable's folder, and integer clamping. Tests that touch the disk run inside a
 * ScratchDir, so relative paths land in a fresh folder.
 */
#include "core/strings.h"

#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/scratch_dir.h"

namespace {

TEST(StringsTest, CaseInsensitiveComparisons) {
  struct Case {
    const char* a;
    const char* b;
    int n;
    bool expected;
  };
  // StrNEqualNoCase compares at most n characters: "abc" and "ABD" agree for n=2 but differ at the
  // third character.
  const Case prefix[] = {
      {"TRUE", "t", 4, true},     // either text may end first
      {"abc", "ABD", 2, true},
      {"abc", "ABD", 3, false},
      {"x", "y", 0, true},        // n below 1
      {"", "anything", 5, true},
  };
  for (const Case& c : prefix) EXPECT_EQ(StrNEqualNoCase(c.a, c.b, c.n), c.expected) << c.a << "/" << c.b;
  EXPECT_TRUE(StrEqualNoCase("Data\\Level.LEV", "data\\level.lev"));
  EXPECT_FALSE(StrEqualNoCase("abc", "abcd"));
  EXPECT_FALSE(StrEqualNoCase("[", "{"));  // only letters fold
  EXPECT_EQ(StrLength("four"), 4u);
  EXPECT_EQ(StrLength(nullptr), 0u);
}

TEST(StringsTest, SplitPathTable) {
  struct Case {
    const char* path;
    const char* drive;
    const char* dir;
    const char* name;
    const char* ext;
  };
  // Leading spaces of the whole path are dropped but a name keeps its own. Without a separator the
  // whole text is the directory, while the extension is still filled from the first dot.
  const Case cases[] = {
      {"c:\\games\\saves\\slot.sav", "c:", "\\games\\saves\\", "slot", "sav"},
      {"word", "", "word", "", ""},
      {"data\\", "", "data\\", "", ""},
      {"  saves\\ 1 Level One.sav", "", "saves\\", " 1 Level One", "sav"},
      {"data\\a.tar.gz", "", "data\\", "a", "tar.gz"},  // everything after the first dot
      {"data\\.hidden", "", "data\\.hidden", "", "hidden"},
      {"x.lev", "", "x.lev", "", "lev"},
      {"data/levels/l1.lev", "", "data/levels/", "l1", "lev"},
  };
  for (const Case& c : cases) {
    std::string drive, dir, name, ext;
    ASSERT_TRUE(SplitPath(c.path, drive, dir, name, ext)) << c.path;
    EXPECT_EQ(drive, c.drive) << c.path;
    EXPECT_EQ(dir, c.dir) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
    EXPECT_EQ(ext, c.ext) << c.path;
  }
  std::string d, di, n, e;
  EXPECT_FALSE(SplitPath("", d, di, n, e));
}

TEST(StringsTest, MakePathCreatesFoldersAndKeepsTheWorkingDirectory) {
  ScratchDir dir;
  const auto cwd = std::filesystem::current_path();
  // Only the folders are made. The file named at the end of the path is not created.
  EXPECT_TRUE(MakePath("data\\levels\\new.lev"));
  EXPECT_TRUE(std::filesystem::is_directory("data/levels"));
  EXPECT_FALSE(std::filesystem::exists("data/levels/new.lev"));
  EXPECT_TRUE(MakePath("DATA\\Levels\\other.lev"));  // exists already, in other case
  EXPECT_TRUE(MakePath(".\\notes.txt"));              // the working directory, which exists
  EXPECT_TRUE(MakePath(".\\.\\data\\x.txt"));
  // Only "data" exists at the top: no second folder in other case, and no file, was made.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
  WriteText("blocker", "a file");
  // A path component that is an existing file stops folder creation.
  EXPECT_FALSE(MakePath("blocker\\sub\\x.txt"));
  EXPECT_FALSE(MakePath("c:\\x\\y.txt"));
  EXPECT_FALSE(MakePath("\\abs\\y.txt"));
  EXPECT_FALSE(MakePath(""));
  // MakePath leaves the working directory as it found it, even after failures.
  EXPECT_EQ(std::filesystem::current_path(), cwd);
}

TEST(StringsTest, DeleteFileConfirmWithoutAsking) {
  ScratchDir dir;
  WriteText("saves/old.sav", "x");
  EXPECT_TRUE(DeleteFileConfirm("saves\\old.sav", false, true, 0, nullptr));
  EXPECT_FALSE(std::filesystem::exists("saves/old.sav"));
  // A second delete of the same file fails because it no longer exists.
  EXPECT_FALSE(DeleteFileConfirm("saves\\old.sav", false, true, 0, nullptr));
  EXPECT_FALSE(DeleteFileConfirm("", false, true, 0, nullptr));
  EXPECT_FALSE(DeleteFileConfirm("saves\\", true, true, 0, nullptr));
  WriteText("saves/ro.sav", "x");
  ASSERT_TRUE(SetFileAttribs("saves\\ro.sav", platform::kAttribReadOnly));
  uint32_t attributes = 0;
  ASSERT_TRUE(platform::GetFileAttributes("saves\\ro.sav", attributes));
  EXPECT_TRUE(attributes & platform::kAttribReadOnly);
  // A file marked read-only is still removed in this call.
  EXPECT_TRUE(DeleteFileConfirm("saves\\ro.sav", true, true, 0, nullptr));
  EXPECT_FALSE(std::filesystem::exists("saves/ro.sav"));
}

TEST(StringsTest, ExeDirectoryAndClamp) {
  std::string dir;
  ASSERT_TRUE(GetExeDirectory(dir));
  EXPECT_EQ(dir.back(), '/');
  EXPECT_TRUE(std::filesystem::is_directory(dir));

  int32_t v = 5;
  // ClampInt returns true only when the value already lies in the range; otherwise it moves it to
  // the nearer bound, so 5 becomes 3 and -9 becomes 0.
  EXPECT_FALSE(ClampInt(v, 0, 3));
  EXPECT_EQ(v, 3);
  v = 2;
  EXPECT_TRUE(ClampInt(v, 0, 3));
  EXPECT_EQ(v, 2);
  v = -9;
  EXPECT_FALSE(ClampInt(v, 0, 3));
  EXPECT_EQ(v, 0);
}

}  // namespace
