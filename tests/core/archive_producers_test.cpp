// Archives made by outside producers read back through the loader.
// Needs the Debian packages zip and python3.
#include <string>

#include <gtest/gtest.h>

#include "core/data_files.h"
#include "support/scratch_dir.h"

namespace {

std::string Load(DataFiles& files, std::string_view name) {
  const FileData data = files.LoadFile("", name);
  return data ? std::string(data.Text()) : "<none>";
}

class ArchiveProducersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteText("src/data/a.txt", "alpha text\n");
    WriteText("src/data/Sub/B.txt", "beta text\n");
    files_.SetPassword(DataFiles::kArchivePassword);
  }
  ScratchDir dir_;
  DataFiles files_;
};

TEST_F(ArchiveProducersTest, ZipStoredWithFolderEntriesAndExtraFields) {
  ASSERT_EQ(RunCommand("cd src && zip -q -0 -r ../data1.dat data"), 0);
  ASSERT_TRUE(files_.OpenZipArchive("data1.dat"));
  EXPECT_EQ(Load(files_, "data\\a.txt"), "alpha text\n");
  EXPECT_EQ(Load(files_, "DATA\\SUB\\b.txt"), "beta text\n");  // behind a folder entry
}

TEST_F(ArchiveProducersTest, ZipStoredEnciphered) {
  ASSERT_EQ(RunCommand("cd src && zip -q -0 -P " + std::string(DataFiles::kArchivePassword) +
                " ../data1.dat data/a.txt"),
            0);
  ASSERT_TRUE(files_.OpenZipArchive("data1.dat"));
  EXPECT_EQ(Load(files_, "data\\a.txt"), "alpha text\n");
  DataFiles wrong;
  wrong.SetPassword("not it");
  ASSERT_TRUE(wrong.OpenZipArchive("data1.dat"));
  EXPECT_NE(Load(wrong, "data\\a.txt"), "alpha text\n");
}

TEST_F(ArchiveProducersTest, PythonZipfileStored) {
  ASSERT_EQ(RunCommand("python3 -c \"import zipfile\n"
                "z = zipfile.ZipFile('data1.dat', 'w', zipfile.ZIP_STORED)\n"
                "z.writestr('Data/Py.TXT', 'python text')\n"
                "z.writestr('data/two.txt', 'two')\n"
                "z.close()\""),
            0);
  ASSERT_TRUE(files_.OpenZipArchive("data1.dat"));
  EXPECT_EQ(Load(files_, "data\\py.txt"), "python text");
  EXPECT_EQ(Load(files_, "data\\two.txt"), "two");
}

// Standard ZIP deflate is a raw deflate stream; this layout holds zlib
// streams, so such an entry opens but gives no file.
TEST_F(ArchiveProducersTest, ZipRawDeflateEntryGivesNoFile) {
  WriteText("src/data/big.txt", std::string(4000, 'z'));
  ASSERT_EQ(RunCommand("cd src && zip -q -9 -X ../data1.dat data/big.txt"), 0);
  ASSERT_TRUE(files_.OpenZipArchive("data1.dat"));
  EXPECT_EQ(Load(files_, "data\\big.txt"), "<none>");
}

}  // namespace
