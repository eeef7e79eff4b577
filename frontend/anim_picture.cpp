#include "frontend/anim_picture.h"

#include <algorithm>
#include <climits>
#include <string>

#include "platform/allocation.h"
#include "core/text_reader.h"
#include "display/display.h"

AnimPicture::~AnimPicture() {
  // Only the picture reference is given back; a registry that is already
  // gone (end of the process) is left alone.
  if (pictureSlot_ >= 0 && GlobalOrNull<Display>()) GetPictureList().Release(pictureSlot_);
}

void AnimPicture::Release() {
  if (pictureSlot_ >= 0 && GlobalOrNull<Display>()) GetPictureList().Release(pictureSlot_);
  currentFrame_ = 0;
  frameCount_ = 0;
  frames_.clear();
  framesRead_ = 0;
  frameTime_ = 0;
  frameTimer_ = 0;
  pictureSlot_ = -1;
  tileCount_ = 0;
  tiles_.clear();
  setUp_ = false;
}

bool AnimPicture::IsLoaded() const { return setUp_ && pictureSlot_ != 0; }

bool AnimPicture::Load(std::string_view name) {
  Release();
  error_.Clear();
  if (name.empty()) return error_.Fail("no animation file named");
  const std::string path = "data\\" + std::string(name);
  // Deliberate: a path longer than the loader takes is refused, not cut to another file's name.
  if (path.size() > kMaxPathLength) return error_.Fail(path + ": the name is too long");
  TextReader reader;
  if (!reader.ReadFromFile(path)) {
    return error_.Fail(reader.LastError().empty() ? path + ": cannot be read" : reader.LastError());
  }
  return ReadRecords(reader);
}

bool AnimPicture::LoadFromText(std::string_view text) {
  Release();
  error_.Clear();
  TextReader reader;
  if (!reader.ReadFromBuffer(text)) return error_.Fail("the animation text cannot be read");
  return ReadRecords(reader);
}

// A failed load keeps what it had allocated and registered so far; the
// screen that loaded it releases it when it is left.
bool AnimPicture::ReadRecords(TextReader& reader) {
  while (reader.NextRecord()) {
    if (reader.IsRecord("ANIMATION")) {
      if (!ReadAnimation(reader)) return false;
    } else if (reader.IsRecord("FRAME")) {
      if (!ReadFrame(reader)) return false;
    } else if (reader.IsRecord("TILE")) {
      if (!ReadTile(reader)) return false;
    }
  }
  // Deliberate: a syntax error fails the load, where a file cut there would give half an animation.
  if (reader.StoppedOnError()) return error_.Fail("a record of the animation file is damaged");
  return true;
}

bool AnimPicture::ReadAnimation(const TextReader& reader) {
  if (setUp_) return error_.Fail("a second ANIMATION record");
  int32_t tiles = 0, frames = 0, time = 0;
  if (!reader.GetInt("numtiles", tiles) || !reader.GetInt("numframes", frames) ||
      !reader.GetInt("time", time)) {
    return error_.Fail("ANIMATION needs numtiles, numframes and time");
  }
  // Deliberate: a negative count, or one above a cap that keeps a damaged file from taking all memory, is refused too.
  constexpr int32_t kMaxCount = 65536;
  if (tiles <= 0 || frames <= 0 || tiles > kMaxCount || frames > kMaxCount) {
    return error_.Fail("ANIMATION counts must lie from 1 to " + std::to_string(kMaxCount));
  }
  tileCount_ = tiles;
  frameCount_ = frames;
  frameTime_ = time;
  if (!platform::TryAllocating([&] {
        frames_.assign(static_cast<size_t>(frames), 0);
        tiles_.assign(static_cast<size_t>(tiles), PictureRect{});
      })) {
    return error_.Fail("no memory for " + std::to_string(frames) + " frames and " + std::to_string(tiles) +
                       " tiles");
  }
  framesRead_ = 0;
  setUp_ = true;
  std::string file;
  if (reader.GetString("file", file) && !file.empty()) {
    PictureList& pictures = GetPictureList();
    if (!pictures.Add(pictureSlot_, file, file, 0, 0, 0, 0, true)) {
      return error_.Fail("the animation's picture " + file + " cannot be loaded");
    }
  }
  return true;
}

bool AnimPicture::ReadFrame(const TextReader& reader) {
  if (!setUp_) return error_.Fail("FRAME before ANIMATION");
  if (framesRead_ >= frameCount_) return error_.Fail("more FRAME records than numframes");
  int32_t tile = 0;
  if (!reader.GetInt("tile", tile)) return error_.Fail("FRAME without its tile");
  // A frame should name a tile; one that does not is kept and draws nothing.
  frames_[static_cast<size_t>(framesRead_++)] = tile;
  return true;
}

bool AnimPicture::ReadTile(const TextReader& reader) {
  if (!setUp_) return error_.Fail("TILE before ANIMATION");
  int32_t tile = 0;
  if (!reader.GetInt("tile", tile)) return error_.Fail("TILE without its tile");
  if (tile < 0 || tile >= tileCount_) {
    return error_.Fail("TILE " + std::to_string(tile) + " is outside 0 to numtiles - 1");
  }
  int32_t pictureWidth = 0, pictureHeight = 0;
  if (pictureSlot_ >= 0) GetPictureList().GetSize(pictureSlot_, pictureWidth, pictureHeight);
  int32_t x = 0, y = 0, w = pictureWidth, h = pictureHeight;
  reader.GetInt("x", x);
  reader.GetInt("y", y);
  reader.GetInt("w", w);
  reader.GetInt("h", h);
  // Kept as given, even outside the picture: every blit clips to its source.
  // Deliberate: the sum is held inside 32 bits, where a damaged file's values would overflow it.
  auto end = [](int32_t at, int32_t size) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{at} + size, INT32_MIN, INT32_MAX));
  };
  tiles_[static_cast<size_t>(tile)] = {x, y, end(x, w), end(y, h)};
  return true;
}

bool AnimPicture::Tick(int32_t elapsedMs) {
  if (!setUp_ || pictureSlot_ == 0) return false;
  if (frameCount_ == 0) return true;
  // Deliberate: held inside the int range, as a frame time near the lowest int (from a file) would wrap it round and stop the animation.
  frameTimer_ = static_cast<int32_t>(std::clamp<int64_t>(int64_t{frameTimer_} - elapsedMs, INT32_MIN, INT32_MAX));
  if (frameTimer_ < 0) {
    if (++currentFrame_ >= frameCount_) currentFrame_ = 0;
    frameTimer_ = frameTime_;
  }
  return true;
}

bool AnimPicture::SetCurrentFrame(int32_t frame) {
  if (frame < 0 || frame >= frameCount_) return false;
  currentFrame_ = frame;
  return true;
}

bool AnimPicture::GetCurrentRect(PictureRect& rect) const {
  if (!setUp_ || currentFrame_ < 0 || currentFrame_ >= static_cast<int32_t>(frames_.size())) {
    return false;
  }
  const int32_t tile = frames_[static_cast<size_t>(currentFrame_)];
  if (tile < 0 || tile >= tileCount_) return false;
  rect = tiles_[static_cast<size_t>(tile)];
  return true;
}
