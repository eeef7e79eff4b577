#pragma once
// The music stream: a looping 100 ms buffer on the sound device, refilled in
// 25 ms chunks by a music thread of its own that sleeps 5 ms between pumps
// (one sleep, broken only by the stop) and asks the mixer for the next chunk
// (which runs the tracker player's ticks).
#include <atomic>
#include <cstdint>
#include <vector>

#include "core/global.h"
#include "platform/sound_device.h"
#include "platform/thread.h"

class Mixer;

inline constexpr uint32_t kStreamWakeMs = 5;
inline constexpr double kStreamBufferSeconds = 0.1;
inline constexpr int kStreamChunksPerBuffer = 4;

class StreamOutput {
 public:
  StreamOutput() = default;
  ~StreamOutput();
  StreamOutput(const StreamOutput&) = delete;
  StreamOutput& operator=(const StreamOutput&) = delete;

  // Creates the stream buffer and the staging chunk and starts the music
  // thread (tests may ask for no thread and pump by hand).
  bool Open(platform::SoundDevice* device, int channels, int rate, int bits, Mixer* mixer,
            bool startThread = true);
  bool Play();
  void Stop();
  void Shutdown();
  // One refill: writes the chunk rendered before when there is room for it and
  // renders the next. Holds the audio lock throughout.
  void Pump();

  bool IsOpen() const { return device_ != nullptr; }
  bool IsPlaying() const { return playing_.load(); }
  bool ThreadRunning() const { return thread_.Running(); }
  int ChunkFrames() const { return chunkFrames_; }
  uint32_t BufferBytes() const { return bufferBytes_; }
  uint32_t WriteOffset() const { return writeOffset_; }
  platform::PcmBuffer& Buffer() { return buffer_; }
  bool RendersWith(const Mixer* mixer) const { return mixer_ != nullptr && mixer_ == mixer; }
  // The music thread's cost since it started, as of its last pump: how often
  // it woke (the system's count of its switches) and its CPU time.
  uint64_t WakeUps() const { return wakeUps_.load(std::memory_order_relaxed); }
  uint64_t ThreadCpuMicroseconds() const { return cpuMicros_.load(std::memory_order_relaxed); }
  // Pumps since Open that found the play cursor past everything written (a gap heard).
  uint64_t Underruns() const { return underruns_.load(std::memory_order_relaxed); }

 private:
  bool StartThread();
  void StopThread();
  void ThreadMain();

  platform::PcmBuffer buffer_;
  uint32_t writeOffset_ = 0;
  uint32_t bufferBytes_ = 0;
  platform::Thread thread_;
  Mixer* mixer_ = nullptr;
  platform::SoundDevice* device_ = nullptr;
  std::atomic<bool> playing_{false};
  int chunkFrames_ = 0;
  std::vector<int16_t> staging_;
  uint32_t bytesPerFrame_ = 0;
  platform::StopSignal stop_;
  std::atomic<uint64_t> wakeUps_{0};
  std::atomic<uint64_t> cpuMicros_{0};
  std::atomic<uint64_t> underruns_{0};
  // Bytes written into and played from the ring since Play, for the underrun
  // count; only pumps touch them, Play just asks for a fresh count.
  std::atomic<bool> restarted_{false};
  uint64_t writtenTotal_ = 0;
  uint64_t playedTotal_ = 0;
  uint32_t lastPlay_ = 0;
};

inline StreamOutput& GetStreamOutput() { return Global<StreamOutput>(); }
