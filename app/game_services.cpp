/*
 * Adapts the world's service calls onto the display, input, optional sound and music players,
 * clock and screen-switch callback given at construction. Most methods forward a single call. When
 * the sound or music pointer is null they return fixed results instead: preloading succeeds,
 * PlaySound gives -1, and the rest give false or do nothing. Picture pixels are converted to ARGB
 * once per registry slot and cached in argb_ until that slot's picture is gone. Screen size falls
 * back to a fixed headless size while the display is not initialised.
 */
#include "app/game_services.h"

#include "audio/sound_manager.h"
#include "audio/xm_player.h"
#include "core/input.h"
#include "display/display.h"
#include "platform/clock.h"

namespace {
// Actions outside 0..kGameActionCount - 1 are reported neither held nor pressed and never reach
// Input.
constexpr int32_t kGameActionCount = 8;  // Right .. Fire
// Screen size reported while the display is not initialised.
constexpr int32_t kHeadlessWidth = 400;
constexpr int32_t kHeadlessHeight = 300;
}  // namespace

GameWorldServices::GameWorldServices(Display& display, Input& input, SoundManager* sound,
                                     XmPlayer* music, platform::Clock& clock,
                                     std::function<void(ScreenId)> setScreen)
    : display_(display),
      input_(input),
      sound_(sound),
      music_(music),
      clock_(clock),
      setScreen_(std::move(setScreen)),
      argb_(PictureList::kSlotCount) {}

// A level read while the one before still holds its pictures shares those
// it names again while their files are unchanged, so a level that loads once
// loads again in the 128 slots.
int32_t GameWorldServices::AddPicture(std::string_view name, std::string_view file, bool keepPixels) {
  return display_.Pictures().AddShared(name, file, keepPixels);
}

void GameWorldServices::StartLoad() { display_.Pictures().StartLoad(); }

void GameWorldServices::ReleasePicture(int32_t& slot) {
  if (slot >= 0 && slot < PictureList::kSlotCount) {
    // The slot is copied before Release, so the check and the cache clear use the original index
    // whatever Release does with its argument.
    const auto released = static_cast<size_t>(slot);
    display_.Pictures().Release(slot);
    // The ARGB copy is dropped only when the slot is empty afterwards. While another owner still
    // shares the picture, the copy stays.
    if (display_.Pictures().Get(static_cast<int32_t>(released)) == nullptr) argb_[released].clear();
  }
  slot = -1;  // each owner drops its own reference
}

bool GameWorldServices::PictureSize(int32_t slot, int32_t& width, int32_t& height) {
  return display_.Pictures().GetSize(slot, width, height);
}

std::string GameWorldServices::LastPictureError() { return display_.Pictures().LastError(); }

bool GameWorldServices::PicturePixelsOf(int32_t slot, PicturePixels& out) {
  const Picture* picture = display_.Pictures().Get(slot);
  // Only pictures loaded with kept pixels that hold a bitmap can be read.
  if (picture == nullptr || !picture->KeepPixels() || !picture->HasBitmap()) return false;
  std::vector<uint32_t>& argb = argb_[static_cast<size_t>(slot)];
  const int32_t w = picture->Width(), h = picture->Height();
  // Built once, on the first request; later calls return the cached copy. A negative pixel value
  // reads as colour 0. Alpha is 0 for transparent pixels and 0xff otherwise, so an opaque 0x123456
  // becomes 0xff123456.
  if (argb.empty()) {
    argb.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const int64_t rgb = picture->PixelAt(x, y);
        const uint32_t colour = rgb < 0 ? 0u : static_cast<uint32_t>(rgb);
        const bool transparent = display_.IsKeptPixelTransparent(slot, x, y);
        argb[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
            (transparent ? 0u : 0xff000000u) | colour;
      }
    }
  }
  // out points into argb_, so it stays valid until the slot's copy is cleared.
  out = PicturePixels{argb.data(), w, h};
  return true;
}

bool GameWorldServices::PreloadSound(std::string_view name) {
  // Without a sound manager, preloading reports success so loading goes on.
  return sound_ == nullptr || sound_->PreloadSound(name);
}

int32_t GameWorldServices::PlaySound(std::string_view name, bool loop, bool pitchVary) {
  // -1 when there is no sound manager.
  return sound_ != nullptr ? sound_->PlaySound(name, loop, pitchVary) : -1;
}

bool GameWorldServices::PlayLoopSound(std::string_view name, int32_t channel, bool loop) {
  return sound_ != nullptr && sound_->PlayLoopSound(name, channel, loop);
}

bool GameWorldServices::StopLoopSound(int32_t channel) {
  return sound_ != nullptr && sound_->StopLoopSound(channel);
}

bool GameWorldServices::PlayMusic(std::string_view file) {
  return music_ != nullptr && music_->PlayFile(file);
}

void GameWorldServices::SetMusicLoopCount(int32_t count) {
  if (music_ != nullptr) music_->SetLoopCount(count);
}

void GameWorldServices::StopMusic() {
  if (music_ != nullptr) music_->Stop(true);
}

void GameWorldServices::SetListenerPosition(float x, float y, float z) {
  if (sound_ != nullptr) sound_->SetListenerPosition(x, y, z, platform::SoundListener::kImmediate);
}

bool GameWorldServices::StartFade(int32_t durationMs, int32_t kind) {
  return display_.StartFade(durationMs, kind);
}

bool GameWorldServices::FadeIdle() { return display_.Fade().IsIdle(); }

int32_t GameWorldServices::PreviousFadeKind() { return display_.Fade().PreviousKind(); }

void GameWorldServices::StartShake(int32_t amplitude, int32_t time, int32_t speed) {
  display_.Shake().Start(amplitude, time, speed);
}

bool GameWorldServices::GetShake(ShakeData& shake) {
  // Reports true once the copy is made.
  CopyShake(display_.Shake(), shake);
  return true;
}

void GameWorldServices::SetShake(const ShakeData& shake) { CopyShake(shake, display_.Shake()); }

void GameWorldServices::SetScreen(ScreenId id) {
  // An empty callback makes screen switches do nothing.
  if (setScreen_) setScreen_(id);
}

bool GameWorldServices::ActionHeld(int32_t action) {
  return action >= 0 && action < kGameActionCount && input_.ActionDown(static_cast<InputAction>(action));
}

bool GameWorldServices::ActionPressed(int32_t action) {
  return action >= 0 && action < kGameActionCount &&
         input_.ActionPressed(static_cast<InputAction>(action));
}

uint64_t GameWorldServices::NowMs() { return clock_.Milliseconds(); }

int32_t GameWorldServices::ScreenWidth() {
  return display_.IsInitialised() ? display_.GetWidth() : kHeadlessWidth;
}

int32_t GameWorldServices::ScreenHeight() {
  return display_.IsInitialised() ? display_.GetHeight() : kHeadlessHeight;
}
