/*
 * Wraps one device PCM buffer and the effect decoded into it from the sound folder. Load picks Ogg
 * Vorbis or WAVE by name, has Create make a buffer in the file's format, writes the PCM and
 * rewinds; Reload runs the same decoders with no device, writing into the existing buffer once the
 * file still has its shape. Duplicate shares another slot's data, and Play restores a lost buffer
 * before playing.
 */
#include "audio/sound_buffer.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "audio/ogg_file.h"
#include "audio/wave_file.h"
#include "core/hash.h"

namespace {

constexpr std::string_view kSoundPath = "data\\sound\\";
constexpr const char* kNoDeviceBuffer = "the sound device could not make a buffer for it";
constexpr const char* kOtherShape = "the file no longer has the buffer's format";
constexpr const char* kNoLock = "the buffer could not be written";

std::string SoundPath(std::string_view name) {
  std::string path(kSoundPath);
  path += name;
  return path;
}

// The sample rate is not compared: a reload keeps the buffer and its frequency, so only the byte
// layout must match.
bool SameShape(const platform::PcmFormat& a, const platform::PcmFormat& b) {
  return a.channels == b.channels && a.bitsPerSample == b.bitsPerSample &&
         a.blockAlign == b.blockAlign;
}

}  // namespace

bool IsOggName(std::string_view name) {
  // At least four characters are needed, so a name that is just "ogg" is read as WAVE.
  return name.size() > 3 && name.substr(name.size() - 3) == "ogg";
}

void SoundBuffer::Release() {
  buffer_.Release();  // stops it; the device stops at once, so there is nothing to wait for
  baseFrequency_ = currentFrequency_ = size_ = 0;
  format_ = {};
  name_.clear();
  nameHash_ = 0;
  savedPosition_ = 0;
}

void SoundBuffer::SetName(std::string_view name) {
  name_ = name;
  nameHash_ = HashName(name_);
}

bool SoundBuffer::Create(platform::SoundDevice& device, uint32_t flags) {
  baseFrequency_ = currentFrequency_ = format_.samplesPerSec;
  if (format_.blockAlign == 0) return false;
  // Rounded down to whole frames: 1001 bytes with blockAlign 4 become 1000; less than one frame
  // gives 0 and fails.
  size_ -= size_ % format_.blockAlign;
  if (size_ == 0) return false;
  platform::BufferDesc desc;
  desc.flags = flags | platform::kBufferLocDefer;
  desc.bytes = size_;
  desc.format = format_;
  return device.CreateBuffer(desc, buffer_);
}

bool SoundBuffer::Fill(std::span<const uint8_t> data) {
  // The whole buffer is locked and data written from its first byte; data larger than the buffer
  // is refused, shorter data leaves the rest untouched.
  if (!buffer_ || data.empty() || data.size() > size_) return false;
  platform::LockedRegions regions;
  if (!buffer_.Lock(0, size_, regions)) return false;
  std::copy(data.begin(), data.end(), regions.first.begin());
  return buffer_.Unlock();
}

bool SoundBuffer::DecodeOgg(platform::SoundDevice* device, std::string_view path, uint32_t flags) {
  OggFile ogg;
  if (!ogg.Load(path)) return error_.Fail(ogg.LastError());
  // With a device a new buffer is made in the stream's format; without one (Reload) the existing
  // buffer is reused and the stream must keep its channels and sample size.
  if (device) {
    format_ = ogg.Format();
    size_ = ogg.PcmSize();
    if (!Create(*device, flags)) return error_.Fail(kNoDeviceBuffer);
  } else if (!SameShape(ogg.Format(), format_)) {
    return error_.Fail(kOtherShape);
  }
  platform::LockedRegions regions;
  if (!buffer_.Lock(0, size_, regions)) return error_.Fail(kNoLock);
  // Decoding writes into the first locked region only; the buffer is unlocked even when decoding
  // failed, before that failure is reported.
  const bool decoded = ogg.Decode(regions.first);
  if (!buffer_.Unlock()) return error_.Fail(kNoLock);
  return decoded || error_.Fail(ogg.LastError());
}

bool SoundBuffer::DecodeWave(platform::SoundDevice* device, std::string_view path, uint32_t flags) {
  WaveFile wave;
  if (!wave.Load(path)) return error_.Fail(wave.LastError());
  const uint32_t declared = wave.DataChunk().dataSize;
  // The declared data size must be present in full, or the sound would be cut short.
  if (wave.PcmBytes(declared).size() != declared) return error_.Fail("the \"data\" chunk runs past the end of the file");
  if (device) {
    format_ = wave.Format();
    size_ = declared;
    if (!Create(*device, flags)) return error_.Fail(kNoDeviceBuffer);
  } else if (!SameShape(wave.Format(), format_) || declared < size_) {
    return error_.Fail(kOtherShape);
  }
  return Fill(wave.PcmBytes(size_)) || error_.Fail(kNoLock);
}

bool SoundBuffer::Load(platform::SoundDevice& device, std::string_view name, uint32_t flags) {
  error_.Clear();
  if (name.empty() || name.size() > kMaxSoundNameLength) return error_.Fail("a sound name of 1 to 255 characters");
  // Release comes after the name check, so a refused name keeps the current sound.
  Release();
  const std::string path = SoundPath(name);
  const bool ok = IsOggName(name) ? DecodeOgg(&device, path, flags) : DecodeWave(&device, path, flags);
  if (!ok) {
    Release();
    // Every failure leaves the slot empty, and the reason is prefixed as "name: reason".
    return error_.Fail(std::string(name) + ": " + error_.Text());
  }
  // The name and its hash are set only once the buffer holds the sound.
  SetName(name);
  if (!SetPosition(0)) {
    Release();
    return error_.Fail(std::string(name) + ": the buffer cannot be rewound");
  }
  return true;
}

bool SoundBuffer::Reload() {
  error_.Clear();
  if (!buffer_ || name_.empty()) return error_.Fail("no sound loaded to decode again");
  // Ogg Vorbis effects are decoded again too, so a lost effect of either kind comes back.
  const std::string path = SoundPath(name_);
  // A null device sends both decoders down their reload path, writing into the buffer that already
  // exists.
  if (IsOggName(name_) ? DecodeOgg(nullptr, path, 0) : DecodeWave(nullptr, path, 0)) return true;
  return error_.Fail(name_ + ": " + error_.Text());
}

bool SoundBuffer::Duplicate(platform::SoundDevice& device, const SoundBuffer& source, uint32_t) {
  // A slot cannot copy itself, since the Release below would first destroy the source.
  if (!source.buffer_ || &source == this) return false;
  Release();
  size_ = source.size_;
  format_ = source.format_;
  baseFrequency_ = source.baseFrequency_;
  currentFrequency_ = source.currentFrequency_;
  // On failure Release clears the copied fields again; the name is copied only after success, so a
  // failed copy leaves an unnamed, empty slot.
  if (!device.DuplicateBuffer(source.buffer_, buffer_) || !buffer_.SetCurrentPosition(0)) {
    Release();
    return false;
  }
  name_ = source.name_;
  nameHash_ = source.nameHash_;
  return true;
}

bool SoundBuffer::Play(bool loop) {
  if (!buffer_) return false;
  if (buffer_.IsLost() && !Restore()) return false;
  // A buffer already playing restarts from 0 rather than continuing.
  if (buffer_.IsPlaying() && !buffer_.SetCurrentPosition(0)) return false;
  return buffer_.Play(loop);
}

bool SoundBuffer::Stop() { return buffer_ && buffer_.Stop(); }
bool SoundBuffer::IsPlaying() const { return buffer_ && buffer_.IsPlaying(); }
bool SoundBuffer::IsLost() const { return buffer_ && buffer_.IsLost(); }

bool SoundBuffer::Restore() {
  uint32_t status = 0;
  if (!buffer_ || !buffer_.GetStatus(status)) return false;
  if ((status & platform::kStatusLost) == 0) return true;
  // Up to 50 tries 10 ms apart, about half a second at most; a buffer that is not lost returns
  // true at once.
  for (int attempt = 0; attempt < kRestoreAttempts; ++attempt) {
    if (buffer_.Restore()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(kRestoreRetryMs));
  }
  return false;
}

bool SoundBuffer::SetFrequency(uint32_t hz) {
  if (!buffer_) return false;
  // currentFrequency_ records the clamped value only when the device accepts it.
  hz = std::clamp(hz, platform::kMinFrequency, platform::kMaxFrequency);
  if (!buffer_.SetFrequency(hz)) return false;
  currentFrequency_ = hz;
  return true;
}

bool SoundBuffer::SetPosition(uint32_t bytes) { return buffer_ && buffer_.SetCurrentPosition(bytes); }

bool SoundBuffer::SavePosition() {
  // The cursor is stored in bytes; RestoreAll puts it back with SetPosition after refilling the
  // buffer.
  return buffer_ && buffer_.GetCurrentPosition(&savedPosition_, nullptr);
}
