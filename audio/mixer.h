#pragma once
// The software synthesiser behind the music: samples held as float, voices
// mixed with 4-point cubic interpolation and 20 ms gain ramps, a shadow voice
// per voice for the fade-out of a replaced sound, and the tracker's clock,
// which calls the tick handler on exact frame positions inside a block.
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

inline constexpr int kMixerMaxVoices = 256;
inline constexpr int kMixerMaxSlots = 4096;
inline constexpr int kMixerEdgeBefore = 1;  // edge frames before frame 0
inline constexpr int kMixerEdgeAfter = 3;   // edge frames after the last frame
inline constexpr float kMixerRampSeconds = 0.02f;
inline constexpr double kMixerMaxFrequency = 1000000.0;

enum MixerFormat : int {
  kMixerInt8 = 1,
  kMixerInt16 = 2,
  kMixerInt32 = 4,
  kMixerFloat = 5,
};

enum MixerLoop : int { kMixerNoLoop = 0, kMixerLoopForward = 1, kMixerLoopPingPong = 2 };

struct MixerSampleDesc {
  int format = kMixerInt16;
  int channels = 1;
  int loopMode = kMixerNoLoop;
  uint32_t loopStart = 0;
  uint32_t length = 0;  // frames; for a looping sample its loop end
  float volume = 1.0f;
  float panA = 0.5f;
  float panB = 0.5f;
  float defaultRate = 8363.0f;
  const void* data = nullptr;  // length x channels values of the format
};

struct MixerSample {
  bool used = false;
  int format = 0;
  int channels = 0;
  int loopMode = 0;
  uint32_t loopStart = 0;
  uint32_t length = 0;
  float volume = 0;
  float panA = 0;
  float panB = 0;
  float defaultRate = 0;
  // channels x (length + 4): one edge frame before frame 0, three after the end.
  std::vector<float> data;
  uint32_t voiceLoopStart = 0;
  uint32_t voiceLoopEnd = 0;
  int voiceLoopMode = 0;
};

struct MixerVoice {
  bool active = false;
  int slot = 0;
  float edgeSave[8] = {};
  float gain[3] = {};  // left, right, mono
  float gainStep[3] = {};
  int32_t rampFrames[3] = {};
  float target[3] = {};
  float volume = 0;
  float pan = 0.5f;
  float frequency = 0;
  double position = 0;
  int direction = 0;  // 0 forward, 1 backward
  uint32_t loopStart = 0;
  uint32_t loopEnd = 0;
  int loopMode = 0;
};

class Mixer {
 public:
  Mixer() = default;
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // Called at each tick boundary inside Render (the tracker player's Tick).
  void SetTickHandler(std::function<void()> handler) { tickHandler_ = std::move(handler); }

  bool SetOutputFormat(int framesPerChunk, int channels, int rate);
  bool Init(int voices, int slots);
  // Drops the tables of the current song: nothing is mixed until the next Init.
  void Clear();
  bool RegisterSample(const MixerSampleDesc& desc, uint16_t& slotEntry, bool fixedSlot);
  bool StartVoice(int voice, int slot, float frequency, float volume, float pan, float third,
                  uint32_t start, int direction);
  bool StopVoice(int voice);
  void StopAllVoices();
  bool IsVoiceActive(int voice) const;
  bool SetVoiceFrequency(int voice, float hz);
  bool SetVoiceVolumePan(int voice, float volume, float pan, float third);
  bool SetMasterParams(float volume, float pan, float third);
  void SetTickLength(double ms);
  void SetPaused(bool paused) { paused_.store(paused, std::memory_order_relaxed); }
  bool IsPaused() const { return paused_.load(std::memory_order_relaxed); }

  // Mixes and converts one block of frames into interleaved signed 16-bit.
  bool Render(std::span<int16_t> destination, int frames);

  bool HasTables() const { return !voices_.empty() && !samples_.empty(); }
  int VoiceCount() const { return voiceCount_; }
  int SlotCount() const { return static_cast<int>(samples_.size()); }
  int ChunkFrames() const { return outputChannels_ ? mixLength_ / outputChannels_ : 0; }
  int OutputRate() const { return static_cast<int>(outputRate_); }
  double TickLength() const { return tickLength_; }
  int32_t FramesUntilTick() const { return framesUntilTick_; }
  float RampStep() const { return rampStep_; }
  // Frames of the current block already mixed; valid inside the tick handler.
  int RenderOffset() const { return renderOffset_; }
  const MixerVoice& Voice(int index) const { return voices_[index]; }
  const MixerSample& Sample(int slot) const { return samples_[slot]; }

 private:
  void MixVoice(int index, float* out, int frames);
  void UpdateTargets(MixerVoice& v, bool shadow);
  int FramesToBoundary(const MixerVoice& v, double step) const;
  void MixRun(MixerVoice& v, const float* data, float* out, int frames, double signedStep);
  void ConvertOut(std::span<int16_t> destination) const;

  std::function<void()> tickHandler_;
  int mixLength_ = 0;
  std::vector<float> mixBuffer_;
  std::vector<MixerSample> samples_;
  std::vector<MixerVoice> voices_;  // voices, then one shadow per voice
  int voiceCount_ = 0;
  std::atomic<bool> paused_{false};
  float volumeA_ = 1.0f;
  float panA_ = 0.5f;
  float masterVolume_ = 1.0f;
  float masterPan_ = 0.5f;
  float masterThird_ = 0.5f;
  float rampStep_ = 0;
  double tickLength_ = -1;
  double carriedFraction_ = 0;
  int32_t framesUntilTick_ = 0;
  int renderOffset_ = 0;
  int outputFormat_ = 0;
  int outputChannels_ = 0;
  float outputRate_ = 0;
};
