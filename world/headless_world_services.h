#pragma once
// The world's services with no display, sound card or screens: pictures are
// decoded and kept (sizes and, on request, pixels), sounds, music and fades do
// nothing, no action is held, the clock is the platform's. Tools and tests run
// levels on these.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "world/world_services.h"

class HeadlessWorldServices : public WorldServices {
 public:
  static constexpr int32_t kPictureSlots = 128;  // as many as the display's registry
  static constexpr int32_t kScreenWidth = 400;
  static constexpr int32_t kScreenHeight = 300;

  int32_t AddPicture(std::string_view name, std::string_view file, bool keepPixels) override;
  void ReleasePicture(int32_t& slot) override;
  void StartLoad() override { ++generation_; }
  bool PictureSize(int32_t slot, int32_t& width, int32_t& height) override;
  bool PicturePixelsOf(int32_t slot, PicturePixels& out) override;
  std::string LastPictureError() override { return pictureError_; }
  int32_t PictureCount() const;
  // The sound setting of "config.txt": with effects off the game draws nothing for them.
  void SetSoundsEnabled(bool on) { soundsEnabled_ = on; }

  bool HasSounds() override { return false; }
  bool PreloadSound(std::string_view) override { return true; }
  // Plays nothing, but a pitch-varied effect takes the random draws the game's
  // would, so a headless run goes as the game goes with the same settings.
  int32_t PlaySound(std::string_view name, bool loop, bool pitchVary) override;
  bool PlayLoopSound(std::string_view, int32_t, bool) override { return false; }
  bool StopLoopSound(int32_t) override { return false; }

  bool PlayMusic(std::string_view) override { return false; }
  void SetMusicLoopCount(int32_t) override {}
  void StopMusic() override {}
  void SetListenerPosition(float, float, float) override {}

  // Every fade ends at once, so the one that ended last is the last started.
  bool StartFade(int32_t, int32_t kind) override {
    previousFadeKind_ = kind;
    return true;
  }
  bool FadeIdle() override { return true; }
  int32_t PreviousFadeKind() override { return previousFadeKind_; }
  void StartShake(int32_t, int32_t, int32_t) override {}
  // No display keeps a live shake: the level keeps the one its file carried.
  bool GetShake(ShakeData&) override { return false; }
  void SetShake(const ShakeData&) override {}

  void SetScreen(ScreenId) override {}
  bool ActionHeld(int32_t) override { return false; }
  bool ActionPressed(int32_t) override { return false; }
  uint64_t NowMs() override;

  int32_t ScreenWidth() override { return kScreenWidth; }
  int32_t ScreenHeight() override { return kScreenHeight; }

 private:
  struct Entry {
    std::string name;
    std::string file;
    int32_t references = 0;
    uint32_t generation = 0;  // the load that last registered or shared it
    bool keepPixels = false;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // ARGB, kept only on request
  };
  const Entry* Find(int32_t slot) const;

  std::array<Entry, kPictureSlots> slots_;
  uint32_t generation_ = 0;
  bool soundsEnabled_ = true;
  int32_t previousFadeKind_ = 0;
  std::string pictureError_;
};
