/*
 * Routes the world's picture, sound and shake calls through a single static WorldHooks, falling
 * back to the global Display or SoundManager when a hook is empty. Each call checks its hook
 * first, so a hook set at any time takes over from the next call. With no Display, pictures go to
 * a function-local PictureList, shake reads return false and shake writes are dropped. Script
 * lines only reach the hook here.
 */
#include "world/world_hooks.h"

#include "audio/sound_manager.h"

#include "display/display.h"
#include "display/picture_list.h"

namespace {

// Without a Display (tools, tests) pictures still register and decode here.
PictureList& WorldPictures() {
  if (Display* display = GlobalOrNull<Display>()) return display->Pictures();
  // Created on first use and kept until exit, so the slots it hands out stay valid between calls.
  static PictureList headless;
  return headless;
}

}  // namespace

WorldHooks& GetWorldHooks() {
  static WorldHooks hooks;
  return hooks;
}

void SetLevelActionRunner(std::function<bool(std::string_view line, int32_t unit)> runner) {
  GetWorldHooks().runScript = std::move(runner);
}

int32_t AddWorldPicture(std::string_view name, std::string_view file, bool keepPixels) {
  const WorldHooks& hooks = GetWorldHooks();
  if (hooks.addPicture) return hooks.addPicture(name, file, keepPixels);
  return WorldPictures().Add(name, file, keepPixels);
}

void ReleaseWorldPicture(int32_t& slot) {
  // A negative slot holds no registration, so nothing is released and the slot is left as it is.
  if (slot < 0) return;
  const WorldHooks& hooks = GetWorldHooks();
  if (hooks.releasePicture) {
    hooks.releasePicture(slot);
  } else {
    WorldPictures().Release(slot);
  }
  slot = -1;  // the world never shares one registration between two owners
}

bool GetWorldPictureSize(int32_t slot, int32_t& width, int32_t& height) {
  const WorldHooks& hooks = GetWorldHooks();
  if (hooks.pictureSize) return hooks.pictureSize(slot, width, height);
  return WorldPictures().GetSize(slot, width, height);
}

// The sound manager is reached through the hook that audio start-up sets
// (SoundManager::PreloadSound); without it there is nothing to preload.
bool HasWorldSounds() {
  return static_cast<bool>(GetWorldHooks().preloadSound) || GlobalOrNull<SoundManager>() != nullptr;
}

bool PreloadWorldSound(std::string_view name) {
  const WorldHooks& hooks = GetWorldHooks();
  if (hooks.preloadSound) return hooks.preloadSound(name);
  if (SoundManager* sound = GlobalOrNull<SoundManager>()) return sound->PreloadSound(name);
  // With no hook and no SoundManager there is nothing to load, which counts as success.
  return true;
}

bool GetWorldShake(ShakeData& shake) {
  const WorldHooks& hooks = GetWorldHooks();
  if (hooks.getShake) return hooks.getShake(shake);
  Display* display = GlobalOrNull<Display>();
  if (display == nullptr) return false;
  const ScreenShake& s = display->Shake();
  shake.time = s.time;
  shake.timer = s.timer;
  shake.offset = s.offset;
  // The Display's amplitude is stored as originalOffset, and SetWorldShake maps it back the same
  // way.
  shake.originalOffset = s.amplitude;
  shake.state = s.state;
  shake.speed = s.speed;
  return true;
}

void SetWorldShake(const ShakeData& shake) {
  const WorldHooks& hooks = GetWorldHooks();
  if (hooks.setShake) {
    hooks.setShake(shake);
    return;
  }
  Display* display = GlobalOrNull<Display>();
  if (display == nullptr) return;
  ScreenShake& s = display->Shake();
  s.time = shake.time;
  s.timer = shake.timer;
  s.offset = shake.offset;
  s.amplitude = shake.originalOffset;
  s.state = shake.state;
  s.speed = shake.speed;
}
