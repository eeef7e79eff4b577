/*
 * Plays a parsed module through the mixer. A load stops the stream, empties the player, parses the
 * file and then StartLoaded sizes the per-sample tables, registers the samples with the mixer and
 * runs a first tick. The mixer then calls Tick: on each row tick PlayRow reads every channel's
 * cell, on other ticks TickEffects reruns the row's effects, and UpdateVoices turns each channel's
 * change flags into mixer calls. Calls from outside the music thread take AudioLock before
 * touching module_, channels_ or the mixer.
 */
#include "audio/xm_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "audio/audio_lock.h"
#include "audio/stream_output.h"
#include "core/variant.h"
#include "platform/debug_output.h"

namespace {

constexpr int kEffectPorta = 3;
constexpr int kEffectPortaSlide = 5;
constexpr int kEffectKeyOff = 20;  // K
constexpr float kGainScale = 1.0f / 268435456.0f;  // 2^-28: 64 x 64 x 65536 gives 1.0
// Every period handed to the mixer is clamped to this range, and every frequency is raised to
// kMinFrequency.
constexpr int kMinPeriod = 56;
constexpr int kMaxPeriod = 100000;
constexpr double kMinFrequency = 50.0;
// The Amiga clock used here is 14317056, not 8363 x 1712.
constexpr double kAmigaClock = 14317056.0;

// This may be null; every caller checks before using the stream.
StreamOutput* Stream() { return GlobalOrNull<StreamOutput>(); }

}  // namespace

XmPlayer::XmPlayer() {
  // The mixer, not a timer here, drives the song by calling Tick at each tick length.
  mixer_.SetTickHandler([this] { Tick(); });
  for (XmChannel& ch : channels_) ch = XmChannel{};
}

XmPlayer::~XmPlayer() {
  // Shut-down ends the music thread first; should it not have, end it here
  // rather than leave it rendering into this player's mixer.
  StreamOutput* stream = Stream();
  if (stream && stream->RendersWith(&mixer_)) stream->Shutdown();
}

// Out-of-range sample numbers give "no slot" or finetune 0 rather than reading past the tables.
uint16_t XmPlayer::SlotOf(uint32_t n) const { return n < slotMap_.size() ? slotMap_[n] : kXmNoSlot; }
int16_t XmPlayer::FinetuneOf(uint32_t n) const { return n < finetunes_.size() ? finetunes_[n] : 0; }

void XmPlayer::ClearInstruments() {
  if (!module_.instruments.empty()) platform::DebugOutput("clearing instruments\n");
  module_.instruments.clear();
}

void XmPlayer::ResetModule() {
  std::lock_guard lock(AudioLock());
  ClearInstruments();
  // The song goes; the name of the last file read stays.
  std::string fileName = std::move(module_.fileName);
  module_ = XmModule{};
  module_.fileName = std::move(fileName);
  // The old song's samples go with it, so a resumed empty module is silent.
  mixer_.Clear();
  // The channels pointed into the old instruments.
  for (XmChannel& ch : channels_) ch = XmChannel{};
}

// Parsing happens outside the lock into a local module, so the music thread keeps ticking the
// empty module meanwhile; only the final move is locked. On failure error_ takes the loader's text
// and module_ keeps only its new file name.
bool XmPlayer::LoadXmData(std::string_view name, std::span<const uint8_t> file) {
  {
    // The file was read: its name is kept, whether or not it parses.
    std::lock_guard lock(AudioLock());
    module_.fileName = std::string(name);
  }
  XmModule loaded;
  XmModuleLoader loader;
  if (!loader.Parse(file, loaded)) return error_.Fail(loader.LastError());
  error_.Clear();
  loaded.fileName = std::string(name);
  std::lock_guard lock(AudioLock());
  module_ = std::move(loaded);
  return true;
}

// Reports whether the stream was playing, so StartAfterLoad can play it again afterwards.
bool XmPlayer::StopStreamForLoad() {
  StreamOutput* stream = Stream();
  const bool wasPlaying = stream && stream->IsPlaying();
  if (stream) stream->Stop();
  return wasPlaying;
}

bool XmPlayer::StartAfterLoad(bool streamWasPlaying) {
  // The lock waits for a pump already under way; the stream is stopped, so no
  // new one renders until the new song is set up.
  {
    std::lock_guard lock(AudioLock());
    if (!StartLoaded()) return false;
  }
  StreamOutput* stream = Stream();
  if (streamWasPlaying && stream) stream->Play();
  return true;
}

bool XmPlayer::LoadAndStartData(std::string_view name, std::span<const uint8_t> file) {
  const bool wasPlaying = StopStreamForLoad();
  // A failed load leaves the empty module, whose ticks do nothing.
  ResetModule();
  // A failed load short-circuits StartAfterLoad, so the stream stays stopped.
  return LoadXmData(name, file) && StartAfterLoad(wasPlaying);
}

bool XmPlayer::StartLoaded() {
  // Both tables are indexed by a sample's module-wide number and must be sized before
  // StartPlayback fills finetunes_ and RegisterSample fills slotMap_.
  slotMap_.assign(module_.sampleCount, kXmNoSlot);
  finetunes_.assign(module_.sampleCount, 0);
  if (!mixer_.Init(module_.header.channels, static_cast<int>(module_.sampleCount))) {
    return error_.Fail("the mixer cannot take the song's channels and samples");
  }
  StartPlayback();
  for (XmInstrument& ins : module_.instruments) {
    for (XmSample& s : ins.samples) {
      // Samples under 4 frames are never registered; their slot stays kXmNoSlot, so notes on them
      // never start.
      if (s.length >= 4 && !RegisterSample(s)) return error_.Fail("the mixer cannot take sample " + s.name);
    }
  }
  // The mixer keeps its own float copies; the second program keeps the
  // module's sample data as well.
  if (!kKeepsXmSampleData) {
    for (XmInstrument& ins : module_.instruments)
      for (XmSample& s : ins.samples) std::vector<uint8_t>().swap(s.data);
  }
  if (kPrintsXmOrders) std::printf("cur %d len %d\n", order_, module_.header.songLength);
  // The first Tick's UpdateVoices then sets the mixer's tick length from the header BPM.
  changeFlags_ |= kBpmChanged;
  if (State() != kPlaying) mixer_.SetPaused(true);
  // StartPlayback left tick_ equal to speed_, so if the player is playing this Tick plays row 0 at
  // once.
  Tick();
  return true;
}

// Fails for a number beyond slotMap_ or for empty data, which includes data already released after
// an earlier registration.
bool XmPlayer::RegisterSample(const XmSample& s) {
  if (s.number >= slotMap_.size() || s.data.empty()) return false;
  MixerSampleDesc d;
  d.format = s.Is16Bit() ? kMixerInt16 : kMixerInt8;
  d.channels = 1;
  const uint8_t loop = s.LoopMode();
  d.loopMode = loop == kXmLoopForward ? kMixerLoopForward : loop == kXmLoopPingPong ? kMixerLoopPingPong : kMixerNoLoop;
  d.loopStart = s.loopStart;
  // A looping sample is cut at its loop end: length 1000 with a forward loop 200..600 registers
  // 600 frames.
  d.length = d.loopMode != kMixerNoLoop ? s.loopEnd : s.length;
  d.volume = 1.0f;
  d.panA = d.panB = 0.5f;
  d.defaultRate = static_cast<float>(kXmDefaultRate);
  d.data = s.data.data();
  return mixer_.RegisterSample(d, slotMap_[s.number], false);
}

void XmPlayer::Stop(bool /*hard*/) {
  int expected = kPlaying;
  // Only a playing song becomes stopped, so a finished song stays finished; the stream is stopped
  // either way.
  if (state_.compare_exchange_strong(expected, kStopped)) mixer_.SetPaused(true);
  if (StreamOutput* stream = Stream()) stream->Stop();
}

void XmPlayer::Resume() {
  std::lock_guard lock(AudioLock());
  // The mixer is unpaused only on a real change of state.
  if (state_.exchange(kPlaying) != kPlaying) mixer_.SetPaused(false);
  if (StreamOutput* stream = Stream()) stream->Play();
}

// The song's end, on the music thread inside a pump (or in a tool's render):
// one store makes the player finished, then the mixer and the stream stop.
// Resume waits for the pump, so it comes either before all of this (and is
// undone, as the song has ended) or after it (and starts the song again).
void XmPlayer::FinishSong() {
  // Rewinding first means a later Resume starts the song from its beginning.
  StartPlayback();
  state_.store(kFinished);
  mixer_.SetPaused(true);
  if (StreamOutput* stream = Stream()) stream->Stop();
  mixer_.StopAllVoices();
  // With the state not playing, this Tick advances nothing; its UpdateVoices applies the BPM reset
  // flagged by StartPlayback.
  Tick();
}

// -1 loops forever, 0 ends the song at its end, and n above 0 allows n more passes, as PlayRow
// counts them down.
bool XmPlayer::SetLoopCount(int n) {
  if (n < -1) return false;
  loopCount_.store(n);
  return true;
}

// Takes effect at the next row, since PlayRow reads nextOrder_ and nextRow_ only then.
bool XmPlayer::Restart() {
  std::lock_guard lock(AudioLock());
  if (module_.header.songLength == 0) return false;
  nextOrder_ = 0;
  nextRow_ = 0;
  for (XmChannel& ch : channels_) ch.loopCount = 0;
  return true;
}

void XmPlayer::SetMasterVolume(float volume) {
  std::lock_guard lock(AudioLock());
  masterVolume_ = volume;
  globalVolume_ = std::clamp(globalVolume_, 0, 64);
  // The master gain is master volume scaled by global volume: 0.8 with global 32 gives 0.4.
  mixer_.SetMasterParams(masterVolume_ * globalVolume_ / 64.0f, 0.5f, 0.5f);
}

void XmPlayer::StartPlayback() {
  bpm_ = module_.header.bpm;
  changeFlags_ |= kBpmChanged;
  order_ = nextOrder_ = row_ = nextRow_ = 0;
  // Setting tick_ to speed_ makes the next playing Tick start a row.
  speed_ = tick_ = module_.header.tempo;
  patternDelay_ = 0;
  globalVolume_ = 64;
  globalSlideMemory_ = 0;
  loopCount_.store(0);
  for (const XmInstrument& ins : module_.instruments)
    for (const XmSample& s : ins.samples)
      if (s.number < finetunes_.size()) finetunes_[s.number] = s.finetune;
  for (XmChannel& ch : channels_) ch = XmChannel{};
}

void XmPlayer::Tick() {
  if (!mixer_.HasTables() || module_.header.songLength == 0) return;
  // A pattern delay skips the row fetch while TickEffects still runs between, so a row lasts (1 +
  // delay) x speed ticks: speed 6 with delay 2 gives 18.
  if (tick_ >= speed_ && State() == kPlaying) {
    tick_ = 0;
    if (patternDelay_ > 0) {
      --patternDelay_;
    } else {
      order_ = nextOrder_;
      row_ = nextRow_;
      PlayRow();
    }
  } else {
    TickEffects();
  }
  UpdateVoices();
  // While not playing, tick_ stays put, so the song holds its place.
  if (State() == kPlaying) ++tick_;
}

void XmPlayer::PlayRow() {
  const XmHeader& h = module_.header;
  // Leaving the song either finishes it when no loops are left or returns to the restart order
  // with the header's BPM and tempo.
  if (order_ >= h.songLength) {
    if (loopCount_.load() == 0) {
      FinishSong();
      return;
    }
    if (loopCount_.load() != -1) loopCount_.fetch_sub(1);
    order_ = h.restart;
    // The song goes on through the restart order's pattern; the next order
    // follows at its end like any other.
    nextOrder_ = h.restart;
    row_ = 0;
    bpm_ = h.bpm;
    speed_ = h.tempo;
    changeFlags_ |= kBpmChanged;
    patternDelay_ = 0;
  }
  // The loader refused any order naming a missing pattern, so this index is in range.
  const int pattern = h.orders[order_];
  const int rows = module_.patternRows[pattern];
  // A break or jump into a shorter pattern starts at its first row.
  if (row_ >= rows) row_ = 0;
  nextRow_ = row_ + 1;
  positionJump_ = patternBreak_ = false;
  for (int c = 0; c < h.channels; ++c) ProcessCell(module_.Cell(pattern, row_, c), channels_[c]);
  // A break alone moves to the next order; a jump alone starts its order at row 0.
  if (patternBreak_ && !positionJump_) nextOrder_ = order_ + 1;
  if (positionJump_ && !patternBreak_) nextRow_ = 0;
  // Past the pattern's last row the next order follows; an order beyond the song is caught at the
  // top of the next PlayRow.
  if (nextRow_ >= rows && !positionJump_) {
    nextRow_ = 0;
    nextOrder_ = order_ + 1;
    if (nextOrder_ > kXmMaxOrders) nextOrder_ = 0;
    if (kPrintsXmOrders) std::printf("cur %d len %d\n", nextOrder_, h.songLength);
  }
}

int16_t XmPlayer::ChannelFinetune(const XmChannel& ch) const {
  return ch.sample ? FinetuneOf(ch.sample->number) : 0;
}

// The finetune moves the period toward a neighbouring note's by f/128 of the gap: f 64 lands
// halfway between note n and note n+1.
int32_t XmPlayer::AmigaPeriod(int n, int f) {
  auto raw = [](int note) { return 13.375f * std::pow(2.0f, (132 - note) * 0.0833333358f); };
  const float p = raw(n);
  float r;
  if (f < 0 && n != 0) {
    r = p + (raw(n - 1) - p) * static_cast<float>(-f) / 128.0f;
  } else {
    r = p + (raw(n + 1) - p) * static_cast<float>(f) / 128.0f;
  }
  return static_cast<int32_t>(r);
}

// Period 4608 gives 8363 Hz and each 768 less doubles it; NotePeriod gives 4608 for real note 48
// with finetune 0.
double XmPlayer::LinearFrequency(int period) { return 8363.0 * std::pow(2.0, (4608.0 - period) / 768.0); }
double XmPlayer::AmigaFrequency(int period) { return kAmigaClock / period; }

int32_t XmPlayer::NotePeriod(int realNote, int finetune) const {
  if (module_.header.Linear()) return static_cast<int32_t>(7680.0 - realNote * 64.0 - finetune * 0.5);
  return AmigaPeriod(realNote, finetune);
}

void XmPlayer::ProcessCell(const XmCell& cell, XmChannel& ch) {
  // Tone portamento (effects 3 and 5, or a volume column of 0xF0 and above) makes a note the
  // slide's target instead of starting it.
  const bool porta = cell.effect == kEffectPorta || cell.effect == kEffectPortaSlide || cell.volume >= 0xF0;
  const bool hasNote = cell.note < kXmNoteKeyOff;
  if (hasNote && !porta) ch.note = cell.note - 1;
  if (cell.instrument != 0) ch.instrumentNumber = cell.instrument;
  if (hasNote && cell.instrument != 0 && !porta) {
    const auto& instruments = module_.instruments;
    const XmInstrument* ins = nullptr;
    const XmSample* sample = nullptr;
    // cell.instrument is non-zero here, so instrumentNumber is at least 1 and the minus one stays
    // in range; cell.note is 1..96, so the map index is too.
    if (static_cast<size_t>(ch.instrumentNumber) <= instruments.size()) {
      const XmInstrument& candidate = instruments[ch.instrumentNumber - 1];
      const uint8_t index = candidate.sampleMap[cell.note - 1];
      if (index < candidate.samples.size()) {
        ins = &candidate;
        sample = &candidate.samples[index];
      }
    }
    ch.instrument = ins;
    ch.sample = sample;
    if (!ins) ch.instrumentNumber = 0;
  }
  ch.volumeDelta = 0;
  ch.periodDelta = 0;
  if (ch.instrument && ch.sample && hasNote) {
    // The sum wraps as uint8_t when the relative note drives it below 0.
    ch.realNote = static_cast<uint8_t>(cell.note + ch.sample->relativeNote) - 1;
    const int32_t period = NotePeriod(ch.realNote, ChannelFinetune(ch));
    if (porta) {
      ch.notePeriod = period;
    } else {
      ch.period = period;
      // A new note also cancels a cut still pending from a voice that had ended.
      ch.flags = (ch.flags & ~kXmStopVoice) | kXmStartNote;
    }
  }
  if (cell.instrument != 0) InstrumentReset(ch);
  VolumeColumn(ch, cell.volume, 0);
  if (cell.note == kXmNoteKeyOff || cell.effect == kEffectKeyOff) ch.keyOff = true;
  if (cell.effect != 0 || cell.param != 0) RowEffect(ch, cell);
  EnvelopesAndFadeout(ch, false);
  AutoVibratoStep(ch);
}

// On row ticks the fadeout follows the envelopes, on other ticks it comes first; without a volume
// envelope a key-off silences the channel at once.
void XmPlayer::EnvelopesAndFadeout(XmChannel& ch, bool fadeFirst) {
  if (!ch.instrument) return;
  const XmInstrument& ins = *ch.instrument;
  auto fade = [&] {
    if (!ch.keyOff) return;
    ch.fadeoutVolume = std::clamp(ch.fadeoutVolume - ins.fadeout, 0, kXmFullFadeout);
    ch.flags |= kXmChangeVolume;
  };
  if (fadeFirst) fade();
  if (ins.volumeType & kXmEnvelopeOn) {
    VolumeEnvelopeStep(ch);
  } else if (ch.keyOff) {
    ch.envelopeVolume = 0;
  }
  if (ins.panType & kXmEnvelopeOn) PanEnvelopeStep(ch);
  if (!fadeFirst) fade();
}

void XmPlayer::TickEffects() {
  const XmHeader& h = module_.header;
  const int pattern = h.orders[order_];
  for (int c = 0; c < h.channels; ++c) {
    XmChannel& ch = channels_[c];
    // Between rows the current row's cells are read again, and tick_ lets the volume column act
    // per tick.
    const XmCell& cell = module_.Cell(pattern, row_, c);
    ch.volumeDelta = 0;
    ch.periodDelta = 0;
    VolumeColumn(ch, cell.volume, tick_);
    if (cell.effect != 0 || cell.param != 0) TickEffect(ch, cell);
    EnvelopesAndFadeout(ch, true);
    AutoVibratoStep(ch);
  }
}

void XmPlayer::UpdateVoices() {
  const bool linear = module_.header.Linear();
  for (int c = 0; c < module_.header.channels; ++c) {
    XmChannel& ch = channels_[c];
    // Channels without a sample, or whose voice has ended, are skipped unless a note is starting.
    if (!ch.sample || (!mixer_.IsVoiceActive(c) && !(ch.flags & kXmStartNote))) continue;
    if (ch.flags & kXmStopVoice) {
      mixer_.StopVoice(c);
      ch.flags = 0;
      continue;
    }
    float gain = 0.0f, panValue = 0.5f;
    if (ch.flags & (kXmChangeVolume | kXmStartNote)) {
      ch.volume = std::clamp(ch.volume, 0, 64);
      const int v = std::clamp(ch.volume + ch.volumeDelta, 0, 128);
      gain = static_cast<float>(static_cast<double>(v) * ch.envelopeVolume * ch.fadeoutVolume) * kGainScale;
      ch.pan = std::clamp(ch.pan, 0, 255);
      // Panning adds the pan envelope around its middle: pan 128 with envelope 32 gives 128, about
      // 0.5, and the clamp keeps it within 16..239.
      panValue = static_cast<float>(std::clamp(ch.pan + ch.envelopePan * 4 - 128, 16, 239)) / 255.0f;
    }
    float frequency = 0.0f;
    if (ch.flags & (kXmChangePeriod | kXmStartNote)) {
      ch.period = std::clamp(ch.period, kMinPeriod, kMaxPeriod);
      const int q = std::clamp(ch.period + ch.periodDelta, kMinPeriod, kMaxPeriod);
      double hz = linear ? LinearFrequency(q) : AmigaFrequency(q);
      frequency = static_cast<float>(std::max(hz, kMinFrequency));
    }
    if (ch.flags & kXmStartNote) {
      const uint16_t slot = SlotOf(ch.sample->number);
      if (slot == kXmNoSlot) continue;  // never registered: the note waits
      mixer_.StartVoice(c, slot, frequency, gain, panValue, 0.5f, static_cast<uint32_t>(ch.sampleOffset), 0);
      ch.sampleOffset = 0;
      ch.flags = 0;
      continue;
    }
    if (ch.flags & kXmChangePeriod) mixer_.SetVoiceFrequency(c, frequency);
    if (ch.flags & kXmChangeVolume) mixer_.SetVoiceVolumePan(c, gain, panValue, 0.5f);
    ch.flags = 0;
  }
  if (changeFlags_ & kGlobalVolumeChanged) {
    globalVolume_ = std::clamp(globalVolume_, 0, 64);
    mixer_.SetMasterParams(masterVolume_ * globalVolume_ / 64.0f, 0.5f, 0.5f);
  }
  // BPM 125 gives a tick length of 20, and 0 cannot reach here as the loader refuses it.
  if (changeFlags_ & kBpmChanged) mixer_.SetTickLength(2500.0 / bpm_);
  // All change flags for this tick are consumed here, so each change reaches the mixer once.
  changeFlags_ = 0;
}
