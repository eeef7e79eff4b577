#pragma once
// Everything the world (levels, rules, scripts, AI) asks of the rooms above it:
// pictures, sound effects, music, fades and shakes, the screen switch, the held
// input actions and the clock. Game start-up installs the real implementation;
// tools and tests run the world on the headless one below or on a recording
// fake. The world includes nothing from display/, audio/ or frontend/.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/screen_id.h"
#include "core/shake.h"

// A picture's kept pixels (32-bit ARGB, row-major), for pixel-exact contacts.
struct PicturePixels {
  const uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
};

class WorldServices {
 public:
  virtual ~WorldServices() = default;

  // Pictures: registers "data\file" under a name and returns its slot, -1 on failure.
  virtual int32_t AddPicture(std::string_view name, std::string_view file, bool keepPixels) = 0;
  // Releases one registration and sets the slot to -1.
  virtual void ReleasePicture(int32_t& slot) = 0;
  // A level load begins: the pictures it registers are read as their files
  // are now, each once, while what the level before holds stays as it was.
  virtual void StartLoad() {}
  virtual bool PictureSize(int32_t slot, int32_t& width, int32_t& height) = 0;
  // Why the last picture that failed to register was refused; empty when unknown.
  virtual std::string LastPictureError() { return {}; }
  // The kept pixels of a picture registered with keepPixels; false when none.
  virtual bool PicturePixelsOf(int32_t slot, PicturePixels& out) = 0;

  // Sound effects by file name. PlaySound returns the effect slot or -1.
  virtual bool HasSounds() = 0;
  virtual bool PreloadSound(std::string_view name) = 0;
  virtual int32_t PlaySound(std::string_view name, bool loop, bool pitchVary) = 0;
  virtual bool PlayLoopSound(std::string_view name, int32_t channel, bool loop) = 0;
  virtual bool StopLoopSound(int32_t channel) = 0;

  // Tracker music by file name ("data\sound\menu.xm"). A song starts to play
  // once; SetMusicLoopCount after it (-1: for ever) makes it repeat.
  virtual bool PlayMusic(std::string_view file) = 0;
  virtual void SetMusicLoopCount(int32_t count) = 0;
  virtual void StopMusic() = 0;
  // Where the player hears from, in tiles (the mixer does not place sounds).
  virtual void SetListenerPosition(float x, float y, float z) = 0;

  // Screen fade (kinds 0 none, 1 black, 2 white, 3 normal, 4 red) and shake.
  virtual bool StartFade(int32_t durationMs, int32_t kind) = 0;
  virtual bool FadeIdle() = 0;
  // The kind of the fade that ended last, whoever started it (the kind before
  // the last start or end).
  virtual int32_t PreviousFadeKind() = 0;
  virtual void StartShake(int32_t amplitude, int32_t time, int32_t speed) = 0;
  virtual bool GetShake(ShakeData& shake) = 0;
  virtual void SetShake(const ShakeData& shake) = 0;

  // The screen switch of the game.
  virtual void SetScreen(ScreenId id) = 0;

  // Input actions (0 Right .. 7 Fire): held now, or pressed in this update.
  virtual bool ActionHeld(int32_t action) = 0;
  virtual bool ActionPressed(int32_t action) = 0;

  // Milliseconds from the injected clock.
  virtual uint64_t NowMs() = 0;

  // The logical screen size, which decides how many tiles cover the screen.
  virtual int32_t ScreenWidth() = 0;
  virtual int32_t ScreenHeight() = 0;

  // What the rules did, for recordings (the headless runner's events); the
  // game itself listens to neither.
  virtual void NoteScript(std::string_view line, int32_t unit) {
    (void)line;
    (void)unit;
  }
  virtual void NoteAction(int32_t action, int32_t unit, int32_t attacker) {
    (void)action;
    (void)unit;
    (void)attacker;
  }
};

// The services installed for the process (Game start-up, a tool or a test),
// or the headless ones when none are.
WorldServices& GetWorldServices();

// Installs services for its lifetime; the previous ones come back after it.
class ScopedWorldServices {
 public:
  explicit ScopedWorldServices(WorldServices& services);
  ~ScopedWorldServices();
  ScopedWorldServices(const ScopedWorldServices&) = delete;
  ScopedWorldServices& operator=(const ScopedWorldServices&) = delete;

 private:
  WorldServices* previous_;
};
