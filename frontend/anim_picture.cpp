#include "frontend/anim_picture.h"

#include <string>

#include "core/text_reader.h"
#include "display/display.h"

namespace {

// Keeps a half-read animation from ever counting as loaded.
struct ReleaseOnFailure {
  AnimPicture& anim;
  bool ok = false;
  ~ReleaseOnFailure() {
    if (!ok) anim.Release();
  }
};

}  // namespace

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
  if (name.empty()) return false;
  const std::string path = "data\\" + std::string(name);
  if (path.size() > kMaxPathLength) return false;
  TextReader reader;
  if (!reader.ReadFromFile(path)) return false;
  return ReadRecords(reader);
}

bool AnimPicture::LoadFromText(std::string_view text) {
  Release();
  TextReader reader;
  if (!reader.ReadFromBuffer(text)) return false;
  return ReadRecords(reader);
}

bool AnimPicture::ReadRecords(TextReader& reader) {
  ReleaseOnFailure guard{*this};
  while (reader.NextRecord()) {
    if (reader.IsRecord("ANIMATION")) {
      if (!ReadAnimation(reader)) return false;
    } else if (reader.IsRecord("FRAME")) {
      if (!ReadFrame(reader)) return false;
    } else if (reader.IsRecord("TILE")) {
      if (!ReadTile(reader)) return false;
    }
  }
  if (reader.StoppedOnError()) return false;
  guard.ok = true;
  return true;
}

bool AnimPicture::ReadAnimation(const TextReader& reader) {
  if (setUp_) return false;  // one ANIMATION per file
  int32_t tiles = 0, frames = 0, time = 0;
  if (!reader.GetInt("numtiles", tiles) || !reader.GetInt("numframes", frames) ||
      !reader.GetInt("time", time)) {
    return false;
  }
  // Counts come from the file: zero and negative counts are refused, and a
  // cap keeps a damaged file from asking for absurd amounts of memory.
  constexpr int32_t kMaxCount = 65536;
  if (tiles <= 0 || frames <= 0 || tiles > kMaxCount || frames > kMaxCount) return false;
  tileCount_ = tiles;
  frameCount_ = frames;
  frameTime_ = time;
  frames_.assign(static_cast<size_t>(frames), 0);
  framesRead_ = 0;
  tiles_.assign(static_cast<size_t>(tiles), PictureRect{});
  setUp_ = true;
  std::string file;
  if (reader.GetString("file", file) && !file.empty()) {
    PictureList& pictures = GetPictureList();
    if (!pictures.Add(pictureSlot_, file, file, 0, 0, 0, 0, true)) return false;
  }
  return true;
}

bool AnimPicture::ReadFrame(const TextReader& reader) {
  if (!setUp_ || framesRead_ >= frameCount_) return false;
  int32_t tile = 0;
  if (!reader.GetInt("tile", tile)) return false;
  if (tile < 0 || tile >= tileCount_) return false;  // names no rectangle
  frames_[static_cast<size_t>(framesRead_++)] = tile;
  return true;
}

bool AnimPicture::ReadTile(const TextReader& reader) {
  if (!setUp_) return false;
  int32_t tile = 0;
  if (!reader.GetInt("tile", tile) || tile < 0 || tile >= tileCount_) return false;
  int32_t pictureWidth = 0, pictureHeight = 0;
  const bool hasPicture =
      pictureSlot_ >= 0 && GetPictureList().GetSize(pictureSlot_, pictureWidth, pictureHeight);
  int32_t x = 0, y = 0, w = pictureWidth, h = pictureHeight;
  reader.GetInt("x", x);
  reader.GetInt("y", y);
  reader.GetInt("w", w);
  reader.GetInt("h", h);
  const int64_t right = int64_t{x} + w, bottom = int64_t{y} + h;
  if (x < 0 || y < 0 || w < 0 || h < 0) return false;
  // A rectangle must lie inside the picture it is cut from.
  if (hasPicture && (right > pictureWidth || bottom > pictureHeight)) return false;
  if (right > INT32_MAX || bottom > INT32_MAX) return false;
  tiles_[static_cast<size_t>(tile)] = {x, y, static_cast<int32_t>(right),
                                       static_cast<int32_t>(bottom)};
  return true;
}

bool AnimPicture::Tick(int32_t elapsedMs) {
  if (!setUp_ || pictureSlot_ == 0) return false;
  if (frameCount_ == 0) return true;
  frameTimer_ -= elapsedMs;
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
