/*
 * Plays effects through a fixed table of SoundBuffer slots and separate loop channels on one sound
 * device with a listener. PlaySound maps a name to the requested file name, replays an idle slot
 * already holding it, or fills a slot chosen by a fixed order of preference, loading the file or
 * duplicating a playing copy; PlaySlot applies the optional pitch variation before playing.
 * SuspendAll and RestoreAll bracket a loss of focus: the first keeps playing slots and their
 * cursors and frees idle ones, the second restores lost buffers and refills them from an earlier
 * slot of the same name or from the file.
 */
#include "audio/sound_manager.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "core/pitch_draw.h"
#include "core/variant.h"
#include "platform/debug_output.h"

namespace {

constexpr size_t kNameBufferChars = 256;

// One of five rates a twelfth of the base apart, chosen with equal chances.
uint32_t VariedFrequency(uint32_t base) {
  const int bucket = DrawPitchBucket();
  // The step is kept as a float and the doubled step formed in float; the
  // offset is truncated toward zero (the rates heard).
  const float step = static_cast<float>(base / 12.0);
  const float doubled = step * 2.0f;
  const float offsets[kPitchBuckets] = {-doubled, -step, 0.0f, step, doubled};
  const int64_t hz = int64_t{base} + static_cast<int64_t>(offsets[bucket]);
  return static_cast<uint32_t>(std::max<int64_t>(hz, 0));
}

}  // namespace

SoundManager::SoundManager() = default;
SoundManager::~SoundManager() {
  // Buffers are released before the listener and the device that made them.
  for (SoundBuffer& slot : slots_) slot.Release();
  for (SoundBuffer& loop : loops_) loop.Release();
  listener_.reset();
  device_.reset();
}

bool SoundManager::Init(platform::Window*, int, platform::SoundBackend backend) {
  listener_.reset();
  device_.reset();
  auto device = std::make_unique<platform::SoundDevice>();
  // device_ is set only once the device opens, so after a failed open every play call returns
  // early; a failed listener leaves the device in place but Init still returns false.
  if (!device->Open(backend)) return false;
  device_ = std::move(device);
  // The output is always 44100 Hz 16-bit stereo, so the priority level's
  // primary format needs no setting.
  auto listener = std::make_unique<platform::SoundListener>();
  if (!device_->CreateListener(*listener)) return false;
  listener_ = std::move(listener);
  // The listener starts at the origin at rest, applied at once, and the stored copies match it.
  SetListenerPosition(0.0f, 0.0f, 0.0f, platform::SoundListener::kImmediate);
  SetListenerVelocity(0.0f, 0.0f, 0.0f, platform::SoundListener::kImmediate);
  return true;
}

std::string SoundManager::ApplyNameRule(std::string_view name) const {
  // Names of 256 characters or more become empty, which every caller treats as failure.
  if (name.size() >= kNameBufferChars) return {};
  std::string result(name);
  // Without wavFlag_ the last three characters become "ogg": "hit.wav" is requested as "hit.ogg";
  // names under three characters stay as they are.
  if (!wavFlag_ && result.size() >= 3) result.replace(result.size() - 3, 3, "ogg");
  return result;
}

// Compared byte by byte ignoring case, so "Hit.OGG" matches "hit.ogg"; different lengths never
// match.
bool SoundManager::SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

uint32_t SoundManager::EffectFlags() const {
  // Slots get frequency control only when pitch variation is built in; loop channels are loaded
  // with flags 0.
  return kEffectPitchControl ? platform::kBufferCtrlFrequency : 0u;
}

int SoundManager::PlaySound(std::string_view name, bool loop, bool pitchVary) {
  if (!enabled_ || !device_) return -1;
  const std::string request = ApplyNameRule(name);
  if (request.empty()) return -1;

  // One pass records the first empty slot and the last slot of each kind: this sound playing,
  // another sound idle, another sound playing.
  int firstFree = -1, samePlaying = -1, otherIdle = -1, otherPlaying = -1;
  for (int i = 0; i < kEffectSlots; ++i) {
    SoundBuffer& slot = slots_[i];
    if (!slot.IsLoaded()) {
      if (firstFree < 0) firstFree = i;
      continue;
    }
    const bool same = SameName(slot.Name(), request);
    const bool playing = slot.IsPlaying();
    // An idle slot with this sound is replayed at once with nothing loaded.
    if (same && !playing) return PlaySlot(i, loop, pitchVary) ? i : -1;
    if (same) samePlaying = i;
    else if (playing) otherPlaying = i;
    else otherIdle = i;
  }

  int target = -1;
  // Preference: an empty slot, then evicting an idle other sound, then restarting a playing copy,
  // then stopping and evicting another playing sound.
  if (firstFree >= 0) {
    target = firstFree;
  } else if (otherIdle >= 0) {
    target = otherIdle;
    slots_[target].Release();
    platform::DebugOutput("stopped not sound buffer used\n");
  } else if (samePlaying >= 0) {
    // Every slot is busy with this or other sounds: restart the last copy.
    // Deliberate: a failed restart gives -1 rather than passing off as played.
    return PlaySlot(samePlaying, loop, pitchVary) ? samePlaying : -1;
  } else if (otherPlaying >= 0) {
    target = otherPlaying;
    slots_[target].Release();
  } else {
    return -1;
  }

  SoundBuffer& slot = slots_[target];
  // When a playing copy exists, the new slot shares its data through Duplicate instead of reading
  // the file again.
  const bool filled = samePlaying >= 0 ? slot.Duplicate(*device_, slots_[samePlaying], EffectFlags())
                                       : slot.Load(*device_, request, EffectFlags());
  if (!filled) return -1;
  return PlaySlot(target, loop, pitchVary) ? target : -1;
}

bool SoundManager::PlaySlot(int slot, bool loop, bool pitchVary) {
  if (!enabled_ || slot < 0 || slot >= kEffectSlots) return false;
  SoundBuffer& buffer = slots_[slot];
  if (!buffer.IsLoaded()) return false;
  if constexpr (kEffectPitchControl) {
    // A slot played varied keeps that rate until a later unvaried play puts it back to the base
    // rate.
    if (pitchVary) {
      if (!buffer.SetFrequency(VariedFrequency(buffer.BaseFrequency()))) return false;
    } else if (buffer.CurrentFrequency() != buffer.BaseFrequency() &&
               !buffer.SetFrequency(buffer.BaseFrequency())) {
      return false;
    }
  }
  return buffer.Play(loop);
}

bool SoundManager::PreloadSound(std::string_view name) {
  if (!enabled_ || !device_) return false;
  const std::string request = ApplyNameRule(name);
  if (request.empty()) return false;
  int firstFree = -1;
  for (int i = 0; i < kEffectSlots; ++i) {
    if (!slots_[i].IsLoaded()) {
      if (firstFree < 0) firstFree = i;
    } else if (SameName(slots_[i].Name(), request)) {
      return true;
    }
  }
  // Preloading never evicts: with no empty slot it fails.
  if (firstFree < 0) return false;
  return slots_[firstFree].Load(*device_, request, EffectFlags());
}

bool SoundManager::PlayLoopSound(std::string_view name, int channel, bool loop) {
  if (!enabled_ || !device_ || channel < 0 || channel >= kLoopChannels) return false;
  const std::string request = ApplyNameRule(name);
  if (request.empty()) return false;
  SoundBuffer& buffer = loops_[channel];
  // A channel reloads only when it holds another name; the same sound already playing is left
  // running and reported as success.
  if (!buffer.IsLoaded() || !SameName(buffer.Name(), request)) {
    buffer.Release();
    if (!buffer.Load(*device_, request, 0)) return false;
  }
  if (buffer.IsPlaying()) return true;
  return buffer.Play(loop);
}

bool SoundManager::StopLoopSound(int channel) {
  if (channel < 0 || channel >= kLoopChannels) return false;
  return loops_[channel].Stop();
}

bool SoundManager::SetListenerPosition(float x, float y, float z, uint32_t apply) {
  listenerPosition_ = {x, y, z};
  return listener_ && listener_->SetPosition(x, y, z, apply);
}

bool SoundManager::SetListenerVelocity(float x, float y, float z, uint32_t apply) {
  listenerVelocity_ = {x, y, z};
  return listener_ && listener_->SetVelocity(x, y, z, apply);
}

void SoundManager::SuspendAll() {
  for (SoundBuffer& slot : slots_) {
    if (!slot.IsLoaded()) continue;
    if (slot.IsPlaying()) {
      slot.SavePosition();  // it runs on, silenced while the program lacks focus
    } else {
      // Idle slots are freed, so RestoreAll has only the playing ones to bring back.
      slot.Release();
    }
  }
  if (device_) device_->SetFocus(false);
}

void SoundManager::RestoreAll() {
  if (device_) device_->SetFocus(true);
  for (int i = 0; i < kEffectSlots; ++i) {
    SoundBuffer& slot = slots_[i];
    if (!slot.IsLoaded() || !slot.IsLost()) continue;
    if (!slot.Restore()) {
      slot.Release();
      continue;
    }
    int source = -1;
    // Only earlier slots are searched: this loop has already handled them, so a match is restored
    // or was released, and a released slot fails IsLoaded.
    for (int j = 0; j < i && source < 0; ++j) {
      if (slots_[j].IsLoaded() && slots_[j].NameHash() == slot.NameHash()) source = j;
    }
    // Release below clears savedPosition_, so the cursor is read before it.
    const uint32_t saved = slot.SavedPosition();
    if (source >= 0) {
      slot.Release();
      if (!device_ || !slot.Duplicate(*device_, slots_[source], 0)) continue;
      slot.SetSavedPosition(saved);  // the copy comes back where it was, like the others
    } else if (!slot.Reload()) {
      slot.Release();
      continue;
    }
    // A reloaded or duplicated slot resumes from the byte position SuspendAll saved.
    slot.SetPosition(saved);
  }
  // A lost loop channel gets its sound back too, so its next play is heard.
  for (SoundBuffer& channel : loops_) {
    if (!channel.IsLoaded() || !channel.IsLost()) continue;
    // Loop channels are refilled from their file but not repositioned.
    if (!channel.Restore() || !channel.Reload()) channel.Release();
  }
}
