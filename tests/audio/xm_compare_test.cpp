// Whole renders of test modules compared with an outside tracker player.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/xm_test_writer.h"
#include "support/scratch_dir.h"

namespace {

using xmtest::C;
namespace fs = std::filesystem;

// 30 ms loudness windows: long enough that the mixer's 20 ms gain ramps
// (the outside player ramps much faster) do not dominate the comparison.
constexpr int kWindow = 1323;
// openmpt123 renders 100 ms of fade past a song's end.
constexpr int kOutsideTail = 4410;

bool HaveOpenMpt() { return std::system("command -v openmpt123 >/dev/null 2>&1") == 0; }

// Left channel of a 16-bit stereo WAV file.
std::vector<int16_t> ReadWavLeft(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u32 = [&](size_t o) { return f[o] | f[o + 1] << 8 | f[o + 2] << 16 | uint32_t{f[o + 3]} << 24; };
  std::vector<int16_t> left;
  for (size_t pos = 12; pos + 8 <= f.size();) {
    const uint32_t size = u32(pos + 4);
    if (std::string(f.begin() + pos, f.begin() + pos + 4) == "data") {
      for (size_t i = pos + 8; i + 4 <= pos + 8 + size && i + 4 <= f.size(); i += 4)
        left.push_back(static_cast<int16_t>(f[i] | f[i + 1] << 8));
      break;
    }
    pos += 8 + size + (size & 1);
  }
  return left;
}

std::vector<double> Loudness(const std::vector<int16_t>& pcm, size_t skip, size_t frames) {
  std::vector<double> out;
  for (size_t i = skip; i + kWindow <= skip + frames && i + kWindow <= pcm.size(); i += kWindow) {
    double sum = 0;
    for (int k = 0; k < kWindow; ++k) sum += double(pcm[i + k]) * pcm[i + k];
    out.push_back(std::sqrt(sum / kWindow));
  }
  return out;
}

// Correlation of b with a after fitting one gain (Pearson's r, gain-free).
double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
  const size_t n = std::min(a.size(), b.size());
  double ma = 0, mb = 0;
  for (size_t i = 0; i < n; ++i) ma += a[i], mb += b[i];
  ma /= n, mb /= n;
  double sab = 0, saa = 0, sbb = 0;
  for (size_t i = 0; i < n; ++i) {
    sab += (a[i] - ma) * (b[i] - mb);
    saa += (a[i] - ma) * (a[i] - ma);
    sbb += (b[i] - mb) * (b[i] - mb);
  }
  return sab / std::sqrt(saa * sbb);
}

struct Song {
  const char* name;
  xmtest::Module module;
  int tickFrames;  // frames of one tick at the song's final BPM
};

std::vector<Song> Songs() {
  std::vector<Song> songs;
  {
    // Notes at changing volumes, a slide, a speed change and a break.
    xmtest::Module m;
    m.channels = 2;
    m.orders = {0, 1};
    m.patterns = {xmtest::Empty(16, 2), xmtest::Empty(16, 2)};
    m.instruments.push_back(xmtest::LoopedSine(40));
    m.instruments.push_back(xmtest::LoopedSine(25));
    auto& p0 = m.patterns[0].cells;
    p0[0 * 2] = C(49, 1, 0x50);
    p0[4 * 2] = C(52, 1, 0x20);
    p0[6 * 2 + 1] = C(56, 2, 0x40);
    p0[8 * 2] = C(0, 0, 0, 0xA, 0x03);
    p0[12 * 2] = C(97);
    p0[13 * 2 + 1] = C(0, 0, 0, 0xD, 0x04);  // to row 4 of order 1
    auto& p1 = m.patterns[1].cells;
    p1[4 * 2] = C(54, 1, 0x30, 0xF, 0x04);
    p1[8 * 2 + 1] = C(0, 0, 0x18);
    p1[10 * 2] = C(49, 2, 0, 0xA, 0x20);
    p1[14 * 2 + 1] = C(97);
    songs.push_back({"volumes, slide, speed and break", m, 882});
  }
  {
    // A volume envelope with sustain, released into its fade-out; BPM 150.
    xmtest::Module m;
    m.channels = 1;
    m.bpm = 150;
    m.patterns = {xmtest::Empty(24, 1)};
    xmtest::Instrument ins = xmtest::LoopedSine(32);
    ins.volume.points = {{0, 64}, {10, 20}, {20, 48}, {40, 10}};
    ins.volume.type = kXmEnvelopeOn | kXmEnvelopeSustain;
    ins.volume.sustain = 2;
    ins.fadeout = 1200;
    m.instruments.push_back(ins);
    m.patterns[0].cells[0] = C(49, 1);
    m.patterns[0].cells[10] = C(97);
    m.patterns[0].cells[18] = C(61, 1, 0x30);
    songs.push_back({"envelope and fade-out", m, 735});
  }
  return songs;
}

TEST(XmCompare, RendersMatchAnOutsidePlayer) {
  if (!HaveOpenMpt()) GTEST_SKIP() << "openmpt123 is not installed";
  // A folder of its own: both programs' test runs render at the same time.
  ScratchDir scratch({}, ScratchDir::Enter::kNo);
  const fs::path dir = scratch.Path();
  int index = 0;
  for (const Song& song : Songs()) {
    const fs::path xm = dir / ("song" + std::to_string(index++) + ".xm");
    const std::vector<uint8_t> bytes = xmtest::Write(song.module);
    std::ofstream(xm, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const fs::path ours = fs::path(xm).replace_extension(".ours.wav");
    const fs::path theirs = fs::path(xm.string() + ".wav");
    ASSERT_EQ(std::system(("\"" SKARNWAR_DATA_EXE "\" xm \"" + xm.string() + "\" \"" + ours.string() +
                           "\" >/dev/null").c_str()),
              0)
        << song.name;
    ASSERT_EQ(std::system(("openmpt123 --quiet --force --render --output-type wav --no-float --samplerate 44100 \"" +
                           xm.string() + "\" >/dev/null 2>&1").c_str()),
              0)
        << song.name;
    const std::vector<int16_t> a = ReadWavLeft(ours);
    const std::vector<int16_t> b = ReadWavLeft(theirs);
    ASSERT_FALSE(a.empty()) << song.name;
    ASSERT_GT(b.size(), size_t{kOutsideTail}) << song.name;
    // Our render starts one tick late (the first row plays on the first tick
    // after the start) and the outside player adds its tail.
    const long oursSong = static_cast<long>(a.size()) - song.tickFrames;
    const long theirsSong = static_cast<long>(b.size()) - kOutsideTail;
    EXPECT_LE(std::labs(oursSong - theirsSong), song.tickFrames) << song.name;
    const size_t frames = static_cast<size_t>(std::min(oursSong, theirsSong));
    const double r = Correlation(Loudness(a, song.tickFrames, frames), Loudness(b, 0, frames));
    EXPECT_GT(r, 0.95) << song.name;
    std::printf("%s: r = %.4f\n", song.name, r);
  }
}

}  // namespace
