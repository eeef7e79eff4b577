#pragma once
// The world's services in the running game: pictures in the display's
// registry, effects through the SoundManager, music through the XmPlayer, the
// display's fade and shake, the game's screen switch, the held input actions
// and the injected clock. Game start-up installs it.
#include <functional>
#include <vector>

#include "display/display_fwd.h"
#include "world/world_services.h"

class Input;
class ScreenShake;
class SoundManager;
class XmPlayer;
namespace platform {
class Clock;
}

class GameWorldServices final : public WorldServices {
 public:
  // Sound and music may be absent (started without them).
  GameWorldServices(Display& display, Input& input, SoundManager* sound, XmPlayer* music,
                    platform::Clock& clock, std::function<void(ScreenId)> setScreen);

  int32_t AddPicture(std::string_view name, std::string_view file, bool keepPixels) override;
  void StartLoad() override;
  void ReleasePicture(int32_t& slot) override;
  bool PictureSize(int32_t slot, int32_t& width, int32_t& height) override;
  std::string LastPictureError() override;
  bool PicturePixelsOf(int32_t slot, PicturePixels& out) override;

  bool HasSounds() override { return sound_ != nullptr; }
  bool PreloadSound(std::string_view name) override;
  int32_t PlaySound(std::string_view name, bool loop, bool pitchVary) override;
  bool PlayLoopSound(std::string_view name, int32_t channel, bool loop) override;
  bool StopLoopSound(int32_t channel) override;

  bool PlayMusic(std::string_view file) override;
  void SetMusicLoopCount(int32_t count) override;
  void StopMusic() override;
  void SetListenerPosition(float x, float y, float z) override;

  bool StartFade(int32_t durationMs, int32_t kind) override;
  bool FadeIdle() override;
  int32_t PreviousFadeKind() override;
  void StartShake(int32_t amplitude, int32_t time, int32_t speed) override;
  bool GetShake(ShakeData& shake) override;
  void SetShake(const ShakeData& shake) override;

  void SetScreen(ScreenId id) override;
  bool ActionHeld(int32_t action) override;
  bool ActionPressed(int32_t action) override;
  uint64_t NowMs() override;

  int32_t ScreenWidth() override;
  int32_t ScreenHeight() override;

 private:
  Display& display_;
  Input& input_;
  SoundManager* sound_;
  XmPlayer* music_;
  platform::Clock& clock_;
  std::function<void(ScreenId)> setScreen_;
  // ARGB copies of kept pictures, made when first asked for, by registry slot.
  std::vector<std::vector<uint32_t>> argb_;
};
