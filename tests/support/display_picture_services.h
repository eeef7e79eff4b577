#pragma once
// The headless world services with the level's pictures in the display's
// registry, where the game view draws them from (view tests and the view bench).
#include <cstdint>
#include <string_view>

#include "display/display.h"
#include "world/headless_world_services.h"

class DisplayPictureServices final : public HeadlessWorldServices {
 public:
  explicit DisplayPictureServices(Display& display) : display_(display) {}
  int32_t AddPicture(std::string_view name, std::string_view file, bool keepPixels) override {
    return display_.Pictures().Add(name, file, keepPixels);
  }
  void ReleasePicture(int32_t& slot) override {
    display_.Pictures().Release(slot);
    slot = -1;
  }
  bool PictureSize(int32_t slot, int32_t& width, int32_t& height) override {
    return display_.Pictures().GetSize(slot, width, height);
  }
  bool PicturePixelsOf(int32_t, PicturePixels&) override { return false; }

 private:
  Display& display_;
};
