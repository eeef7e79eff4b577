/*
 * Keeps a looping PCM buffer on the sound device filled from a mixer, one chunk at a time. Open
 * sizes the ring and the staging chunk, fills the ring with silence and can start a time-critical
 * thread whose ThreadMain calls Pump every kStreamWakeMs until the stop signal ends it. Each Pump
 * works under the audio lock. It advances its own count of bytes played, counts underruns, writes
 * the already rendered staging chunk at writeOffset_ when there is room, and only then renders the
 * next chunk, so every chunk is rendered one pump before it is written. XmPlayer::InitOutput ties
 * the global stream to the player's mixer.
 */
#include "audio/stream_output.h"

#include <cstring>
#include <mutex>

#include "audio/audio_lock.h"
#include "audio/mixer.h"
#include "audio/xm_player.h"
#include "platform/debug_output.h"

namespace {

constexpr int kStreamChannels = 2;
constexpr int kStreamRate = 44100;
constexpr int kStreamBits = 16;

// Writes a whole range, restoring a lost buffer once.
bool WriteRange(platform::PcmBuffer& buffer, uint32_t offset, std::span<const uint8_t> bytes) {
  // A failed write is retried only when the buffer reports it lost and Restore succeeds, so a lost
  // buffer costs at most one extra attempt.
  if (buffer.Write(offset, bytes)) return true;
  if (!buffer.IsLost() || !buffer.Restore()) return false;
  return buffer.Write(offset, bytes);
}

}  // namespace

StreamOutput::~StreamOutput() { Shutdown(); }

bool StreamOutput::Open(platform::SoundDevice* device, int channels, int rate, int bits, Mixer* mixer,
                        bool startThread) {
  if (!device) return false;
  // Releases any earlier buffer and joins any earlier thread, so Open can be called again on an
  // open stream.
  Shutdown();
  wakeUps_.store(0);
  cpuMicros_.store(0);
  underruns_.store(0);
  // The mixer produces signed 16-bit frames only.
  if ((channels != 1 && channels != 2) || rate <= 0 || bits != 16) return false;
  bytesPerFrame_ = static_cast<uint32_t>(channels * bits / 8);
  // At 44100 Hz and 0.1 s this is 4410 frames, which is 17640 bytes for 2 channels of 16 bits.
  const uint32_t bufferFrames = static_cast<uint32_t>(rate * kStreamBufferSeconds);
  platform::BufferDesc desc;
  desc.flags = platform::kBufferGetCurrentPosition2 | platform::kBufferGlobalFocus;
  desc.bytes = bufferFrames * bytesPerFrame_;
  desc.format = platform::PcmFormat::Pcm(static_cast<uint16_t>(channels), static_cast<uint32_t>(rate),
                                         static_cast<uint16_t>(bits));
  if (!device->CreateBuffer(desc, buffer_)) return false;
  bufferBytes_ = desc.bytes;
  const std::vector<uint8_t> silence(bufferBytes_, 0);
  // The result is not checked; the silence only keeps a Play before the first pump from sounding
  // old buffer contents.
  WriteRange(buffer_, 0, silence);
  // 1102 frames at 44100 Hz: the buffer holds no whole number of chunks, so
  // chunks wrap around its end.
  chunkFrames_ = static_cast<int>(bufferFrames / kStreamChunksPerBuffer);
  // The staging vector holds samples, not frames: 1102 frames × 2 channels = 2204 samples, or 4408
  // bytes, exactly one chunk. It starts zeroed, so the first chunk written is silence.
  staging_.assign(static_cast<size_t>(chunkFrames_) * channels, 0);
  writeOffset_ = 0;
  playing_.store(false);
  mixer_ = mixer;
  device_ = device;
  if (startThread && !StartThread()) {
    platform::DebugOutput("music: the music thread could not be started\n");
    // Undoes the buffer just created, so a failed Open leaves the stream closed (IsOpen false).
    Shutdown();
    return false;
  }
  return true;
}

bool StreamOutput::Play() {
  const bool ok = buffer_ && buffer_.Play(true);
  // Only asks for a fresh count; Pump itself resets the totals, so the music thread stays the only
  // writer of them.
  if (ok) restarted_.store(true);
  playing_.store(ok);
  return ok;
}

void StreamOutput::Stop() {
  if (buffer_) buffer_.Stop();
  playing_.store(false);
}

void StreamOutput::Shutdown() {
  // Joins the thread before taking the lock, because the thread's Pump takes the same lock and
  // would otherwise block while Shutdown waits on it.
  StopThread();
  std::lock_guard lock(AudioLock());
  std::vector<int16_t>().swap(staging_);
  if (buffer_) {
    buffer_.Stop();
    buffer_.Release();
  }
  playing_.store(false);
  device_ = nullptr;
  mixer_ = nullptr;
  writeOffset_ = 0;
  bufferBytes_ = 0;
  chunkFrames_ = 0;
}

void StreamOutput::Pump() {
  std::lock_guard lock(AudioLock());
  if (!playing_.load() || !mixer_ || !buffer_ || bufferBytes_ == 0) return;
  uint32_t play = 0;
  if (!buffer_.GetCurrentPosition(&play, nullptr)) return;
  if (restarted_.exchange(false)) {
    // The first pump after a play counts from here: what lies ahead of the cursor is written.
    playedTotal_ = 0;
    // Example: writeOffset_ 8816 and cursor 4408 give 4408 bytes already queued ahead of the
    // cursor.
    writtenTotal_ = (writeOffset_ + bufferBytes_ - play) % bufferBytes_;
  } else {
    // The modular difference assumes the cursor moved less than one whole ring (100 ms) since the
    // last pump.
    playedTotal_ += (play + bufferBytes_ - lastPlay_) % bufferBytes_;
  }
  lastPlay_ = play;
  if (playedTotal_ > writtenTotal_) {
    underruns_.fetch_add(1, std::memory_order_relaxed);
    writtenTotal_ = playedTotal_;
  }
  // When writeOffset_ equals the cursor, as after Open, the whole ring counts as free.
  const uint32_t freeBytes = writeOffset_ < play ? play - writeOffset_ : bufferBytes_ - writeOffset_ + play;
  const uint32_t chunkBytes = static_cast<uint32_t>(chunkFrames_) * bytesPerFrame_;
  // A chunk is written only with strictly more than a chunk free, so the write never reaches the
  // play cursor.
  if (freeBytes <= chunkBytes) return;
  const std::span<const uint8_t> chunk(reinterpret_cast<const uint8_t*>(staging_.data()), chunkBytes);
  WriteRange(buffer_, writeOffset_, chunk);  // a failed write skips this chunk
  writeOffset_ = (writeOffset_ + chunkBytes) % bufferBytes_;
  writtenTotal_ += chunkBytes;
  // Renders after the write; the samples produced here go out on the next pump that has room.
  mixer_->Render(staging_, chunkFrames_);
}

bool StreamOutput::StartThread() {
  if (thread_.Running()) return true;
  stop_.Reset();
  // The lambda captures this; Shutdown, also run by the destructor, joins the thread before the
  // object goes away.
  return thread_.Start([this] { ThreadMain(); }, platform::ThreadPriority::kTimeCritical);
}

void StreamOutput::ThreadMain() {
  const platform::ThreadUsage start = platform::CurrentThreadUsage();
  // The do-while pumps once before the first sleep; the loop ends when SleepFor returns false,
  // which the stop signal causes.
  do {
    Pump();
    const platform::ThreadUsage now = platform::CurrentThreadUsage();
    // Stores totals since the thread started, not per-pump amounts.
    wakeUps_.store(now.switches - start.switches, std::memory_order_relaxed);
    cpuMicros_.store(now.cpuMicroseconds - start.cpuMicroseconds, std::memory_order_relaxed);
  } while (stop_.SleepFor(kStreamWakeMs));
}

void StreamOutput::StopThread() {
  // A thread that never started has nothing to wait for.
  if (!thread_.Running()) return;
  stop_.Raise();
  thread_.Join();
  stop_.Reset();
}

bool XmPlayer::InitOutput(platform::SoundDevice* device) {
  StreamOutput* stream = GlobalOrNull<StreamOutput>();
  // Fails when no StreamOutput global exists or Open refuses; the stream is fixed at 2 channels,
  // 44100 Hz and 16 bits.
  if (!stream || !stream->Open(device, kStreamChannels, kStreamRate, kStreamBits, &mixer_)) return false;
  // Gives the mixer the 1102-frame chunk size that Open derived, so Render fills exactly the
  // staging vector.
  return mixer_.SetOutputFormat(stream->ChunkFrames(), kStreamChannels, kStreamRate);
}
