// BMP decoding: files written by an outside producer (ImageMagick) checked
// against the source pixels and against SDL's own decoder, and damaged headers.
#include "core/bitmap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

#include "display/test_support.h"
#include "platform/render_device.h"
#include "support/child_process.h"
#include "support/packed_archive.h"
#include "support/scratch_dir.h"
#include "core/data_files.h"
#include "core/global.h"

namespace {

using testsupport::Rgb;

// system returns 0 only when the command ran and exited with 0; its output is discarded.
bool HaveConvert() { return std::system("convert -version >/dev/null 2>&1") == 0; }

// A picture of `w` x `h` using `colours` distinct colours, as red-green-blue rows.
std::vector<uint8_t> SourcePixels(int w, int h, int colours) {
  // Each pixel's colour index is c = (7x + 3y) mod colours. For x 1, y 0 with 12 colours, c is 7,
  // giving red 259 mod 256 = 3, green 255 - 77 = 178 and blue 637 mod 256 = 125. For larger c the
  // uint8_t cast wraps green modulo 256.
  std::vector<uint8_t> rgb;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int c = (x * 7 + y * 3) % colours;
      rgb.push_back(uint8_t(c * 37 % 256));
      rgb.push_back(uint8_t(255 - c * 11));
      rgb.push_back(uint8_t(c * 91 % 256));
    }
  }
  return rgb;
}

void WritePpm(const std::filesystem::path& path, int w, int h, const std::vector<uint8_t>& rgb) {
  // A binary PPM: the P6 magic, the width and height, the maximum 255, then raw red-green-blue
  // rows, top row first.
  std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  std::vector<uint8_t> bytes(head.begin(), head.end());
  bytes.insert(bytes.end(), rgb.begin(), rgb.end());
  WriteBytes(path, bytes);
}

// Decoded as the registry keeps pictures: 24-bit, top row first, as red-green-blue.
bool DecodeToRgb(const std::vector<uint8_t>& file, std::vector<uint8_t>& rgb, int& w, int& h,
                 std::string* reason = nullptr) {
  Bitmap bitmap;
  if (!bitmap.Decode(file)) {
    if (reason) *reason = bitmap.LastError();
    return false;
  }
  // FlipRows is needed because decoded rows are kept bottom-up: Row(0) is the last row of the
  // picture until it is flipped.
  if (!bitmap.ConvertTo24Bit() || !bitmap.FlipRows()) return false;
  w = bitmap.Width();
  h = bitmap.Height();
  rgb.clear();
  for (int y = 0; y < h; ++y) {
    const auto row = bitmap.Row(y);
    for (int x = 0; x < w; ++x) {
      // Each 24-bit pixel is stored blue, green, red, so its bytes are taken in reverse.
      rgb.push_back(row[x * 3 + 2]);
      rgb.push_back(row[x * 3 + 1]);
      rgb.push_back(row[x * 3]);
    }
  }
  return true;
}

struct ProducerCase {
  const char* options;  // ImageMagick options choosing the depth
  int bits;
  int colours;
  int width, height;
};

// Widths 1, 2, 3, 5 and 13 give rows whose bytes need different padding to a 4-byte boundary. At 4
// bits a width of 1 is half a byte. The 4-bit cases use at most 16 colours so the palette fits.
const ProducerCase kProducerCases[] = {
    {"-type TrueColor", 24, 200, 1, 3},   {"-type TrueColor", 24, 200, 2, 5},
    {"-type TrueColor", 24, 200, 3, 4},   {"-type TrueColor", 24, 200, 5, 2},
    {"-type TrueColor", 24, 200, 13, 7},  {"-type Palette", 8, 40, 1, 30},
    {"-type Palette", 8, 40, 7, 3},       {"-type Palette", 8, 200, 13, 9},
    {"-type Palette", 4, 12, 1, 5},       {"-type Palette", 4, 12, 2, 3},
    {"-type Palette", 4, 16, 5, 5},       {"-type Palette", 4, 9, 13, 6},
};

TEST(BmpDecode, MatchesTheSourceAndSdlOnFilesFromImageMagick) {
  if (!HaveConvert()) GTEST_SKIP() << "ImageMagick convert is not installed";
  const ScratchDir dir({}, ScratchDir::Enter::kNo);
  int index = 0;
  for (const ProducerCase& c : kProducerCases) {
    const std::string tag = std::to_string(c.bits) + "-bit " + std::to_string(c.width) + "x" +
                            std::to_string(c.height);
    SCOPED_TRACE(tag);
    // index numbers the files so each case keeps its own source and output.
    const auto ppm = dir / ("src" + std::to_string(index) + ".ppm");
    const auto bmp = dir / ("out" + std::to_string(index) + ".bmp");
    ++index;
    const std::vector<uint8_t> source = SourcePixels(c.width, c.height, c.colours);
    WritePpm(ppm, c.width, c.height, source);
    // Uncompressed output, so the decoder is tested on raw rows.
    const std::string command = "convert '" + ppm.string() + "' " + c.options +
                                " -compress none 'BMP3:" + bmp.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<uint8_t> file = ReadBytes(bmp);
    ASSERT_GE(file.size(), 30u);
    // Byte 28 is the bits-per-pixel field: 14 bytes of file header, then offset 14 of the info
    // header.
    ASSERT_EQ(file[28], c.bits) << "the producer chose another depth";

    std::vector<uint8_t> ours, sdl;
    int w = 0, h = 0, sw = 0, sh = 0;
    std::string reason;
    ASSERT_TRUE(DecodeToRgb(file, ours, w, h, &reason)) << reason;
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    EXPECT_EQ(ours, source);
    ASSERT_TRUE(platform::DecodeBmpWithSdl(file, sdl, sw, sh));
    // Compared with the source first, then with SDL's decoder, so a shared mistake in the test's
    // own expectations is also caught.
    EXPECT_EQ(ours, sdl);
  }
}

TEST(BmpDecode, RefusesOneBitFilesWithAReason) {
  if (!HaveConvert()) GTEST_SKIP() << "ImageMagick convert is not installed";
  const ScratchDir dir({}, ScratchDir::Enter::kNo);
  WritePpm(dir / "src.ppm", 9, 4, SourcePixels(9, 4, 2));
  const std::string command = "convert '" + (dir / "src.ppm").string() +
                              "' -monochrome -compress none 'BMP3:" + (dir / "mono.bmp").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  Bitmap bitmap;
  EXPECT_FALSE(bitmap.Decode(ReadBytes(dir / "mono.bmp")));
  EXPECT_NE(bitmap.LastError().find("bit depth"), std::string::npos) << bitmap.LastError();
  EXPECT_FALSE(bitmap.HasPixels());
}

TEST(BmpDecode, SixteenBitPixelsAreWidened) {
  // Two pixels, 5-5-5: pure red and pure blue, in a 4-byte row.
  std::vector<uint8_t> file(54 + 4, 0);
  file[0] = 'B';
  file[1] = 'M';
  WriteLe32(file, 2, uint32_t(file.size()));
  WriteLe32(file, 10, 54);
  WriteLe32(file, 14, 40);
  WriteLe32(file, 18, 2);
  WriteLe32(file, 22, 1);
  WriteLe16(file, 26, 1);
  WriteLe16(file, 28, 16);
  WriteLe32(file, 34, 4);
  // In 5-5-5 the top five bits are red and the bottom five blue. Widening must take 31 to 255.
  WriteLe16(file, 54, 0x7c00);
  WriteLe16(file, 56, 0x001f);
  std::vector<uint8_t> ours, sdl;
  int w = 0, h = 0;
  ASSERT_TRUE(DecodeToRgb(file, ours, w, h));
  EXPECT_EQ(ours, (std::vector<uint8_t>{255, 0, 0, 0, 0, 255}));
  ASSERT_TRUE(platform::DecodeBmpWithSdl(file, sdl, w, h));
  EXPECT_EQ(ours, sdl);
}

// Damaged or unusual headers, applied to a good 8-bit 4 x 3 picture.
struct HeaderCase {
  const char* name;
  void (*damage)(std::vector<uint8_t>&);
  bool accepted;
};

// Each lambda damages a fresh copy. The offsets are the BMP fields: 10 the pixel offset, 14 the
// header size, 18 width, 22 height, 28 bits, 30 compression, 34 image size, 46 colours used.
const HeaderCase kHeaderCases[] = {
    {"the good file", [](std::vector<uint8_t>&) {}, true},
    {"shorter than its header", [](std::vector<uint8_t>& b) { b.resize(53); }, false},
    {"no BM", [](std::vector<uint8_t>& b) { b[1] = 'X'; }, false},
    {"old 12-byte header", [](std::vector<uint8_t>& b) { WriteLe32(b, 14, 12); }, false},
    {"header size past the end", [](std::vector<uint8_t>& b) { WriteLe32(b, 14, 0xfffffff0u); }, false},
    {"width 0", [](std::vector<uint8_t>& b) { WriteLe32(b, 18, 0); }, false},
    {"negative width", [](std::vector<uint8_t>& b) { WriteLe32(b, 18, uint32_t(-4)); }, false},
    {"negative height", [](std::vector<uint8_t>& b) { WriteLe32(b, 22, uint32_t(-3)); }, false},
    {"huge width", [](std::vector<uint8_t>& b) { WriteLe32(b, 18, 100000); WriteLe32(b, 34, 0); }, false},
    {"largest size on a tiny file", [](std::vector<uint8_t>& b) {
       // With the image size 0, the declared 16384 x 16384 must be checked against the file's real
       // length.
       WriteLe32(b, 18, 16384); WriteLe32(b, 22, 16384); WriteLe32(b, 34, 0); }, false},
    {"32 bits per pixel", [](std::vector<uint8_t>& b) { WriteLe16(b, 28, 32); }, false},
    {"1 bit per pixel", [](std::vector<uint8_t>& b) { WriteLe16(b, 28, 1); }, false},
    {"run-length compressed", [](std::vector<uint8_t>& b) { WriteLe32(b, 30, 1); }, false},
    {"pixel offset past the end", [](std::vector<uint8_t>& b) { WriteLe32(b, 10, 0xffffffffu); }, false},
    {"pixel data cut short", [](std::vector<uint8_t>& b) { b.pop_back(); }, false},
    {"image size not matching the rows", [](std::vector<uint8_t>& b) { WriteLe32(b, 34, 13); }, false},
    {"image size 0 means the standard rows", [](std::vector<uint8_t>& b) { WriteLe32(b, 34, 0); }, true},
    {"colours used above 256", [](std::vector<uint8_t>& b) { WriteLe32(b, 46, 300); }, true},
};

TEST(BmpDecode, DamagedHeaders) {
  const std::vector<Rgb> palette = {{0, 0, 0}, {10, 20, 30}, {255, 0, 255}};
  const std::vector<uint8_t> good =
      testsupport::MakeBmp8(4, 3, palette, {0, 1, 2, 1, 1, 1, 0, 0, 2, 2, 1, 0});
  for (const HeaderCase& c : kHeaderCases) {
    SCOPED_TRACE(c.name);
    // A fresh copy of the good file for each case, so damages never add up.
    std::vector<uint8_t> file = good;
    c.damage(file);
    Bitmap bitmap;
    EXPECT_EQ(bitmap.Decode(file), c.accepted) << bitmap.LastError();
    EXPECT_EQ(bitmap.HasPixels(), c.accepted);
    EXPECT_EQ(bitmap.LastError().empty(), c.accepted);  // a reason exactly when refused
  }
}

TEST(BmpDecode, PaletteFollowsTheHeaderAndHonoursColoursUsed) {
  // A 108-byte header and a 3-entry palette: the pixels start right after it.
  const uint32_t header = 108, colours = 3, offset = 14 + header + colours * 4;
  std::vector<uint8_t> file(offset + 4, 0);
  file[0] = 'B';
  file[1] = 'M';
  WriteLe32(file, 10, offset);
  WriteLe32(file, 14, header);
  WriteLe32(file, 18, 3);
  WriteLe32(file, 22, 1);
  WriteLe16(file, 26, 1);
  WriteLe16(file, 28, 8);
  WriteLe32(file, 34, 4);
  WriteLe32(file, 46, colours);
  const uint8_t entries[3][4] = {{1, 2, 3, 0}, {10, 20, 30, 0}, {100, 110, 120, 0}};
  for (uint32_t i = 0; i < colours; ++i)
    for (int k = 0; k < 4; ++k) file[14 + header + i * 4 + k] = entries[i][k];
  // Pixel indices 2, 1, 0 pick the entries in reverse, and the row is padded to the 4 bytes given
  // as the image size.
  file[offset] = 2;
  file[offset + 1] = 1;
  file[offset + 2] = 0;
  std::vector<uint8_t> ours;
  int w = 0, h = 0;
  ASSERT_TRUE(DecodeToRgb(file, ours, w, h));
  // Entries are blue, green, red in the file.
  EXPECT_EQ(ours, (std::vector<uint8_t>{120, 110, 100, 30, 20, 10, 3, 2, 1}));
}

TEST(BmpDecode, EvenWidthRowsAreReadWhenTheImageSizeSaysSo) {
  // 8-bit, 9 wide, rows of 10 bytes (even width, no 4-byte padding).
  std::vector<uint8_t> file(54 + 1024 + 20, 0);
  file[0] = 'B';
  file[1] = 'M';
  WriteLe32(file, 10, 54 + 1024);
  WriteLe32(file, 14, 40);
  WriteLe32(file, 18, 9);
  WriteLe32(file, 22, 2);
  WriteLe16(file, 26, 1);
  WriteLe16(file, 28, 8);
  WriteLe32(file, 34, 20);
  Bitmap bitmap;
  ASSERT_TRUE(bitmap.Decode(file));
  EXPECT_EQ(bitmap.Stride(), 10);
}

TEST(BmpDecode, FlipRowsReversesTheRows) {
  const std::vector<uint8_t> file =
      testsupport::MakeBmp24(1, 3, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
  Bitmap bitmap;
  ASSERT_TRUE(bitmap.Decode(file));
  EXPECT_EQ(bitmap.Row(0)[0], 3);  // stored bottom-up
  ASSERT_TRUE(bitmap.FlipRows());
  EXPECT_EQ(bitmap.Row(0)[0], 1);
  EXPECT_EQ(bitmap.Row(2)[0], 3);
  Bitmap empty;
  EXPECT_FALSE(empty.FlipRows());
  EXPECT_FALSE(empty.ConvertTo24Bit());
}

// The headers and palette of a picture of `h` rows, without its pixels.
std::vector<uint8_t> HeadersOnly(int w, int h, int bits, size_t pixelOffset, int stride) {
  // Builds a 1-row file, then rewrites the height and the image size and cuts it at the pixel
  // offset.
  std::vector<uint8_t> b = testsupport::BmpWithHeader(w, 1, bits, pixelOffset, stride);
  WriteLe32(b, 22, uint32_t(h));
  WriteLe32(b, 34, uint32_t(stride) * uint32_t(h));
  b.resize(pixelOffset);
  return b;
}

// A picture above the pixel limit is refused with a reason before its pixels
// are allocated; one at the limit still decodes.
TEST(BmpDecode, PicturesAboveThePixelLimitAreRefusedBeforeAnythingIsAllocated) {
  constexpr int kSide = 4096;
  // 4096 x 4096 is exactly the pixel limit, so kSide + 1 rows is one row over it.
  static_assert(int64_t{kSide} * kSide == Bitmap::kMaxPixels);
  // 16384 4-bit pixels fill 8192 bytes per row. The offset is the headers plus a 16-entry palette.
  std::vector<uint8_t> tiny = HeadersOnly(16384, 16384, 4, 54 + 16 * 4, 8192);
  tiny.resize(tiny.size() + 100);  // declares 128 MB of pixels, holds a hundred bytes
  Bitmap bitmap;
  EXPECT_FALSE(bitmap.Decode(tiny));
  EXPECT_NE(bitmap.LastError().find("limit"), std::string::npos) << bitmap.LastError();

  // Every byte present, one row over the limit: refused under an address
  // limit far below its 16 MB of pixels.
  const std::vector<uint8_t> over = testsupport::BmpWithHeader(kSide, kSide + 1, 8, 54 + 256 * 4, kSide);
  // The address limit is set inside a child process so it never reaches the test process. The
  // lambda's result becomes the child's exit code.
  const int code = RunInChild([&] {
    std::optional<AddressLimitAbove> limit;
    // Without working address limits the child still runs, and the pixel-limit check alone must
    // refuse the file.
    if (kAddressLimitsWork) limit.emplace(uint64_t{4} << 20);
    Bitmap refused;
    const bool decoded = refused.Decode(over);
    return !decoded && !refused.HasPixels() && refused.LastError().find("limit") != std::string::npos ? 0 : 1;
  });
  EXPECT_EQ(code, 0) << "a negative code is the signal that ended the child";
  // Exactly at the limit the file decodes, in the parent with no address limit.
  const std::vector<uint8_t> at = testsupport::BmpWithHeader(kSide, kSide, 8, 54 + 256 * 4, kSide);
  EXPECT_TRUE(bitmap.Decode(at)) << bitmap.LastError();
}

// Memory a decoder cannot have is a failed step with a reason, not the end of
// the program, and the bitmap keeps what it held.
TEST(BmpDecode, AConversionWithoutTheMemoryForItFailsWithAReason) {
  if (!kAddressLimitsWork) GTEST_SKIP() << "address limits do not work with the address sanitizer";
  constexpr int kSide = 4096;  // 8 MB of 4-bit pixels, 48 MB once they are 24-bit
  const std::vector<uint8_t> file = testsupport::BmpWithHeader(kSide, kSide, 4, 54 + 16 * 4, kSide / 2);
  const int code = RunInChild([&] {
    Bitmap bitmap;
    // Decoding happens before the limit, so only the conversion to 24 bits meets it.
    if (!bitmap.Decode(file)) return 2;
    const AddressLimitAbove limit(uint64_t{16} << 20);
    if (bitmap.ConvertTo24Bit()) return 3;
    // A failed conversion must leave the 4-bit pixels in place, with a reason that mentions
    // memory.
    const bool kept = bitmap.BitsPerPixel() == 4 && bitmap.HasPixels();
    return kept && bitmap.LastError().find("memory") != std::string::npos ? 0 : 1;
  });
  EXPECT_EQ(code, 0) << "a negative code is the signal that ended the child";
}

// A picture that cannot be had says the data files' own reason: not found
// anywhere, or an archive entry that does not unpack.
TEST(BmpDecode, APictureThatCannotBeHadSaysTheDataFilesReason) {
  ScratchDir dir({"data"});
  ScopedGlobal<DataFiles> files;
  const std::vector<uint8_t> picture = testsupport::MakeBmp24(4, 4, testsupport::Solid(4, 4, {1, 2, 3}));
  std::vector<uint8_t> archive = testsupport::PackedArchiveOf({{"data/good.bmp", picture}, {"data/bad.bmp", picture}});
  // The second entry's zlib header (it follows the first entry's data) is spoilt.
  const uint32_t tableAt = ReadLe32(archive, 16);
  const uint32_t badAt = ReadLe32(archive, tableAt + 16 + 12);
  // Zeroing the first two bytes of the second entry's packed data makes it fail to unpack, while
  // the first entry still loads.
  archive[badAt] = 0;
  archive[badAt + 1] = 0;
  ASSERT_TRUE(files->OpenPackedArchiveMemory(std::move(archive)));
  Bitmap bitmap;
  EXPECT_TRUE(bitmap.LoadBmp("data", "good.bmp")) << bitmap.LastError();
  const std::pair<const char*, const char*> cases[] = {
      {"none.bmp", "\"data\\none.bmp\" cannot be found"},
      {"bad.bmp", "\"data\\bad.bmp\" cannot be unpacked from the archive"},
  };
  for (const auto& [name, why] : cases) {
    EXPECT_FALSE(bitmap.LoadBmp("data", name)) << name;
    EXPECT_EQ(bitmap.LastError(), why);
  }
}

TEST(BmpTool, WritesThePpmOrSaysWhyNot) {
  const ScratchDir dir({}, ScratchDir::Enter::kNo);
  const std::vector<uint8_t> file =
      testsupport::MakeBmp24(3, 2, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}, {16, 17, 18}});
  WriteBytes(dir / "in.bmp", file);
  // The path of the data tool, given by the build.
  const std::string tool = SKARNWAR_DATA_EXE;
  const std::string ok = tool + " bmp '" + (dir / "in.bmp").string() + "' '" +
                         (dir / "out.ppm").string() + "'";
  ASSERT_EQ(std::system(ok.c_str()), 0);
  const std::vector<uint8_t> ppm = ReadBytes(dir / "out.ppm");
  const std::string head = "P6\n3 2\n255\n";
  // 3 x 2 pixels of 3 bytes are 18 bytes, since PPM rows have no padding.
  ASSERT_EQ(ppm.size(), head.size() + 18);
  EXPECT_EQ(std::string(ppm.begin(), ppm.begin() + long(head.size())), head);
  // The first byte 1 is the top-left pixel's red and the last byte 18 the bottom-right pixel's
  // blue. This shows the output is top row first, in red-green-blue order.
  EXPECT_EQ(ppm[head.size()], 1);
  EXPECT_EQ(ppm.back(), 18);

  std::vector<uint8_t> bad = file;
  // Offset 30 is the compression field. A non-zero value makes the tool exit with 1, write a
  // reason mentioning "compressed", and leave no output file.
  WriteLe32(bad, 30, 2);
  WriteBytes(dir / "bad.bmp", bad);
  const std::string refused = tool + " bmp '" + (dir / "bad.bmp").string() + "' '" +
                              (dir / "bad.ppm").string() + "' 2>'" + (dir / "err.txt").string() + "'";
  const int status = std::system(refused.c_str());
  // WIFEXITED and WEXITSTATUS unpack the wait status that system returns.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  const std::vector<uint8_t> err = ReadBytes(dir / "err.txt");
  EXPECT_NE(std::string(err.begin(), err.end()).find("compressed"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "bad.ppm"));
}

// The data tool under a 1 GB address limit: a 16384 x 16384 picture (a sparse
// file, 128 MB of 4-bit pixels that would be 768 MB at 24 bits) is refused
// with the reason, not ended by the allocation.
TEST(BmpTool, APictureAboveThePixelLimitIsRefusedUnderAnAddressLimit) {
  if (!kAddressLimitsWork) GTEST_SKIP() << "address limits do not work with the address sanitizer";
  const ScratchDir dir({}, ScratchDir::Enter::kNo);
  WriteBytes(dir / "big.bmp", HeadersOnly(16384, 16384, 4, 54 + 16 * 4, 8192));
  // resize_file extends the file with zeros without writing them, so the 128 MB of pixels are all
  // present on a sparse file.
  std::filesystem::resize_file(dir / "big.bmp", 54 + 16 * 4 + uint64_t{8192} * 16384);
  // ulimit -v counts kilobytes, so 1048576 is 1 GB. The limit applies only to the shell and the
  // tool it starts.
  const std::string command = "ulimit -v 1048576 && '" SKARNWAR_DATA_EXE "' bmp '" + (dir / "big.bmp").string() +
                              "' '" + (dir / "big.ppm").string() + "' 2>'" + (dir / "err.txt").string() + "'";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
  const std::vector<uint8_t> err = ReadBytes(dir / "err.txt");
  EXPECT_NE(std::string(err.begin(), err.end()).find("limit"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "big.ppm"));
}

}  // namespace
