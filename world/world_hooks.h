#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "world/world_services.h"  // ShakeData

// The points where the world reaches the display, the sound effects and the
// script interpreter. A hook that is set wins; otherwise pictures go to the
// global Display's PictureList (or, with no Display, to a headless PictureList
// of the world's own, which still decodes sizes and pixels), the shake to the
// Display's ScreenShake (kept in the level when there is no Display), sounds
// to the global SoundManager when there is one, and script lines are recorded
// but not run.


struct WorldHooks {
  // Registers a picture (name, file under "data\", keep pixels) and returns its
  // slot, -1 on failure.
  std::function<int32_t(std::string_view name, std::string_view file, bool keepPixels)> addPicture;
  // Releases one registration; the slot becomes -1 when the picture is freed.
  std::function<void(int32_t& slot)> releasePicture;
  std::function<bool(int32_t slot, int32_t& width, int32_t& height)> pictureSize;

  // Preloads one sound effect by file name; empty when there is no sound manager.
  std::function<bool(std::string_view name)> preloadSound;

  // The display's shake: read when a save is written, set when one is loaded.
  std::function<bool(ShakeData& shake)> getShake;
  std::function<void(const ShakeData& shake)> setShake;

  // Runs one trigger-script line with a triggering unit slot (-1 none).
  std::function<bool(std::string_view line, int32_t unit)> runScript;

  // The logical screen size, which decides how many tiles cover the screen.
  int32_t screenWidth = 400;
  int32_t screenHeight = 300;
};

WorldHooks& GetWorldHooks();

// The entry point that runs a level's ACTION line once the level has loaded.
void SetLevelActionRunner(std::function<bool(std::string_view line, int32_t unit)> runner);

// Picture calls of the world: through the hooks when set, else the headless registry.
int32_t AddWorldPicture(std::string_view name, std::string_view file, bool keepPixels);
void ReleaseWorldPicture(int32_t& slot);
bool GetWorldPictureSize(int32_t slot, int32_t& width, int32_t& height);
// Sound preloading; true without a sound manager.
bool HasWorldSounds();
bool PreloadWorldSound(std::string_view name);
// The display's shake; false (nothing read) when there is none.
bool GetWorldShake(ShakeData& shake);
void SetWorldShake(const ShakeData& shake);
