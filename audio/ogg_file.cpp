/*
 * Decodes an Ogg Vorbis file image held in memory to signed little-endian 16-bit PCM through
 * vorbisfile, which reads the image through the static callbacks with position_ as the cursor.
 * Load or SetImage stores the image and calls Open, which parses the headers, accepts only mono or
 * stereo and computes PcmSize; Decode then fills a buffer of that size. Close clears the
 * vorbisfile state but keeps the OggVorbis_File allocation for the next Open.
 */
#include "audio/ogg_file.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Arguments of ov_read: 0 asks for little-endian words and 1 for signed samples.
constexpr int kLittleEndian = 0;
constexpr int kSigned = 1;

}  // namespace

OggFile::OggFile() = default;
OggFile::~OggFile() { Close(); }

void OggFile::Close() {
  // ov_clear runs only for a stream that ov_open_callbacks accepted; the image stays, so Open can
  // run on it again.
  if (open_) ov_clear(stream_.get());
  open_ = false;
  pcmSize_ = 0;
}

bool OggFile::Load(std::string_view path) {
  Close();
  // The old image is dropped first, so a failed load leaves no previous file behind.
  image_ = FileData{};
  FileData image = GetDataFiles().LoadFile("", path);
  if (!image) {
    const std::string& reason = GetDataFiles().LastError();
    return error_.Fail(reason.empty() ? "\"" + std::string(path) + "\" cannot be read" : reason);
  }
  return SetImage(std::move(image));
}

bool OggFile::SetImage(FileData image) {
  Close();
  image_ = std::move(image);
  return Open();
}

bool OggFile::Open() {
  Close();
  error_.Clear();
  if (!image_ || image_.Size() == 0) return error_.Fail("empty file");
  position_ = 0;
  if (!stream_) stream_ = std::make_unique<OggVorbis_File>();
  const ov_callbacks callbacks = {VorbisRead, VorbisSeek, VorbisClose, VorbisTell};
  if (ov_open_callbacks(this, stream_.get(), nullptr, 0, callbacks) != 0) {
    return error_.Fail("not an Ogg Vorbis stream, or its headers are damaged");
  }
  open_ = true;
  const vorbis_info* info = ov_info(stream_.get(), -1);
  if (!info) {
    Close();
    return error_.Fail("no stream information");
  }
  // The figures are taken now: closing the stream frees what info points to.
  const int channels = info->channels;
  const long rate = info->rate;
  if (channels < 1 || channels > 2) {
    Close();
    return error_.Fail(std::to_string(channels) + " channels (1 or 2 accepted)");
  }
  format_ = platform::PcmFormat::Pcm(static_cast<uint16_t>(channels), static_cast<uint32_t>(rate), 16);
  // Deliberate: a length vorbisfile cannot give (negative) or no effect buffer could hold is refused, not cut.
  const int64_t frames = ov_pcm_total(stream_.get(), -1);
  // Example: 1,000,000 frames of stereo give 1,000,000 × 2 bytes × 2 channels = 4,000,000 bytes.
  const int64_t bytes = frames * 2 * channels;
  if (frames <= 0 || bytes > int64_t{platform::kMaxBufferBytes}) {
    Close();
    return error_.Fail(frames <= 0 ? "the stream's length is unknown" : "the stream is too long for a sound buffer");
  }
  pcmSize_ = static_cast<uint32_t>(bytes);
  return true;
}

bool OggFile::Decode(std::span<uint8_t> destination) {
  if (!open_) return error_.Fail("no stream is open");
  if (destination.empty()) return error_.Fail("nothing to decode into");
  // Open always sets 16 bits, so word is 2 here; it is ov_read's bytes-per-sample argument.
  const int word = format_.bitsPerSample == 8 ? 1 : 2;
  size_t position = 0;
  while (position < destination.size()) {
    // Each request is capped at 2^30 bytes so its length fits ov_read's int parameter, and the
    // loop advances by whatever ov_read returned.
    const size_t left = std::min<size_t>(destination.size() - position, 1u << 30);
    int link = 0;
    const long r = ov_read(stream_.get(), reinterpret_cast<char*>(destination.data() + position),
                           static_cast<int>(left), kLittleEndian, word, kSigned, &link);
    // 0 is the end of the stream: any part of destination not yet reached keeps its old contents.
    if (r == 0) return true;
    if (r < 0) return error_.Fail("the audio data is damaged");
    position += static_cast<size_t>(r);
  }
  return true;
}

size_t OggFile::VorbisRead(void* destination, size_t elementSize, size_t count, void* source) {
  auto* file = static_cast<OggFile*>(source);
  // Returns bytes copied, at most what remains of the image; 0 at the end tells vorbisfile no data
  // is left.
  const size_t available = file->image_.Size() - file->position_;
  const size_t n = std::min(elementSize * count, available);
  if (n > 0) {
    std::memcpy(destination, file->image_.Data() + file->position_, n);
    file->position_ += static_cast<uint32_t>(n);
  }
  return n;
}

int OggFile::VorbisSeek(void* source, int64_t offset, int origin) {
  auto* file = static_cast<OggFile*>(source);
  const int64_t size = file->image_.Size();
  int64_t base = 0;
  switch (origin) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = file->position_; break;
    case SEEK_END: base = size; break;
    default:
      std::fputs("*** ERROR *** Unknown seek command in VorbisSeek\n", stdout);
      return 0;
  }
  // Limited to the image on both sides (a negative result stops at its start).
  const int64_t target = offset < -base ? 0 : base + std::min(offset, size);
  file->position_ = static_cast<uint32_t>(std::clamp<int64_t>(target, 0, size));
  return 0;
}

int OggFile::VorbisClose(void*) { return 0; }  // the image belongs to the OggFile

long OggFile::VorbisTell(void* source) { return static_cast<OggFile*>(source)->position_; }
