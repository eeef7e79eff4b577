#pragma once
// The tracker music player: one XM module at a time, played tick by tick in
// the manner of the XM format's tracker on the mixer it owns. Ticks run inside
// Mixer::Render on the music thread; the public operations run on the main
// thread.
#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audio/mixer.h"
#include "audio/xm_module.h"
#include "core/global.h"

namespace platform {
class SoundDevice;
}

inline constexpr uint16_t kXmNoSlot = 65535;
inline constexpr int kXmDefaultRate = 8363;
inline constexpr int kXmFullFadeout = 65536;
inline constexpr int kXmEnvelopeFull = 64;
inline constexpr int kXmEnvelopePanCentre = 32;

// Channel change flags.
inline constexpr uint32_t kXmChangeVolume = 1;
inline constexpr uint32_t kXmChangePeriod = 2;
inline constexpr uint32_t kXmStartNote = 4;
inline constexpr uint32_t kXmStopVoice = 8;

struct XmChannel {
  uint32_t flags = 0;
  int32_t note = kXmNoNote;  // 0..95, 98 none
  int32_t real_note = 0;
  bool key_off = false;
  int32_t instrument_number = 0;  // 1-based as in the cell
  const XmInstrument* instrument = nullptr;
  const XmSample* sample = nullptr;
  int32_t sample_offset = 0;
  int32_t volume = 0;
  int32_t volume_delta = 0;
  int32_t envelope_volume = 0;
  int32_t volume_envelope_pos = 0;
  int32_t fadeout_volume = 0;
  int32_t pan = 128;
  int32_t envelope_pan = 0;
  int32_t pan_envelope_pos = 0;
  int32_t period = 0;
  int32_t period_delta = 0;
  int32_t note_period = 0;
  int32_t porta_destination = 0;
  int32_t porta_speed = 0;
  int32_t vibrato_speed = 0;
  int32_t vibrato_depth = 0;
  int32_t vibrato_pos = 0;  // -32..31
  int32_t autovib_sweep = 0;
  int32_t autovib_pos = 0;  // 0..255
  int32_t tremolo_speed = 0;
  int32_t tremolo_depth = 0;
  int32_t tremolo_pos = 0;  // 0..63
  int32_t mem_volume_slide = 0;
  int32_t mem_fine_volume_up = 0;
  int32_t mem_fine_volume_down = 0;
  int32_t mem_vibrato_slide = 0;
  int32_t mem_porta_slide = 0;
  int32_t mem_retrigger = 0;
  int32_t mem_pan_slide = 0;
  int32_t loop_row = 0;
  int32_t loop_count = 0;
  int32_t mem_porta_up = 0;
  int32_t mem_porta_down = 0;
  int32_t mem_fine_porta_up = 0;
  int32_t mem_fine_porta_down = 0;
  int32_t mem_extra_fine_up = 0;
  int32_t mem_extra_fine_down = 0;
  int32_t tremor_counter = 0;
  int32_t tremor_param = 0;
  int32_t waveform = 0;
};

class XmPlayer {
 public:
  enum State : int { kPlaying = 0, kStopped = 1, kFinished = 2 };

  XmPlayer();
  ~XmPlayer();
  XmPlayer(const XmPlayer&) = delete;
  XmPlayer& operator=(const XmPlayer&) = delete;

  // Opens the music stream on the sound device and sizes the mixer's blocks.
  bool InitOutput(platform::SoundDevice* device);

  // The game's way to start music: false when no music output was opened.
  bool PlayFile(std::string_view path);
  bool LoadAndStart(std::string_view path);
  // The same from a file image already in memory (tools and tests).
  bool LoadAndStartData(std::string_view name, std::span<const uint8_t> file);

  void Stop(bool hard);
  // Takes the audio lock, so it never lands inside the song's end on the
  // music thread (which pauses and stops the stream from inside a pump).
  void Resume();
  bool SetLoopCount(int n);
  bool Restart();
  bool IsPlaying() const { return state_.load() == kPlaying; }
  void SetMasterVolume(float volume);
  void Tick();
  void StartPlayback();
  void ClearInstruments();
  bool RegisterSample(const XmSample& sample);

  // Read-outs for the front end, tools and tests.
  const XmModule& Module() const { return module_; }
  const std::string& FileName() const { return module_.file_name; }
  const std::string& LastError() const { return last_error_; }
  int State() const { return state_.load(); }
  int Order() const { return order_; }
  int Row() const { return row_; }
  int NextOrder() const { return next_order_; }
  int NextRow() const { return next_row_; }
  int Speed() const { return speed_; }
  int Bpm() const { return bpm_; }
  int TickCounter() const { return tick_; }
  int PatternDelay() const { return pattern_delay_; }
  int GlobalVolume() const { return global_volume_; }
  int LoopCount() const { return loop_count_.load(); }
  const XmChannel& Channel(int c) const { return channels_[c]; }
  uint16_t SlotOf(uint32_t sample_number) const;
  int16_t FinetuneOf(uint32_t sample_number) const;
  Mixer& GetMixer() { return mixer_; }

  // Periods and frequencies of the two tables.
  static int32_t AmigaPeriod(int real_note, int finetune);
  static double LinearFrequency(int period);
  static double AmigaFrequency(int period);

 private:
  static constexpr uint32_t kBpmChanged = 1;
  static constexpr uint32_t kGlobalVolumeChanged = 2;

  // Replace the module; only LoadAndStart calls them, with the stream stopped,
  // since the song position and the mixer's tables belong to the old module.
  bool LoadXm(std::string_view path);
  bool LoadXmData(std::string_view name, std::span<const uint8_t> file);
  bool StartLoaded();
  void FinishSong();
  void PlayRow();
  void ProcessCell(const XmCell& cell, XmChannel& ch);
  void TickEffects();
  void UpdateVoices();
  void EnvelopesAndFadeout(XmChannel& ch, bool fade_first);
  int32_t NotePeriod(int real_note, int finetune) const;
  int16_t ChannelFinetune(const XmChannel& ch) const;

  // Effects, volume column, envelopes and auto-vibrato (xm_effects.cpp).
  void RowEffect(XmChannel& ch, const XmCell& cell);
  void TickEffect(XmChannel& ch, const XmCell& cell);
  void ExtendedRow(XmChannel& ch, int x, int y);
  void ExtendedTick(XmChannel& ch, int x, int y);
  void VolumeColumn(XmChannel& ch, uint8_t v, int tick);
  void VolumeSlide(XmChannel& ch, int memory);
  void ToneSlide(XmChannel& ch);
  void VibratoStep(XmChannel& ch, bool advance);
  void TremoloStep(XmChannel& ch);
  void TremorStep(XmChannel& ch);
  void VolumeEnvelopeStep(XmChannel& ch);
  void PanEnvelopeStep(XmChannel& ch);
  void AutoVibratoStep(XmChannel& ch);
  void InstrumentReset(XmChannel& ch);
  void Retrigger(XmChannel& ch);
  int32_t NextRandom();

  XmModule module_;
  std::string last_error_;
  int order_ = 0, next_order_ = 0, row_ = 0, next_row_ = 0;
  int bpm_ = 125, speed_ = 6;
  int tick_ = 0, pattern_delay_ = 0;
  uint32_t change_flags_ = 0;
  bool position_jump_ = false, pattern_break_ = false;
  std::vector<uint16_t> slot_map_;
  std::vector<int16_t> finetunes_;
  float master_volume_ = 1.0f;
  int global_volume_ = 64;
  int global_slide_memory_ = 0;
  std::atomic<int> loop_count_{0};
  std::atomic<int> state_{kStopped};
  std::array<XmChannel, kXmMaxChannels> channels_{};
  int32_t random_state_ = 37842;
  Mixer mixer_;
};

inline XmPlayer& GetXmPlayer() { return Global<XmPlayer>(); }
