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
  int loop_mode = kMixerNoLoop;
  uint32_t loop_start = 0;
  uint32_t length = 0;  // frames; for a looping sample its loop end
  float volume = 1.0f;
  float pan_a = 0.5f;
  float pan_b = 0.5f;
  float default_rate = 8363.0f;
  const void* data = nullptr;  // length x channels values of the format
};

struct MixerSample {
  bool used = false;
  int format = 0;
  int channels = 0;
  int loop_mode = 0;
  uint32_t loop_start = 0;
  uint32_t length = 0;
  float volume = 0;
  float pan_a = 0;
  float pan_b = 0;
  float default_rate = 0;
  // channels x (length + 4): one edge frame before frame 0, three after the end.
  std::vector<float> data;
  uint32_t voice_loop_start = 0;
  uint32_t voice_loop_end = 0;
  int voice_loop_mode = 0;
};

struct MixerVoice {
  bool active = false;
  int slot = 0;
  float edge_save[8] = {};
  float gain[3] = {};  // left, right, mono
  float gain_step[3] = {};
  int32_t ramp_frames[3] = {};
  float target[3] = {};
  float volume = 0;
  float pan = 0.5f;
  float frequency = 0;
  double position = 0;
  int direction = 0;  // 0 forward, 1 backward
  uint32_t loop_start = 0;
  uint32_t loop_end = 0;
  int loop_mode = 0;
};

class Mixer {
 public:
  Mixer() = default;
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // Called at each tick boundary inside Render (the tracker player's Tick).
  void SetTickHandler(std::function<void()> handler) { tick_handler_ = std::move(handler); }

  bool SetOutputFormat(int frames_per_chunk, int channels, int rate);
  bool Init(int voices, int slots);
  // Drops the tables of the current song: nothing is mixed until the next Init.
  void Clear();
  bool RegisterSample(const MixerSampleDesc& desc, uint16_t& slot_entry, bool fixed_slot);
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
  int VoiceCount() const { return voice_count_; }
  int SlotCount() const { return static_cast<int>(samples_.size()); }
  int ChunkFrames() const { return output_channels_ ? mix_length_ / output_channels_ : 0; }
  int OutputRate() const { return static_cast<int>(output_rate_); }
  double TickLength() const { return tick_length_; }
  int32_t FramesUntilTick() const { return frames_until_tick_; }
  float RampStep() const { return ramp_step_; }
  // Frames of the current block already mixed; valid inside the tick handler.
  int RenderOffset() const { return render_offset_; }
  const MixerVoice& Voice(int index) const { return voices_[index]; }
  const MixerSample& Sample(int slot) const { return samples_[slot]; }

 private:
  void MixVoice(int index, float* out, int frames);
  void UpdateTargets(MixerVoice& v, bool shadow);
  int FramesToBoundary(const MixerVoice& v, double step) const;
  void MixRun(MixerVoice& v, const float* data, float* out, int frames, double signed_step);
  void ConvertOut(std::span<int16_t> destination) const;

  std::function<void()> tick_handler_;
  int mix_length_ = 0;
  std::vector<float> mix_buffer_;
  std::vector<MixerSample> samples_;
  std::vector<MixerVoice> voices_;  // voices, then one shadow per voice
  int voice_count_ = 0;
  std::atomic<bool> paused_{false};
  float volume_a_ = 1.0f;
  float pan_a_ = 0.5f;
  float master_volume_ = 1.0f;
  float master_pan_ = 0.5f;
  float master_third_ = 0.5f;
  float ramp_step_ = 0;
  double tick_length_ = -1;
  double carried_fraction_ = 0;
  int32_t frames_until_tick_ = 0;
  int render_offset_ = 0;
  int output_format_ = 0;
  int output_channels_ = 0;
  float output_rate_ = 0;
};
