/*
 * Software mixer behind PcmBuffer and SoundDevice: every buffer is a SoundVoice held in a
 * SoundCore's voice list, and MixLocked walks that list under the core's mutex, resampling each
 * playing voice to kOutputRate stereo. Either SDL's audio callback or the manual Mix entry drives
 * MixLocked. PcmBuffer methods reach their voice through a shared core pointer, so a buffer keeps
 * the core alive after its device closes and sees core->open turn false. Lock and Unlock work on a
 * private staging copy, so no mutex is held between them. SoundListener only stores values.
 */
#include "platform/sound_device.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/allocation.h"
#include "platform/debug_output.h"

namespace platform {

PcmFormat PcmFormat::Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
  PcmFormat f;
  f.formatTag = kFormatPcm;
  f.channels = channels;
  f.samplesPerSec = rate;
  f.bitsPerSample = bits;
  // E.g. 2 channels of 16 bits give blockAlign 4 and, at 22050 Hz, 88200 bytes per second.
  f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
  f.avgBytesPerSec = rate * f.blockAlign;
  return f;
}

namespace detail {

using Bytes = std::vector<uint8_t>;

struct SoundVoice {
  std::shared_ptr<Bytes> data;  // shared by duplicates
  PcmFormat format;
  uint32_t flags = 0;
  uint32_t frames = 0;
  // The upper 32 bits are the frame index and the lower 32 bits the fraction, so a rate ratio
  // below 1 advances by less than a frame per output frame.
  uint64_t position = 0;  // frames, 32.32 fixed point
  uint32_t frequency = 0;
  int32_t volume = kVolumeMax;
  int32_t pan = kPanCenter;
  bool playing = false;
  bool looping = false;
  bool lost = false;

  uint32_t Size() const { return frames * format.blockAlign; }
};

struct SoundCore {
  mutable std::mutex mutex;
  std::vector<std::shared_ptr<SoundVoice>> voices;
  std::vector<float> accumulator;
  bool hasFocus = true;
  // Read by Play under the mutex, since buffers can still reach the core after Close.
  bool open = true;  // cleared when the device closes; nothing plays after that

  void MixLocked(int16_t* out, uint32_t frames);
};

namespace {

float Attenuation(int32_t hundredthsDb) {
  // Volume is in hundredths of a dB, so amplitude is 10^(value/2000); e.g. -600 gives about 0.50,
  // and kVolumeMin and below give exact silence.
  if (hundredthsDb <= kVolumeMin) return 0.0f;
  if (hundredthsDb >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

// One frame of a voice as (left, right) in 16-bit sample units.
inline void FetchFrame(const SoundVoice& v, uint32_t index, float& left, float& right) {
  const uint8_t* p = v.data->data() + static_cast<size_t>(index) * v.format.blockAlign;
  if (v.format.bitsPerSample == 16) {
    left = static_cast<float>(static_cast<int16_t>(p[0] | (p[1] << 8)));
    right = v.format.channels == 2 ? static_cast<float>(static_cast<int16_t>(p[2] | (p[3] << 8))) : left;
  } else {
    // 8-bit PCM is unsigned with 128 as zero; subtracting it and scaling by 256 puts it in the
    // same range as 16-bit samples.
    left = static_cast<float>((p[0] - 128) * 256);
    right = v.format.channels == 2 ? static_cast<float>((p[1] - 128) * 256) : left;
  }
}

void MixVoice(SoundVoice& v, float* acc, uint32_t frames, bool audible) {
  // Step is the voice rate over the output rate in 32.32; e.g. 22050 Hz gives 0.5 frames per
  // output frame, 88200 Hz gives 2.
  const uint64_t step = (static_cast<uint64_t>(v.frequency) << 32) / kOutputRate;
  const uint64_t end = static_cast<uint64_t>(v.frames) << 32;
  const float volume = Attenuation(v.volume);
  // Positive pan attenuates only the left side by pan hundredths of a dB and negative pan only the
  // right, so kPanRight silences the left.
  const float gainLeft = audible ? volume * Attenuation(v.pan > 0 ? -v.pan : 0) : 0.0f;
  const float gainRight = audible ? volume * Attenuation(v.pan < 0 ? v.pan : 0) : 0.0f;
  for (uint32_t i = 0; i < frames; ++i) {
    if (audible) {
      const uint32_t index = static_cast<uint32_t>(v.position >> 32);
      const float frac = static_cast<float>(static_cast<uint32_t>(v.position)) * (1.0f / 4294967296.0f);
      float l0, r0;
      FetchFrame(v, index, l0, r0);
      if (frac != 0.0f) {
        // Interpolates towards the next frame; at the last frame a looping voice blends into frame
        // 0 and a one-shot holds its last frame.
        const uint32_t next = index + 1 < v.frames ? index + 1 : (v.looping ? 0 : index);
        float l1, r1;
        FetchFrame(v, next, l1, r1);
        l0 += (l1 - l0) * frac;
        r0 += (r1 - r0) * frac;
      }
      acc[2 * i] += l0 * gainLeft;
      acc[2 * i + 1] += r0 * gainRight;
    }
    // The cursor advances even when inaudible, so an unfocused voice stays in time.
    v.position += step;
    if (v.position >= end) {
      if (v.looping) {
        // Keeps the overshoot; e.g. 100 frames, step 3, position 101 wraps to 1.
        v.position %= end;
      } else {
        v.playing = false;
        v.position = 0;
        // The rest of this voice's slice is left at zero in the accumulator.
        return;
      }
    }
  }
}

}  // namespace

void SoundCore::MixLocked(int16_t* out, uint32_t frames) {
  // Mixing in float and clamping once at the end lets several loud voices sum without wrapping
  // around.
  accumulator.assign(static_cast<size_t>(frames) * 2, 0.0f);
  for (const auto& voice : voices) {
    // A zero-frame voice is skipped so MixVoice never divides or fetches on empty data.
    if (!voice->playing || voice->lost || voice->frames == 0) continue;
    const bool audible = hasFocus || (voice->flags & kBufferGlobalFocus) != 0;
    MixVoice(*voice, accumulator.data(), frames, audible);
  }
  for (size_t i = 0; i < accumulator.size(); ++i) {
    const float s = std::nearbyint(accumulator[i]);
    out[i] = static_cast<int16_t>(std::clamp(s, -32768.0f, 32767.0f));
  }
}

}  // namespace detail

namespace {

void SdlCallback(void* userdata, Uint8* stream, int len) {
  auto* core = static_cast<detail::SoundCore*>(userdata);
  // SDL's len is in bytes and each stereo 16-bit frame takes 4.
  const uint32_t frames = static_cast<uint32_t>(len) / (2 * sizeof(int16_t));
  std::lock_guard lock(core->mutex);
  core->MixLocked(reinterpret_cast<int16_t*>(stream), frames);
}

bool FormatPlayable(const PcmFormat& f) {
  // Besides limiting formats, this guarantees blockAlign is at least 1, which CreateBuffer's
  // modulo relies on.
  return f.formatTag == kFormatPcm && (f.channels == 1 || f.channels == 2) &&
         (f.bitsPerSample == 8 || f.bitsPerSample == 16) &&
         f.blockAlign == f.channels * f.bitsPerSample / 8 && f.samplesPerSec >= kMinFrequency &&
         f.samplesPerSec <= kMaxFrequency;
}

// The value that decodes to zero: 8-bit samples are unsigned around 128, 16-bit ones are signed.
uint8_t SilenceByte(const PcmFormat& f) { return f.bitsPerSample == 8 ? 0x80 : 0x00; }

// Copies between a buffer of `size` bytes at `offset` (wrapping) and a flat range.
void CopyIn(detail::Bytes& data, uint32_t offset, std::span<const uint8_t> src) {
  const size_t size = data.size();
  // Requires offset < size and src no longer than size; e.g. size 100, offset 90, 20 bytes puts 10
  // at 90..99 and 10 at 0..9.
  const size_t first = std::min(src.size(), size - offset);
  std::memcpy(data.data() + offset, src.data(), first);
  if (first < src.size()) std::memcpy(data.data(), src.data() + first, src.size() - first);
}

void CopyOut(const detail::Bytes& data, uint32_t offset, std::span<uint8_t> dst) {
  const size_t size = data.size();
  const size_t first = std::min(dst.size(), size - offset);
  std::memcpy(dst.data(), data.data() + offset, first);
  if (first < dst.size()) std::memcpy(dst.data() + first, data.data(), dst.size() - first);
}

// Format returns this reference for an empty buffer, so it must outlive every call.
const PcmFormat kNoFormat{};

}  // namespace

// ---- PcmBuffer ----

PcmBuffer::PcmBuffer() = default;
PcmBuffer::~PcmBuffer() { Release(); }

PcmBuffer::PcmBuffer(PcmBuffer&& other) noexcept { *this = std::move(other); }

PcmBuffer& PcmBuffer::operator=(PcmBuffer&& other) noexcept {
  if (this != &other) {
    // Releases what this buffer holds first; the moved-from shared pointers leave other empty, and
    // its lock state is cleared too.
    Release();
    core_ = std::move(other.core_);
    voice_ = std::move(other.voice_);
    staging_ = std::move(other.staging_);
    lockOffset_ = other.lockOffset_;
    locked_ = other.locked_;
    other.locked_ = false;
  }
  return *this;
}

void PcmBuffer::Release() {
  if (!voice_) return;
  {
    std::lock_guard lock(core_->mutex);
    voice_->playing = false;
    auto& list = core_->voices;
    // Removing the voice from the list under the mutex stops the mixer touching it; its data lives
    // on while a duplicate still shares it.
    list.erase(std::remove(list.begin(), list.end(), voice_), list.end());
  }
  voice_.reset();
  core_.reset();
  staging_.clear();
  locked_ = false;
}

uint32_t PcmBuffer::Size() const { return voice_ ? voice_->Size() : 0; }
const PcmFormat& PcmBuffer::Format() const { return voice_ ? voice_->format : kNoFormat; }
uint32_t PcmBuffer::Flags() const { return voice_ ? voice_->flags : 0; }

bool PcmBuffer::Play(bool loop) {
  if (!voice_) return false;
  std::lock_guard lock(core_->mutex);
  // After Close the core still exists through this buffer, so open is checked to keep a closed
  // device silent.
  if (voice_->lost || !core_->open) return false;
  voice_->playing = true;
  voice_->looping = loop;
  return true;
}

bool PcmBuffer::Stop() {
  if (!voice_) return false;
  std::lock_guard lock(core_->mutex);
  voice_->playing = false;
  return true;
}

bool PcmBuffer::GetStatus(uint32_t& status) const {
  if (!voice_) return false;
  std::lock_guard lock(core_->mutex);
  status = 0;
  if (voice_->playing) status |= kStatusPlaying | (voice_->looping ? kStatusLooping : 0u);
  if (voice_->lost) status |= kStatusLost;
  return true;
}

bool PcmBuffer::IsPlaying() const {
  uint32_t status = 0;
  return GetStatus(status) && (status & kStatusPlaying) != 0;
}

bool PcmBuffer::IsLost() const {
  uint32_t status = 0;
  return GetStatus(status) && (status & kStatusLost) != 0;
}

bool PcmBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) const {
  if (!voice_) return false;
  std::lock_guard lock(core_->mutex);
  // Only the whole-frame part is reported, in bytes; e.g. frame 25 of a 4-byte format reads 100.
  const uint32_t bytes = static_cast<uint32_t>(voice_->position >> 32) * voice_->format.blockAlign;
  if (play) *play = bytes;
  if (write) *write = bytes;
  return true;
}

bool PcmBuffer::SetCurrentPosition(uint32_t bytes) {
  if (!voice_) return false;
  std::lock_guard lock(core_->mutex);
  if (bytes >= voice_->Size()) return false;
  // Rounds down to a frame and drops the fraction; e.g. blockAlign 4 and 10 bytes gives frame 2.
  voice_->position = static_cast<uint64_t>(bytes / voice_->format.blockAlign) << 32;
  return true;
}

bool PcmBuffer::SetFrequency(uint32_t hz) {
  // Flags are only written when the voice is created, so they are read before taking the mutex.
  if (!voice_ || (voice_->flags & kBufferCtrlFrequency) == 0) return false;
  std::lock_guard lock(core_->mutex);
  // E.g. 0 restores the format's rate, 50 becomes 100 and 300000 becomes 200000.
  voice_->frequency = hz == kOriginalFrequency ? voice_->format.samplesPerSec
                                                : std::clamp(hz, kMinFrequency, kMaxFrequency);
  return true;
}

bool PcmBuffer::GetFrequency(uint32_t& hz) const {
  if (!voice_) return false;
  std::lock_guard lock(core_->mutex);
  hz = voice_->frequency;
  return true;
}

bool PcmBuffer::SetVolume(int32_t hundredthsDb) {
  if (!voice_ || (voice_->flags & kBufferCtrlVolume) == 0) return false;
  if (hundredthsDb < kVolumeMin || hundredthsDb > kVolumeMax) return false;
  std::lock_guard lock(core_->mutex);
  voice_->volume = hundredthsDb;
  return true;
}

bool PcmBuffer::GetVolume(int32_t& hundredthsDb) const {
  if (!voice_) return false;
  std::lock_guard lock(core_->mutex);
  hundredthsDb = voice_->volume;
  return true;
}

bool PcmBuffer::SetPan(int32_t pan) {
  if (!voice_ || (voice_->flags & kBufferCtrlPan) == 0) return false;
  if (pan < kPanLeft || pan > kPanRight) return false;
  std::lock_guard lock(core_->mutex);
  voice_->pan = pan;
  return true;
}

bool PcmBuffer::GetPan(int32_t& pan) const {
  if (!voice_) return false;
  std::lock_guard lock(core_->mutex);
  pan = voice_->pan;
  return true;
}

bool PcmBuffer::Lock(uint32_t offset, uint32_t bytes, LockedRegions& regions) {
  // Cleared first so that every failure hands back two empty spans.
  regions = {};
  if (!voice_ || locked_) return false;
  std::lock_guard lock(core_->mutex);
  const uint32_t size = voice_->Size();
  if (voice_->lost || bytes == 0 || bytes > size || offset >= size) return false;
  staging_.resize(bytes);
  CopyOut(*voice_->data, offset, staging_);
  // The split matches CopyOut's wrap; e.g. size 100, offset 90, 20 bytes gives 10 in first and 10
  // in second.
  const uint32_t first = std::min(bytes, size - offset);
  regions.first = std::span<uint8_t>(staging_.data(), first);
  regions.second = std::span<uint8_t>(staging_.data() + first, bytes - first);
  lockOffset_ = offset;
  locked_ = true;
  return true;
}

bool PcmBuffer::Unlock() {
  if (!voice_ || !locked_) return false;
  // Cleared before the lost check, so even a failed Unlock ends the lock and allows a new Lock.
  locked_ = false;
  std::lock_guard lock(core_->mutex);
  if (voice_->lost) return false;
  // Stores the whole staging copy back from the offset recorded in Lock, wrapping the same way.
  CopyIn(*voice_->data, lockOffset_, staging_);
  return true;
}

bool PcmBuffer::Write(uint32_t offset, std::span<const uint8_t> bytes) {
  if (!voice_) return false;
  std::lock_guard lock(core_->mutex);
  const uint32_t size = voice_->Size();
  // Same limits as Lock, since CopyIn needs the offset inside the buffer and at most Size() bytes.
  if (voice_->lost || bytes.empty() || bytes.size() > size || offset >= size) return false;
  CopyIn(*voice_->data, offset, bytes);
  return true;
}

std::vector<uint8_t> PcmBuffer::ReadAll() const {
  if (!voice_) return {};
  std::lock_guard lock(core_->mutex);
  return *voice_->data;
}

bool PcmBuffer::Restore() {
  if (!voice_) return false;
  std::lock_guard lock(core_->mutex);
  // Only clears the flag; LoseAllBuffers already filled the data with silence, and the buffer
  // stays stopped.
  voice_->lost = false;
  return true;
}

// ---- SoundListener ----

bool SoundListener::SetPosition(float x, float y, float z, uint32_t apply) {
  if (apply == kDeferred) {
    pendingPosition_ = {x, y, z};
    pendingPositionSet_ = true;
  } else {
    position_ = {x, y, z};
  }
  return true;
}

bool SoundListener::SetVelocity(float x, float y, float z, uint32_t apply) {
  if (apply == kDeferred) {
    pendingVelocity_ = {x, y, z};
    pendingVelocitySet_ = true;
  } else {
    velocity_ = {x, y, z};
  }
  return true;
}

bool SoundListener::SetOrientation(const ListenerVector& front, const ListenerVector& top,
                                   uint32_t apply) {
  if (apply == kDeferred) {
    pendingFront_ = front;
    pendingTop_ = top;
    pendingOrientationSet_ = true;
  } else {
    front_ = front;
    top_ = top;
  }
  return true;
}

bool SoundListener::CommitDeferredSettings() {
  // Only the values set in deferred mode since the last commit are applied; the flags are then
  // cleared, so a second commit changes nothing.
  if (pendingPositionSet_) position_ = pendingPosition_;
  if (pendingVelocitySet_) velocity_ = pendingVelocity_;
  if (pendingOrientationSet_) {
    front_ = pendingFront_;
    top_ = pendingTop_;
  }
  pendingPositionSet_ = pendingVelocitySet_ = pendingOrientationSet_ = false;
  return true;
}

// ---- SoundDevice ----

SoundDevice::SoundDevice() = default;
SoundDevice::~SoundDevice() { Close(); }

bool SoundDevice::Open(SoundBackend backend) {
  // Reopening drops the old core, so buffers made before stay silent and can no longer be
  // duplicated here.
  Close();
  auto core = std::make_shared<detail::SoundCore>();
  if (backend == SoundBackend::kSdl) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      DebugOutput(std::string("Sound: SDL audio start failed: ") + SDL_GetError() + "\n");
      return false;
    }
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = static_cast<int>(kOutputRate);
    want.format = AUDIO_S16SYS;
    want.channels = kOutputChannels;
    want.samples = kCallbackFrames;
    want.callback = SdlCallback;
    // The callback gets a raw pointer; core_ keeps it alive until Close has shut the SDL device.
    want.userdata = core.get();
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
      DebugOutput(std::string("Sound: no audio device: ") + SDL_GetError() + "\n");
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    sdlSubsystem_ = true;
    sdlDevice_ = id;
    core_ = std::move(core);
    backend_ = backend;
    // Unpausing starts the callback only after core_ is set, which the callback's data pointer
    // depends on.
    SDL_PauseAudioDevice(id, 0);
    return true;
  }
  core_ = std::move(core);
  backend_ = backend;
  return true;
}

void SoundDevice::Close() {
  if (sdlDevice_ != 0) {
    // Closing the SDL device before resetting core_ keeps the callback from running on a freed
    // core.
    SDL_CloseAudioDevice(sdlDevice_);  // waits for a callback under way
    sdlDevice_ = 0;
  }
  if (sdlSubsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlSubsystem_ = false;
  }
  if (core_) {
    std::lock_guard lock(core_->mutex);
    // Buffers that still hold this core refuse Play from now on.
    core_->open = false;
  }
  core_.reset();  // buffers still hold it and stay silent
}

bool SoundDevice::IsOpen() const { return core_ != nullptr; }

bool SoundDevice::CreateBuffer(const BufferDesc& desc, PcmBuffer& out) {
  out.Release();
  if (!core_ || !FormatPlayable(desc.format)) return false;
  if (desc.bytes < kMinBufferBytes || desc.bytes > kMaxBufferBytes ||
      desc.bytes % desc.format.blockAlign != 0) {
    return false;
  }
  std::shared_ptr<detail::SoundVoice> voice;
  // A buffer the memory left cannot hold is a failed creation like any other.
  if (!TryAllocating([&] {
        voice = std::make_shared<detail::SoundVoice>();
        voice->data = std::make_shared<detail::Bytes>(desc.bytes, SilenceByte(desc.format));
      }))
    return false;
  voice->format = desc.format;
  // Bytes per second is recomputed from rate and blockAlign rather than taken from desc.
  voice->format.avgBytesPerSec = desc.format.samplesPerSec * desc.format.blockAlign;
  voice->flags = desc.flags;
  // E.g. 4000 bytes of 16-bit stereo gives 1000 frames.
  voice->frames = desc.bytes / desc.format.blockAlign;
  voice->frequency = desc.format.samplesPerSec;
  {
    std::lock_guard lock(core_->mutex);
    core_->voices.push_back(voice);
  }
  out.core_ = core_;
  out.voice_ = std::move(voice);
  return true;
}

bool SoundDevice::DuplicateBuffer(const PcmBuffer& source, PcmBuffer& out) {
  // Releasing out would otherwise release the source itself.
  if (&source == &out) return false;
  out.Release();
  // Only buffers created on this device's current core are accepted.
  if (!core_ || !source.voice_ || source.core_ != core_) return false;
  auto voice = std::make_shared<detail::SoundVoice>();
  {
    std::lock_guard lock(core_->mutex);
    const detail::SoundVoice& from = *source.voice_;
    // The data is shared, not copied; cursor, playing, looping and lost start at their defaults.
    voice->data = from.data;
    voice->format = from.format;
    voice->flags = from.flags;
    voice->frames = from.frames;
    voice->frequency = from.frequency;
    voice->volume = from.volume;
    voice->pan = from.pan;
    core_->voices.push_back(voice);
  }
  out.core_ = core_;
  out.voice_ = std::move(voice);
  return true;
}

bool SoundDevice::CreateListener(SoundListener& out) {
  if (!core_) return false;
  out = SoundListener{};
  return true;
}

void SoundDevice::SetFocus(bool hasFocus) {
  if (!core_) return;
  std::lock_guard lock(core_->mutex);
  core_->hasFocus = hasFocus;
}

void SoundDevice::LoseAllBuffers() {
  if (!core_) return;
  std::lock_guard lock(core_->mutex);
  for (const auto& voice : core_->voices) {
    voice->playing = false;
    // Duplicates share data, so silencing one voice silences every voice sharing it.
    voice->lost = true;
    std::fill(voice->data->begin(), voice->data->end(), SilenceByte(voice->format));
  }
}

int SoundDevice::LiveBufferCount() const {
  if (!core_) return 0;
  std::lock_guard lock(core_->mutex);
  // Duplicates count as separate buffers.
  return static_cast<int>(core_->voices.size());
}

bool SoundDevice::Mix(std::span<int16_t> out) {
  if (!core_ || backend_ != SoundBackend::kManual) return false;
  std::lock_guard lock(core_->mutex);
  // An odd trailing element of out is not written.
  core_->MixLocked(out.data(), static_cast<uint32_t>(out.size() / 2));
  return true;
}

std::vector<int16_t> SoundDevice::Mix(uint32_t frames) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
  if (!Mix(std::span<int16_t>(out))) return {};
  return out;
}

}  // namespace platform
