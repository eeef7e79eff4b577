/*
 * Turns plain-text song scores into XM tracker modules. BuildSongs reads each score and ParseScore
 * walks it line by line into a Score. Each instrument's sample is synthesized as soon as it is
 * declared: ToneSample makes looped tones and DrumSample makes seeded one-shots. EncodeXm then
 * checks the song's limits and writes the header, order table, patterns and instruments as bytes.
 * Lookups only see what earlier lines declared, so instruments must come before the channel lines
 * that use them and patterns before the order that names them; pattern cells are sized from the
 * channel count in force when the pattern line is read.
 */
#include "tools/gen_xm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "audio/xm_module.h"
#include "platform/random.h"

namespace gen {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kHeaderSize = 276;       // from offset 60 to the first pattern
constexpr int kInstrumentHeader = 263;  // the usual size, 22 reserved bytes at the end
constexpr int kSampleHeader = 40;
constexpr int kEnvelopePoints = 12;
// Samples are made at four times the base rate of C-4 (8363 Hz), so they
// are marked two octaves up and a 128-frame cycle plays C-4.
constexpr double kSampleRate = 8363.0 * 4;
constexpr int kRelativeNote = 24;
// One wave cycle spans 128 frames, so at 33452 Hz a cycle lasts about 3.83 ms, roughly 261.3 Hz,
// which is C-4.
constexpr int kCycle = 128;

// ---------------------------------------------------------------- writer

void WritePattern(Bytes& b, const XmPattern& p, int channels) {
  // Cells are packed one by one in row-major order (every channel of row 0, then row 1) and joined
  // into a single buffer whose size goes into the pattern header.
  Bytes packed;
  for (int row = 0; row < p.rows; ++row)
    for (int ch = 0; ch < channels; ++ch) {
      const XmCell& c = p.cells[static_cast<size_t>(row) * channels + ch];
      ::XmCell game;
      // A zero note in the score cell means an empty step, so it is swapped for kXmNoNote before
      // packing.
      game.note = c.note ? c.note : kXmNoNote;
      game.instrument = c.instrument;
      game.volume = c.volume;
      game.effect = c.effect;
      game.param = c.param;
      std::vector<uint8_t> cell;
      PackXmCell(game, cell);
      packed.Append(cell);
    }
  // The pattern header length counts itself: 4 bytes of length, 1 packing type, 2 row count and 2
  // packed size make 9.
  b.U32(9);
  b.U8(0);
  b.U16(static_cast<uint32_t>(p.rows));
  b.U16(static_cast<uint32_t>(packed.Size()));
  b.Append(packed.Data());
}

// Writes one instrument header padded to kInstrumentHeader bytes, then its single sample header,
// then the sample data as 16-bit deltas.
void WriteInstrument(Bytes& b, const XmInstrumentData& in) {
  const size_t start = b.Size();
  b.U32(kInstrumentHeader);
  b.Text(in.name, 22);
  b.U8(0);
  b.U16(1);  // one sample
  b.U32(kSampleHeader);
  for (int i = 0; i < 96; ++i) b.U8(0);  // every note plays sample 0
  // Volume envelope slots hold tick and level pairs; slots past the score's points are written as
  // zeros so the table always has twelve entries.
  for (int i = 0; i < kEnvelopePoints; ++i) {
    const bool used = i < static_cast<int>(in.envelope.size());
    b.U16(used ? static_cast<uint32_t>(in.envelope[i].first) : 0);
    b.U16(used ? static_cast<uint32_t>(in.envelope[i].second) : 0);
  }
  for (int i = 0; i < kEnvelopePoints; ++i) { b.U16(0); b.U16(32); }  // flat panning envelope, unused
  // The point counts come first, then the volume sustain point, the volume loop start and end, and
  // the panning sustain and loop fields, all zero except sustain.
  b.U8(static_cast<uint32_t>(in.envelope.size()));
  b.U8(0);
  b.U8(in.sustain < 0 ? 0 : static_cast<uint32_t>(in.sustain));
  b.U8(0);
  b.U8(0);
  b.U8(0);
  b.U8(0);
  b.U8(0);
  uint32_t type = 0;
  if (!in.envelope.empty()) type |= 1;
  // Type bit 1 turns the volume envelope on and bit 2 enables its sustain point, which is set only
  // when a sustain index was given.
  if (!in.envelope.empty() && in.sustain >= 0) type |= 2;
  b.U8(type);
  b.U8(0);
  b.U8(0);  // no auto-vibrato
  b.U8(0);
  b.U8(0);
  b.U8(0);
  b.U16(static_cast<uint32_t>(in.fadeout));
  while (b.Size() - start < kInstrumentHeader) b.U8(0);

  // The fields above add up to 241 bytes, so the padding loop appends the 22 reserved bytes needed
  // to reach 263 before the sample header starts.
  const XmSampleData& s = in.sample;
  // Sizes and loop bounds are stored in bytes, so 16-bit frame counts are doubled; for example, a
  // 128-frame tone loop is written as 256.
  const uint32_t bytes = static_cast<uint32_t>(s.pcm.size() * 2);
  b.U32(bytes);
  b.U32(static_cast<uint32_t>(s.loop_start * 2));
  b.U32(static_cast<uint32_t>(s.loop_length * 2));
  b.U8(static_cast<uint32_t>(s.volume));
  // Finetune and relative note are signed bytes; the int8 then uint8 casts keep their
  // two's-complement bits, so -1 is written as 0xFF.
  b.U8(static_cast<uint32_t>(static_cast<uint8_t>(static_cast<int8_t>(s.finetune))));
  b.U8(0x10 | (s.loop_length > 0 ? 1 : 0));  // 16-bit, forward loop
  b.U8(static_cast<uint32_t>(s.panning));
  b.U8(static_cast<uint32_t>(static_cast<uint8_t>(static_cast<int8_t>(s.relative_note))));
  b.U8(0);
  b.Text(s.name, 22);
  int16_t previous = 0;
  for (const int16_t v : s.pcm) {
    // Each frame is stored as its difference from the previous one, using wrapping 16-bit
    // arithmetic; for example, going from 32767 to -32768 stores 1.
    b.U16(static_cast<uint16_t>(static_cast<uint16_t>(v) - static_cast<uint16_t>(previous)));
    previous = v;
  }
}

// ---------------------------------------------------------------- synthesis

double Noise() { return (platform::Rand() / static_cast<double>(platform::kRandMax)) * 2 - 1; }

std::vector<int16_t> ToPcm(const std::vector<double>& wave, double gain) {
  std::vector<int16_t> pcm(wave.size());
  for (size_t i = 0; i < wave.size(); ++i)
    pcm[i] = static_cast<int16_t>(std::lround(std::clamp(wave[i] * gain, -1.0, 1.0) * 32767));
  return pcm;
}

double Wave(const std::string& shape, double phase, double duty) {
  // The phase is wrapped into 0..1 so callers can pass phases that keep growing; any unrecognized
  // shape falls through to a sine.
  phase -= std::floor(phase);
  if (shape == "square") return phase < duty ? 1.0 : -1.0;
  if (shape == "saw") return 2 * phase - 1;
  if (shape == "triangle") return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
  return std::sin(2 * kPi * phase);  // sine
}

// A looped tone: cycles of the wave; with detune two voices whose cycle counts
// differ by one over the loop, so the loop stays seamless and the sound beats.
XmSampleData ToneSample(const KeyValues& kv) {
  const std::string shape = kv.Get("wave", "square");
  const double duty = kv.Number("duty", 0.5);
  // With detune the loop holds 128 cycles (16384 frames). The second voice runs 129/128 as fast
  // and completes 129 cycles, so both voices end on a cycle boundary.
  const int cycles = kv.Number("detune", 0) != 0 ? 128 : 1;
  const int frames = kCycle * cycles;
  std::vector<double> wave(frames);
  for (int i = 0; i < frames; ++i) {
    const double p = static_cast<double>(i) / kCycle;
    double v = Wave(shape, p, duty);
    if (cycles > 1) v = 0.5 * (v + Wave(shape, p * (cycles + 1) / cycles, duty));
    // A touch of a second harmonic or sub-octave rounds thin waves out.
    v += kv.Number("sub", 0) * std::sin(kPi * p);
    wave[i] = v;
  }
  // A gentle one-pole low-pass, run twice over the loop so it wraps cleanly.
  const double smooth = kv.Number("smooth", 0);
  if (smooth > 0) {
    // The filter state y carries over from the first pass into the second, so the second pass
    // starts as if it followed the end of the loop. The first pass only warms the state up, and
    // only the second writes back. With smooth 0.9, each frame moves 10% toward the input.
    double y = 0;
    for (int pass = 0; pass < 2; ++pass)
      for (int i = 0; i < frames; ++i) {
        y += (wave[i] - y) * (1 - smooth);
        if (pass == 1) wave[i] = y;
      }
  }
  XmSampleData s;
  // The whole buffer is the loop, starting at frame 0.
  s.pcm = ToPcm(wave, 0.55);
  s.loop_start = 0;
  s.loop_length = frames;
  return s;
}

// One-shot drum sounds.
XmSampleData DrumSample(const std::string& kind, uint32_t seed) {
  // Reseeding with the caller's seed makes the noise, and so the drum, identical on every build
  // that uses the same seed.
  platform::Srand(seed);
  const double seconds = kind == "kick" ? 0.35 : kind == "snare" ? 0.22 : kind == "hat" ? 0.06
                       : kind == "openhat" ? 0.3 : kind == "crash" ? 1.1 : kind == "tom" ? 0.3 : 0.2;
  // For example, a kick lasts 0.35 s, which is 11708 frames at 33452 Hz.
  const int frames = static_cast<int>(seconds * kSampleRate);
  std::vector<double> wave(frames);
  double phase = 0, low = 0, prev = 0;
  for (int i = 0; i < frames; ++i) {
    const double t = i / kSampleRate;
    double v = 0;
    if (kind == "kick") {
      // The kick's pitch falls from 155 Hz toward 45 Hz. The noise burst lasts only its first 4
      // ms, about 133 frames, to give a click.
      const double f = 45 + 110 * std::exp(-t * 28);
      phase += f / kSampleRate;
      v = std::sin(2 * kPi * phase) * std::exp(-t * 9) + (t < 0.004 ? Noise() * 0.4 : 0);
    } else if (kind == "tom") {
      const double f = 85 + 60 * std::exp(-t * 15);
      phase += f / kSampleRate;
      v = std::sin(2 * kPi * phase) * std::exp(-t * 11);
    } else if (kind == "snare") {
      phase += 185 / kSampleRate;
      const double n = Noise();
      // low follows the noise smoothly, so subtracting it leaves the bright part of the noise for
      // the snare's rattle.
      low += (n - low) * 0.35;
      v = (n - low) * 0.8 * std::exp(-t * 18) + std::sin(2 * kPi * phase) * 0.5 * std::exp(-t * 30);
    } else {  // hats and cymbals: high-passed noise
      const double n = Noise();
      // Differencing consecutive noise values acts as a simple high-pass; the decay rate sets the
      // length, from 60 for a closed hat to 3.2 for a crash or any other kind.
      const double hp = n - prev;
      prev = n;
      const double decay = kind == "hat" ? 60 : kind == "openhat" ? 11 : 3.2;
      v = hp * 0.5 * std::exp(-t * decay);
    }
    // Short fade at the end so the one-shot stops without a click.
    const int tail = std::min(frames, 200);
    // The last 200 frames, or the whole sound if it is shorter, ramp down linearly; the final
    // frame is scaled by 1/200.
    if (i > frames - tail) v *= static_cast<double>(frames - i) / tail;
    wave[i] = v;
  }
  XmSampleData s;
  // No loop is set here, so the sample plays once.
  s.pcm = ToPcm(wave, 0.8);
  return s;
}

// ---------------------------------------------------------------- scores

int ParseNote(const std::string& token) {
  // "C-4", "C#4": 12 notes an octave, C-0 is note 1.
  static const std::map<char, int> steps{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
  // Only three-character tokens are accepted. "C-4" gives 0 + 48 + 1 = 49, and "B-7" gives 96, the
  // highest note; "B#7" would be 97 and is rejected.
  if (token.size() != 3) return -1;
  const auto it = steps.find(token[0]);
  if (it == steps.end() || (token[1] != '-' && token[1] != '#') || token[2] < '0' || token[2] > '7') return -1;
  const int note = it->second + (token[1] == '#' ? 1 : 0) + (token[2] - '0') * 12 + 1;
  return note >= 1 && note <= 96 ? note : -1;
}

// kit maps a drum letter to the same 1-based instrument number as instruments, and patterns maps a
// pattern name to its 0-based index in song.patterns.
struct Score {
  XmSong song;
  std::map<std::string, int> instruments;  // name -> 1-based number
  std::map<char, int> kit;                 // drum letter -> instrument
  std::map<std::string, int> patterns;
};

// One token of a channel line: "." nothing, "off" key-off, a note such as
// "C#4" with an optional ":VOL" (0..64) and "/EPP" (effect digit, hex
// parameter), or on a kit line a drum letter with an optional ":VOL".
bool ParseCell(const std::string& token, bool kit_line, int instrument, const Score& score, XmCell& cell) {
  // A "." leaves the cell exactly as it was created by the pattern line.
  if (token == ".") return true;
  if (token == "off") { cell.note = kXmNoteOff; return true; }
  std::string body = token, volume, effect;
  const size_t slash = body.find('/');
  if (slash != std::string::npos) { effect = body.substr(slash + 1); body = body.substr(0, slash); }
  const size_t colon = body.find(':');
  if (colon != std::string::npos) { volume = body.substr(colon + 1); body = body.substr(0, colon); }
  if (kit_line) {
    if (body.size() != 1 || !score.kit.count(body[0])) return false;
    cell.note = 49;  // C-4: the drum as recorded
    cell.instrument = static_cast<uint8_t>(score.kit.at(body[0]));
  } else {
    const int note = ParseNote(body);
    if (note < 0) return false;
    cell.note = static_cast<uint8_t>(note);
    cell.instrument = static_cast<uint8_t>(instrument);
  }
  if (!volume.empty()) {
    const int v = std::atoi(volume.c_str());
    if (v < 0 || v > 64) return false;
    // The volume column encodes "set volume" as 0x10 plus the level, so ":32" becomes 0x30.
    cell.volume = static_cast<uint8_t>(0x10 + v);
  }
  if (!effect.empty()) {
    if (effect.size() != 3) return false;
    // The effect is one base-36 digit followed by a two-digit hex parameter, so "/F06" gives
    // effect 15 with parameter 6.
    cell.effect = static_cast<uint8_t>(std::stoi(effect.substr(0, 1), nullptr, 36));
    cell.param = static_cast<uint8_t>(std::stoi(effect.substr(1), nullptr, 16));
  }
  return true;
}

// Parses comma-separated TICK:LEVEL points; ticks must rise strictly and levels stay within 0..64.
// For example, "0:64,10:32" gives two points. Points are appended to the vector, and at most
// twelve are allowed.
bool ParseEnvelope(const std::string& text, std::vector<std::pair<int, int>>& points) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    int tick, level;
    if (std::sscanf(text.substr(at, end - at).c_str(), "%d:%d", &tick, &level) != 2 || level < 0 || level > 64)
      return false;
    if (!points.empty() && tick <= points.back().first) return false;
    points.emplace_back(tick, level);
    at = end + 1;
  }
  return points.size() <= kEnvelopePoints;
}

bool ParseScore(std::string_view file, std::string_view text, uint32_t seed, Score& score) {
  XmSong& song = score.song;
  XmPattern* pattern = nullptr;
  int next_channel = 0;
  for (const SourceLine& line : SplitLines(text)) {
    std::vector<std::string> words = SplitWords(line.text);
    if (words.empty()) continue;
    const std::string& word = words[0];
    // Each error path returns SourceError's result with the current source line number.
    auto fail = [&](const std::string& message) { return SourceError(file, line.number, message); };
    if (word == "song" && words.size() == 2) {
      song.name = words[1];
    } else if ((word == "tempo" || word == "bpm" || word == "channels") && words.size() == 2) {
      const int v = std::atoi(words[1].c_str());
      if (word == "tempo") song.tempo = v;
      if (word == "bpm") song.bpm = v;
      if (word == "channels") song.channels = v;
      if (song.channels < 1 || song.channels > kXmMaxChannels || song.tempo < 1 || song.tempo > 31 ||
          song.bpm < 32 || song.bpm > 255)
        return fail("tempo 1..31, bpm 32..255, channels 1..64");
    } else if ((word == "instrument" || word == "drum") && words.size() >= 2) {
      if (score.instruments.count(words[1])) return fail("instrument named twice");
      const KeyValues kv = ParseKeyValues(words, 2);
      XmInstrumentData in;
      in.name = words[1];
      if (word == "drum") {
        // The seed is offset by the instrument's index, so two drums of the same kind get
        // different noise, but each rebuild reproduces it.
        in.sample = DrumSample(kv.Get("kind", words[1]), seed + static_cast<uint32_t>(song.instruments.size()));
        const std::string letter = kv.Get("letter");
        if (letter.size() != 1) return fail("a drum needs letter=X");
        // The number is computed before push_back, so it equals the 1-based number stored in
        // instruments once the drum is added.
        score.kit[letter[0]] = static_cast<int>(song.instruments.size()) + 1;
      } else {
        in.sample = ToneSample(kv);
        if (kv.Has("env") && !ParseEnvelope(kv.Get("env"), in.envelope)) return fail("env is TICK:LEVEL,... rising ticks");
        in.sustain = static_cast<int>(kv.Number("sustain", -1));
        // A sustain of -1 means none; any other value must index an existing envelope point.
        if (in.sustain >= static_cast<int>(in.envelope.size())) return fail("sustain names no envelope point");
        in.fadeout = static_cast<int>(kv.Number("fadeout", 0));
      }
      in.sample.name = in.name;
      in.sample.volume = std::clamp(static_cast<int>(kv.Number("volume", 48)), 0, 64);
      in.sample.panning = std::clamp(static_cast<int>(kv.Number("pan", 128)), 0, 255);
      // Transpose is in semitones on top of the two-octave mark; for example, transpose=-12 gives
      // a relative note of 12.
      in.sample.relative_note = kRelativeNote + static_cast<int>(kv.Number("transpose", 0));
      in.sample.finetune = static_cast<int>(kv.Number("finetune", 0));
      song.instruments.push_back(std::move(in));
      score.instruments[words[1]] = static_cast<int>(song.instruments.size());
    } else if (word == "pattern" && words.size() >= 2) {
      if (score.patterns.count(words[1])) return fail("pattern named twice");
      if (static_cast<int>(song.patterns.size()) >= kXmMaxPatterns) return fail("too many patterns");
      const KeyValues kv = ParseKeyValues(words, 2);
      XmPattern p;
      p.rows = static_cast<int>(kv.Number("rows", 32));
      if (p.rows < 1 || p.rows > 256) return fail("rows 1..256");
      // Cells are sized with the channel count in force now.
      p.cells.assign(static_cast<size_t>(p.rows) * song.channels, XmCell{});
      score.patterns[words[1]] = static_cast<int>(song.patterns.size());
      song.patterns.push_back(std::move(p));
      // The pointer is retaken after every push_back, since growing the vector can move earlier
      // patterns.
      pattern = &song.patterns.back();
      next_channel = 0;
    } else if (word == "order") {
      for (size_t i = 1; i < words.size(); ++i) {
        const auto it = score.patterns.find(words[i]);
        if (it == score.patterns.end()) return fail("order names an unknown pattern " + words[i]);
        song.orders.push_back(it->second);
      }
      // The limit is checked after appending, and order lines add to the list, so several lines
      // together must stay within it.
      if (song.orders.size() > kXmMaxOrders) return fail("too many orders");
    } else if (word == "restart" && words.size() == 2) {
      song.restart = std::atoi(words[1].c_str());
    } else if (pattern != nullptr) {
      // A channel line: INSTRUMENT [*N] TOKENS... (the tokens N times), "kit"
      // for the drums, or "-" for a channel left empty. "|" only marks bars.
      if (next_channel >= song.channels) return fail("more channel lines than channels");
      const bool kit_line = word == "kit";
      int instrument = 0;
      if (!kit_line && word != "-") {
        const auto it = score.instruments.find(word);
        if (it == score.instruments.end()) return fail("unknown instrument " + word);
        instrument = it->second;
      }
      size_t first = 1;
      int repeat = 1;
      // "*N" repeats the rest of the line N times; for example, "lead *2 C-4 . E-4 ." gives eight
      // steps.
      if (words.size() > 1 && words[1].size() > 1 && words[1][0] == '*') {
        repeat = std::atoi(words[1].c_str() + 1);
        first = 2;
      }
      std::vector<std::string> tokens;
      for (int r = 0; r < repeat; ++r)
        for (size_t i = first; i < words.size(); ++i) {
          if (words[i] == "|") continue;
          // ".N" stands for N empty steps.
          const int empties = words[i].size() > 1 && words[i][0] == '.' ? std::atoi(words[i].c_str() + 1) : 0;
          // ".N" expands to N empty steps, capped at 256 so a huge count cannot grow the list
          // without limit.
          if (empties > 0) tokens.insert(tokens.end(), static_cast<size_t>(std::min(empties, 256)), ".");
          else tokens.push_back(words[i]);
        }
      if (static_cast<int>(tokens.size()) > pattern->rows) return fail("more steps than rows");
      for (size_t row = 0; row < tokens.size(); ++row) {
        // Each channel line fills the next channel from row 0 down. Rows past its last token keep
        // their empty cells.
        XmCell& cell = pattern->cells[row * song.channels + next_channel];
        if (!ParseCell(tokens[row], kit_line, instrument, score, cell)) return fail("bad step " + tokens[row]);
      }
      ++next_channel;
    } else {
      return fail("unexpected line");
    }
  }
  // Restart is checked only here, after every order line has been read.
  if (song.orders.empty() || song.instruments.empty()) return SourceError(file, 0, "a song needs instruments and an order");
  if (song.restart < 0 || song.restart >= static_cast<int>(song.orders.size())) return SourceError(file, 0, "restart outside the order");
  return true;
}

}  // namespace

// Rejects songs whose counts or order entries fall outside the format, and any pattern whose cell
// count does not match rows times channels. On failure, out is left unchanged.
bool EncodeXm(const XmSong& song, std::vector<uint8_t>& out) {
  if (song.channels < 1 || song.channels > kXmMaxChannels || song.patterns.empty() ||
      song.patterns.size() > kXmMaxPatterns || song.orders.empty() || song.orders.size() > kXmMaxOrders)
    return false;
  for (const int o : song.orders)
    if (o < 0 || o >= static_cast<int>(song.patterns.size())) return false;
  Bytes b;
  b.Text("Extended Module: ", 17);
  b.Text(song.name, 20);
  b.U8(0x1A);
  b.Text("skarnwar-data", 20, ' ');
  b.U16(0x0104);
  // The header size counts from offset 60, which is the 17-byte ID, the 20-byte name, the 0x1A
  // byte, the 20-byte tracker name and the 2-byte version.
  b.U32(kHeaderSize);
  b.U16(static_cast<uint32_t>(song.orders.size()));
  b.U16(static_cast<uint32_t>(song.restart));
  b.U16(static_cast<uint32_t>(song.channels));
  b.U16(static_cast<uint32_t>(song.patterns.size()));
  b.U16(static_cast<uint32_t>(song.instruments.size()));
  b.U16(1);  // linear frequency table
  b.U16(static_cast<uint32_t>(song.tempo));
  b.U16(static_cast<uint32_t>(song.bpm));
  // The order table always has kXmMaxOrders entries, with unused slots set to pattern 0.
  for (int i = 0; i < kXmMaxOrders; ++i)
    b.U8(i < static_cast<int>(song.orders.size()) ? static_cast<uint32_t>(song.orders[i]) : 0);
  for (const XmPattern& p : song.patterns) {
    if (p.cells.size() != static_cast<size_t>(p.rows) * song.channels) return false;
    WritePattern(b, p, song.channels);
  }
  for (const XmInstrumentData& in : song.instruments) WriteInstrument(b, in);
  out = b.Data();
  return true;
}

// Each song has a fixed seed so its drums come out the same on every build. The first read, parse,
// encode or write failure stops the whole build.
bool BuildSongs(BuildContext& ctx) {
  struct Song { const char* source; const char* output; uint32_t seed; };
  const Song songs[] = {
      {"music/menu.txt", "sound/menu.xm", 101},
      {"music/endlev.txt", "sound/endlev.xm", 202},
      {"music/end.txt", "sound/end.xm", 303},
  };
  for (const Song& s : songs) {
    std::string text;
    Score score;
    std::vector<uint8_t> bytes;
    if (!ReadSource(ctx, s.source, text) || !ParseScore(s.source, text, s.seed, score)) return false;
    if (!EncodeXm(score.song, bytes)) return SourceError(s.source, 0, "the song does not fit the module format");
    if (!WriteOutput(ctx, s.output, bytes)) return false;
  }
  return true;
}

}  // namespace gen
