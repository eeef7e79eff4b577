/*
 * Supplies the world's services through a global pointer that ScopedWorldServices sets and
 * restores, falling back to headless ones. It keeps a reference-counted picture registry matched
 * by name, file and pixel keeping, tagged with the load generation StartLoad advances, so a
 * picture registered again in a later load is reread and shared only if unchanged.
 */
#include "world/headless_world_services.h"

#include "core/bitmap.h"
#include "core/pitch_draw.h"
#include "core/strings.h"
#include "core/variant.h"
#include "platform/clock.h"

namespace {

WorldServices* g_installed = nullptr;

}  // namespace

WorldServices& GetWorldServices() {
  // The headless services are made on the first call with nothing installed and live for the rest
  // of the program.
  if (g_installed != nullptr) return *g_installed;
  static HeadlessWorldServices headless;
  return headless;
}

// Scopes nest: each restores the one installed before it, so they must end in the reverse order of
// their making.
ScopedWorldServices::ScopedWorldServices(WorldServices& services) : previous_(g_installed) {
  g_installed = &services;
}

ScopedWorldServices::~ScopedWorldServices() { g_installed = previous_; }

const HeadlessWorldServices::Entry* HeadlessWorldServices::Find(int32_t slot) const {
  if (slot < 0 || slot >= kPictureSlots) return nullptr;
  const Entry& entry = slots_[static_cast<size_t>(slot)];
  return entry.references > 0 ? &entry : nullptr;
}

int32_t HeadlessWorldServices::AddPicture(std::string_view name, std::string_view file,
                                          bool keepPixels) {
  // The same registration again in one load shares its slot, as in the
  // game's services; one an earlier load made is read again and shared only
  // while it is unchanged.
  int32_t earlier = -1;
  // A match from the current load is shared at once; one from an earlier load is only remembered,
  // as its file is reread below.
  for (int32_t i = 0; i < kPictureSlots; ++i) {
    Entry& entry = slots_[static_cast<size_t>(i)];
    if (entry.references > 0 && entry.keepPixels == keepPixels && StrEqualNoCase(entry.name, name) &&
        SamePictureFile(entry.file, file)) {
      if (entry.generation == generation_) {
        ++entry.references;
        return i;
      }
      earlier = i;
    }
  }
  int32_t freeSlot = -1;
  for (int32_t i = 0; i < kPictureSlots && freeSlot < 0; ++i) {
    if (slots_[static_cast<size_t>(i)].references == 0) freeSlot = i;
  }
  pictureError_.clear();
  const std::string slotsTaken = "all " + std::to_string(kPictureSlots) + " picture slots are taken";
  // Failing here needs both no free slot and no earlier match, since an earlier match may still be
  // shared without a new slot.
  if (freeSlot < 0 && earlier < 0) {
    pictureError_ = slotsTaken;
    return -1;
  }
  Bitmap bitmap;
  if (!bitmap.LoadBmp("", PictureFilePath(file)) || !bitmap.ConvertTo24Bit() || !bitmap.FlipRows()) {
    pictureError_ = bitmap.LastError();
    return -1;
  }
  std::vector<uint32_t> pixels;
  if (keepPixels) {
    pixels = bitmap.ToKeyedArgb();
    if (pixels.empty()) {
      pictureError_ = "no memory to keep the pixels of " + std::string(file);
      return -1;
    }
  }
  if (earlier >= 0) {
    Entry& held = slots_[static_cast<size_t>(earlier)];
    // Without kept pixels both vectors are empty, so an earlier picture is shared when its size
    // alone is unchanged.
    if (held.width == bitmap.Width() && held.height == bitmap.Height() && held.pixels == pixels) {
      ++held.references;
      held.generation = generation_;
      return earlier;
    }
    // A changed picture takes a new slot; the earlier entry keeps its references for the owners
    // still holding it.
    if (freeSlot < 0) {
      pictureError_ = slotsTaken;
      return -1;
    }
  }
  Entry& entry = slots_[static_cast<size_t>(freeSlot)];
  entry.name = std::string(name);
  entry.file = std::string(file);
  entry.references = 1;
  entry.generation = generation_;
  entry.keepPixels = keepPixels;
  entry.width = bitmap.Width();
  entry.height = bitmap.Height();
  entry.pixels = std::move(pixels);
  return freeSlot;
}

void HeadlessWorldServices::ReleasePicture(int32_t& slot) {
  if (Find(slot) != nullptr) {
    Entry& entry = slots_[static_cast<size_t>(slot)];
    // The last release empties the entry, freeing the slot and its pixels.
    if (--entry.references == 0) entry = Entry{};
  }
  slot = -1;  // each owner drops its own reference
}

bool HeadlessWorldServices::PictureSize(int32_t slot, int32_t& width, int32_t& height) {
  const Entry* entry = Find(slot);
  if (entry == nullptr) return false;
  width = entry->width;
  height = entry->height;
  return true;
}

bool HeadlessWorldServices::PicturePixelsOf(int32_t slot, PicturePixels& out) {
  const Entry* entry = Find(slot);
  if (entry == nullptr || entry->pixels.empty()) return false;
  // The pointer is into the entry's vector and stays good only until the slot's last release.
  out = PicturePixels{entry->pixels.data(), entry->width, entry->height};
  return true;
}

int32_t HeadlessWorldServices::PictureCount() const {
  int32_t count = 0;
  // Counts occupied slots, not references.
  for (const Entry& entry : slots_) count += entry.references > 0 ? 1 : 0;
  return count;
}

int32_t HeadlessWorldServices::PlaySound(std::string_view, bool, bool pitchVary) {
  if (kEffectPitchControl && pitchVary && soundsEnabled_) DrawPitchBucket();
  return -1;
}

uint64_t HeadlessWorldServices::NowMs() { return platform::GetClock().Milliseconds(); }
