/*
 * Mixes registered samples into 16-bit output chunks. Calls go in this order: SetOutputFormat
 * fixes the chunk size and channel count; Init sizes the sample slots and voices; RegisterSample
 * converts source data to float frames padded for interpolation; StartVoice and the setters drive
 * voices; Render fills each chunk. Every voice has a shadow in the second half of voices_.
 * Starting or stopping a voice copies its old state there, where its gains ramp to zero so the cut
 * is not heard. Render splits a chunk at tick boundaries to call the tick handler, mixes each
 * active voice with Catmull-Rom interpolation and ramped gains, then clips into int16.
 */
#include "audio/mixer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/allocation.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace {

// Integer formats are scaled so their full range spans about -0.5 to 0.5: int16 32767 becomes
// 32767/65536, about 0.49998, and int8 -128 becomes -0.5. Any other format is read as a 32-bit
// float unchanged. memcpy reads values whose address may not be aligned.
float ConvertValue(const void* data, int format, size_t index) {
  switch (format) {
    case kMixerInt8: return static_cast<const int8_t*>(data)[index] / 256.0f;
    case kMixerInt16: {
      int16_t v;
      std::memcpy(&v, static_cast<const uint8_t*>(data) + index * 2, 2);
      return v / 65536.0f;
    }
    case kMixerInt32: {
      int32_t v;
      std::memcpy(&v, static_cast<const uint8_t*>(data) + index * 4, 4);
      return static_cast<float>(v / 4294967296.0);
    }
    default: {
      float v;
      std::memcpy(&v, static_cast<const uint8_t*>(data) + index * 4, 4);
      return v;
    }
  }
}

// Catmull-Rom cubic through s0..s3 in nested form: it gives s1 at t = 0 and s2 at t = 1.
inline float CatmullRom(float s0, float s1, float s2, float s3, float t) {
  return s1 + t * (0.5f * (s2 - s0) +
                   t * ((2.0f * s2 + s0 - 0.5f * (5.0f * s1 + s3)) + t * 0.5f * (3.0f * (s1 - s2) - s0 + s3)));
}

// Closed range: 0 and 1 both pass, and NaN fails.
bool InUnit(float v) { return v >= 0.0f && v <= 1.0f; }

}  // namespace

// The output is always int16, and mixLength_ counts values rather than frames: 512 frames in
// stereo give 1024. Render later accepts only this exact chunk size.
bool Mixer::SetOutputFormat(int framesPerChunk, int channels, int rate) {
  if (framesPerChunk <= 0 || (channels != 1 && channels != 2) || rate <= 0) return false;
  outputFormat_ = kMixerInt16;
  outputChannels_ = channels;
  outputRate_ = static_cast<float>(rate);
  mixLength_ = framesPerChunk * channels;
  mixBuffer_.assign(mixLength_, 0.0f);
  return true;
}

// tickLength_ of -1 turns ticking off, and a voiceCount_ of 0 makes every voice call refuse until
// Init runs.
void Mixer::Clear() {
  voices_.clear();
  samples_.clear();
  voiceCount_ = 0;
  tickLength_ = -1;
}

// Needs SetOutputFormat first. Fields are reset before the slot and voice counts are checked, so a
// failed call leaves no slots or voices. voices_ holds twice the count: index k is the live voice
// and voiceCount_ + k is its shadow.
bool Mixer::Init(int voices, int slots) {
  Clear();
  if (!(outputRate_ > 0) || outputFormat_ == 0 || outputChannels_ == 0) return false;
  paused_.store(false, std::memory_order_relaxed);
  carriedFraction_ = 0;
  framesUntilTick_ = 0;
  volumeA_ = 1.0f;
  panA_ = 0.5f;
  masterVolume_ = 1.0f;
  masterPan_ = 0.5f;
  masterThird_ = 0.5f;
  // rampStep_ is the gain change per output frame, sized so a change of 1.0 takes
  // kMixerRampSeconds of output.
  rampStep_ = 1.0f / (outputRate_ * kMixerRampSeconds);
  if (slots < 1 || slots > kMixerMaxSlots || voices < 1 || voices > kMixerMaxVoices) return false;
  samples_.resize(slots);
  voices_.resize(2 * static_cast<size_t>(voices));
  voiceCount_ = voices;
  SetMasterParams(1.0f, 0.5f, 0.5f);
  return true;
}

bool Mixer::RegisterSample(const MixerSampleDesc& d, uint16_t& slotEntry, bool fixedSlot) {
  // With fixedSlot, the caller's slotEntry names the slot, and a sample already there is replaced.
  // Otherwise the first unused slot is taken and written back to slotEntry, which is set to 0 when
  // no slot is free.
  int slot = slotEntry;
  if (!fixedSlot) {
    slot = -1;
    for (size_t i = 0; i < samples_.size(); ++i) {
      if (!samples_[i].used) {
        slot = static_cast<int>(i);
        break;
      }
    }
    if (slot < 0) {
      slotEntry = 0;
      return false;
    }
  } else if (slot >= static_cast<int>(samples_.size())) {
    return false;
  }
  // Validation runs before anything is written, so a refused description leaves the slot and
  // slotEntry as they were.
  if ((d.channels != 1 && d.channels != 2) || d.format < 1 || d.format > 5 || d.format == 3 ||
      d.loopMode < 0 || d.loopMode > 2 || d.length == 0 || d.data == nullptr)
    return false;
  if (d.loopMode != kMixerNoLoop && d.loopStart >= d.length) return false;
  if (!InUnit(d.panA) || !InUnit(d.panB)) return false;

  MixerSample& s = samples_[slot];
  s = MixerSample{};
  s.format = d.format;
  s.channels = d.channels;
  s.loopMode = d.loopMode;
  s.loopStart = d.loopStart;
  s.length = d.length;
  s.volume = d.volume;
  s.panA = d.panA;
  s.panB = d.panB;
  s.defaultRate = d.defaultRate;
  s.voiceLoopStart = d.loopStart;
  s.voiceLoopEnd = d.length;
  s.voiceLoopMode = d.loopMode;

  const size_t ch = d.channels;
  // A sample too large for the memory left stays unregistered and its slot free.
  const size_t values = ch * (size_t{d.length} + kMixerEdgeBefore + kMixerEdgeAfter);
  if (!platform::TryAllocating([&] { s.data.assign(values, 0.0f); })) return false;
  // Source frame f lands at stored frame f + 1. Stored frame 0 repeats the first frame, and the
  // frames after the last repeat the last one, because MixFrame reads one frame before and two
  // frames after the span it interpolates.
  for (size_t f = 0; f < d.length; ++f)
    for (size_t c = 0; c < ch; ++c) s.data[(f + 1) * ch + c] = ConvertValue(d.data, d.format, f * ch + c);
  for (size_t c = 0; c < ch; ++c) {
    s.data[c] = s.data[ch + c];
    for (int e = 1; e <= kMixerEdgeAfter; ++e) s.data[(d.length + e) * ch + c] = s.data[d.length * ch + c];
  }
  s.used = true;
  slotEntry = static_cast<uint16_t>(slot);
  return true;
}

// Frequency -1 selects the sample's default rate; any other value must lie in
// 1..kMixerMaxFrequency. direction 1 plays backward, and 0 or -1 plays forward. Gains start at 0
// with no ramp, so the next MixVoice ramps the new sound in from silence.
bool Mixer::StartVoice(int k, int slot, float frequency, float volume, float pan, float third,
                       uint32_t start, int direction) {
  if (k < 0 || k >= voiceCount_ || slot < 0 || slot >= static_cast<int>(samples_.size())) return false;
  const MixerSample& s = samples_[slot];
  if (!s.used) return false;
  if (frequency != -1.0f && !(frequency >= 1.0f && frequency <= kMixerMaxFrequency)) return false;
  if (direction < -1 || direction > 1 || !InUnit(pan) || !InUnit(third) || start >= s.length) return false;
  voices_[voiceCount_ + k] = voices_[k];  // the old sound fades out in the shadow
  MixerVoice& v = voices_[k];
  v.position = start;
  v.direction = direction == 1 ? 1 : 0;
  v.slot = slot;
  v.frequency = frequency == -1.0f ? s.defaultRate : frequency;
  v.volume = volume;
  v.pan = pan;
  for (int j = 0; j < 3; ++j) {
    v.gain[j] = 0.0f;
    v.rampFrames[j] = 0;
  }
  v.loopStart = s.voiceLoopStart;
  v.loopEnd = s.voiceLoopEnd;
  v.loopMode = s.voiceLoopMode;
  v.active = true;
  return true;
}

// The voice's state moves to its shadow, which fades out from where it was; the live entry simply
// goes inactive.
bool Mixer::StopVoice(int k) {
  if (k < 0 || k >= voiceCount_) return false;
  voices_[voiceCount_ + k] = voices_[k];
  voices_[k].active = false;
  return true;
}

void Mixer::StopAllVoices() {
  for (int k = 0; k < voiceCount_; ++k) StopVoice(k);
}

bool Mixer::IsVoiceActive(int k) const { return k >= 0 && k < voiceCount_ && voices_[k].active; }

// Frequency and volume changes take effect at the next MixVoice, and volume changes arrive as
// ramps through UpdateTargets.
bool Mixer::SetVoiceFrequency(int k, float hz) {
  if (!IsVoiceActive(k) || !(hz > 0.0f && hz <= kMixerMaxFrequency)) return false;
  voices_[k].frequency = hz;
  return true;
}

bool Mixer::SetVoiceVolumePan(int k, float volume, float pan, float third) {
  if (!IsVoiceActive(k) || !InUnit(pan) || !InUnit(third)) return false;
  voices_[k].volume = volume;
  voices_[k].pan = pan;
  return true;
}

bool Mixer::SetMasterParams(float volume, float pan, float third) {
  if (!InUnit(pan) || !InUnit(third)) return false;
  masterVolume_ = volume;
  masterPan_ = pan;
  masterThird_ = third;
  return true;
}

void Mixer::SetTickLength(double ms) {
  tickLength_ = ms;
  if (!(ms > 0)) return;
  const double frames = ms * outputRate_ / 1000.0 + carriedFraction_;
  const double whole = std::floor(frames);
  // Deliberate: a tick always spans at least one frame, so Render keeps moving.
  framesUntilTick_ = static_cast<int32_t>(std::clamp(whole, 1.0, double{INT_MAX}));
  // A tick under one frame is stretched to one, and its carry is dropped.
  carriedFraction_ = whole >= 1.0 ? frames - whole : 0.0;
}

// Targets use the product of the voice, sample, master and volumeA_ volumes. The pan is the sum of
// four pans less 1.5, so all four at 0.5 give 0.5 and full gain on both sides. Above 0.5 the left
// target falls: p = 0.75 gives left 0.5 x volume and right the full volume. Index 2 is the mono
// gain. A shadow's targets are all zero.
void Mixer::UpdateTargets(MixerVoice& v, bool shadow) {
  float t[3] = {0.0f, 0.0f, 0.0f};
  if (!shadow) {
    const MixerSample& s = samples_[v.slot];
    const float volume = v.volume * s.volume * masterVolume_ * volumeA_;
    const float p = v.pan + s.panA + masterPan_ + panA_ - 1.5f;
    t[0] = volume * (p <= 0.5f ? 1.0f : 2.0f * (1.0f - p));
    t[1] = volume * (p >= 0.5f ? 1.0f : 2.0f * p);
    t[2] = volume;
  }
  for (int j = 0; j < 3; ++j) {
    // An unchanged target is left alone while its ramp runs or once it is reached, so calling this
    // on every mix does not restart ramps.
    if (t[j] == v.target[j] && (v.rampFrames[j] > 0 || v.gain[j] == t[j])) continue;
    v.target[j] = t[j];
    // Divided in double: a full-scale change at 44100 Hz takes 881 frames.
    const double difference = std::fabs(static_cast<double>(t[j]) - v.gain[j]);
    const int32_t frames = static_cast<int32_t>(std::min(difference / rampStep_, double{INT_MAX}));
    if (frames == 0) {
      // Deliberate: with less than one step to go the target is taken now, where it would never be reached.
      v.gain[j] = t[j];
      v.rampFrames[j] = 0;
    } else {
      // The count is truncated; the frame on which it reaches zero sets the exact target in
      // MixRunOf.
      v.rampFrames[j] = frames;
      v.gainStep[j] = t[j] > v.gain[j] ? rampStep_ : -rampStep_;
    }
  }
}

// Counts the frames the voice can play before crossing its boundary, with step the unsigned
// distance per frame. Take position 10, loopEnd 20 and step 3, which gives 3.33. ceil makes 4,
// playing 10, 13, 16 and 19 and ending at 22, past the end. A ping-pong loop's trunc makes 3 and
// stops at 19, inside the loop. A result of 0 means the boundary has been reached.
int Mixer::FramesToBoundary(const MixerVoice& v, double step) const {
  double n = 0;
  if (v.direction == 0) {
    if (v.position >= v.loopEnd) return 0;
    const double d = (v.loopEnd - v.position) / step;
    n = v.loopMode == kMixerLoopPingPong ? std::trunc(d) : std::ceil(d);
  } else {
    if (v.position <= v.loopStart) return 0;
    n = std::trunc((v.position - v.loopStart) / step);
  }
  return static_cast<int>(std::clamp(n, 0.0, double{INT_MAX}));
}

namespace {

// One interpolated frame at position p, added into out with the gains
// (left, right, mono). SC and OC are the sample's and the output's channel
// counts, fixed at compile time so the frame loops carry no branches.
template <int SC, int OC>
inline void MixFrame(const float* data, float* out, double p, float gl, float gr, float gm) {
  // Truncation picks stored frame i, which holds source frame i - 1. The four taps are therefore
  // source frames i - 1 to i + 2, and t interpolates between source frames i and i + 1. A mono
  // sample feeds both stereo sides; a stereo sample into mono output averages its two channels.
  const int i = static_cast<int>(p);
  const float t = static_cast<float>(p - i);
  const float* d = data + static_cast<size_t>(i) * SC;
  const float a = CatmullRom(d[0], d[SC], d[2 * SC], d[3 * SC], t);
  if constexpr (OC == 2) {
    float b = a;
    if constexpr (SC == 2) b = CatmullRom(d[1], d[SC + 1], d[2 * SC + 1], d[3 * SC + 1], t);
    out[0] += a * gl;
    out[1] += b * gr;
  } else {
    float m = a;
    if constexpr (SC == 2) m = 0.5f * (a + CatmullRom(d[1], d[SC + 1], d[2 * SC + 1], d[3 * SC + 1], t));
    out[0] += m * gm;
  }
}

// Frames first..first+n-1 of a run. Frame k sits at pos + k x step and mixes
// with the gains g + (k - first) x s, so no frame waits on the one before; a
// gain that is not ramping has a step of 0 and stays exact. The gains after
// the last frame are written back.
template <int SC, int OC>
void MixFrames(const float* data, float* out, int first, int n, double pos, double step, float g[3],
               const float s[3]) {
  // Each position is computed from the run start rather than accumulated, so rounding does not
  // build up over long runs.
  for (int k = 0; k < n; ++k) {
    const float kf = static_cast<float>(k);
    MixFrame<SC, OC>(data, out + static_cast<size_t>(first + k) * OC, pos + (first + k) * step, g[0] + kf * s[0],
                     g[1] + kf * s[1], g[2] + kf * s[2]);
  }
  const float nf = static_cast<float>(n);
  for (int j = 0; j < 3; ++j) g[j] += nf * s[j];
}

#if defined(__SSE2__)
// The case the music uses, a mono sample into stereo output, four frames at a
// time: the same arithmetic as MixFrame, lane by lane.
template <bool kRamping>
void MixMonoToStereo(const float* data, float* out, int first, int n, double pos, double step, float g[3],
                     const float s[3]) {
  const __m128d vpos = _mm_set1_pd(pos);
  const __m128d vstep = _mm_set1_pd(step);
  const __m128d four = _mm_set1_pd(4.0);
  // k01 and k23 hold the four lanes' frame numbers as doubles, so each lane's position equals the
  // scalar pos + (first + k) x step.
  __m128d k01 = _mm_set_pd(first + 1.0, first + 0.0);
  __m128d k23 = _mm_set_pd(first + 3.0, first + 2.0);
  __m128 kf = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);
  const __m128 fourF = _mm_set1_ps(4.0f);
  const __m128 gl = _mm_set1_ps(g[0]), gr = _mm_set1_ps(g[1]);
  const __m128 sl = _mm_set1_ps(s[0]), sr = _mm_set1_ps(s[1]);
  const __m128 half = _mm_set1_ps(0.5f), two = _mm_set1_ps(2.0f), three = _mm_set1_ps(3.0f),
               five = _mm_set1_ps(5.0f);
  float* o = out + static_cast<size_t>(first) * 2;
  int k = 0;
  for (; k + 4 <= n; k += 4, o += 8) {
    const __m128d p01 = _mm_add_pd(vpos, _mm_mul_pd(k01, vstep));
    const __m128d p23 = _mm_add_pd(vpos, _mm_mul_pd(k23, vstep));
    const __m128i i01 = _mm_cvttpd_epi32(p01);
    const __m128i i23 = _mm_cvttpd_epi32(p23);
    const __m128 t01 = _mm_cvtpd_ps(_mm_sub_pd(p01, _mm_cvtepi32_pd(i01)));
    const __m128 t23 = _mm_cvtpd_ps(_mm_sub_pd(p23, _mm_cvtepi32_pd(i23)));
    const __m128 t = _mm_movelh_ps(t01, t23);
    __m128 s0 = _mm_loadu_ps(data + _mm_cvtsi128_si32(i01));
    __m128 s1 = _mm_loadu_ps(data + _mm_cvtsi128_si32(_mm_shuffle_epi32(i01, 1)));
    __m128 s2 = _mm_loadu_ps(data + _mm_cvtsi128_si32(i23));
    __m128 s3 = _mm_loadu_ps(data + _mm_cvtsi128_si32(_mm_shuffle_epi32(i23, 1)));
    // Each lane loaded four consecutive mono values at its own index, which are its four taps. The
    // transpose regroups them into one vector per tap, with one lane per frame.
    _MM_TRANSPOSE4_PS(s0, s1, s2, s3);
    // s1 + t(0.5(s2 - s0) + t((2 s2 + s0 - 0.5(5 s1 + s3)) + t 0.5(3(s1 - s2) - s0 + s3)))
    const __m128 c1 = _mm_mul_ps(half, _mm_sub_ps(s2, s0));
    const __m128 c2 = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(two, s2), s0),
                                 _mm_mul_ps(half, _mm_add_ps(_mm_mul_ps(five, s1), s3)));
    const __m128 c3 = _mm_mul_ps(
        _mm_mul_ps(t, half), _mm_add_ps(_mm_sub_ps(_mm_mul_ps(three, _mm_sub_ps(s1, s2)), s0), s3));
    const __m128 value = _mm_add_ps(s1, _mm_mul_ps(t, _mm_add_ps(c1, _mm_mul_ps(t, _mm_add_ps(c2, c3)))));
    __m128 left, right;
    if constexpr (kRamping) {
      left = _mm_mul_ps(value, _mm_add_ps(gl, _mm_mul_ps(kf, sl)));
      right = _mm_mul_ps(value, _mm_add_ps(gr, _mm_mul_ps(kf, sr)));
      // kf holds the lane offsets 0..3 from the current group, so lane gains match g + k x s in
      // MixFrames.
      kf = _mm_add_ps(kf, fourF);
    } else {
      left = _mm_mul_ps(value, gl);
      right = _mm_mul_ps(value, gr);
    }
    // unpacklo and unpackhi interleave left and right into the output's L R L R order, added onto
    // what earlier voices wrote.
    _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), _mm_unpacklo_ps(left, right)));
    _mm_storeu_ps(o + 4, _mm_add_ps(_mm_loadu_ps(o + 4), _mm_unpackhi_ps(left, right)));
    k01 = _mm_add_pd(k01, four);
    k23 = _mm_add_pd(k23, four);
  }
  // Up to three leftover frames go through the scalar path with the same gains.
  for (; k < n; ++k) {
    const float f = static_cast<float>(k);
    MixFrame<1, 2>(data, out + static_cast<size_t>(first + k) * 2, pos + (first + k) * step, g[0] + f * s[0],
                   g[1] + f * s[1], g[2] + f * s[2]);
  }
  const float nf = static_cast<float>(n);
  for (int j = 0; j < 3; ++j) g[j] += nf * s[j];
}

template <>
void MixFrames<1, 2>(const float* data, float* out, int first, int n, double pos, double step, float g[3],
                     const float s[3]) {
  // Gains that hold still (most frames) need no per-frame gain arithmetic.
  if (s[0] != 0.0f || s[1] != 0.0f || s[2] != 0.0f) {
    MixMonoToStereo<true>(data, out, first, n, pos, step, g, s);
  } else {
    MixMonoToStereo<false>(data, out, first, n, pos, step, g, s);
  }
}
#endif

template <int SC, int OC>
void MixRunOf(MixerVoice& v, const float* data, float* out, int frames, double step) {
  // Take ramps of 3 frames on the left gain and 5 on the mono gain. The first pass mixes 2 frames
  // stepping both, leaving counts of 1 and 3. One frame is then mixed with the current gains,
  // after which the left gain lands on its target and the mono gain steps once. The next pass sees
  // only the mono ramp, with 2 frames left. n is 0 when the shortest ramp has a single frame to
  // go.
  const double pos = v.position;
  int k = 0;
  // While ramps run: stretches in which every running ramp just adds its
  // step, then the one frame on which the shortest ramp lands on its target.
  while (k < frames && (v.rampFrames[0] > 0 || v.rampFrames[1] > 0 || v.rampFrames[2] > 0)) {
    int shortest = INT_MAX;
    float s[3];
    for (int j = 0; j < 3; ++j) {
      s[j] = v.rampFrames[j] > 0 ? v.gainStep[j] : 0.0f;
      if (v.rampFrames[j] > 0) shortest = std::min(shortest, v.rampFrames[j]);
    }
    const int n = std::min(shortest - 1, frames - k);
    MixFrames<SC, OC>(data, out, k, n, pos, step, v.gain, s);
    for (int j = 0; j < 3; ++j)
      if (v.rampFrames[j] > 0) v.rampFrames[j] -= n;
    k += n;
    if (k == frames) break;
    MixFrame<SC, OC>(data, out + static_cast<size_t>(k) * OC, pos + k * step, v.gain[0], v.gain[1], v.gain[2]);
    for (int j = 0; j < 3; ++j) {
      if (v.rampFrames[j] <= 0) continue;
      if (--v.rampFrames[j] == 0) {
        v.gain[j] = v.target[j];
      } else {
        v.gain[j] += v.gainStep[j];
      }
    }
    ++k;
  }
  if (k < frames) {
    const float none[3] = {0.0f, 0.0f, 0.0f};
    MixFrames<SC, OC>(data, out, k, frames - k, pos, step, v.gain, none);
  }
  // The signed step makes the position fall when playing backward.
  v.position = pos + frames * step;
}

// A voice that cannot be heard during the run: its position and any ramp of
// its mono gain move on as if it had been mixed.
void SkipRun(MixerVoice& v, int frames, double step) {
  // Only the mono ramp advances here. In stereo output a voice counts as silent only when its left
  // and right gains are zero and not ramping.
  for (int k = 0; k < frames && v.rampFrames[2] > 0; ++k) {
    if (--v.rampFrames[2] == 0) {
      v.gain[2] = v.target[2];
    } else {
      v.gain[2] += v.gainStep[2];
    }
  }
  v.position += frames * step;
}

}  // namespace

void Mixer::MixRun(MixerVoice& v, const float* data, float* out, int frames, double signedStep) {
  const int sc = samples_[v.slot].channels;
  // Only the gains that the output format uses decide silence: left and right for stereo, gain 2
  // for mono.
  const bool silent = outputChannels_ == 2
                          ? v.gain[0] == 0.0f && v.gain[1] == 0.0f && v.rampFrames[0] <= 0 && v.rampFrames[1] <= 0
                          : v.gain[2] == 0.0f && v.rampFrames[2] <= 0;
  if (silent) {
    SkipRun(v, frames, signedStep);
  } else if (outputChannels_ == 2) {
    sc == 1 ? MixRunOf<1, 2>(v, data, out, frames, signedStep) : MixRunOf<2, 2>(v, data, out, frames, signedStep);
  } else {
    sc == 1 ? MixRunOf<1, 1>(v, data, out, frames, signedStep) : MixRunOf<2, 1>(v, data, out, frames, signedStep);
  }
}

// Mixes frames output frames in runs that end at a loop or sample boundary, and handles each
// boundary before the next run. A forward loop wraps, a ping-pong loop reverses, and a sample
// without a loop, or one that cannot move on, ends the voice. Targets are refreshed once per call.
void Mixer::MixVoice(int index, float* out, int frames) {
  MixerVoice& v = voices_[index];
  MixerSample& s = samples_[v.slot];
  const bool shadow = index >= voiceCount_;
  const double step = static_cast<double>(v.frequency) / outputRate_;
  double signedStep = v.direction ? -step : step;
  UpdateTargets(v, shadow);
  float* data = s.data.data();
  const int sc = s.channels;
  const double loopLength = static_cast<double>(v.loopEnd) - v.loopStart;
  bool ends = false;
  int done = 0;
  while (done < frames) {
    int n = FramesToBoundary(v, step);
    bool tooShort = false;
    if (n == 0) {
      // A forward wrap keeps the overshoot: with loopStart 100 and loopEnd 200, position 203.5
      // becomes 103.5. Backward play in a forward loop jumps up by the loop length only if that
      // leaves at least one step above loopStart; otherwise the second FramesToBoundary returns 0
      // and the voice ends.
      if (v.loopMode == kMixerLoopForward && loopLength > 0) {
        if (v.direction == 0) {
          v.position = v.loopStart + std::fmod(v.position - v.loopStart, loopLength);
        } else if (v.position + loopLength - v.loopStart >= step) {
          v.position += loopLength;
        }
      } else if (v.loopMode == kMixerLoopPingPong) {
        v.direction ^= 1;
        signedStep = -signedStep;
      } else {
        ends = true;
        break;
      }
      n = FramesToBoundary(v, step);
      if (n == 0) {
        if (v.loopMode != kMixerLoopPingPong) {
          ends = true;
          break;
        }
        // Deliberate: a ping-pong loop shorter than one step plays frame by frame inside it, not falling silent.
        n = 1;
        tooShort = true;
      }
    }
    n = std::min(n, frames - done);

    // For a forward loop with the voice inside it, the padding around the loop is patched for this
    // run so interpolation across the seam reads the other end of the loop. The frame before
    // loopStart reads as the loop's last frame, and the three frames from loopEnd on read as its
    // first three. The originals are saved in edgeSave and restored straight after the run,
    // because every voice on this slot reads the same sample data.
    const bool edges = v.loopMode == kMixerLoopForward && v.position >= v.loopStart;
    float* before = data + static_cast<size_t>(v.loopStart) * sc;  // frame loopStart - 1
    float* after = data + (static_cast<size_t>(v.loopEnd) + 1) * sc;  // frames loopEnd..+2
    if (edges) {
      for (int c = 0; c < sc; ++c) {
        v.edgeSave[c] = before[c];
        for (int e = 0; e < 3; ++e) v.edgeSave[2 + e * 2 + c] = after[e * sc + c];
      }
      for (int c = 0; c < sc; ++c) before[c] = data[static_cast<size_t>(v.loopEnd) * sc + c];
      for (int e = 0; e < 3; ++e)
        for (int c = 0; c < sc; ++c) after[e * sc + c] = data[(static_cast<size_t>(v.loopStart) + 1 + e) * sc + c];
    }
    MixRun(v, data, out + static_cast<size_t>(done) * outputChannels_, n, signedStep);
    if (edges) {
      for (int e = 2; e >= 0; --e)
        for (int c = 0; c < sc; ++c) after[e * sc + c] = v.edgeSave[2 + e * 2 + c];
      for (int c = 0; c < sc; ++c) before[c] = v.edgeSave[c];
    }
    // After the single frame, the position is pulled back to between loopStart and the largest
    // double below loopEnd, so the next FramesToBoundary still finds it inside the loop.
    if (tooShort) {
      const double lo = v.loopStart;
      const double hi = std::nextafter(static_cast<double>(v.loopEnd), lo);
      v.position = std::clamp(v.position, lo, std::max(lo, hi));
    }
    done += n;
    // A shadow stops once its left and right gains have both reached zero.
    if (shadow && v.gain[0] == 0.0f && v.gain[1] == 0.0f) {
      ends = true;
      break;
    }
  }
  if (ends) v.active = false;
}

// frames must match the chunk size set by SetOutputFormat: 512 frames in stereo need a mixLength_
// of 1024 and a destination of at least 1024 values. A paused mixer still writes a chunk of
// silence.
bool Mixer::Render(std::span<int16_t> destination, int frames) {
  if (mixBuffer_.empty() || destination.data() == nullptr || frames < 0 ||
      static_cast<int64_t>(frames) * outputChannels_ != mixLength_ ||
      destination.size() < static_cast<size_t>(mixLength_))
    return false;
  std::fill(mixBuffer_.begin(), mixBuffer_.end(), 0.0f);
  if (IsPaused() || frames == 0) {
    ConvertOut(destination);
    return true;
  }
#if defined(__SSE2__)
  // Deliberate: denormal values (sounds fading far below hearing) are taken as zero, as they cost many times more.
  const unsigned int mxcsr = _mm_getcsr();
  _mm_setcsr(mxcsr | 0x8040);  // flush to zero, denormals are zero
#endif
  int offset = 0;
  // The chunk is cut at each tick. When the count reaches zero, renderOffset_ holds the frame
  // offset into this chunk while the handler runs. The next tick is then scheduled from
  // tickLength_, including any length the handler set. Because Init zeroes the count, the first
  // tick fires at offset 0.
  while (offset < frames) {
    int run = frames - offset;
    if (tickLength_ > 0) {
      if (framesUntilTick_ <= 0) {
        renderOffset_ = offset;
        if (tickHandler_) tickHandler_();
        SetTickLength(tickLength_);
      }
      if (tickLength_ > 0) run = std::min(run, framesUntilTick_);
    }
    float* out = mixBuffer_.data() + static_cast<size_t>(offset) * outputChannels_;
    // Each segment mixes every active entry, live voices first and then shadows, in index order.
    for (size_t i = 0; i < voices_.size(); ++i)
      if (voices_[i].active) MixVoice(static_cast<int>(i), out, run);
    framesUntilTick_ -= run;
    offset += run;
  }
#if defined(__SSE2__)
  _mm_setcsr(mxcsr);
#endif
  ConvertOut(destination);
  return true;
}

// Scales by 32768 and truncates toward zero. Values below -32768 become -32760 and values above
// 32767 become 32760: 0.5 gives 16384, 1.2 (39321.6) gives 32760, and -0.00002 gives 0.
void Mixer::ConvertOut(std::span<int16_t> destination) const {
  int i = 0;
#if defined(__SSE2__)
  // Eight values at a time, the same rule as below.
  const __m128 scale = _mm_set1_ps(32768.0f), low = _mm_set1_ps(-32768.0f), high = _mm_set1_ps(32767.0f);
  const __m128 lowOut = _mm_set1_ps(-32760.0f), highOut = _mm_set1_ps(32760.0f);
  auto convert = [&](const float* p) {
    const __m128 v = _mm_mul_ps(_mm_loadu_ps(p), scale);
    const __m128 below = _mm_cmplt_ps(v, low), above = _mm_cmpgt_ps(v, high);
    __m128 r = _mm_or_ps(_mm_and_ps(below, lowOut), _mm_andnot_ps(below, v));
    r = _mm_or_ps(_mm_and_ps(above, highOut), _mm_andnot_ps(above, r));
    // _mm_cvttps_epi32 truncates like the scalar cast, and the values are already inside int16
    // range, so the saturating pack changes none of them.
    return _mm_cvttps_epi32(r);
  };
  // The scalar loop below finishes the values after the last full group of eight, or all of them
  // without SSE2.
  for (; i + 8 <= mixLength_; i += 8) {
    const __m128i packed = _mm_packs_epi32(convert(mixBuffer_.data() + i), convert(mixBuffer_.data() + i + 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination.data() + i), packed);
  }
#endif
  for (; i < mixLength_; ++i) {
    const float v = mixBuffer_[i] * 32768.0f;
    // Clipped values land a little inside full scale.
    const float limited = v < -32768.0f ? -32760.0f : (v > 32767.0f ? 32760.0f : v);
    destination[i] = static_cast<int16_t>(limited);
  }
}
