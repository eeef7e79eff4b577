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
#include "core/load_error.h"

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
  int32_t realNote = 0;
  bool keyOff = false;
  int32_t instrumentNumber = 0;  // 1-based as in the cell
  const XmInstrument* instrument = nullptr;
  const XmSample* sample = nullptr;
  int32_t sampleOffset = 0;
  int32_t volume = 0;
  int32_t volumeDelta = 0;
  int32_t envelopeVolume = 0;
  int32_t volumeEnvelopePos = 0;
  int32_t fadeoutVolume = 0;
  int32_t pan = 128;
  int32_t envelopePan = 0;
  int32_t panEnvelopePos = 0;
  int32_t period = 0;
  int32_t periodDelta = 0;
  int32_t notePeriod = 0;
  int32_t portaDestination = 0;
  int32_t portaSpeed = 0;
  int32_t vibratoSpeed = 0;
  int32_t vibratoDepth = 0;
  int32_t vibratoPos = 0;  // -32..31
  int32_t autovibSweep = 0;
  int32_t autovibPos = 0;  // 0..255
  int32_t tremoloSpeed = 0;
  int32_t tremoloDepth = 0;
  int32_t tremoloPos = 0;  // 0..63
  int32_t memVolumeSlide = 0;
  int32_t memFineVolumeUp = 0;
  int32_t memFineVolumeDown = 0;
  int32_t memVibratoSlide = 0;
  int32_t memPortaSlide = 0;
  int32_t memRetrigger = 0;
  int32_t memPanSlide = 0;
  int32_t loopRow = 0;
  int32_t loopCount = 0;
  int32_t memPortaUp = 0;
  int32_t memPortaDown = 0;
  int32_t memFinePortaUp = 0;
  int32_t memFinePortaDown = 0;
  int32_t memExtraFineUp = 0;
  int32_t memExtraFineDown = 0;
  int32_t tremorCounter = 0;
  int32_t tremorParam = 0;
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
  const std::string& FileName() const { return module_.fileName; }
  const std::string& LastError() const { return error_.Text(); }  // why the last load failed
  int State() const { return state_.load(); }
  int Order() const { return order_; }
  int Row() const { return row_; }
  int NextOrder() const { return nextOrder_; }
  int NextRow() const { return nextRow_; }
  int Speed() const { return speed_; }
  int Bpm() const { return bpm_; }
  int TickCounter() const { return tick_; }
  int PatternDelay() const { return patternDelay_; }
  int GlobalVolume() const { return globalVolume_; }
  int LoopCount() const { return loopCount_.load(); }
  const XmChannel& Channel(int c) const { return channels_[c]; }
  uint16_t SlotOf(uint32_t sampleNumber) const;
  int16_t FinetuneOf(uint32_t sampleNumber) const;
  Mixer& GetMixer() { return mixer_; }

  // Periods and frequencies of the two tables.
  static int32_t AmigaPeriod(int realNote, int finetune);
  static double LinearFrequency(int period);
  static double AmigaFrequency(int period);

 private:
  static constexpr uint32_t kBpmChanged = 1;
  static constexpr uint32_t kGlobalVolumeChanged = 2;

  // Replace the module; only LoadAndStart calls them, with the stream stopped,
  // since the song position and the mixer's tables belong to the old module.
  bool LoadXm(std::string_view path);
  // Parses into the module; its callers have reset the old one first.
  bool LoadXmData(std::string_view name, std::span<const uint8_t> file);
  void ResetModule();
  // Stops the stream for a song change; true when it was playing.
  bool StopStreamForLoad();
  bool StartAfterLoad(bool streamWasPlaying);
  bool StartLoaded();
  void FinishSong();
  void PlayRow();
  void ProcessCell(const XmCell& cell, XmChannel& ch);
  void TickEffects();
  void UpdateVoices();
  void EnvelopesAndFadeout(XmChannel& ch, bool fadeFirst);
  int32_t NotePeriod(int realNote, int finetune) const;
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
  LoadError error_;
  int order_ = 0, nextOrder_ = 0, row_ = 0, nextRow_ = 0;
  int bpm_ = 125, speed_ = 6;
  int tick_ = 0, patternDelay_ = 0;
  uint32_t changeFlags_ = 0;
  bool positionJump_ = false, patternBreak_ = false;
  std::vector<uint16_t> slotMap_;
  std::vector<int16_t> finetunes_;
  float masterVolume_ = 1.0f;
  int globalVolume_ = 64;
  int globalSlideMemory_ = 0;
  std::atomic<int> loopCount_{0};
  std::atomic<int> state_{kStopped};
  std::array<XmChannel, kXmMaxChannels> channels_{};
  int32_t randomState_ = 37842;
  Mixer mixer_;
};

inline XmPlayer& GetXmPlayer() { return Global<XmPlayer>(); }
