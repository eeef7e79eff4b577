#pragma once
// The game's sound device: a software mixer standing in for the old sound
// interface. PCM buffers (8/16-bit, mono/stereo, any rate) and the looping
// music stream are resampled, attenuated, panned and mixed to 44100 Hz 16-bit
// stereo, either in the SDL audio callback or, for tests, on demand (Mix).
//
// Threading: all PcmBuffer and SoundDevice calls are made from the main or the
// music thread; the mixer runs on SDL's audio thread. Every call takes the
// device's internal lock for a short time only (no lock is ever held across
// calls, Lock/Unlock included).
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace platform {

namespace detail {
struct SoundCore;
struct SoundVoice;
}  // namespace detail

// The format of a buffer's data, field for field the classic WAVEFORMATEX
// (18 bytes in a file: tag, channels, rate, bytes per second, block align,
// bits, extra size).
struct PcmFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  uint16_t extraSize = 0;

  // Plain PCM of the given shape with block align and bytes per second filled in.
  static PcmFormat Pcm(uint16_t channels, uint32_t rate, uint16_t bits);
};

inline constexpr uint16_t kFormatPcm = 1;

// The device's own output.
inline constexpr uint32_t kOutputRate = 44100;
inline constexpr int kOutputChannels = 2;
inline constexpr int kCallbackFrames = 512;  // 11.6 ms: well inside a 100 ms stream ring

// Limits of the old interface.
inline constexpr uint32_t kMinFrequency = 100;
inline constexpr uint32_t kMaxFrequency = 200000;
inline constexpr uint32_t kOriginalFrequency = 0;  // SetFrequency(0): back to the format's rate
inline constexpr int32_t kVolumeMin = -10000;      // hundredths of a dB; this is silence
inline constexpr int32_t kVolumeMax = 0;
inline constexpr int32_t kPanLeft = -10000;
inline constexpr int32_t kPanCenter = 0;
inline constexpr int32_t kPanRight = 10000;
inline constexpr uint32_t kMinBufferBytes = 4;
inline constexpr uint32_t kMaxBufferBytes = 0x0FFFFFFF;

// Creation flags, with the old interface's values.
enum BufferFlag : uint32_t {
  kBufferCtrl3D = 0x00000010,             // accepted; buffers are never positioned in 3D
  kBufferCtrlFrequency = 0x00000020,      // SetFrequency allowed
  kBufferCtrlPan = 0x00000040,            // SetPan allowed
  kBufferCtrlVolume = 0x00000080,         // SetVolume allowed
  kBufferGlobalFocus = 0x00008000,        // keeps sounding while the program lacks focus
  kBufferGetCurrentPosition2 = 0x00010000,  // accepted (cursors are always exact here)
  kBufferLocDefer = 0x00040000,           // accepted
};

// Status bits (GetStatus).
enum BufferStatus : uint32_t {
  kStatusPlaying = 0x1,
  kStatusLost = 0x2,
  kStatusLooping = 0x4,
};

struct BufferDesc {
  uint32_t flags = 0;
  uint32_t bytes = 0;  // kMinBufferBytes..kMaxBufferBytes, whole frames
  PcmFormat format;    // PCM, 1 or 2 channels, 8 or 16 bits, kMinFrequency..kMaxFrequency
};

// The one or two pieces of a locked range (the second when it wraps past the end).
struct LockedRegions {
  std::span<uint8_t> first;
  std::span<uint8_t> second;
};

enum class SoundBackend {
  kSdl,     // mixed in the SDL audio callback (works under SDL_AUDIODRIVER=dummy)
  kManual,  // mixed only when SoundDevice::Mix is called (tests, offline rendering)
};

// One PCM buffer on a SoundDevice: an effect, a duplicate of one, or the music
// stream. A default-constructed PcmBuffer holds nothing and every call on it
// fails. Buffers may outlive their device; they then stay silent.
class PcmBuffer {
 public:
  PcmBuffer();
  ~PcmBuffer();
  PcmBuffer(PcmBuffer&& other) noexcept;
  PcmBuffer& operator=(PcmBuffer&& other) noexcept;
  PcmBuffer(const PcmBuffer&) = delete;
  PcmBuffer& operator=(const PcmBuffer&) = delete;

  explicit operator bool() const { return voice_ != nullptr; }
  void Release();  // stops it and gives up the buffer (shared data lives on in duplicates)

  uint32_t Size() const;  // bytes
  const PcmFormat& Format() const;
  uint32_t Flags() const;

  // Starts from the current cursor; on a playing buffer only the loop flag
  // changes. Fails on a lost buffer and once the device has closed. A
  // one-shot that reaches its end stops with its cursor back at 0; a looping
  // one wraps.
  bool Play(bool loop);
  bool Stop();  // keeps the cursor
  bool GetStatus(uint32_t& status) const;
  bool IsPlaying() const;
  bool IsLost() const;

  // Cursors in bytes. The play cursor is the next byte the mixer reads; the
  // write cursor equals it, since everything not yet mixed may be rewritten.
  bool GetCurrentPosition(uint32_t* play, uint32_t* write) const;
  bool SetCurrentPosition(uint32_t bytes);  // below Size(); rounded down to a frame

  // Hz, limited to kMinFrequency..kMaxFrequency; kOriginalFrequency restores
  // the format's rate. Needs kBufferCtrlFrequency.
  bool SetFrequency(uint32_t hz);
  bool GetFrequency(uint32_t& hz) const;
  bool SetVolume(int32_t hundredthsDb);  // kVolumeMin..kVolumeMax; needs kBufferCtrlVolume
  bool GetVolume(int32_t& hundredthsDb) const;
  bool SetPan(int32_t pan);              // kPanLeft..kPanRight; needs kBufferCtrlPan
  bool GetPan(int32_t& pan) const;

  // Lock-style access: Lock hands out a copy of bytes starting at offset
  // (wrapping past the end into the second region); Unlock stores what was
  // written there. One lock at a time; fails on a lost buffer, bytes 0 or
  // above Size(), or offset at or past Size().
  bool Lock(uint32_t offset, uint32_t bytes, LockedRegions& regions);
  bool Unlock();
  // Lock, copy and Unlock in one call (the range wraps past the end).
  bool Write(uint32_t offset, std::span<const uint8_t> bytes);
  // A copy of the whole data (tests and tools).
  std::vector<uint8_t> ReadAll() const;

  // Gives a lost buffer its memory back (its contents stay silent until written).
  bool Restore();

 private:
  friend class SoundDevice;
  std::shared_ptr<detail::SoundCore> core_;
  std::shared_ptr<detail::SoundVoice> voice_;
  std::vector<uint8_t> staging_;  // the locked copy
  uint32_t lockOffset_ = 0;
  bool locked_ = false;
};

// The 3D listener: its values are kept, nothing is positioned in 3D.
struct ListenerVector {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

class SoundListener {
 public:
  enum Apply : uint32_t { kImmediate = 0, kDeferred = 1 };

  bool SetPosition(float x, float y, float z, uint32_t apply);
  bool SetVelocity(float x, float y, float z, uint32_t apply);
  bool SetOrientation(const ListenerVector& front, const ListenerVector& top, uint32_t apply);
  bool CommitDeferredSettings();

  ListenerVector Position() const { return position_; }
  ListenerVector Velocity() const { return velocity_; }
  ListenerVector Front() const { return front_; }
  ListenerVector Top() const { return top_; }

 private:
  ListenerVector position_, velocity_;
  ListenerVector front_{0.0f, 0.0f, 1.0f}, top_{0.0f, 1.0f, 0.0f};
  ListenerVector pendingPosition_, pendingVelocity_;
  ListenerVector pendingFront_{0.0f, 0.0f, 1.0f}, pendingTop_{0.0f, 1.0f, 0.0f};
  bool pendingPositionSet_ = false, pendingVelocitySet_ = false, pendingOrientationSet_ = false;
};

class SoundDevice {
 public:
  SoundDevice();
  ~SoundDevice();  // Close()
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;

  // The SDL back-end opens the default output at 44100 Hz, 16-bit stereo and
  // starts the callback; the manual back-end only mixes when asked.
  bool Open(SoundBackend backend = SoundBackend::kSdl);
  void Close();  // buffers keep their data but are no longer heard
  bool IsOpen() const;
  SoundBackend Backend() const { return backend_; }

  // out is released first; on failure it stays empty.
  bool CreateBuffer(const BufferDesc& desc, PcmBuffer& out);
  // A new buffer sharing source's data, with its own cursor, state, frequency,
  // volume and pan (copied from source; stopped, cursor 0).
  bool DuplicateBuffer(const PcmBuffer& source, PcmBuffer& out);
  bool CreateListener(SoundListener& out);

  // While the program lacks focus, buffers without kBufferGlobalFocus are
  // silent; their cursors run on.
  void SetFocus(bool hasFocus);
  // What the device does when its output is taken away: every buffer stops,
  // loses its contents and reports lost until restored. Tests use it too.
  void LoseAllBuffers();
  int LiveBufferCount() const;

  // Manual back-end: mixes out.size() / 2 frames of interleaved stereo and
  // advances every playing buffer. False on the SDL back-end or when closed.
  bool Mix(std::span<int16_t> out);
  std::vector<int16_t> Mix(uint32_t frames);  // empty on failure

 private:
  std::shared_ptr<detail::SoundCore> core_;
  SoundBackend backend_ = SoundBackend::kSdl;
  uint32_t sdlDevice_ = 0;  // SDL_AudioDeviceID
  bool sdlSubsystem_ = false;
};

}  // namespace platform
