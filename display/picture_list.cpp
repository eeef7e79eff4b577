/*
 * Keeps a fixed number of picture slots, each holding a picture's name, file, source rectangle,
 * decoded pixels and, when a device is open, a texture made from those pixels. Slots are filled
 * either from a list file or by Add and AddShared. LoadSlot then decodes the file, and Adopt takes
 * over the pixels and makes the texture. Reference counts let several holders share a slot:
 * Release empties the slot only when the last one lets go, and the observer hears of each load and
 * each removal. Because the pixels are kept, ReleaseTextures and RecreateTextures can rebuild
 * every texture when the device is lost or re-created.
 */
#include "display/picture_list.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/strings.h"
#include "display/display.h"
#include "platform/debug_output.h"
#include "platform/render_device.h"

Picture::Picture() = default;
Picture::~Picture() = default;

bool Picture::Decode(std::string_view path, bool keepAsIs, Bitmap& decoded, LoadError& error) {
  // Unless keepAsIs is set, the pixels are converted to 24 bits and their rows are flipped.
  // Textures and PixelAt only accept 24-bit pixels.
  if (!decoded.LoadBmp("", path) || (!keepAsIs && (!decoded.ConvertTo24Bit() || !decoded.FlipRows()))) {
    platform::DebugOutput("picture " + std::string(path) + " not loaded: " + decoded.LastError() + "\n");
    // The reason is both logged and recorded in the given error.
    return error.Fail(decoded.LastError());
  }
  return true;
}

bool Picture::Load(std::string_view path, bool keepAsIs, platform::RenderDevice* device) {
  // Deliberate: decoded and converted aside, so a failed reload keeps the pixels the picture had.
  Bitmap decoded;
  error_.Clear();
  if (!Decode(path, keepAsIs, decoded, error_)) return false;
  Adopt(std::move(decoded), keepAsIs, device);
  return true;
}

// A width or height of 0 means the whole picture: Add passes 0 and gets the bitmap's size. A size
// already set, from the list file or an earlier load, is kept.
void Picture::Adopt(Bitmap decoded, bool keepAsIs, platform::RenderDevice* device) {
  bitmap_ = std::move(decoded);
  if (!keepAsIs) {
    if (width_ == 0) width_ = bitmap_.Width();
    if (height_ == 0) height_ = bitmap_.Height();
    ++referenceCount_;
  }
  // Without a texture the picture still counts as loaded: it has its pixels.
  if (device && device->IsOpen()) CreateTexture(*device);
}

bool Picture::CreateTexture(platform::RenderDevice& device) {
  // The old texture is dropped first, so a failure leaves the picture with no texture, and
  // HasTexture reports false.
  texture_.reset();
  if (!bitmap_.HasPixels() || bitmap_.BitsPerPixel() != 24) return false;
  std::vector<uint32_t> argb = bitmap_.ToKeyedArgb();
  if (argb.empty()) return false;  // no memory for the texture's pixels
  texture_ = device.CreateTexture(argb, bitmap_.Width(), bitmap_.Height());
  return texture_ != nullptr;
}

void Picture::ReleaseTexture() { texture_.reset(); }

bool Picture::HasTexture() const { return texture_ && texture_->IsValid(); }

int64_t Picture::PixelAt(int32_t x, int32_t y) const {
  if (!bitmap_.HasPixels() || bitmap_.BitsPerPixel() != 24 || x < 0 || y < 0 ||
      x >= bitmap_.Width() || y >= bitmap_.Height()) {
    return -1;
  }
  const auto row = bitmap_.Row(y);
  // The bytes at x*3, x*3+1 and x*3+2 become the low, middle and high bytes. For example, 10, 20
  // and 30 give 0x1E140A. The -1 for a point outside the picture can never match the colour key.
  return (int64_t{row[x * 3 + 2]} << 16) | (int64_t{row[x * 3 + 1]} << 8) | row[x * 3];
}

bool Picture::IsTransparentAt(int32_t x, int32_t y) const {
  return PixelAt(x, y) == int64_t{PictureList::kColourKey};
}

PictureList::PictureList() = default;
PictureList::~PictureList() { ReleaseTextures(); }

bool PictureList::IsFree(const std::unique_ptr<Picture>& picture) {
  // A slot that holds a Picture but has no name or file counts as free. SetSlot reuses that object
  // rather than allocating another.
  return !picture || picture->name_.empty() || picture->fileName_.empty();
}

bool PictureList::Add(int32_t& slot, std::string_view name, std::string_view file,
                      int32_t sourceX, int32_t sourceY, int32_t width, int32_t height,
                      bool keepPixels) {
  int32_t free = -1;
  if (!FindFreeSlot(free)) return false;
  if (!SetSlot(free, name, file, sourceX, sourceY, width, height, keepPixels)) return false;
  // The slot is handed back before loading, so a caller can release it if the load fails, as the
  // overload below does.
  slot = free;
  return LoadSlot(free, false);
}

int32_t PictureList::Add(std::string_view name, std::string_view file, bool keepPixels) {
  int32_t slot = -1;
  if (Add(slot, name, file, 0, 0, 0, 0, keepPixels)) return slot;
  if (slot >= 0) Release(slot);
  return -1;
}

int32_t PictureList::AddShared(std::string_view name, std::string_view file, bool keepPixels) {
  int32_t earlier = -1;
  for (int32_t i = 0; i < kSlotCount; ++i) {
    if (IsFree(slots_[i])) continue;
    Picture& picture = *slots_[i];
    // A match must be live and have the same name (case ignored), the same file and the same
    // keepPixels. One made during the current generation is shared at once.
    if (picture.HasBitmap() && picture.referenceCount_ > 0 && picture.keepPixels_ == keepPixels &&
        StrEqualNoCase(picture.name_, name) && SamePictureFile(picture.fileName_, file)) {
      if (picture.generation_ == generation_) {
        ++picture.referenceCount_;
        return i;
      }
      earlier = i;
    }
  }
  if (earlier < 0) {
    const int32_t slot = Add(name, file, keepPixels);
    if (slot >= 0) slots_[slot]->generation_ = generation_;
    return slot;
  }
  // Registered by an earlier load, which still holds it: the file is read
  // again, and shared only while it is unchanged, so the holder keeps drawing
  // the pixels it was made for.
  const std::string path = PictureFilePath(file);
  Bitmap decoded;
  // The file is decoded aside and compared with the held pixels. If they match, the existing slot
  // gets one more holder. Otherwise a new slot adopts the fresh pixels.
  if (path.size() > kMaxPathLength || !Picture::Decode(path, false, decoded, error_)) return -1;
  Picture& held = *slots_[earlier];
  if (SamePixels(held.bitmap_, decoded)) {
    ++held.referenceCount_;
    held.generation_ = generation_;
    return earlier;
  }
  int32_t slot = -1;
  if (!FindFreeSlot(slot) || !SetSlot(slot, name, file, 0, 0, 0, 0, keepPixels)) {
    error_.Fail("all " + std::to_string(kSlotCount) + " picture slots are taken");
    return -1;
  }
  Picture& fresh = *slots_[slot];
  fresh.Adopt(std::move(decoded), false, device_);
  fresh.generation_ = generation_;
  if (observer_) observer_(slot, &fresh);
  return slot;
}

bool PictureList::Release(int32_t& slot) {
  if (slot < 0 || slot >= kSlotCount || !slots_[slot]) return false;
  Picture& picture = *slots_[slot];
  // While other holders remain, the caller's slot number is left as it was. It becomes -1 only
  // once the picture is destroyed.
  if (--picture.referenceCount_ > 0) return true;
  slots_[slot].reset();
  if (observer_) observer_(slot, nullptr);
  slot = -1;
  --count_;
  return true;
}

bool PictureList::GetSize(int32_t slot, int32_t& width, int32_t& height) const {
  const Picture* picture = Get(slot);
  if (!picture || !picture->HasBitmap()) return false;
  // A picture the running device could not make a texture of has no size.
  // Deliberate: with no device (levels loading headless) the decoded pixels give it.
  if (device_ && device_->IsOpen() && !picture->HasTexture()) return false;
  width = picture->width_;
  height = picture->height_;
  return true;
}

const Picture* PictureList::Get(int32_t slot) const {
  if (slot < 0 || slot >= kSlotCount) return nullptr;
  return slots_[slot].get();
}

bool PictureList::FindFreeSlot(int32_t& slot) const {
  for (int32_t i = 0; i < kSlotCount; ++i) {
    if (IsFree(slots_[i])) {
      slot = i;
      return true;
    }
  }
  return false;
}

bool PictureList::SetSlot(int32_t slot, std::string_view name, std::string_view file,
                          int32_t sourceX, int32_t sourceY, int32_t width, int32_t height,
                          bool keepPixels) {
  if (slot < 0 || slot >= kSlotCount) return false;
  // A Picture is allocated only for an empty slot, and count_ tracks how many are allocated. An
  // empty name or file leaves the slot's earlier one in place.
  if (!slots_[slot]) {
    if (count_ >= kSlotCount) return false;
    slots_[slot] = std::make_unique<Picture>();
    ++count_;
  }
  Picture& picture = *slots_[slot];
  picture.sourceX_ = sourceX;
  picture.sourceY_ = sourceY;
  picture.width_ = width;
  picture.height_ = height;
  picture.keepPixels_ = keepPixels;
  if (!name.empty()) picture.SetName(name);
  if (!file.empty()) picture.SetFileName(file);
  return true;
}

bool PictureList::LoadSlot(int32_t slot, bool keepAsIs) {
  if (slot < 0 || slot >= kSlotCount || IsFree(slots_[slot])) return false;
  Picture& picture = *slots_[slot];
  const std::string path = PictureFilePath(picture.fileName_);
  if (path.size() > kMaxPathLength) return false;
  const bool loaded = picture.Load(path, keepAsIs, device_);
  if (!loaded) error_.Fail(picture.LastError());
  // The observer is told even when the load fails, and it is given the picture in its current
  // state.
  if (observer_) observer_(slot, &picture);
  return loaded;
}

bool PictureList::LoadAll(bool keepAsIs) {
  for (int32_t i = 0; i < kSlotCount; ++i) {
    // Each failure is recorded in error_, but the result stays true.
    if (!IsFree(slots_[i])) LoadSlot(i, keepAsIs);
  }
  return true;
}

bool PictureList::ReadListAndLoadAll(std::string_view listFile, std::string& errorText) {
  if (!ReadListFile(listFile)) {
    errorText = "failed to laod image information";  // the game's message, spelt as it always was
    return false;
  }
  if (!LoadAll(false)) {
    errorText = "failed to create images";
    return false;
  }
  return true;
}

bool PictureList::ReadListFile(std::string_view path) {
  // An empty path means there is no list, which counts as success.
  if (path.empty()) return true;
  std::ifstream in{std::string(path)};
  if (!in) return false;
  std::string header;
  if (!std::getline(in, header)) return false;  // six words, not used
  constexpr int32_t kMaxLines = kSlotCount + 1;
  std::string line;
  // The first line after the header goes to slot 0, the next to slot 1, and so on. A line such as
  // "ship ship.bmp 0 0 32 16" sets a 32 x 16 source. Reading stops at the first line that does not
  // parse or has a word longer than 255 characters, and the lines before it stay set.
  for (int32_t slot = 0; slot < kMaxLines && std::getline(in, line); ++slot) {
    std::istringstream words(line);
    std::string name, file;
    int32_t sx = 0, sy = 0, w = 0, h = 0;
    if (!(words >> name >> file >> sx >> sy >> w >> h)) break;
    constexpr size_t kMaxWord = 255;
    if (name.size() > kMaxWord || file.size() > kMaxWord) break;
    SetSlot(slot, name, file, sx, sy, w, h, false);
  }
  return true;
}

void PictureList::ReleaseTextures() {
  for (auto& picture : slots_) {
    if (picture) picture->ReleaseTexture();
  }
}

bool PictureList::RecreateTextures() {
  // With no open device there are no textures to make, so this succeeds. Otherwise every picture
  // with pixels is tried, even after one fails.
  if (!device_ || !device_->IsOpen()) return true;
  bool ok = true;
  for (auto& picture : slots_) {
    if (picture && picture->HasBitmap() && !picture->CreateTexture(*device_)) ok = false;
  }
  return ok;
}

PictureList& GetPictureList() { return GetDisplay().Pictures(); }
