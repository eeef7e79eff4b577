#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/load_error.h"
#include "display/picture_list.h"

class TextReader;

// A looping animation cut from one registered picture, described by a ".aff"
// file: ANIMATION (numtiles, numframes, time, file), FRAME (tile) and TILE
// (tile, x, y, w, h) records.
class AnimPicture {
 public:
  static constexpr size_t kMaxPathLength = 63;  // "data\" and the name

  AnimPicture() = default;
  ~AnimPicture();
  AnimPicture(const AnimPicture&) = delete;
  AnimPicture& operator=(const AnimPicture&) = delete;

  // Loads "data\<name>". A failed load keeps what it read and registered
  // until Release; LastError says why it failed.
  bool Load(std::string_view name);
  // Loads from the text of a ".aff" file.
  bool LoadFromText(std::string_view text);
  void Release();
  bool IsLoaded() const;
  // Advances at most one frame per call.
  bool Tick(int32_t elapsedMs);

  int32_t CurrentFrame() const { return currentFrame_; }
  bool SetCurrentFrame(int32_t frame);
  int32_t FrameCount() const { return frameCount_; }
  int32_t FrameTime() const { return frameTime_; }
  int32_t FrameTimer() const { return frameTimer_; }
  int32_t PictureSlot() const { return pictureSlot_; }
  int32_t TileCount() const { return tileCount_; }
  const std::vector<int32_t>& Frames() const { return frames_; }
  const std::vector<PictureRect>& Tiles() const { return tiles_; }
  const std::string& LastError() const { return error_.Text(); }
  // The tile rectangle of the current frame; false when there is none (a
  // frame naming no tile draws nothing).
  bool GetCurrentRect(PictureRect& rect) const;

 private:
  bool ReadRecords(TextReader& reader);
  bool ReadAnimation(const TextReader& reader);
  bool ReadFrame(const TextReader& reader);
  bool ReadTile(const TextReader& reader);

  int32_t currentFrame_ = 0;
  int32_t frameCount_ = 0;
  std::vector<int32_t> frames_;  // frames without a FRAME record show tile 0
  int32_t framesRead_ = 0;
  int32_t frameTime_ = 0;
  int32_t frameTimer_ = 0;
  int32_t pictureSlot_ = -1;
  int32_t tileCount_ = 0;
  std::vector<PictureRect> tiles_;
  bool setUp_ = false;  // an ANIMATION record was read
  LoadError error_;
};
