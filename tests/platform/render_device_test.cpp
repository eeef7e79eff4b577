#include "platform/render_device.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

// A GL that runs on the CPU is passed over for the software renderer; a real
// GPU's driver must never be taken for one.
TEST(RenderDeviceChoice, CpuRasterizersAreToldFromGpus) {
  struct Case {
    std::string_view glRenderer;
    bool cpu;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"LLVMPIPE", true},
      {"softpipe", true},
      {"Mesa DRI Software Rasterizer", true},
      {"Gallium 0.4 on swrast", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
      {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
      {"virgl (Mesa)", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::IsCpuRasterizer(c.glRenderer), c.cpu) << c.glRenderer;
  }
}

}  // namespace
