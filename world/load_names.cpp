/*
 * Gives each file that a load names one index, and keeps per file one picture registration for the
 * load. LoadNames::Lookup answers a spelling seen before from byName_; a new spelling is resolved
 * through the data files and matched against the files already known, then remembered as well.
 * LoadPictures keys pictures_ by that index, so pictures_ must grow in step with the names. Size
 * registers a new file once and reads its size. Hold then gives back older registrations beyond
 * kHeldPixels, and Take hands a held registration to the caller or registers afresh.
 */
#include "world/load_names.h"

#include "core/bitmap.h"
#include "core/data_files.h"
#include "core/strings.h"
#include "world/world_services.h"

std::string LoadNames::SourceOf(std::string_view directory, std::string_view name) {
  const DataFiles* files = GlobalOrNull<DataFiles>();
  // folders_ is passed on every call, so the folder listings it keeps are shared by all lookups of
  // this load.
  return files ? files->SourceOf(directory, name, &folders_) : std::string();
}

size_t LoadNames::Lookup(std::string_view directory, std::string_view name, bool& added) {
  std::string written(name);
  // A spelling already looked up costs one hash lookup and no data-file query.
  if (const auto known = byName_.find(written); known != byName_.end()) {
    added = false;
    return known->second;
  }
  std::string source = SourceOf(directory, name);
  size_t index = 0;
  for (; index < files_.size(); ++index) {
    const File& file = files_[index];
    // Sources are compared only when both are known; if either is empty, the names are compared
    // ignoring case.
    const bool same = !source.empty() && !file.source.empty() ? file.source == source
                                                              : StrEqualNoCase(file.name, name);
    if (same) break;
  }
  // A match on no earlier file means a new index equal to the old size, which Size and Take rely
  // on to push their Picture.
  added = index == files_.size();
  if (added) files_.push_back(File{written, std::move(source)});
  // Every spelling, matched or new, is remembered, so a second spelling of a known file is also
  // answered from the map next time.
  byName_.emplace(std::move(written), index);
  return index;
}

LoadPictures::~LoadPictures() { GiveBack(); }

void LoadPictures::GiveBack() {
  for (Picture& picture : pictures_) services_.ReleasePicture(picture.slot);
  heldPixels_ = 0;
}

int32_t LoadPictures::Register(std::string_view file, std::string& why) {
  // With no registry name, each picture is registered under its own file name.
  const std::string_view name = registryName_.empty() ? file : std::string_view(registryName_);
  const int32_t slot = services_.AddPicture(name, file, keepPixels_);
  if (slot < 0) why = services_.LastPictureError();
  return slot;
}

bool LoadPictures::Size(std::string_view file, int32_t& width, int32_t& height, std::string& why) {
  bool added = false;
  const size_t index = names_.Lookup("", PictureFilePath(file), added);
  if (added) {
    int32_t slot = Register(file, why);
    // One retry only: if the second Register fails too, the failure and its reason are kept in the
    // Picture.
    if (slot < 0) {
      // The registry may only be short of slots: the held pictures make room.
      GiveBack();
      slot = Register(file, why);
    }
    Picture picture;
    picture.loaded = slot >= 0 && services_.PictureSize(slot, picture.width, picture.height);
    if (!picture.loaded) {
      if (slot >= 0 && why.empty()) why = "it has no size";
      picture.why = why;
      services_.ReleasePicture(slot);
    }
    picture.slot = slot;
    picture.file = std::string(file);
    pictures_.push_back(std::move(picture));
  }
  // Valid because a name new to names_ always pushed exactly one Picture just above.
  Picture& picture = pictures_[index];
  if (!picture.loaded) {
    why = picture.why;
    return false;
  }
  // A rising counter: the first naming gets 1, the next 2, so the smallest value marks the picture
  // named longest ago.
  picture.named = ++named_;
  if (added) Hold(index);
  width = picture.width;
  height = picture.height;
  return true;
}

void LoadPictures::Hold(size_t index) {
  const auto pixelsOf = [](const Picture& p) {
    return static_cast<uint64_t>(p.width) * static_cast<uint64_t>(p.height);
  };
  // Pixels are counted in 64 bits, so a large width times height cannot overflow.
  heldPixels_ += pixelsOf(pictures_[index]);
  // The pictures named longest ago go first; the newest stays.
  while (heldPixels_ > kHeldPixels) {
    Picture* oldest = nullptr;
    for (size_t i = 0; i < pictures_.size(); ++i) {
      Picture& p = pictures_[i];
      // The picture just held and pictures without a slot are never chosen.
      if (i != index && p.slot >= 0 && (oldest == nullptr || p.named < oldest->named)) oldest = &p;
    }
    // No other held picture is left, so the newest one stays even when it alone passes
    // kHeldPixels.
    if (oldest == nullptr) break;
    heldPixels_ -= pixelsOf(*oldest);
    services_.ReleasePicture(oldest->slot);
  }
}

int32_t LoadPictures::Take(std::string_view file, std::string& why) {
  bool added = false;
  const size_t index = names_.Lookup("", PictureFilePath(file), added);
  // Keeps pictures_ parallel to the names when Take names a file before Size has.
  if (added) pictures_.push_back(Picture{});
  // A held registration passes to the caller as it is: nothing is read again.
  Picture& held = pictures_[index];
  if (held.slot >= 0) {
    // The handed-over picture no longer counts toward the held pixels.
    heldPixels_ -= static_cast<uint64_t>(held.width) * static_cast<uint64_t>(held.height);
    const int32_t slot = held.slot;
    held.slot = -1;
    return slot;
  }
  // A fresh registration is returned without being stored, so the caller owns it and nothing here
  // releases it.
  int32_t slot = Register(file, why);
  if (slot < 0) {
    GiveBack();
    slot = Register(file, why);
  }
  return slot;
}
