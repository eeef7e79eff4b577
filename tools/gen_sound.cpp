#include "tools/gen_sound.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/random.h"

#if SKARNWAR_HAVE_VORBISENC
#include <vorbis/vorbisenc.h>
#endif

namespace gen {
namespace {

constexpr char kSource[] = "sound/effects.txt";
constexpr double kPi = 3.14159265358979323846;
constexpr double kVorbisQuality = 0.4;  // about 64 kbit/s for mono 22 kHz
constexpr double kPeak = 0.85;          // leaves room for the encoder's overshoot

double Noise() { return (platform::Rand() / static_cast<double>(platform::kRandMax)) * 2 - 1; }

// One-pole filter coefficient for a cutoff frequency.
double OnePole(double hz) { return 1.0 - std::exp(-2 * kPi * std::max(1.0, hz) / kEffectRate); }

// A two-pole resonator (band-pass) for the formants of the voice wave.
struct Resonator {
  double y1 = 0, y2 = 0;
  double Step(double x, double hz, double bandwidth) {
    const double r = std::exp(-kPi * bandwidth / kEffectRate);
    const double c = 2 * r * std::cos(2 * kPi * hz / kEffectRate);
    const double y = (1 - r) * x + c * y1 - r * r * y2;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// A layer of an effect: a wave with a pitch (or, for noise, a filter) sweep,
// an envelope and optional vibrato, tremolo and filters.
struct Voice {
  std::string wave = "sine";
  double from = 440, to = 440;      // Hz: pitch, or the noise filter's cutoff
  double start = 0, length = 0.2;   // seconds
  double volume = 0.5;
  double attack = 0.002, decay = 0;  // decay: exponential time constant, 0 for none
  double duty = 0.5;
  double vibrato = 0, depth = 0;     // Hz and semitones
  double tremolo = 0, tremdepth = 0;  // Hz and 0..1
  double lowpass = 0, highpass = 0;   // Hz, 0 for none
  double f1 = 700, f1to = -1, f2 = 1200, f2to = -1;  // voice formants
};

// A spoken line, rendered by espeak-ng at build time. With a fixed voice,
// speed and pitch espeak-ng gives the same samples every run (same version,
// same bytes); the build needs it.
struct Speech {
  std::string text;
  std::string voice = "en-us+m3";
  int speed = 150, pitch = 40;
  double start = 0, volume = 1.0;
};

struct Effect {
  std::string name;  // as the game asks for it, "something.wav"
  std::vector<Speech> speech;  // when spoken, replaces the layers of wave=voice
  double length = 0;  // 0: as long as the voices
  double gain = 1.0;
  bool loop = false;
  uint32_t seed = 1;
  std::vector<Voice> voices;
};

bool ParseVoice(const KeyValues& kv, Voice& v) {
  v.wave = kv.Get("wave", "sine");
  if (v.wave != "sine" && v.wave != "square" && v.wave != "saw" && v.wave != "triangle" && v.wave != "noise" &&
      v.wave != "voice")
    return false;
  v.from = kv.Number("from", kv.Number("freq", 440));
  v.to = kv.Number("to", v.from);
  v.start = kv.Number("start", 0);
  v.length = kv.Number("length", 0.2);
  v.volume = kv.Number("volume", 0.5);
  v.attack = kv.Number("attack", 0.002);
  v.decay = kv.Number("decay", 0);
  v.duty = kv.Number("duty", 0.5);
  v.vibrato = kv.Number("vibrato", 0);
  v.depth = kv.Number("depth", 0);
  v.tremolo = kv.Number("tremolo", 0);
  v.tremdepth = kv.Number("tremdepth", 0);
  v.lowpass = kv.Number("lowpass", 0);
  v.highpass = kv.Number("highpass", 0);
  v.f1 = kv.Number("f1", 700);
  v.f1to = kv.Number("f1to", v.f1);
  v.f2 = kv.Number("f2", 1200);
  v.f2to = kv.Number("f2to", v.f2);
  return v.length > 0 && v.start >= 0 && v.from > 0 && v.to > 0 && v.attack >= 0;
}

void RenderVoice(const Voice& v, std::vector<double>& out) {
  const int first = static_cast<int>(v.start * kEffectRate);
  const int frames = static_cast<int>(v.length * kEffectRate);
  if (out.size() < static_cast<size_t>(first + frames)) out.resize(first + frames, 0.0);
  double phase = 0, lp = 0, hp_in = 0, hp = 0, noise_lp = 0;
  Resonator r1, r2;
  const int fade = std::min(frames / 2, static_cast<int>(0.004 * kEffectRate));
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kEffectRate;
    const double along = frames > 1 ? static_cast<double>(i) / (frames - 1) : 0;
    double hz = v.from * std::pow(v.to / v.from, along);  // exponential sweep
    if (v.vibrato > 0) hz *= std::pow(2.0, v.depth * std::sin(2 * kPi * v.vibrato * t) / 12);
    phase += hz / kEffectRate;
    phase -= std::floor(phase);
    double s;
    if (v.wave == "square") s = phase < v.duty ? 1 : -1;
    else if (v.wave == "saw") s = 2 * phase - 1;
    else if (v.wave == "triangle") s = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
    else if (v.wave == "noise") {
      noise_lp += (Noise() - noise_lp) * OnePole(hz);
      s = noise_lp * 1.8;
    } else if (v.wave == "voice") {
      // A glottal buzz shaped by two formants that glide over the voice.
      const double buzz = (2 * phase - 1) + 0.03 * Noise();
      s = 0.9 * r1.Step(buzz, v.f1 + (v.f1to - v.f1) * along, 90) +
          0.6 * r2.Step(buzz, v.f2 + (v.f2to - v.f2) * along, 120);
    } else {
      s = std::sin(2 * kPi * phase);
    }
    if (v.lowpass > 0) s = lp += (s - lp) * OnePole(v.lowpass);
    if (v.highpass > 0) {
      const double a = 1.0 - OnePole(v.highpass);
      hp = a * (hp + s - hp_in);
      hp_in = s;
      s = hp;
    }
    double amp = v.attack > 0 ? std::min(1.0, t / v.attack) : 1.0;
    if (v.decay > 0 && t > v.attack) amp *= std::exp(-(t - v.attack) / v.decay);
    if (v.tremolo > 0) amp *= 1.0 - v.tremdepth * (0.5 + 0.5 * std::sin(2 * kPi * v.tremolo * t));
    if (i >= frames - fade) amp *= static_cast<double>(frames - i) / std::max(1, fade);
    out[first + i] += s * amp * v.volume;
  }
}

// Blends the tail over the head so the sound repeats without a seam.
void MakeLoop(std::vector<double>& wave) {
  const size_t fade = std::min(wave.size() / 4, static_cast<size_t>(0.25 * kEffectRate));
  if (fade == 0) return;
  const size_t keep = wave.size() - fade;
  for (size_t i = 0; i < fade; ++i) {
    const double a = static_cast<double>(i) / fade;
    wave[i] = wave[i] * a + wave[keep + i] * (1 - a);
  }
  wave.resize(keep);
}

// Only plain words reach the command line.
bool IsSpeakable(std::string_view text) {
  if (text.empty() || text.size() > 200) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '.' || c == ',' || c == '!' || c == '?' ||
           c == '-' || c == '\'';
  });
}

bool IsSpeakerName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '+';
  });
}

// One line takes espeak-ng well under a second even on a loaded machine; one
// that has not ended by then never will, and the build must not wait for good.
constexpr int kSpeakerTimeoutMs = 10000;
constexpr int kSpeakerPollMs = 5;

// Waits for espeak-ng to end; past the timeout it is killed.
bool WaitForSpeaker(pid_t pid, int& status, std::string& error) {
  for (int waited = 0;; waited += kSpeakerPollMs) {
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) return true;
    if (ended < 0 && errno != EINTR) {
      error = std::string("cannot wait for espeak-ng (") + std::strerror(errno) + ")";
      return false;
    }
    if (waited >= kSpeakerTimeoutMs) break;
    usleep(kSpeakerPollMs * 1000);
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  error = "espeak-ng did not end within " + std::to_string(kSpeakerTimeoutMs / 1000) + " s";
  return false;
}

// Runs espeak-ng by its argument list (no shell between) and waits for it.
// The sound server is pointed at a socket that is not there: espeak-ng opens
// it even when it only writes a file, and the first time on a machine libpulse
// makes its runtime folder with the C generator, which espeak-ng's breath noise
// also draws on, so one build's voice lines would differ from the next one's.
bool RunEspeak(const std::vector<std::string>& args, std::string& error) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "PULSE_SERVER=", 13) != 0) env.emplace_back(*e);
  env.emplace_back("PULSE_SERVER=unix:/nonexistent/skarnwar-no-sound-server");
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) {
    error = std::string("cannot start espeak-ng (") + std::strerror(started) + ")";
    return false;
  }
  int status = 0;
  if (!WaitForSpeaker(pid, status, error)) return false;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  error = WIFEXITED(status) ? "espeak-ng ended with status " + std::to_string(WEXITSTATUS(status))
                            : "espeak-ng was stopped by signal " + std::to_string(WTERMSIG(status));
  return false;
}

// The samples of espeak-ng's WAV file: 16-bit mono at 22050 Hz, and exactly
// as many as its data chunk says (a file cut short is not a whole line).
bool ReadSpokenWave(const std::vector<uint8_t>& bytes, std::vector<double>& samples, std::string& error) {
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8); };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  auto tag = [&](size_t at, const char* name) { return std::memcmp(bytes.data() + at, name, 4) == 0; };
  if (bytes.size() < 12 || !tag(0, "RIFF") || !tag(8, "WAVE")) {
    error = "espeak-ng wrote no WAV file";
    return false;
  }
  bool format = false;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const size_t size = u32(at + 4);
    if (size > bytes.size() - at - 8) break;
    if (tag(at, "fmt ")) {
      format = size >= 16 && u16(at + 8) == 1 && u16(at + 10) == 1 && u32(at + 12) == kEffectRate &&
               u16(at + 22) == 16;
    } else if (tag(at, "data")) {
      if (!format || size == 0 || size % 2 != 0) break;
      samples.clear();
      for (size_t i = at + 8; i < at + 8 + size; i += 2)
        samples.push_back(static_cast<int16_t>(u16(i)) / 32768.0);
      return true;
    }
    at += 8 + size + (size & 1);
  }
  error = "espeak-ng's WAV file is cut short or not 16-bit mono at 22050 Hz";
  return false;
}

// One spoken line, by espeak-ng into a temporary WAV file.
bool SpeakOnce(const Speech& line, std::vector<double>& samples, std::string& error) {
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/skarnwar-speech-XXXXXX.wav";
  const int fd = mkstemps(path.data(), 4);
  if (fd < 0) {
    error = std::string("cannot make a temporary file for espeak-ng (") + std::strerror(errno) + ")";
    return false;
  }
  close(fd);
  const bool ran = RunEspeak({"espeak-ng", "-w", path, "-v", line.voice, "-s", std::to_string(line.speed), "-p",
                              std::to_string(line.pitch), "-a", "100", "--", line.text},
                             error);
  std::vector<uint8_t> bytes;
  if (ran) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::remove(path.c_str());
  return ran && ReadSpokenWave(bytes, samples, error);
}

// A line that cannot be spoken whole is tried again; after that the build
// fails, since a buzz in its place would make this build differ from the next.
bool Speak(const Speech& line, std::vector<double>& samples) {
  constexpr int kTries = 3;
  std::string error;
  for (int i = 0; i < kTries; ++i)
    if (SpeakOnce(line, samples, error)) return true;
  std::fprintf(stderr, "build: espeak-ng could not speak \"%s\" (%s)\n", line.text.c_str(), error.c_str());
  return false;
}

// The station's voice: spoken lines through a band-pass, like a loudspeaker.
bool RenderSpeech(const Speech& line, std::vector<double>& out) {
  std::vector<double> spoken;
  if (!Speak(line, spoken)) return false;
  const size_t first = static_cast<size_t>(line.start * kEffectRate);
  if (out.size() < first + spoken.size()) out.resize(first + spoken.size(), 0.0);
  const double hp = OnePole(280), lp = OnePole(3600);
  double low = 0, lowIn = 0, band = 0;
  for (size_t i = 0; i < spoken.size(); ++i) {
    low += (spoken[i] - low) * lp;
    lowIn += (low - lowIn) * hp;
    band = low - lowIn;
    out[first + i] += band * line.volume;
  }
  return true;
}

std::vector<int16_t> Render(const Effect& e, bool& spoken) {
  platform::Srand(e.seed);
  std::vector<double> wave;
  spoken = !e.speech.empty();
  for (const Speech& line : e.speech) spoken = spoken && RenderSpeech(line, wave);
  if (!spoken) wave.clear();
  for (const Voice& v : e.voices)
    if (!spoken || v.wave != "voice") RenderVoice(v, wave);
  if (e.length > 0) wave.resize(static_cast<size_t>(e.length * kEffectRate), 0.0);
  if (e.loop) MakeLoop(wave);
  // Layers may add up past full scale: such a sound is scaled down to fit.
  double peak = 0;
  for (const double x : wave) peak = std::max(peak, std::fabs(x * e.gain));
  const double scale = e.gain * (peak > kPeak ? kPeak / peak : 1.0);
  std::vector<int16_t> pcm(wave.size());
  for (size_t i = 0; i < wave.size(); ++i) pcm[i] = static_cast<int16_t>(std::lround(wave[i] * scale * 32767));
  return pcm;
}

uint32_t NameSeed(std::string_view name) {
  uint32_t h = 2166136261u;
  for (const char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

bool ParseEffects(std::string_view text, std::vector<Effect>& effects) {
  for (const SourceLine& line : SplitLines(text)) {
    const std::vector<std::string> words = SplitWords(line.text);
    if (words.empty()) continue;
    if (words[0] == "effect") {
      if (words.size() < 2 || words[1].size() < 5 || words[1].substr(words[1].size() - 4) != ".wav")
        return SourceError(kSource, line.number, "expected: effect NAME.wav ...");
      const KeyValues kv = ParseKeyValues(words, 2);
      Effect e;
      e.name = words[1];
      e.length = kv.Number("length", 0);
      e.gain = kv.Number("gain", 1.0);
      e.loop = kv.Number("loop", 0) != 0;
      e.seed = NameSeed(e.name);
      for (const Effect& other : effects) {
        std::string a = other.name, b = e.name;
        std::transform(a.begin(), a.end(), a.begin(), ::tolower);
        std::transform(b.begin(), b.end(), b.begin(), ::tolower);
        if (a == b) return SourceError(kSource, line.number, "effect named twice");
      }
      effects.push_back(e);
    } else if (words[0] == "speech") {
      if (effects.empty()) return SourceError(kSource, line.number, "speech before any effect");
      const KeyValues kv = ParseKeyValues(words, 1);
      Speech sp;
      sp.text = kv.Get("text");
      sp.voice = kv.Get("voice", sp.voice);
      sp.speed = static_cast<int>(kv.Number("speed", sp.speed));
      sp.pitch = static_cast<int>(kv.Number("pitch", sp.pitch));
      sp.start = kv.Number("start", 0);
      sp.volume = kv.Number("volume", 1.0);
      if (!IsSpeakable(sp.text) || !IsSpeakerName(sp.voice) || sp.speed < 80 || sp.speed > 450 || sp.pitch < 0 ||
          sp.pitch > 99 || sp.start < 0)
        return SourceError(kSource, line.number, "bad speech line (plain words, a voice name, speed 80-450, pitch 0-99)");
      effects.back().speech.push_back(sp);
    } else if (words[0] == "voice") {
      if (effects.empty()) return SourceError(kSource, line.number, "voice before any effect");
      Voice v;
      if (!ParseVoice(ParseKeyValues(words, 1), v)) return SourceError(kSource, line.number, "bad voice");
      effects.back().voices.push_back(v);
    } else {
      return SourceError(kSource, line.number, "expected effect or voice");
    }
  }
  for (const Effect& e : effects)
    if (e.voices.empty()) return SourceError(kSource, 0, e.name + " has no voices");
  return true;
}

// The file the game loads for a requested effect: the last three letters
// become "ogg"; the archive looks names up in lower case.
std::string OggName(const std::string& wav_name) {
  std::string name = wav_name.substr(0, wav_name.size() - 3) + "ogg";
  std::transform(name.begin(), name.end(), name.begin(), ::tolower);
  return name;
}

}  // namespace

#if SKARNWAR_HAVE_VORBISENC
bool EncodeOggVorbis(const std::vector<int16_t>& pcm, int rate, std::vector<uint8_t>& out) {
  out.clear();
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, rate, kVorbisQuality) != 0) {
    vorbis_info_clear(&vi);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x534B5257);  // a fixed serial number keeps the output the same
  auto append = [&out](const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) append(page);

  constexpr size_t kChunk = 1024;
  size_t at = 0;
  bool done = false;
  while (!done) {
    const size_t n = std::min(kChunk, pcm.size() - at);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);  // end of stream
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i) buffer[0][i] = pcm[at + i] / 32768.0f;
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      at += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet) == 1) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0) {
          append(page);
          if (ogg_page_eos(&page)) done = true;
        }
      }
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return !out.empty();
}
#else
bool EncodeOggVorbis(const std::vector<int16_t>&, int, std::vector<uint8_t>&) { return false; }
#endif

bool BuildEffects(BuildContext& ctx) {
  std::string text;
  std::vector<Effect> effects;
  if (!ReadSource(ctx, kSource, text) || !ParseEffects(text, effects)) return false;
  for (const std::string& wanted : ctx.required_effects) {
    const std::string ogg = OggName(wanted);
    const bool found = std::any_of(effects.begin(), effects.end(), [&](const Effect& e) { return OggName(e.name) == ogg; });
    if (!found) return SourceError(kSource, 0, "no recipe for " + wanted + ", which the weapon table uses");
  }
#if !SKARNWAR_HAVE_VORBISENC
  std::fprintf(stderr, "build: built without libvorbisenc, so no sound effects can be made\n");
  return false;
#else
  for (const Effect& e : effects) {
    std::vector<uint8_t> ogg;
    bool spoken = false;
    const std::vector<int16_t> pcm = Render(e, spoken);
    if (!e.speech.empty() && !spoken) return SourceError(kSource, 0, "the voice line of " + e.name + " was not spoken");
    if (!EncodeOggVorbis(pcm, kEffectRate, ogg)) return SourceError(kSource, 0, "encoding " + e.name + " failed");
    if (!WriteOutput(ctx, "sound/" + OggName(e.name), ogg)) return false;
  }
  return true;
#endif
}

}  // namespace gen
