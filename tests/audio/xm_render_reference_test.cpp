// Whole-song renders compared with features recorded from the plain per-frame
// mixer (before it was made fast): loudness and roughness of every 50 ms
// window, left and right. A change to the interpolation, the ramps, the
// shadows or the tick placement moves them well past the tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "audio/xm_player.h"
#include "audio/xm_test_songs.h"

namespace {

// Frames per Render call, which is about 25 ms at the 44100 Hz rate set in RenderSong; a render
// block and a feature window do not line up, so the features do not depend on where blocks end.
constexpr int kChunk = 1102;
constexpr int kWindow = 2205;  // 50 ms
// Caps a render at 400 * 1102 = 440800 frames (about 10 s at 44100 Hz), so the loop ends even if
// the player never reaches kFinished.
constexpr int kMaxBlocks = 400;

// Per window: RMS left, RMS right, mean absolute first difference left and
// right, each rounded to a whole 16-bit step.
std::vector<int> Features(const std::vector<int16_t>& pcm) {
  // Four values are appended per window, in the order left RMS, right RMS, left roughness, right
  // roughness.
  std::vector<int> out;
  // The PCM is interleaved stereo, so each frame is two samples.
  const size_t frames = pcm.size() / 2;
  // Only whole windows count; a tail shorter than 2205 frames is dropped.
  for (size_t w = 0; w + kWindow <= frames; w += kWindow) {
    double sq[2] = {0, 0}, diff[2] = {0, 0};
    for (size_t f = w; f < w + kWindow; ++f) {
      for (int c = 0; c < 2; ++c) {
        const double v = pcm[f * 2 + c];
        sq[c] += v * v;
        // The difference reaches back across the window edge to the previous window's last frame.
        // Only the very first frame has no predecessor, yet the sum is still divided by kWindow.
        if (f > 0) diff[c] += std::fabs(v - pcm[(f - 1) * 2 + c]);
      }
    }
    // Example: a left channel that holds 1000 throughout gives sq = 2205 * 1e6, so the RMS is
    // 1000.
    for (int c = 0; c < 2; ++c) out.push_back(static_cast<int>(std::lround(std::sqrt(sq[c] / kWindow))));
    for (int c = 0; c < 2; ++c) out.push_back(static_cast<int>(std::lround(diff[c] / kWindow)));
  }
  return out;
}

std::vector<int16_t> RenderSong(const xmtest::Module& m) {
  XmPlayer player;
  // The output format is set before the song is loaded and started, so the whole song renders at
  // 1102 frames per block, stereo, 44100 Hz.
  player.GetMixer().SetOutputFormat(kChunk, 2, 44100);
  std::vector<int16_t> all;
  // A module that fails to load yields an empty buffer, which the test rejects with ASSERT_FALSE.
  if (!player.LoadAndStartData("song.xm", xmtest::Write(m))) return all;
  player.SetLoopCount(0);
  player.Resume();
  std::vector<int16_t> block(kChunk * 2);
  // State is checked before each block, so the block in which the song finishes is still kept
  // whole, with whatever the mixer wrote after the end.
  for (int i = 0; i < kMaxBlocks && player.State() != XmPlayer::kFinished; ++i) {
    player.GetMixer().Render(block, kChunk);
    // Blocks are 1102 * 2 interleaved samples, appended one after another.
    all.insert(all.end(), block.begin(), block.end());
  }
  return all;
}

// Pairs a generated module with the features expected from rendering it; name labels the failure
// messages.
struct Reference {
  const char* name;
  xmtest::Module module;
  std::vector<int> features;
};

// Recorded from the per-frame mixer; print new ones with
// SKARNWAR_PRINT_FEATURES=1 when the sound is meant to change.
std::vector<Reference> References();

TEST(XmRenderReference, WholeSongsSoundAsBefore) {
  // In print mode nothing is compared; the features are printed in the layout of the arrays below
  // so they can be pasted back in.
  const bool print = std::getenv("SKARNWAR_PRINT_FEATURES") != nullptr;
  for (const Reference& r : References()) {
    const std::vector<int16_t> pcm = RenderSong(r.module);
    ASSERT_FALSE(pcm.empty()) << r.name;
    const std::vector<int> got = Features(pcm);
    if (print) {
      std::printf("%s (%zu):\n", r.name, got.size());
      // Sixteen values per line, each followed by a comma, as in the References tables.
      for (size_t i = 0; i < got.size(); ++i) std::printf("%d,%s", got[i], i % 16 == 15 ? "\n" : " ");
      std::printf("\n");
      continue;
    }
    // The lengths are compared first so the indexed loop below cannot read past r.features. A
    // different length means the song ended in a different window.
    ASSERT_EQ(got.size(), r.features.size()) << r.name;
    int worst = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      // One step, or a quarter of a percent of the value, whichever is more.
      const int tolerance = std::max(1, r.features[i] / 400);
      EXPECT_LE(std::abs(got[i] - r.features[i]), tolerance) << r.name << " feature " << i;
      // The largest difference is tracked across all features and printed even when every check
      // passes, to show how close the render came.
      worst = std::max(worst, std::abs(got[i] - r.features[i]));
    }
    std::printf("%s: largest feature difference %d\n", r.name, worst);
  }
}

std::vector<Reference> References() {
  std::vector<Reference> refs;
  // BusySong(8, true) uses linear frequencies, two patterns and tempo 3.
  refs.push_back({"8 channels, linear", xmtest::BusySong(8, true), {
      4470, 4479, 163, 163, 7474, 7206, 433, 424, 6516, 6272, 472, 453, 5313, 5111, 986, 979,
      7488, 7215, 678, 672, 6931, 6375, 468, 448, 6638, 6372, 820, 809, 6818, 6606, 967, 962,
      9110, 8924, 676, 671, 7170, 7168, 417, 417, 6820, 6847, 1021, 1025, 7927, 7956, 852, 855,
      8433, 8465, 570, 572, 7255, 7186, 404, 391, 6460, 6637, 390, 364, 9186, 9099, 628, 602,
      7291, 7298, 406, 385, 7058, 6932, 390, 349, 7499, 7492, 1315, 1295, 7708, 7605, 2344, 2346,
      5841, 5765, 1228, 1220, 4287, 4044, 751, 725, 6249, 6064, 2338, 2334, 6028, 5959, 1836, 1832,
      4409, 4296, 973, 960, 4716, 4406, 1093, 1072, 6329, 6195, 2607, 2611, 5503, 5453, 1390, 1383,
      4235, 4176, 791, 787, 5851, 5859, 1882, 1887, 5962, 5985, 2135, 2144, 5150, 5170, 1091, 1095,
      4197, 4207, 705, 707, 6222, 3150, 503, 471, 5883, 3710, 286, 270, 5835, 4150, 226, 211,
      5736, 4312, 214, 192, 6722, 4838, 906, 877, 5253, 2911, 1270, 1265, 8154, 3729, 553, 449,
      8925, 3687, 361, 149, 7422, 4038, 2283, 2237, 6822, 2989, 1310, 1293, 7891, 3557, 327, 208,
      8833, 3920, 489, 379, 7974, 4082, 2597, 2596, 12208, 5068, 837, 758, 10969, 7146, 396, 305,
      10088, 8412, 1837, 1832, 9546, 7146, 1724, 1718, 12684, 6707, 590, 503, 12719, 11222, 663, 660,
      10610, 7679, 480, 412, 10673, 6661, 474, 334, 12680, 8724, 589, 483, 13239, 10717, 648, 608,
      10342, 7746, 687, 598, 9323, 5799, 2130, 933, 11343, 10491, 1131, 702, 10145, 8760, 945, 565,
      9004, 6770, 1927, 1041, 8190, 6059, 1320, 582, 9040, 7904, 1051, 631, 8305, 6474, 872, 509,
      8287, 5798, 2240, 1138, 8437, 6784, 1145, 628, 9553, 8316, 1013, 608, 8256, 7712, 1434, 916,
      8676, 7350, 1757, 770, 8632, 8088, 1060, 649, 8432, 7858, 831, 497, 8328, 7370, 805, 448,
      9124, 7473, 771, 474, 9075, 7659, 730, 517, 9193, 7935, 615, 436, 9676, 7873, 810, 504,
      9473, 8068, 2359, 2207,
  }});
  // Here linear is false, so the module flags are 0 and the same kind of song plays on Amiga
  // periods.
  refs.push_back({"6 channels, Amiga periods", xmtest::BusySong(6, false), {
      4469, 4478, 163, 163, 7476, 7206, 433, 424, 6505, 6266, 330, 310, 5238, 5025, 362, 346,
      6030, 5821, 485, 474, 5645, 5189, 434, 415, 5028, 4769, 784, 769, 4731, 4449, 927, 922,
      6511, 6347, 612, 605, 5921, 5810, 378, 376, 4994, 5014, 982, 985, 6274, 6296, 821, 824,
      7332, 7361, 535, 537, 6730, 6726, 392, 385, 6429, 6464, 377, 359, 9003, 9006, 616, 598,
      6959, 7000, 395, 379, 6942, 6883, 368, 341, 6970, 6953, 1170, 1153, 6779, 6742, 1966, 1967,
      4450, 4404, 861, 846, 3070, 2783, 257, 200, 4298, 4104, 1965, 1958, 3789, 3705, 1400, 1389,
      2878, 2605, 591, 563, 3490, 3074, 688, 640, 5971, 5811, 2586, 2586, 4707, 4670, 1361, 1353,
      3805, 3741, 784, 779, 5470, 5473, 1882, 1887, 5745, 5767, 2130, 2139, 4692, 4711, 1093, 1098,
      3911, 3919, 706, 709, 4365, 2948, 498, 479, 5378, 3609, 301, 288, 4551, 3530, 216, 204,
      4523, 3682, 206, 192, 4937, 3713, 791, 770, 4435, 2596, 862, 855, 8102, 3593, 352, 148,
      8858, 3622, 350, 132, 7050, 3250, 1751, 1694, 6242, 2139, 372, 248, 6219, 2923, 245, 96,
      7635, 3594, 479, 379, 7069, 3760, 2620, 2617, 8680, 3673, 784, 706, 8456, 5732, 212, 100,
      7729, 6719, 1750, 1720, 7208, 5410, 1695, 1689, 9820, 4767, 430, 302, 9656, 7631, 182, 97,
      8469, 5566, 214, 85, 10643, 5439, 290, 109, 11905, 7127, 401, 247, 11090, 8756, 461, 410,
      9161, 6968, 492, 421, 9545, 5847, 1144, 518, 10676, 9823, 1094, 637, 8603, 7533, 870, 473,
      8556, 6220, 976, 518, 8210, 5879, 1188, 544, 6887, 5196, 965, 517, 6943, 5174, 848, 482,
      7654, 4517, 2277, 1146, 7721, 6266, 1143, 621, 8325, 7031, 984, 581, 6912, 6164, 1415, 892,
      7309, 5579, 1789, 773, 8814, 8399, 1061, 655, 8378, 7822, 832, 498, 6993, 6228, 787, 447,
      7784, 6880, 704, 465, 8464, 7699, 672, 521, 8744, 8309, 540, 417, 8708, 7462, 674, 459,
      8251, 7484, 2027, 1923,
  }});
  // One pattern at tempo 2 ends sooner. The 104 values cover 26 windows at four per window.
  refs.push_back({"28 channels, speed 2", xmtest::BusySong(28, true, 1, 2), {
      11528, 11546, 338, 338, 18236, 17979, 769, 729, 16246, 15761, 2201, 2240, 18653, 18863, 1161, 1109,
      16584, 15060, 1906, 1891, 18106, 18044, 1545, 1526, 18625, 18292, 1214, 1189, 17679, 17723, 1997, 2003,
      19139, 19185, 1081, 1084, 16695, 16377, 885, 839, 20499, 20520, 974, 934, 17464, 16982, 865, 795,
      17548, 17176, 2948, 2908, 18688, 18431, 4217, 4247, 13911, 13054, 2786, 2757, 17481, 17252, 5107, 5168,
      15666, 14942, 3151, 3148, 16725, 16420, 4453, 4486, 16740, 16382, 3848, 3864, 14902, 14739, 3151, 3137,
      17930, 17981, 4892, 4903, 14222, 14272, 2842, 2851, 17682, 11853, 1690, 1623, 15789, 10458, 765, 581,
      16071, 8906, 723, 495, 15711, 9156, 3344, 3250,
  }});
  return refs;
}

}  // namespace
