#include "fake_clock_services.h"

#include "world/world_services.h"

namespace world_test {

struct FakeClockServices::Impl final : WorldServices {
  explicit Impl(const uint64_t& clock) : clock(clock) {}
  int32_t AddPicture(std::string_view, std::string_view, bool) override { return -1; }
  void ReleasePicture(int32_t& slot) override { slot = -1; }
  bool PictureSize(int32_t, int32_t&, int32_t&) override { return false; }
  bool PicturePixelsOf(int32_t, PicturePixels&) override { return false; }
  bool HasSounds() override { return false; }
  bool PreloadSound(std::string_view) override { return true; }
  int32_t PlaySound(std::string_view, bool, bool) override { return -1; }
  bool PlayLoopSound(std::string_view, int32_t, bool) override { return false; }
  bool StopLoopSound(int32_t) override { return false; }
  bool PlayMusic(std::string_view) override { return false; }
  void StopMusic() override {}
  bool StartFade(int32_t, int32_t) override { return false; }
  bool FadeIdle() override { return true; }
  void StartShake(int32_t, int32_t, int32_t) override {}
  bool GetShake(ShakeData&) override { return false; }
  void SetShake(const ShakeData&) override {}
  void SetScreen(ScreenId) override {}
  bool ActionHeld(int32_t) override { return false; }
  bool ActionPressed(int32_t) override { return false; }
  uint64_t NowMs() override { return clock; }
  int32_t ScreenWidth() override { return 400; }
  int32_t ScreenHeight() override { return 300; }

  const uint64_t& clock;
};

FakeClockServices::FakeClockServices() : impl_(std::make_unique<Impl>(now)) {}
FakeClockServices::~FakeClockServices() = default;
WorldServices* FakeClockServices::Get() { return impl_.get(); }

}  // namespace world_test
