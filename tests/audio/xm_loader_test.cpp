#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "audio/xm_module.h"
#include "audio/xm_player.h"
#include "core/byte_order.h"
#include "audio/xm_test_writer.h"
#include "support/child_process.h"

namespace {

using xmtest::C;

xmtest::Module OneSampleModule() {
  xmtest::Module m;
  m.channels = 2;
  m.patterns.push_back(xmtest::Empty(4, 2));
  m.instruments.push_back(xmtest::LoopedSine());
  return m;
}

bool Parse(const std::vector<uint8_t>& file, XmModule& out, std::string* why = nullptr) {
  XmModuleLoader loader;
  const bool ok = loader.Parse(file, out);
  if (why) *why = loader.LastError();
  EXPECT_EQ(ok, loader.LastError().empty()) << "a refusal says why, a success leaves no reason";
  return ok;
}

TEST(XmLoader, ReadsHeaderPatternsAndSamples) {
  xmtest::Module m = OneSampleModule();
  m.id = "EXTENDED MODULE: ";
  m.headerSize = 300;  // the first pattern is at 336 whatever this says
  m.tempo = 5;
  m.bpm = 140;
  m.patterns[0].cells[0] = C(49, 1, 0x40, 0xC, 0x20);
  m.patterns[0].cells[3] = C(97);
  XmModule x;
  ASSERT_TRUE(Parse(xmtest::Write(m), x));
  EXPECT_EQ(x.header.channels, 2);
  EXPECT_EQ(x.header.tempo, 5);
  EXPECT_EQ(x.header.bpm, 140);
  EXPECT_EQ(x.header.songLength, 1);
  EXPECT_EQ(x.patternRows[0], 4);
  const XmCell& c = x.Cell(0, 0, 0);
  EXPECT_EQ(c.note, 49);
  EXPECT_EQ(c.instrument, 1);
  EXPECT_EQ(c.volume, 0x40);
  EXPECT_EQ(c.effect, 0xC);
  EXPECT_EQ(c.param, 0x20);
  EXPECT_EQ(x.Cell(0, 1, 1).note, kXmNoteKeyOff);
  EXPECT_EQ(x.Cell(0, 1, 0).note, kXmNoNote);
  ASSERT_EQ(x.instruments.size(), 1u);
  ASSERT_EQ(x.instruments[0].samples.size(), 1u);
  const XmSample& s = x.instruments[0].samples[0];
  EXPECT_EQ(s.length, 128u);
  EXPECT_EQ(s.loopEnd, 128u);
  EXPECT_EQ(s.LoopMode(), kXmLoopForward);
  EXPECT_EQ(x.sampleCount, 1u);
  // Delta coding undone: the stored values are the sine again.
  const std::vector<int16_t> sine = xmtest::Sine(32, 4);
  int16_t v;
  std::memcpy(&v, &s.data[2 * 8], 2);
  EXPECT_EQ(v, sine[8]);
}

TEST(XmLoader, RawCellBytes) {
  // A hand-packed pattern: a mask with no fields, note 0, note 99 (both "no
  // note"), a full unmasked cell, then more cells than the pattern holds.
  xmtest::Module m;
  m.channels = 1;
  m.patterns.push_back(xmtest::Empty(4, 1));
  m.patterns.push_back(xmtest::Empty(2, 1));
  m.patterns[1].cells[1] = C(50);
  std::vector<uint8_t> file = xmtest::Write(m);
  const std::vector<uint8_t> packed = {0x80, 0x81, 0,   0x81, 99, 60, 2, 0x23, 0xF, 0x7,
                                       0x81, 61,   0x81, 62};  // last two cells overflow
  // Replace pattern 0's packed data (offset 336 + 9) and fix its packed size.
  const size_t oldSize = file[336 + 7] | (file[336 + 8] << 8);
  file.erase(file.begin() + 345, file.begin() + 345 + oldSize);
  file.insert(file.begin() + 345, packed.begin(), packed.end());
  file[336 + 7] = static_cast<uint8_t>(packed.size());
  file[336 + 8] = 0;
  XmModule x;
  ASSERT_TRUE(Parse(file, x));
  EXPECT_EQ(x.Cell(0, 0, 0).note, kXmNoNote);
  EXPECT_EQ(x.Cell(0, 0, 0).instrument, 0);
  EXPECT_EQ(x.Cell(0, 1, 0).note, kXmNoNote);
  EXPECT_EQ(x.Cell(0, 2, 0).note, kXmNoNote);
  const XmCell& full = x.Cell(0, 3, 0);
  EXPECT_EQ(full.note, 60);
  EXPECT_EQ(full.instrument, 2);
  EXPECT_EQ(full.volume, 0x23);
  EXPECT_EQ(full.effect, 0xF);
  EXPECT_EQ(full.param, 0x7);
  // The overflowing cells were dropped and the next pattern read in place.
  EXPECT_EQ(x.patternRows[1], 2);
  EXPECT_EQ(x.Cell(1, 1, 0).note, 50);
}

TEST(XmLoader, SampleShapes) {
  xmtest::Module m = OneSampleModule();
  xmtest::Sample& s = m.instruments[0].samples[0];
  s.pcm = xmtest::Sine(100, 5);  // 500 frames, 1000 bytes of 16-bit data
  s.loopStart = 200;
  s.loopLength = 0;  // empty loop
  s.loopType = 1;
  xmtest::Sample eight;
  eight.sixteen = false;
  eight.pcm = {0, 256 * 100, -256 * 100, 256 * 127, -256 * 128};
  eight.loopType = 2;
  eight.loopStart = 1;
  eight.loopLength = 100;  // past the end: limited to the length
  m.instruments[0].samples.push_back(eight);
  XmModule x;
  ASSERT_TRUE(Parse(xmtest::Write(m), x));
  const XmSample& a = x.instruments[0].samples[0];
  EXPECT_EQ(a.length, 500u);
  EXPECT_EQ(a.LoopMode(), 0);
  const XmSample& b = x.instruments[0].samples[1];
  EXPECT_EQ(b.number, 1u);
  EXPECT_EQ(b.length, 5u);
  EXPECT_EQ(b.loopStart, 1u);
  EXPECT_EQ(b.loopEnd, 5u);
  EXPECT_EQ(b.LoopMode(), kXmLoopPingPong);
  const std::vector<int8_t> want = {0, 100, -100, 127, -128};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(static_cast<int8_t>(b.data[i]), want[i]) << i;
}

TEST(XmLoader, OddSixteenBitByteCountKeepsNextSampleInPlace) {
  xmtest::Module m = OneSampleModule();
  std::vector<uint8_t> file = xmtest::Write(m);
  // Make the only sample's length 257 bytes (128 frames and one byte over) and
  // append that byte: the file still parses and the frames are intact.
  const size_t header = file.size() - 256 - 40;
  file[header] = 1;
  file[header + 1] = 1;
  file.push_back(0);
  XmModule x;
  ASSERT_TRUE(Parse(file, x));
  EXPECT_EQ(x.instruments[0].samples[0].length, 128u);
}

TEST(XmLoader, InstrumentHeaderSizes) {
  for (uint32_t size : {241u, 250u, 263u, 264u}) {
    xmtest::Module m = OneSampleModule();
    m.instruments[0].headerSize = size;
    m.instruments[0].fadeout = 300;
    m.instruments.push_back(xmtest::LoopedSine(16));
    XmModule x;
    ASSERT_TRUE(Parse(xmtest::Write(m), x)) << size;
    EXPECT_EQ(x.instruments[0].fadeout, 600) << size;
    ASSERT_EQ(x.instruments[1].samples.size(), 1u) << size;
    EXPECT_EQ(x.instruments[1].samples[0].length, 64u) << size;
    EXPECT_EQ(x.instruments[1].samples[0].number, 1u) << size;
  }
}

// An instrument without samples takes its whole header, whatever its size;
// the instrument after it is read intact.
TEST(XmLoader, EmptyInstrumentTakesItsHeaderOnly) {
  for (uint32_t size : {29u, 33u, 263u}) {
    SCOPED_TRACE(size);
    xmtest::Module m = OneSampleModule();
    xmtest::Instrument empty;
    empty.headerSize = size;
    m.instruments.insert(m.instruments.begin(), empty);
    XmModule x;
    ASSERT_TRUE(Parse(xmtest::Write(m), x));
    ASSERT_EQ(x.instruments.size(), 2u);
    EXPECT_TRUE(x.instruments[0].samples.empty());
    ASSERT_EQ(x.instruments[1].samples.size(), 1u);
    EXPECT_EQ(x.instruments[1].samples[0].length, 128u);
    EXPECT_EQ(x.instruments[1].samples[0].LoopMode(), kXmLoopForward);
  }
}

// A 16-bit loop of one byte is empty once halved to frames: the sample plays
// through once, and the song loads and sounds.
TEST(XmLoader, SixteenBitLoopOfOneByteDoesNotLoop) {
  xmtest::Module m = OneSampleModule();
  m.patterns[0].cells[0] = C(49, 1);
  xmtest::Sample& s = m.instruments[0].samples[0];
  s.loopStart = 10;
  s.loopLength = 1;
  std::vector<uint8_t> file = xmtest::Write(m);
  const size_t header = file.size() - s.pcm.size() * 2 - kXmSampleHeaderBytes;
  ASSERT_EQ(ReadLe32(&file[header + 8]), 2u);
  WriteLe32(file, header + 8, 1);  // the loop length in bytes
  XmModule x;
  ASSERT_TRUE(Parse(file, x));
  const XmSample& got = x.instruments[0].samples[0];
  EXPECT_EQ(got.loopStart, got.loopEnd);
  EXPECT_EQ(got.LoopMode(), 0);
  XmPlayer player;
  player.GetMixer().SetOutputFormat(1102, 2, 44100);
  ASSERT_TRUE(player.LoadAndStartData("loop.xm", file)) << player.LastError();
  player.Resume();
  std::vector<int16_t> block(1102 * 2);
  ASSERT_TRUE(player.GetMixer().Render(block, 1102));
  EXPECT_TRUE(std::any_of(block.begin(), block.end(), [](int16_t v) { return v != 0; }));
}

// An envelope that is on may hold at most its 12 points; one that is off is
// never stepped, so any count it gives loads.
TEST(XmLoader, EnvelopePointCounts) {
  struct Case {
    bool pan;
    uint8_t type;
    uint8_t count;
    bool loads;
  };
  const Case cases[] = {
      {false, kXmEnvelopeOn, 12, true}, {false, kXmEnvelopeOn, 13, false}, {false, 0, 13, true},
      {false, 0, 255, true},            {true, kXmEnvelopeOn, 13, false},  {true, 0, 13, true},
      {false, kXmEnvelopeSustain | kXmEnvelopeLoop, 200, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.pan ? "pan" : "volume") << " type " << int{c.type} << " count "
                                      << int{c.count});
    xmtest::Module m = OneSampleModule();
    xmtest::Envelope& e = c.pan ? m.instruments[0].pan : m.instruments[0].volume;
    e.points = {{0, 64}, {10, 0}};
    e.type = c.type;
    e.count = c.count;
    XmModule x;
    std::string why;
    const bool loaded = Parse(xmtest::Write(m), x, &why);
    EXPECT_EQ(loaded, c.loads) << why;
    if (!loaded) continue;
    const XmInstrument& ins = x.instruments[0];
    EXPECT_LE(c.pan ? ins.panCount : ins.volumeCount, kXmEnvelopePoints);
    XmPlayer player;
    player.GetMixer().SetOutputFormat(1102, 2, 44100);
    EXPECT_TRUE(player.LoadAndStartData("envelope.xm", xmtest::Write(m)));
  }
}

TEST(XmLoader, SampleLimit) {
  for (int count : {300, 301}) {
    xmtest::Module m = OneSampleModule();
    m.instruments.clear();
    for (int i = 0; i < count; ++i) {
      xmtest::Instrument ins;
      xmtest::Sample s;
      s.pcm = {1, 2, 3, 4};
      ins.samples.push_back(s);
      m.instruments.push_back(ins);
    }
    XmModule x;
    EXPECT_EQ(Parse(xmtest::Write(m), x), count == 300) << count;
    if (count == 300) {
      EXPECT_EQ(x.sampleCount, 300u);
    }
  }
}

// Sample data the end of the file cuts short makes that sample silent; the
// module still loads, with the samples before it intact.
TEST(XmLoader, SampleDataCutShortByTheEndOfTheFileIsSilence) {
  xmtest::Module m = OneSampleModule();
  m.instruments.push_back(xmtest::LoopedSine());
  const std::vector<uint8_t> whole = xmtest::Write(m);
  XmModule full;
  ASSERT_TRUE(Parse(whole, full));  // ends exactly at the end
  const XmSample& before = full.instruments[1].samples[0];
  ASSERT_GE(before.length, 4u);
  for (size_t cut : {size_t{1}, size_t{before.length}}) {
    SCOPED_TRACE(cut);
    XmModule x;
    ASSERT_TRUE(Parse(std::vector<uint8_t>(whole.begin(), whole.end() - static_cast<long>(cut)), x));
    EXPECT_EQ(x.instruments[0].samples[0].data, full.instruments[0].samples[0].data) << "the first keeps its sound";
    const XmSample& s = x.instruments[1].samples[0];
    EXPECT_EQ(s.length, kXmSilentSampleFrames);
    EXPECT_EQ(s.LoopMode(), 0);
    EXPECT_EQ(s.data, std::vector<uint8_t>(kXmSilentSampleFrames * (s.Is16Bit() ? 2 : 1), 0));
  }
  // A claim of 4 GB of sample data in a short file costs no more than the file.
  std::vector<uint8_t> huge = whole;
  const size_t sampleHeader = whole.size() - full.instruments[1].samples[0].data.size() - kXmSampleHeaderBytes;
  WriteLe32(huge, sampleHeader, 0xFFFFFFF0u);
  XmModule x;
  ASSERT_TRUE(Parse(huge, x));
  EXPECT_EQ(x.instruments[1].samples[0].length, kXmSilentSampleFrames);
}

// A header speed of 0 is a song whose every tick is a row, as effect F00 makes it.
TEST(XmLoader, SpeedZeroPlaysARowEveryTick) {
  xmtest::Module m = OneSampleModule();
  m.tempo = 0;
  XmModule x;
  ASSERT_TRUE(Parse(xmtest::Write(m), x));
  EXPECT_EQ(x.header.tempo, 0);
  XmPlayer player;
  player.GetMixer().SetOutputFormat(1102, 2, 44100);
  ASSERT_TRUE(player.LoadAndStartData("zero.xm", xmtest::Write(m)));
  player.SetLoopCount(-1);
  player.Resume();
  std::vector<int> rows;
  for (int t = 0; t < 6; ++t) {
    player.Tick();
    rows.push_back(player.Row());
  }
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3, 0, 1}));
}

TEST(XmLoader, RestartOutsideTheSongBecomesZero) {
  xmtest::Module m = OneSampleModule();
  m.orders = {0, 0};
  m.restart = 2;
  XmModule x;
  ASSERT_TRUE(Parse(xmtest::Write(m), x));
  EXPECT_EQ(x.header.restart, 0);
  m.restart = 1;
  ASSERT_TRUE(Parse(xmtest::Write(m), x));
  EXPECT_EQ(x.header.restart, 1);
}

TEST(XmLoader, RefusesDamagedModules) {
  struct Case {
    const char* what;
    std::function<void(xmtest::Module&)> change;
    std::function<void(std::vector<uint8_t>&)> patch;
  };
  const auto header16 = [](size_t offset, uint16_t v) {
    return [=](std::vector<uint8_t>& f) { WriteLe16(f, offset, v); };
  };
  const std::vector<Case> cases = {
      {"bad ID", [](xmtest::Module& m) { m.id = "Extended Modula: "; }, nullptr},
      {"no 0x1A", nullptr, [](std::vector<uint8_t>& f) { f[37] = 0x20; }},
      {"65 channels", nullptr, header16(68, 65)},
      {"257 patterns", nullptr, header16(70, 257)},
      {"song length 257", nullptr, header16(64, 257)},
      {"BPM 0", [](xmtest::Module& m) { m.bpm = 0; }, nullptr},
      {"order names a missing pattern", [](xmtest::Module& m) { m.orders = {0, 1}; }, nullptr},
      {"pattern of 0 rows", nullptr, header16(336 + 5, 0)},
      {"instrument header 240", [](xmtest::Module& m) { m.instruments[0].headerSize = 240; }, nullptr},
      {"instrument header 265", [](xmtest::Module& m) { m.instruments[0].headerSize = 265; }, nullptr},
      {"13 points on a volume envelope that is on",
       [](xmtest::Module& m) {
         m.instruments[0].volume.points = {{0, 64}, {10, 0}};
         m.instruments[0].volume.type = kXmEnvelopeOn;
         m.instruments[0].volume.count = 13;
       },
       nullptr},
      {"sample count beyond the file",
       nullptr,
       [](std::vector<uint8_t>& f) {
         // The instrument's sample count (instrument header at 336 + 9 + packed).
         const size_t packed = f[336 + 7] | (f[336 + 8] << 8);
         const size_t ins = 336 + 9 + packed;
         f[ins + 27] = 0xFF;
         f[ins + 28] = 0xFF;
       }},
  };
  for (const Case& c : cases) {
    xmtest::Module m = OneSampleModule();
    if (c.change) c.change(m);
    std::vector<uint8_t> file = xmtest::Write(m);
    if (c.patch) c.patch(file);
    XmModule x;
    x.header.songLength = 77;  // must survive a refused load
    std::string why;
    EXPECT_FALSE(Parse(file, x, &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
    EXPECT_EQ(x.header.songLength, 77) << c.what;
  }
}

// A header and 256 bare pattern headers (2640 bytes) claiming 64 channels and
// patterns of the given rows, each with no packed data.
std::vector<uint8_t> BarePatterns(uint16_t rows) {
  xmtest::Module m;
  m.channels = 64;
  std::vector<uint8_t> f = xmtest::Write(m);
  f.resize(336);
  f[70] = 0;  // 256 patterns
  f[71] = 1;
  for (int p = 0; p < 256; ++p) {
    AppendLe32(f, 9);
    f.push_back(0);
    AppendLe16(f, static_cast<uint16_t>(rows));
    AppendLe16(f, 0);
  }
  return f;
}

TEST(XmLoader, PatternSizesAreBoundByTheFile) {
  // Patterns of any row count load; empty ones keep no cells, so the 256 x
  // 65535 x 64 cells claimed cost nothing.
  XmModule x;
  std::string why;
  for (uint16_t rows : {uint16_t{256}, uint16_t{257}, uint16_t{65535}}) {
    SCOPED_TRACE(rows);
    const std::vector<uint8_t> bare = BarePatterns(rows);
    EXPECT_EQ(bare.size(), 2640u);
    ASSERT_TRUE(Parse(bare, x, &why)) << why;
    size_t kept = 0;
    for (const auto& cells : x.patterns) kept += cells.size();
    EXPECT_EQ(kept, 0u);
    EXPECT_EQ(x.patternRows[255], rows);
    EXPECT_EQ(x.Cell(255, rows - 1, 63).note, kXmNoNote);
    EXPECT_EQ(x.Cell(0, 0, 0).effect, 0);
  }

  // A pattern of 256 rows with three packed cells keeps at most what its
  // packed bytes can fill and reads every other cell as empty.
  xmtest::Module m;
  m.channels = 64;
  m.patterns.push_back(xmtest::Pattern{256, {C(49, 1, 0, 0xF, 0x03), XmCell{}, C(50)}});
  m.instruments.push_back(xmtest::LoopedSine());
  std::vector<uint8_t> f = xmtest::Write(m);
  // Cut the packed data after the three cells (5 + 1 + 2 bytes) and patch
  // the size, so the instrument follows at once.
  const size_t packed = f[336 + 7] | f[336 + 8] << 8;
  f.erase(f.begin() + 336 + 9 + 8, f.begin() + 336 + 9 + static_cast<long>(packed));
  f[336 + 7] = 8;
  f[336 + 8] = 0;
  ASSERT_TRUE(Parse(f, x, &why)) << why;
  EXPECT_LE(x.patterns[0].size(), 8u);
  EXPECT_EQ(x.Cell(0, 0, 0).note, 49);
  EXPECT_EQ(x.Cell(0, 0, 0).param, 0x03);
  EXPECT_EQ(x.Cell(0, 0, 2).note, 50);
  EXPECT_EQ(x.Cell(0, 0, 3).note, kXmNoNote);
  EXPECT_EQ(x.Cell(0, 255, 63).instrument, 0);
  EXPECT_EQ(x.instruments.size(), 1u);
}

TEST(XmLoader, TruncatedFilesNeverCrash) {
  const std::vector<uint8_t> file = xmtest::Write(OneSampleModule());
  for (size_t n = 0; n < file.size(); n += 7) {
    XmModule x;
    XmModuleLoader loader;
    if (!loader.Parse(std::span(file.data(), n), x)) {
      EXPECT_FALSE(loader.LastError().empty()) << n;
    }
  }
}

// Headers the end of the file cuts short keep their reset values: patterns
// past the end are single empty rows, instruments past it are not kept, and
// sample header fields past it stay zero. What the file holds still plays.
TEST(XmLoader, HeadersCutShortByTheEndOfTheFileLoad) {
  xmtest::Module m = OneSampleModule();
  m.patterns[0].cells[0] = C(49, 1);
  m.instruments.push_back(xmtest::LoopedSine(16));
  const std::vector<uint8_t> whole = xmtest::Write(m);
  const size_t secondSample = whole.size() - 64 * 2 - kXmSampleHeaderBytes;
  std::string why;

  XmModule inHeader;
  ASSERT_TRUE(Parse(std::vector<uint8_t>(whole.begin(), whole.begin() + 200), inHeader, &why)) << why;
  EXPECT_EQ(inHeader.header.songLength, 1);
  EXPECT_EQ(inHeader.header.channels, 2);
  EXPECT_EQ(inHeader.patternRows[0], 1);
  EXPECT_EQ(inHeader.Cell(0, 0, 0).note, kXmNoNote);
  EXPECT_TRUE(inHeader.instruments.empty());
  EXPECT_EQ(inHeader.sampleCount, 0u);

  XmModule inSample;
  ASSERT_TRUE(Parse(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(secondSample) + 6),
                    inSample, &why))
      << why;
  ASSERT_EQ(inSample.instruments.size(), 2u);
  EXPECT_EQ(inSample.instruments[0].samples[0].length, 128u);
  const XmSample& cut = inSample.instruments[1].samples[0];
  EXPECT_FALSE(cut.Is16Bit()) << "the type byte lies past the end";
  EXPECT_EQ(cut.length, kXmSilentSampleFrames);

  XmPlayer player;
  player.GetMixer().SetOutputFormat(1102, 2, 44100);
  ASSERT_TRUE(player.LoadAndStartData(
      "cut.xm", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(secondSample) + 6)))
      << player.LastError();
  player.Resume();
  player.Tick();
  EXPECT_TRUE(player.GetMixer().IsVoiceActive(0));
}

// A module of one 8-bit sample of the given frames, all silence.
std::vector<uint8_t> OneLargeSample(uint32_t frames) {
  xmtest::Module m = OneSampleModule();
  m.instruments[0].samples[0].sixteen = false;
  m.instruments[0].samples[0].pcm = {0, 0, 0, 0};
  m.instruments[0].samples[0].loopType = 0;
  m.instruments[0].samples[0].loopLength = 0;
  std::vector<uint8_t> f = xmtest::Write(m);
  WriteLe32(f, f.size() - 4 - kXmSampleHeaderBytes, frames);
  f.resize(f.size() - 4 + frames, 0);
  return f;
}

// A valid module the memory left cannot hold is a failed load with a reason,
// whether the loader's copy or the mixer's runs out, and the process goes on.
TEST(XmLoader, ModuleTooLargeForTheMemoryLeftIsRefused) {
  if (!kAddressLimitsWork) GTEST_SKIP() << "address-space limits do not work under the address sanitizer";
  constexpr uint32_t kFrames = 64u << 20;
  const std::vector<uint8_t> large = OneLargeSample(kFrames);
  const std::vector<uint8_t> small = xmtest::Write(OneSampleModule());
  const struct {
    uint64_t room;
    const char* why;
  } cases[] = {
      {kFrames / 2, "not enough memory to hold the module"},
      {kFrames * 2, "the mixer cannot take sample sample"},
  };
  for (const auto& c : cases) {
    const int result = RunInChild([&] {
      XmPlayer player;
      player.GetMixer().SetOutputFormat(1102, 2, 44100);
      if (!player.LoadAndStartData("small.xm", small)) return 10;
      player.Resume();
      const AddressLimitAbove limit(c.room);
      if (player.LoadAndStartData("large.xm", large)) return 11;
      std::fprintf(stderr, "refused: %s\n", player.LastError().c_str());
      return player.LastError() == c.why ? 0 : 12;
    });
    EXPECT_EQ(result, 0) << c.why;
  }
}

// A failed load leaves no song: the one that played is gone, and with it
// the mixer's samples, so nothing of it sounds when the player resumes.
TEST(XmLoader, FailedLoadLeavesAnEmptyModule) {
  xmtest::Module song = OneSampleModule();
  song.patterns[0].cells[0] = C(49, 1);
  const std::vector<uint8_t> good = xmtest::Write(song);
  std::vector<uint8_t> bad = good;
  bad[37] = 0;
  XmPlayer player;
  player.GetMixer().SetOutputFormat(1102, 2, 44100);
  ASSERT_TRUE(player.LoadAndStartData("first.xm", good));
  player.SetLoopCount(-1);
  player.Resume();
  player.Tick();
  ASSERT_TRUE(player.GetMixer().IsVoiceActive(0));

  EXPECT_FALSE(player.LoadAndStartData("second.xm", bad));
  EXPECT_EQ(player.LastError(), "not an XM module (no 0x1A marker)");
  EXPECT_EQ(player.FileName(), "second.xm");  // the file was read: its name stays
  EXPECT_EQ(player.Module().header.songLength, 0);
  EXPECT_TRUE(player.Module().instruments.empty());
  EXPECT_FALSE(player.GetMixer().HasTables());
  player.Resume();
  std::vector<int16_t> block(1102 * 2, 1);
  player.GetMixer().Render(block, 1102);
  EXPECT_EQ(block, std::vector<int16_t>(1102 * 2, 0));
  EXPECT_EQ(player.Row(), 0);

  // A good song loads again after it.
  ASSERT_TRUE(player.LoadAndStartData("third.xm", good));
  EXPECT_EQ(player.FileName(), "third.xm");
}

}  // namespace
