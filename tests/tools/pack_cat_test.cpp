// skarnwar-data pack and cat: archives made by the packer read back by the
// game's loader. The ZIP-layout listing needs the Debian package unzip.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/data_files.h"
#include "core/packed_archive.h"
#include "core/zip_index.h"
#include "support/scratch_dir.h"

namespace {

// The packer's executable path comes from the build, and each command below is run through the
// shell with it as the first word.
const std::string kTool = SKARNWAR_DATA_EXE;

std::string Load(DataFiles& files, std::string_view name) {
  const FileData data = files.LoadFile("", name);
  return data ? std::string(data.Text()) : "<none>";
}

class PackTest : public ::testing::Test {
 protected:
  // (i * 7919) & 0xFF gives 0 at i = 0 and 239 at i = 1, so the 3000-byte picture holds zero and
  // high bytes that must come back unchanged.
  void SetUp() override {
    WriteText("root/data/Levels/Level1.lev", "NAME name=\"Level One\"\r\n");
    std::string binary;
    for (int i = 0; i < 3000; ++i) binary += static_cast<char>((i * 7919) & 0xFF);
    WriteText("root/data/pic.bmp", binary);
    WriteText("root/config.txt", "SCREEN fullscreen=0\r\n");
  }
  // Names are relative to -C root, so the archive stores data/... and config.txt. Stderr goes to
  // pack.err for the failure messages, and the tests compare the result with exit codes 0 and 1.
  int Pack(const std::string& options, const std::string& files = "data config.txt") {
    return RunCommand(kTool + " pack " + options + " -C root " + files + " 2>pack.err");
  }
  ScratchDir dir_;
};

// Each layout is read with and without cipher, with the password set every time. Lookups use
// backslashes and other letter cases than the packed paths, e.g. DATA\PIC.BMP for data/pic.bmp.
TEST_F(PackTest, BothKindsWithAndWithoutCipherReadBack) {
  struct Case {
    const char* options;
    const char* file;
    bool zip;
  };
  const Case cases[] = {
      {"", "data1.qor", false},
      {"--no-cipher", "data1.qor", false},
      {"--zip", "data1.dat", true},
      {"--zip --no-cipher", "data1.dat", true},
  };
  const std::string binary = ReadText("root/data/pic.bmp");
  for (const Case& c : cases) {
    ASSERT_EQ(Pack(std::string("-o ") + c.file + " " + c.options), 0) << c.options << ReadText("pack.err");
    DataFiles files;
    files.SetPassword(DataFiles::kArchivePassword);
    ASSERT_TRUE(c.zip ? files.OpenZipArchive(c.file) : files.OpenPackedArchive(c.file)) << c.options;
    EXPECT_EQ(Load(files, "data\\levels\\level1.lev"), "NAME name=\"Level One\"\r\n") << c.options;
    EXPECT_EQ(Load(files, "DATA\\PIC.BMP"), binary) << c.options;
    EXPECT_EQ(Load(files, "config.txt"), "SCREEN fullscreen=0\r\n") << c.options;
    // Two cases share each file name, so the archive is removed before the next pack writes it.
    std::filesystem::remove(c.file);
  }
}

// The wrong password still opens the archive, but its files come back as no data.
TEST_F(PackTest, CipherNeedsThePassword) {
  ASSERT_EQ(Pack("-o data1.qor"), 0);
  DataFiles files;
  files.SetPassword("something else");
  ASSERT_TRUE(files.OpenPackedArchive("data1.qor"));
  EXPECT_EQ(Load(files, "config.txt"), "<none>");
}

// Two runs of each layout must give identical bytes. unzip then lists forward-slash names and a
// count of three files.
TEST_F(PackTest, OutputIsDeterministicAndTheZipLayoutIsListable) {
  ASSERT_EQ(Pack("-o a.dat --zip"), 0);
  ASSERT_EQ(Pack("-o b.dat --zip"), 0);
  EXPECT_EQ(ReadBytes("a.dat"), ReadBytes("b.dat"));
  ASSERT_EQ(Pack("-o a.qor"), 0);
  ASSERT_EQ(Pack("-o b.qor"), 0);
  EXPECT_EQ(ReadBytes("a.qor"), ReadBytes("b.qor"));
  ASSERT_EQ(RunCommand("unzip -l a.dat > list.txt"), 0);
  const std::string list = ReadText("list.txt");
  EXPECT_NE(list.find("data/levels/level1.lev"), std::string::npos) << list;  // stored in lower case
  EXPECT_NE(list.find("3 files"), std::string::npos) << list;
}

// Each case must exit 1, name its reason on stderr and leave no out.qor, which every case would
// otherwise find. Dup.txt and dup.TXT collide, so names are hashed without regard to case.
TEST_F(PackTest, RefusesNamesTheLookupCouldNeverFind) {
  WriteText("root/costarring", "x");
  WriteText("root/liquid", "y");  // the same 32-bit FNV-1a hash
  WriteText("root/Dup.txt", "x");
  WriteText("root/dup.TXT", "y");
  WriteText("root/empty.txt", "");
  const std::string longName = std::string(60, 'n') + ".txt";  // 64 characters
  WriteText("root/" + longName, "z");
  struct Case {
    const char* options;
    std::string files;
    const char* message;
  };
  const Case cases[] = {
      {"-o out.qor", "costarring liquid", "same name hash"},
      {"-o out.qor", "Dup.txt dup.TXT", "same name hash"},
      {"-o out.qor", "empty.txt", "empty file"},
      {"-o out.qor", longName, "name length"},
      {"-o out.qor", "missing.txt", "no such file"},
      {"-o out.qor", "../outside.txt", "no such file"},
      {"", "config.txt", "usage"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pack(c.options, c.files), 1) << c.files;
    EXPECT_NE(ReadText("pack.err").find(c.message), std::string::npos) << c.files << ": " << ReadText("pack.err");
    EXPECT_FALSE(std::filesystem::exists("out.qor")) << c.files;
  }
  EXPECT_EQ(Pack("-o out.dat --zip", longName), 0);  // the ZIP layout's lookup takes 259
}

// The C++ literal data\\\\levels hands the shell two backslashes, and it passes one on, so cat
// looks up data\levels\Level1.lev through game/data1.qor.
TEST_F(PackTest, CatLoadsAsStartupDoes) {
  ASSERT_EQ(Pack("-o game/data1.qor"), 0);
  WriteText("game/loose.txt", "on disk");
  ASSERT_EQ(RunCommand(kTool + " cat -C game data\\\\levels\\\\Level1.lev > out.txt"), 0);
  EXPECT_EQ(ReadText("out.txt"), "NAME name=\"Level One\"\r\n");
  ASSERT_EQ(RunCommand(kTool + " cat -C game loose.txt > out.txt"), 0);
  EXPECT_EQ(ReadText("out.txt"), "on disk");
  EXPECT_EQ(RunCommand(kTool + " cat -C game nothere.txt > out.txt 2>err.txt"), 1);
  EXPECT_NE(ReadText("err.txt").find("nothere.txt"), std::string::npos);

  // A level the editors saved lies loose beside the archive's: the archive
  // wins, unless the folder's config.txt switches the editors on.
  WriteText("game/data/levels/level1.lev", "NAME name=\"Edited\"\r\n");
  ASSERT_EQ(RunCommand(kTool + " cat -C game data/levels/level1.lev > out.txt"), 0);
  EXPECT_EQ(ReadText("out.txt"), "NAME name=\"Level One\"\r\n");
  WriteText("game/config.txt", "EDITOR enabled=1\r\n");
  ASSERT_EQ(RunCommand(kTool + " cat -C game data/levels/level1.lev > out.txt"), 0);
  EXPECT_EQ(ReadText("out.txt"), "NAME name=\"Edited\"\r\n");

  // The ZIP layout is the fallback; a damaged packed archive is no archive.
  ASSERT_EQ(Pack("-o zgame/data1.dat --zip"), 0);
  ASSERT_EQ(RunCommand(kTool + " cat -C zgame config.txt > out.txt"), 0);
  EXPECT_EQ(ReadText("out.txt"), "SCREEN fullscreen=0\r\n");
  // The file has the packed archive's name but stops after a few bytes. With no other archive
  // there, cat exits 1.
  WriteText("broken/data1.qor", "QORA but nothing else");
  EXPECT_EQ(RunCommand(kTool + " cat -C broken config.txt > out.txt 2>err.txt"), 1);
  EXPECT_NE(ReadText("err.txt").find("Cant find/open data1 file"), std::string::npos);
}

}  // namespace
