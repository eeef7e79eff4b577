#pragma once
// One sound slot of the SoundManager: a decoded effect in a device buffer.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/load_error.h"
#include "platform/sound_device.h"

inline constexpr size_t kMaxSoundNameLength = 255;
inline constexpr int kRestoreAttempts = 50;
inline constexpr int kRestoreRetryMs = 10;

// Names whose last three characters are exactly "ogg" are decoded as Ogg
// Vorbis, all others as RIFF WAVE (so "x.OGG" is read as WAVE).
bool IsOggName(std::string_view name);

class SoundBuffer {
 public:
  SoundBuffer() = default;
  ~SoundBuffer() { Release(); }
  SoundBuffer(const SoundBuffer&) = delete;
  SoundBuffer& operator=(const SoundBuffer&) = delete;

  // "data\sound\" + name decoded into a new buffer (flags: platform::BufferFlag).
  bool Load(platform::SoundDevice& device, std::string_view name, uint32_t flags);
  // A buffer sharing source's sound data, rewound to 0.
  bool Duplicate(platform::SoundDevice& device, const SoundBuffer& source, uint32_t flags);
  // Decodes the slot's file again into the existing buffer (after it was lost).
  bool Reload();
  void Release();

  // Restores a lost buffer first; a playing buffer restarts from 0.
  bool Play(bool loop);
  bool Stop();
  bool IsPlaying() const;
  bool IsLost() const;
  bool Restore();
  bool SetFrequency(uint32_t hz);  // limited to 100..200000 Hz
  bool SetPosition(uint32_t bytes);
  bool SavePosition();             // the play cursor into the saved position

  // Makes the device buffer for Format() and Size() (rounded down to whole frames).
  bool Create(platform::SoundDevice& device, uint32_t flags);
  // Copies PCM bytes into the buffer from offset 0.
  bool Fill(std::span<const uint8_t> data);

  bool IsLoaded() const { return static_cast<bool>(buffer_); }
  // Why the last Load or Reload failed ("name: reason").
  const std::string& LastError() const { return error_.Text(); }
  uint32_t BaseFrequency() const { return baseFrequency_; }
  uint32_t CurrentFrequency() const { return currentFrequency_; }
  uint32_t Size() const { return size_; }
  const platform::PcmFormat& Format() const { return format_; }
  const std::string& Name() const { return name_; }
  uint32_t NameHash() const { return nameHash_; }
  uint32_t SavedPosition() const { return savedPosition_; }
  void SetSavedPosition(uint32_t bytes) { savedPosition_ = bytes; }
  platform::PcmBuffer& Buffer() { return buffer_; }
  const platform::PcmBuffer& Buffer() const { return buffer_; }

 private:
  bool DecodeOgg(platform::SoundDevice* device, std::string_view path, uint32_t flags);
  bool DecodeWave(platform::SoundDevice* device, std::string_view path, uint32_t flags);
  void SetName(std::string_view name);

  platform::PcmBuffer buffer_;
  uint32_t baseFrequency_ = 0;
  uint32_t currentFrequency_ = 0;
  uint32_t size_ = 0;
  platform::PcmFormat format_;
  std::string name_;
  uint32_t nameHash_ = 0;
  uint32_t savedPosition_ = 0;
  LoadError error_;
};
