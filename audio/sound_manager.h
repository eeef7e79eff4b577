#pragma once
// The sound effects of the game: 40 effect slots acting as a cache of decoded
// sounds, 2 loop channels and the (silent) 3D listener, all on one device that
// the music stream shares.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "audio/sound_buffer.h"
#include "core/global.h"
#include "platform/sound_device.h"

namespace platform {
class Window;
}

class SoundManager {
 public:
  static constexpr int kEffectSlots = 40;
  static constexpr int kLoopChannels = 2;
  static constexpr int kPriorityLevel = 2;  // the cooperative level start-up passes
  static constexpr const char* kSoundDirectory = "data\\sound\\";

  SoundManager();
  ~SoundManager();
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  // Opens the device and the listener. The window and cooperative level are
  // kept for the callers' sake; the device needs neither.
  bool Init(platform::Window* window, int cooperativeLevel,
            platform::SoundBackend backend = platform::SoundBackend::kSdl);

  // The effect slot used (0..39) or -1 (disabled, unloadable, or the play failed).
  int PlaySound(std::string_view name, bool loop, bool pitchVary);
  bool PlaySlot(int slot, bool loop, bool pitchVary);
  bool PreloadSound(std::string_view name);
  bool PlayLoopSound(std::string_view name, int channel, bool loop);
  bool StopLoopSound(int channel);

  // apply: platform::SoundListener::kImmediate or kDeferred.
  bool SetListenerPosition(float x, float y, float z, uint32_t apply);
  bool SetListenerVelocity(float x, float y, float z, uint32_t apply);

  void SuspendAll();  // on deactivation
  void RestoreAll();  // on activation

  // True: effect names are used as given; false: every name ends in "ogg".
  void SetWavFlag(bool useWav) { wavFlag_ = useWav; }
  bool WavFlag() const { return wavFlag_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool Enabled() const { return enabled_; }

  // The device the music stream is opened on; null before Init.
  platform::SoundDevice* GetDevice() { return device_.get(); }
  const platform::SoundListener* Listener() const { return listener_.get(); }

  // The request after the Ogg ending rule; empty for names that are too long.
  std::string ApplyNameRule(std::string_view name) const;
  const SoundBuffer& Slot(int slot) const { return slots_[slot]; }
  const SoundBuffer& LoopChannel(int channel) const { return loops_[channel]; }

 private:
  uint32_t EffectFlags() const;
  static bool SameName(std::string_view a, std::string_view b);

  std::unique_ptr<platform::SoundListener> listener_;
  platform::ListenerVector listenerPosition_;
  platform::ListenerVector listenerVelocity_;
  std::unique_ptr<platform::SoundDevice> device_;
  bool wavFlag_ = true;
  std::array<SoundBuffer, kEffectSlots> slots_;
  std::array<SoundBuffer, kLoopChannels> loops_;
  bool enabled_ = true;
};

inline SoundManager& GetSoundManager() { return Global<SoundManager>(); }
