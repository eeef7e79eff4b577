#pragma once
#include <array>
#include <cstdint>

namespace platform {

// A gamma table: for each channel the 16-bit output of each 8-bit input.
// It is applied in software when a surface is presented (output byte =
// entry >> 8), never to the desktop, whose ramp would change the whole
// screen and outlive a crash.
struct GammaRamp {
  static constexpr int kEntries = 256;
  using Channel = std::array<uint16_t, kEntries>;

  Channel red{};
  Channel green{};
  Channel blue{};

  // Entry i is i x 257: every byte comes out unchanged.
  static GammaRamp Identity() {
    GammaRamp ramp;
    for (int i = 0; i < kEntries; ++i) {
      const auto v = static_cast<uint16_t>(i * 257);
      ramp.red[i] = ramp.green[i] = ramp.blue[i] = v;
    }
    return ramp;
  }
  bool operator==(const GammaRamp&) const = default;
};

// SDL's gamma ramp for gamma 1.0 (a test oracle for the identity).
void CalculateIdentityRampWithSdl(GammaRamp::Channel& channel);

}  // namespace platform
