#include "fake_clock_services.h"

#include "world/headless_world_services.h"

namespace world_test {

// The headless services' silent sound, music, shake and screens, with no
// pictures, fades that never start and the test's own clock.
struct FakeClockServices::Impl final : HeadlessWorldServices {
  explicit Impl(const uint64_t& clock) : clock(clock) {}
  int32_t AddPicture(std::string_view, std::string_view, bool) override { return -1; }
  void ReleasePicture(int32_t& slot) override { slot = -1; }
  bool PictureSize(int32_t, int32_t&, int32_t&) override { return false; }
  bool PicturePixelsOf(int32_t, PicturePixels&) override { return false; }
  bool StartFade(int32_t, int32_t) override { return false; }
  uint64_t NowMs() override { return clock; }

  const uint64_t& clock;
};

FakeClockServices::FakeClockServices() : impl_(std::make_unique<Impl>(now)) {}
FakeClockServices::~FakeClockServices() = default;
WorldServices* FakeClockServices::Get() { return impl_.get(); }

}  // namespace world_test
