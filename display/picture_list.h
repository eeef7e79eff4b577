#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/bitmap.h"
#include "core/load_error.h"

namespace platform {
class RenderDevice;
class RenderTexture;
}  // namespace platform

// A rectangle of picture pixels: left and top inclusive, right and bottom exclusive.
struct PictureRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// One registered picture: its decoded 24-bit top-down pixels (kept for the
// picture's life, so textures can be re-made and sizes are known headless)
// and, with a render device, its texture.
class Picture {
 public:
  Picture();
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  // Decodes "path" (through DataFiles) and makes the texture when a device is
  // given. On failure LastError() says why.
  bool Load(std::string_view path, bool keepAsIs, platform::RenderDevice* device);
  // Decodes "path" into `decoded` (24-bit top-down unless keepAsIs); the
  // reason of a failure goes to `error`.
  static bool Decode(std::string_view path, bool keepAsIs, Bitmap& decoded, LoadError& error);
  const std::string& LastError() const { return error_.Text(); }
  void SetName(std::string_view name) { name_ = name; }
  void SetFileName(std::string_view fileName) { fileName_ = fileName; }
  const std::string& Name() const { return name_; }
  const std::string& FileName() const { return fileName_; }

  bool CreateTexture(platform::RenderDevice& device);
  void ReleaseTexture();
  const platform::RenderTexture* Texture() const { return texture_.get(); }
  bool HasTexture() const;
  bool HasBitmap() const { return bitmap_.HasPixels(); }

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t ReferenceCount() const { return referenceCount_; }
  bool KeepPixels() const { return keepPixels_; }
  // Blue, green, red rows, top row first, Bitmap::Stride() bytes apart.
  const Bitmap& Pixels() const { return bitmap_; }
  // 0x00RRGGBB of a pixel, or -1 outside the picture or without pixels.
  int64_t PixelAt(int32_t x, int32_t y) const;
  // True for the colour key (255, 0, 255), which is drawn transparent.
  bool IsTransparentAt(int32_t x, int32_t y) const;

 private:
  friend class PictureList;
  // Takes decoded pixels as Load does once they are decoded.
  void Adopt(Bitmap decoded, bool keepAsIs, platform::RenderDevice* device);

  int32_t referenceCount_ = 0;
  uint32_t generation_ = 0;  // the load that last registered or shared it
  int32_t sourceX_ = 0;
  int32_t sourceY_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::string name_;
  std::string fileName_;
  Bitmap bitmap_;
  bool keepPixels_ = false;
  std::unique_ptr<platform::RenderTexture> texture_;
  LoadError error_;
};

// The picture registry: 128 reference-counted slots. Slot 0 is the first
// picture registered at start-up, "errorImage". -1 means no picture.
class PictureList {
 public:
  static constexpr int32_t kSlotCount = 128;
  static constexpr uint32_t kColourKey = 0x00ff00ff;  // magenta, drawn transparent
  static constexpr size_t kMaxPathLength = 259;

  PictureList();
  ~PictureList();
  PictureList(const PictureList&) = delete;
  PictureList& operator=(const PictureList&) = delete;

  // Registers "data\file" (".bmp" added when the name has no dot) in the first
  // free slot and loads it. The slot is written also when the load fails: the
  // picture stays registered without pixels, and the caller releases it.
  bool Add(int32_t& slot, std::string_view name, std::string_view file, int32_t sourceX = 0,
           int32_t sourceY = 0, int32_t width = 0, int32_t height = 0, bool keepPixels = false);
  // Convenience form: the slot, or -1 (nothing left registered) on any failure.
  int32_t Add(std::string_view name, std::string_view file, bool keepPixels = false);
  // A picture already registered under the same name (letter case ignored)
  // and file (SamePictureFile) with its pixels in this load takes one more
  // reference; one an earlier load registered is read again and shared while
  // its pixels are the same, else added beside it; any other is added as Add
  // does. Owners that each release their own reference share it so.
  int32_t AddShared(std::string_view name, std::string_view file, bool keepPixels);
  // A new load begins: what it shares is read as the files are now, once.
  void StartLoad() { ++generation_; }
  // Drops one reference; at 0 the picture is freed and `slot` becomes -1.
  bool Release(int32_t& slot);

  // False for a picture without a texture on a running device; with no
  // device (headless) the size comes from the decoded pixels.
  bool GetSize(int32_t slot, int32_t& width, int32_t& height) const;
  const Picture* Get(int32_t slot) const;
  bool FindFreeSlot(int32_t& slot) const;
  bool SetSlot(int32_t slot, std::string_view name, std::string_view file, int32_t sourceX,
               int32_t sourceY, int32_t width, int32_t height, bool keepPixels);
  bool LoadSlot(int32_t slot, bool keepAsIs);
  // Why the last picture that failed to load was refused.
  const std::string& LastError() const { return error_.Text(); }
  bool LoadAll(bool keepAsIs);
  // A "name file x y w h" list file read from disk; an empty path gives true.
  bool ReadListFile(std::string_view path);
  // A display's start-up: the list file, then every picture. On failure
  // `errorText` names the step that failed.
  bool ReadListAndLoadAll(std::string_view listFile, std::string& errorText);
  int32_t Count() const { return count_; }

  // The device new textures are made on; none (headless) makes no textures.
  void SetDevice(platform::RenderDevice* device) { device_ = device; }
  void ReleaseTextures();
  // Re-makes every texture from the kept pixels; false when any fails.
  bool RecreateTextures();

  static bool ConvertTo24Bit(Bitmap& bitmap) { return bitmap.ConvertTo24Bit(); }

  // Told after a slot was loaded (with its picture) or freed (with none), so
  // a display that keeps copies of the pictures can make or drop them.
  using SlotObserver = std::function<void(int32_t slot, const Picture* picture)>;
  void SetSlotObserver(SlotObserver observer) { observer_ = std::move(observer); }

 private:
  static bool IsFree(const std::unique_ptr<Picture>& picture);
  std::array<std::unique_ptr<Picture>, kSlotCount> slots_;
  int32_t count_ = 0;
  uint32_t generation_ = 0;
  platform::RenderDevice* device_ = nullptr;
  SlotObserver observer_;
  LoadError error_;
};

// The registry of the global Display.
PictureList& GetPictureList();
