#include "core/data_files.h"

#include <zlib.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/byte_order.h"
#include "core/hash.h"
#include "core/packed_archive.h"
#include "core/zip_cipher.h"
#include "core/zip_index.h"
#include "platform/files.h"
#include "support/child_process.h"
#include "support/scratch_dir.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> Zlib(const std::string& text) {
  uLongf length = compressBound(static_cast<uLong>(text.size()));
  std::vector<uint8_t> out(length);
  compress(out.data(), &length, reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()));
  out.resize(length);
  return out;
}

std::vector<uint8_t> Encipher(std::vector<uint8_t> bytes) {
  std::vector<uint8_t> out(12, 0x5A);  // any 12-byte header
  out.insert(out.end(), bytes.begin(), bytes.end());
  ZipKeys keys = ZipKeysFromPassword(DataFiles::kArchivePassword);
  for (uint8_t& b : out) b = ZipEncodeByte(keys, b);
  return out;
}

// A packed archive written by hand: header, entry bytes, table.
struct PackedLayout {
  struct Entry {
    std::string name;
    std::string text;
    uint32_t unpackedSize = 0;  // 0: the text's size
  };
  std::vector<Entry> entries;
  bool encipher = false;
};

std::vector<uint8_t> MakePacked(const PackedLayout& layout) {
  std::vector<uint8_t> out = Bytes("QORA");
  AppendLe32(out, 1);
  AppendLe32(out, layout.encipher ? 1 : 0);
  AppendLe32(out, static_cast<uint32_t>(layout.entries.size()));
  AppendLe32(out, 0);
  std::vector<std::vector<uint32_t>> table;
  for (const auto& e : layout.entries) {
    std::vector<uint8_t> stored = Zlib(e.text);
    if (layout.encipher) stored = Encipher(stored);
    table.push_back({HashName(e.name), static_cast<uint32_t>(stored.size()),
                     e.unpackedSize ? e.unpackedSize : static_cast<uint32_t>(e.text.size()),
                     static_cast<uint32_t>(out.size())});
    out.insert(out.end(), stored.begin(), stored.end());
  }
  WriteLe32(out, 16, static_cast<uint32_t>(out.size()));
  for (const auto& row : table) {
    for (uint32_t v : row) AppendLe32(out, v);
  }
  return out;
}

// One ZIP local header and its data.
void AddZipEntry(std::vector<uint8_t>& out, const std::string& name, const std::vector<uint8_t>& data,
                 uint16_t method, uint32_t uncompressed, uint16_t flags = 0, int nameLength = -1) {
  AppendLe32(out, 0x04034B50);
  AppendLe16(out, 20);
  AppendLe16(out, flags);
  AppendLe16(out, method);
  AppendLe32(out, 0);
  AppendLe32(out, 0);
  AppendLe32(out, static_cast<uint32_t>(data.size()));
  AppendLe32(out, uncompressed);
  AppendLe16(out, nameLength < 0 ? static_cast<uint32_t>(name.size()) : static_cast<uint32_t>(nameLength));
  AppendLe16(out, 0);
  out.insert(out.end(), name.begin(), name.end());
  out.insert(out.end(), data.begin(), data.end());
}

// What follows the last entry in a real archive: the central directory.
void AddCentralDirectory(std::vector<uint8_t>& out) {
  AppendLe32(out, 0x02014B50);
  out.insert(out.end(), 42, 0);
}

std::string Load(DataFiles& files, std::string_view directory, std::string_view name, bool* found = nullptr) {
  const FileData data = files.LoadFile(directory, name);
  if (found) *found = static_cast<bool>(data);
  if (!data) return "<none>";
  EXPECT_EQ(data.Data()[data.Size()], '\0') << "NUL behind the data";
  return std::string(data.Text());
}

TEST(DataFilesTest, PackedArchiveLookups) {
  ScratchDir dir;
  ScopedGlobal<DataFiles> files;
  files->SetPassword(DataFiles::kArchivePassword);
  PackedLayout layout;
  layout.encipher = true;
  layout.entries = {{"data/levels/one.lev", "LEVEL one"}, {"data/both.txt", "from archive"}};
  WriteBytes("data1.qor", MakePacked(layout));
  WriteText("data/both.txt", "from disk");
  WriteText("data/loose.txt", "only on disk");
  ASSERT_TRUE(files->OpenPackedArchive("data1.qor"));
  EXPECT_EQ(files->GetMode(), DataFiles::kPackedArchive);

  EXPECT_EQ(Load(*files, "data", "LEVELS\\One.lev"), "LEVEL one");  // "\" and capitals
  EXPECT_EQ(Load(*files, "data\\", "levels\\one.lev"), "LEVEL one");
  EXPECT_EQ(Load(*files, "", "data\\both.txt"), "from archive");   // archive before disk
  EXPECT_EQ(Load(*files, "", "data\\loose.txt"), "only on disk");
  EXPECT_EQ(Load(*files, "", "data\\missing.txt"), "<none>");
  EXPECT_EQ(Load(*files, "", ".\\data\\both.txt"), "from disk");    // no "./" dropping here

  // Two names have one source exactly when they give the same file.
  const std::string packed = files->SourceOf("data", "levels\\one.lev");
  const std::string disk = files->SourceOf("", ".\\data\\both.txt");
  EXPECT_FALSE(packed.empty());
  EXPECT_EQ(files->SourceOf("data\\", "LEVELS\\One.lev"), packed);
  EXPECT_NE(files->SourceOf("", "data\\both.txt"), disk) << "the archive's copy, not the loose file";
  EXPECT_EQ(files->SourceOf("", "DATA/./Both.TXT"), disk);
  EXPECT_EQ(files->SourceOf("data", "./loose.txt"), files->SourceOf("data", "LOOSE.txt"));
  EXPECT_EQ(files->SourceOf("", "data\\missing.txt"), "");
  EXPECT_EQ(files->SourceOf("", "data"), "") << "a folder is no file";
}

// A source found through folder listings is the one found without them, for
// every spelling: in letter case, "." folders and either separator; two loose
// files whose names differ only in case stay two.
TEST(DataFilesTest, FolderListingsGiveTheSourcesTheLookupGives) {
  ScratchDir dir;
  ScopedGlobal<DataFiles> files;
  WriteText("data/tiles.def", "lower");
  WriteText("data/Tiles.def", "capital");
  WriteText("data/sub/Deck.def", "deep");
  WriteText("data/only.txt", "one");
  FolderListings listings;
  const char* names[] = {"tiles.def", "Tiles.def", "TILES.DEF", "tILES.def", "./tiles.def", ".\\Tiles.def",
                         "sub\\deck.def", "SUB/./DECK.DEF", "only.txt", "ONLY.TXT", "missing.txt", "sub",
                         "..\\x", "sub\\\\deck.def", ""};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(files->SourceOf("data", name, &listings), files->SourceOf("data", name));
  }
  EXPECT_NE(files->SourceOf("data", "tiles.def", &listings), files->SourceOf("data", "Tiles.def", &listings));
  std::string host;
  EXPECT_TRUE(listings.Resolve("DATA\\sub\\deck.DEF", host));
  EXPECT_EQ(host, "data/sub/Deck.def");
  EXPECT_FALSE(listings.Resolve("/data/only.txt", host));
  EXPECT_FALSE(listings.Resolve("c:data", host));
}

TEST(DataFilesTest, UndecodablePackedEntryHidesTheLooseFile) {
  ScratchDir dir;
  PackedLayout layout;
  layout.entries = {{"a.txt", "archive text"}, {"short.txt", "archive text", 100}};
  WriteBytes("data1.qor", MakePacked(layout));
  WriteText("a.txt", "disk");
  WriteText("short.txt", "disk");
  DataFiles files;
  files.SetPassword("wrong password");
  ASSERT_TRUE(files.OpenPackedArchive("data1.qor"));
  EXPECT_EQ(Load(files, "", "a.txt"), "archive text");  // not enciphered: password unused
  EXPECT_EQ(Load(files, "", "short.txt"), "<none>");    // inflates to fewer bytes than stated

  layout.encipher = true;
  WriteBytes("data1.qor", MakePacked(layout));
  ASSERT_TRUE(files.OpenPackedArchive("data1.qor"));
  EXPECT_EQ(Load(files, "", "a.txt"), "<none>");  // wrong password: garbage zlib refuses
}

TEST(DataFilesTest, PackedEntryPastTheEndFailsOnlyThatEntry) {
  ScratchDir dir;
  PackedLayout layout;
  layout.entries = {{"good.txt", "good text"}, {"cut.txt", "cut text"}, {"cut2.txt", "cut text"}};
  std::vector<uint8_t> bytes = MakePacked(layout);
  const uint32_t tableOffset = ReadLe32(bytes.data() + 16);
  WriteLe32(bytes, tableOffset + 16 + 12, static_cast<uint32_t>(bytes.size()));  // data behind the end
  WriteLe32(bytes, tableOffset + 32 + 4, 0xFFFFFF00u);                           // size past the end
  WriteBytes("data1.qor", bytes);
  WriteText("cut.txt", "from disk");
  DataFiles files;
  ASSERT_TRUE(files.OpenPackedArchive("data1.qor"));
  EXPECT_EQ(Load(files, "", "good.txt"), "good text");
  EXPECT_EQ(Load(files, "", "cut.txt"), "from disk");  // as for an entry that cannot be read
  EXPECT_EQ(Load(files, "", "cut2.txt"), "<none>");
}

// An entry that claims 200 MB the archive does not hold is found to lie past
// the end before its buffer is allocated: under an address limit far below
// its size the loose file is still read in its place.
TEST(DataFilesTest, AnEntryPastTheEndIsRefusedBeforeItsSizeIsAllocated) {
  if (!kAddressLimitsWork) GTEST_SKIP() << "address-space limits do not work under the address sanitizer";
  ScratchDir dir;
  PackedLayout layout;
  layout.entries = {{"good.txt", "good text"}, {"huge.txt", "huge text"}};
  std::vector<uint8_t> bytes = MakePacked(layout);
  const uint32_t tableOffset = ReadLe32(bytes.data() + 16);
  constexpr uint32_t kClaimed = 200u << 20;
  static_assert(kClaimed < DataFiles::kMaxFileSize);
  WriteLe32(bytes, tableOffset + 16 + 4, kClaimed);
  WriteBytes("data1.qor", bytes);
  WriteText("huge.txt", "from disk");
  const int result = RunInChild([] {
    DataFiles files;
    if (!files.OpenPackedArchive("data1.qor")) return 10;
    const AddressLimitAbove limit(kClaimed / 8);
    const FileData huge = files.LoadFile("", "huge.txt");
    if (!huge) std::fprintf(stderr, "huge.txt: %s\n", files.LastError().c_str());
    if (!huge || std::string(huge.Text()) != "from disk") return 11;
    return Load(files, "", "good.txt") == "good text" ? 0 : 12;
  });
  EXPECT_EQ(result, 0);
}

TEST(DataFilesTest, ZipWalkGoesOnBehindAHeaderWithoutAUsableName) {
  for (const int nameLength : {0, 260, 0xFFFF}) {
    std::vector<uint8_t> z;
    AddZipEntry(z, "", {}, 0, 0, 0, nameLength);  // the header alone: the walk goes on behind it
    AddZipEntry(z, "a.txt", Bytes("abc"), 0, 3);
    AddCentralDirectory(z);
    DataFiles files;
    ASSERT_TRUE(files.OpenZipArchiveMemory(z)) << nameLength;
    EXPECT_EQ(Load(files, "", "a.txt"), "abc") << nameLength;
  }
}

TEST(DataFilesTest, EditorsPutLooseFilesBeforeTheArchive) {
  ScratchDir dir;
  PackedLayout layout;
  layout.entries = {{"data/both.txt", "from archive"}};
  WriteBytes("data1.qor", MakePacked(layout));
  WriteText("data/both.txt", "from disk");
  DataFiles files;
  ASSERT_TRUE(files.OpenPackedArchive("data1.qor"));
  EXPECT_EQ(Load(files, "data", "both.txt"), "from archive");
  files.SetLooseFirst(true);
  EXPECT_EQ(Load(files, "data", "both.txt"), "from disk");
  std::filesystem::remove("data/both.txt");
  EXPECT_EQ(Load(files, "data", "both.txt"), "from archive");  // no loose file: the archive's
}

// Every file is measured against the limit before anything is allocated for
// it; the error names the file.
TEST(DataFilesTest, FilesAboveTheLimitAreRefusedNamingThem) {
  ScratchDir dir;
  WriteText("data/big.txt", std::string(101, 'x'));
  WriteText("data/fits.txt", std::string(100, 'x'));
  PackedLayout layout;
  layout.entries = {{"data/packed.txt", std::string(101, 'y')}};
  WriteBytes("data1.qor", MakePacked(layout));
  DataFiles files;
  ASSERT_TRUE(files.OpenPackedArchive("data1.qor"));
  EXPECT_EQ(files.LoadFile("data", "fits.txt", 100).Size(), 100u);
  EXPECT_FALSE(files.LoadFile("data", "big.txt", 100));
  EXPECT_EQ(files.LastError(), "\"data\\big.txt\" is too large (101 bytes; at most 100)");
  EXPECT_FALSE(files.LoadFile("data", "packed.txt", 100));
  EXPECT_EQ(files.LastError(), "\"data\\packed.txt\" is too large (101 bytes; at most 100)");
  EXPECT_EQ(files.LoadFile("data", "packed.txt").Size(), 101u);
  EXPECT_FALSE(files.LoadFile("data", "none.txt"));
  EXPECT_EQ(files.LastError(), "\"data\\none.txt\" cannot be found");

  // A sparse loose file far above the limit costs nothing to refuse.
  {
    std::ofstream sparse("data/sparse.txt", std::ios::binary);
    sparse.seekp((int64_t{1} << 32) + 10);
    sparse.put('x');
  }
  EXPECT_FALSE(files.LoadFile("data", "sparse.txt"));
  EXPECT_NE(files.LastError().find("too large"), std::string::npos) << files.LastError();
}

// A file the memory left cannot hold, loose or packed, gives no file and a
// reason; the process goes on and smaller files still load.
TEST(DataFilesTest, FilesTheMemoryLeftCannotHoldAreRefused) {
  if (!kAddressLimitsWork) GTEST_SKIP() << "address-space limits do not work under the address sanitizer";
  constexpr size_t kLarge = size_t{64} << 20;
  ScratchDir dir;
  {
    std::ofstream loose("large.txt", std::ios::binary);
    loose.seekp(static_cast<std::streamoff>(kLarge) - 1);
    loose.put('x');
  }
  PackedLayout layout;
  layout.entries = {{"small.txt", "small text"}, {"packed.txt", std::string(kLarge, 'y')}};
  WriteBytes("data1.qor", MakePacked(layout));
  const int result = RunInChild([] {
    DataFiles files;
    if (!files.OpenPackedArchive("data1.qor") || Load(files, "", "small.txt") != "small text") return 10;
    const AddressLimitAbove limit(kLarge / 4);
    if (files.LoadFile("", "large.txt")) return 11;
    if (files.LastError() != "\"large.txt\" does not fit in the memory left (67108864 bytes)") return 12;
    if (files.LoadFile("", "packed.txt")) return 13;
    if (files.LastError() != "\"packed.txt\" cannot be unpacked from the archive") return 14;
    return Load(files, "", "small.txt") == "small text" ? 0 : 15;
  });
  EXPECT_EQ(result, 0);
}

// A FIFO or a device is refused at once: opening one for reading would wait
// for a writer that never comes.
TEST(DataFilesTest, NonRegularFilesAreRefusedWithoutBlocking) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo("fifo.txt", 0644), 0);
  ASSERT_EQ(::mkfifo("data1.qor", 0644), 0);
  DataFiles files;
  EXPECT_FALSE(files.LoadFile("", "fifo.txt"));
  EXPECT_EQ(files.LastError(), "\"fifo.txt\" is not a regular file");
  EXPECT_FALSE(files.OpenStartupArchive());
  platform::File file;
  EXPECT_FALSE(file.Open("fifo.txt", platform::File::Mode::kWrite));
}

TEST(DataFilesTest, LooseFilesAndPathLimits) {
  ScratchDir dir;
  DataFiles files;
  EXPECT_EQ(files.GetMode(), DataFiles::kLooseOnly);
  WriteText("Data/Empty.TXT", "");
  bool found = false;
  EXPECT_EQ(Load(files, "data", "empty.txt", &found), "");
  EXPECT_TRUE(found);  // 0 bytes load as a buffer holding one NUL

  // "d\" and the name: 255 characters are the limit.
  const std::string name253 = std::string(249, 'n') + ".txt";
  WriteText("d/" + name253, "ok");
  EXPECT_EQ(Load(files, "d", name253), "ok");
  EXPECT_EQ(Load(files, "d", name253 + "x"), "<none>");
  EXPECT_EQ(Load(files, "", "/etc/passwd"), "<none>");
  EXPECT_EQ(Load(files, "", "..\\secret"), "<none>");
  EXPECT_EQ(Load(files, "", ""), "<none>");
}

TEST(DataFilesTest, ZipLayoutFromOwnHeaders) {
  ScratchDir dir;
  std::vector<uint8_t> zip;
  AddZipEntry(zip, "data/stored.txt", Bytes("stored text"), 0, 11);
  AddZipEntry(zip, "data/zlib.txt", Zlib("zlib text"), 8, 9);
  AddZipEntry(zip, "Data/Secret.TXT", Encipher(Bytes("secret text")), 0, 11, 1);
  AddZipEntry(zip, "data/secretz.txt", Encipher(Zlib("secret zlib")), 8, 11, 1);
  AddZipEntry(zip, "data/dir/", {}, 0, 0);  // a folder entry: no data, no entry
  AddZipEntry(zip, "data/both.txt", Bytes("from archive"), 0, 12);
  AddCentralDirectory(zip);
  WriteBytes("data1.dat", zip);
  WriteText("data/both.txt", "from disk");

  DataFiles files;
  files.SetPassword(DataFiles::kArchivePassword);
  ASSERT_TRUE(files.OpenZipArchive("data1.dat"));
  EXPECT_EQ(files.GetMode(), DataFiles::kZipArchive);
  EXPECT_EQ(Load(files, "data", "stored.txt"), "stored text");
  EXPECT_EQ(Load(files, "", "DATA\\ZLIB.TXT"), "zlib text");
  EXPECT_EQ(Load(files, "", "data\\secret.txt"), "secret text");  // less the 12-byte header
  EXPECT_EQ(Load(files, "", "data\\secretz.txt"), "secret zlib");
  EXPECT_EQ(Load(files, "", ".\\data\\stored.txt"), "stored text");  // "./" dropped
  EXPECT_EQ(Load(files, "", "data\\both.txt"), "from disk");         // disk before this archive
  EXPECT_EQ(Load(files, "", "data\\dir\\"), "<none>");
}

TEST(DataFilesTest, StartupPrefersThePackedArchive) {
  ScratchDir dir;
  PackedLayout layout;
  layout.encipher = true;
  layout.entries = {{"which.txt", "packed"}};
  WriteBytes("data1.qor", MakePacked(layout));
  std::vector<uint8_t> zip;
  AddZipEntry(zip, "which.txt", Bytes("zip"), 0, 3);
  AddCentralDirectory(zip);
  WriteBytes("data1.dat", zip);
  DataFiles files;
  ASSERT_TRUE(files.OpenStartupArchive());
  EXPECT_EQ(Load(files, "", "which.txt"), "packed");
  std::filesystem::remove("data1.qor");
  DataFiles second;
  ASSERT_TRUE(second.OpenStartupArchive());
  EXPECT_EQ(second.GetMode(), DataFiles::kZipArchive);
  EXPECT_EQ(Load(second, "", "which.txt"), "zip");
  std::filesystem::remove("data1.dat");
  DataFiles none;
  EXPECT_FALSE(none.OpenStartupArchive());
  EXPECT_EQ(none.GetMode(), DataFiles::kLooseOnly);
}

TEST(DataFilesTest, DamagedPackedArchivesAreRefused) {
  PackedLayout layout;
  layout.entries = {{"a.txt", "some text for the entry"}};
  const std::vector<uint8_t> good = MakePacked(layout);
  const uint32_t tableOffset = good[16] | (good[17] << 8) | (good[18] << 16) | (good[19] << 24);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  auto with32 = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> b = good;
    WriteLe32(b, at, v);
    return b;
  };
  const Case cases[] = {
      {"empty", {}},
      {"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 19)},
      {"bad tag", with32(0, 0x41524F52)},  // "RORA"
      {"bad version", with32(4, 2)},
      {"zero count", with32(12, 0)},
      {"count beyond the file", with32(12, 0xFFFFFFFF)},
      {"table beyond the file", with32(16, tableOffset + 1)},
      {"table offset wraps", with32(16, 0xFFFFFFF8)},
      {"truncated table", std::vector<uint8_t>(good.begin(), good.end() - 1)},
  };
  for (const Case& c : cases) {
    PackedArchive archive;
    EXPECT_FALSE(archive.OpenMemory(c.bytes)) << c.what;
    DataFiles files;
    EXPECT_FALSE(files.OpenPackedArchiveMemory(c.bytes)) << c.what;
    EXPECT_EQ(files.GetMode(), DataFiles::kLooseOnly) << c.what;
  }
  PackedArchive archive;
  EXPECT_TRUE(archive.OpenMemory(good));

  // Opens, but the sizes in the table do not match the stream: no file.
  const Case unreadable[] = {
      {"inflates to more", with32(tableOffset + 8, 5)},
      {"inflates to fewer", with32(tableOffset + 8, 500)},
      {"absurd unpacked size", with32(tableOffset + 8, 0xFFFFFFFF)},
      {"stored size 0", with32(tableOffset + 4, 0)},
      {"entry size beyond the file", with32(tableOffset + 4, 1000)},
      {"entry offset beyond the file", with32(tableOffset + 12, tableOffset)},
      {"entry offset wraps", with32(tableOffset + 12, 0xFFFFFFF0)},
  };
  for (const Case& c : unreadable) {
    DataFiles files;
    ASSERT_TRUE(files.OpenPackedArchiveMemory(c.bytes)) << c.what;
    EXPECT_EQ(Load(files, "", "a.txt"), "<none>") << c.what;
  }
}

TEST(DataFilesTest, DamagedZipArchivesAreRefused) {
  auto zipOf = [](auto&& add) {
    std::vector<uint8_t> z;
    add(z);
    AddCentralDirectory(z);
    return z;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"name longer than the file", zipOf([](auto& z) { AddZipEntry(z, "a", Bytes("abc"), 0, 3, 0, 200); })},
      {"method 12", zipOf([](auto& z) { AddZipEntry(z, "a.txt", Bytes("abc"), 12, 3); })},
      {"names differing in case", zipOf([](auto& z) {
         AddZipEntry(z, "a.txt", Bytes("abc"), 0, 3);
         AddZipEntry(z, "A.TXT", Bytes("abc"), 0, 3);
       })},
      {"nothing behind the last entry", [] {
         std::vector<uint8_t> z;
         AddZipEntry(z, "a.txt", Bytes("abc"), 0, 3);
         return z;
       }()},
      {"entry data beyond the file", [] {
         std::vector<uint8_t> z;
         AddZipEntry(z, "a.txt", Bytes("abc"), 0, 3);
         AddCentralDirectory(z);
         WriteLe32(z, 18, 0xFFFFFFF0);
         return z;
       }()},
      {"truncated header", std::vector<uint8_t>{0x50, 0x4B, 0x03, 0x04, 20, 0}},
      {"empty file", {}},
  };
  for (const Case& c : cases) {
    DataFiles files;
    EXPECT_FALSE(files.OpenZipArchiveMemory(c.bytes)) << c.what;
    EXPECT_EQ(files.GetMode(), DataFiles::kLooseOnly) << c.what;
  }
  // Any other signature ends the walk: an archive may hold no entry at all.
  DataFiles files;
  EXPECT_TRUE(files.OpenZipArchiveMemory(Bytes("not a zip at all, just some text that is long enough")));

  // A stream that does not inflate to its stated size is no file; an
  // enciphered stored entry of only its header is an empty one.
  std::vector<uint8_t> z;
  AddZipEntry(z, "a.txt", Zlib("zlib text"), 8, 4);
  AddZipEntry(z, "b.txt", Encipher({}), 0, 12, 1);  // only the encryption header
  AddCentralDirectory(z);
  ASSERT_TRUE(files.OpenZipArchiveMemory(z));
  EXPECT_EQ(Load(files, "", "a.txt"), "<none>");
  EXPECT_EQ(Load(files, "", "b.txt"), "");
}

// Known answers from outside this code: the keys after a password were
// computed with zlib's CRC-32, and the entry bytes are those Info-ZIP's zip
// 3.0 wrote for "zip -0 -P 7k5m3p9x" of the text below (stored, with a data
// descriptor, so the header's last byte is the high byte of the file time,
// 0xB3A8).
TEST(ZipCipherTest, KnownKeysAndBytesFromAnotherImplementation) {
  const ZipKeys initial;
  EXPECT_EQ(initial.k0, 0x12345678u);
  EXPECT_EQ(initial.k1, 0x23456789u);
  EXPECT_EQ(initial.k2, 0x34567890u);
  EXPECT_EQ(Crc32(Bytes("123456789")), 0xCBF43926u);  // the standard check value

  const struct {
    const char* password;
    uint32_t k0, k1, k2;
  } passwords[] = {
      {"7k5m3p9x", 0x6FE2FBC3u, 0x21FA81D9u, 0xE570DFAFu},
      {"pw", 0x84B08862u, 0xA9D03C15u, 0x0C0A49EDu},
  };
  for (const auto& c : passwords) {
    const ZipKeys keys = ZipKeysFromPassword(c.password);
    EXPECT_EQ(keys.k0, c.k0) << c.password;
    EXPECT_EQ(keys.k1, c.k1) << c.password;
    EXPECT_EQ(keys.k2, c.k2) << c.password;
  }

  const std::string plain = "The quick brown fox jumps over the lazy dog";
  const std::vector<uint8_t> infoZip = {
      0x2B, 0xCE, 0x93, 0xB3, 0xD6, 0xBD, 0x39, 0xD9, 0xA4, 0xA9, 0x87, 0x54, 0x5D, 0xAE,
      0x21, 0xB9, 0x69, 0xFD, 0xA2, 0x10, 0xE8, 0x2E, 0xA5, 0x51, 0xA8, 0x91, 0x7A, 0xE0,
      0x28, 0x7D, 0xD1, 0x1B, 0xEE, 0x0F, 0x62, 0x4A, 0x37, 0x3C, 0x3B, 0xB7, 0x07, 0xD4,
      0x93, 0x7B, 0x6E, 0xA6, 0xF6, 0x81, 0x80, 0x28, 0x42, 0xF8, 0xE4, 0x91, 0x77};
  ASSERT_EQ(infoZip.size(), kZipEncryptionHeaderSize + plain.size());

  ZipKeys dec = ZipKeysFromPassword("7k5m3p9x");
  std::vector<uint8_t> deciphered;
  for (uint8_t b : infoZip) deciphered.push_back(ZipDecodeByte(dec, b));
  EXPECT_EQ(deciphered[kZipEncryptionHeaderSize - 1], 0xB3);
  EXPECT_EQ(std::string(deciphered.begin() + kZipEncryptionHeaderSize, deciphered.end()), plain);

  // Enciphering the same header and text gives Info-ZIP's bytes again.
  ZipKeys enc = ZipKeysFromPassword("7k5m3p9x");
  std::vector<uint8_t> enciphered;
  for (uint8_t b : deciphered) enciphered.push_back(ZipEncodeByte(enc, b));
  EXPECT_EQ(enciphered, infoZip);

  // And the entry decoder hands out the text without the header.
  std::vector<uint8_t> buffer = infoZip;
  ASSERT_TRUE(DecodeEntry(static_cast<uint32_t>(infoZip.size()), 0, true,
                          ZipKeysFromPassword("7k5m3p9x"), buffer));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), plain.size()), plain);
  // Another password reads something else.
  ZipKeys wrong = ZipKeysFromPassword("pw");
  std::string garbage;
  for (uint8_t b : infoZip) garbage += static_cast<char>(ZipDecodeByte(wrong, b));
  EXPECT_EQ(garbage.find("quick"), std::string::npos);
}

}  // namespace
