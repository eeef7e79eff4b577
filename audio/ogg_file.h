#pragma once
// Ogg Vorbis effects, decoded completely to 16-bit PCM by vorbisfile reading
// from a file image in memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/data_files.h"
#include "core/load_error.h"
#include "platform/sound_device.h"

struct OggVorbis_File;

class OggFile {
 public:
  OggFile();
  ~OggFile();  // closes the stream
  OggFile(const OggFile&) = delete;
  OggFile& operator=(const OggFile&) = delete;

  // Closes a previous stream, reads "path" through DataFiles::LoadFile and opens it.
  bool Load(std::string_view path);
  // Takes an image already in memory (tools, tests) and opens it.
  bool SetImage(FileData image);
  bool Open();
  // Decodes from the start into destination; a stream shorter than its
  // announced length leaves the tail unwritten and still succeeds.
  bool Decode(std::span<uint8_t> destination);

  bool IsOpen() const { return open_; }
  // Why the last Load, SetImage, Open or Decode failed; empty after a success.
  const std::string& LastError() const { return error_.Text(); }
  const platform::PcmFormat& Format() const { return format_; }
  uint32_t PcmSize() const { return pcmSize_; }  // bytes of the whole decoded sound
  uint32_t ReadPosition() const { return position_; }

  // The data-source callbacks handed to vorbisfile (the source is the OggFile).
  static size_t VorbisRead(void* destination, size_t elementSize, size_t count, void* source);
  static int VorbisSeek(void* source, int64_t offset, int origin);
  static int VorbisClose(void* source);
  static long VorbisTell(void* source);

 private:
  void Close();

  FileData image_;
  uint32_t position_ = 0;
  uint32_t pcmSize_ = 0;
  platform::PcmFormat format_;
  std::unique_ptr<OggVorbis_File> stream_;
  bool open_ = false;
  LoadError error_;
};
