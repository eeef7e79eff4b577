// The file layer under the loaders: game paths, listings, atomic writes.
#include "platform/files.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scratch_dir.h"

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

}  // namespace
