#pragma once
// The files one load names, each known once. A name is looked up as written
// first, so naming a file again costs nothing; a name not seen yet in this
// load is resolved once, and gives a file seen before when both names give
// the same file (where the data files cannot tell, when the names are equal
// but for letter case). Two files whose names differ only in case stay two.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/bitmap.h"
#include "core/data_files.h"

class WorldServices;

class LoadNames {
 public:
  // The index of the file `name` gives, in the order files were first named;
  // `added` tells that it is new to this load.
  size_t Lookup(std::string_view directory, std::string_view name, bool& added);

 private:
  // Which file the data files give for "directory\name"; empty when they cannot tell.
  std::string SourceOf(std::string_view directory, std::string_view name);
  struct File {
    std::string name;
    std::string source;
  };
  std::vector<File> files_;
  std::unordered_map<std::string, size_t> byName_;
  FolderListings folders_;  // listed once in a load
};

// The pictures one load registers under one registry name (or each under its
// file name): each file is decoded once for its size, and its registration is
// held until the load ends, so naming it again decodes nothing. When the
// registry runs out of slots, or the held pictures pass kHeldPixels, those
// named longest ago are given back (their sizes stay known); the picture the
// load keeps is registered again then, once.
class LoadPictures {
 public:
  // As many pixels as the largest picture has: a load holds a few pictures, not all it names.
  static constexpr uint64_t kHeldPixels = static_cast<uint64_t>(Bitmap::kMaxPixels);

  LoadPictures(WorldServices& services, std::string_view registryName, bool keepPixels)
      : services_(services), registryName_(registryName), keepPixels_(keepPixels) {}
  ~LoadPictures();
  LoadPictures(const LoadPictures&) = delete;
  LoadPictures& operator=(const LoadPictures&) = delete;

  // The size of the picture of `file`; false with the registry's reason in `why`.
  bool Size(std::string_view file, int32_t& width, int32_t& height, std::string& why);
  // A registration of `file`'s picture for the caller to own (the one held,
  // when it is); -1 (reason in `why`) when it cannot be had.
  int32_t Take(std::string_view file, std::string& why);

 private:
  struct Picture {
    int32_t slot = -1;
    int32_t width = 0;
    int32_t height = 0;
    bool loaded = false;
    uint64_t named = 0;  // when a record named it last
    std::string file;  // the name it is registered under
    std::string why;
  };
  int32_t Register(std::string_view file, std::string& why);
  void Hold(size_t index);  // the picture just registered; older ones go past kHeldPixels
  void GiveBack();

  WorldServices& services_;
  std::string registryName_;
  bool keepPixels_;
  LoadNames names_;
  std::vector<Picture> pictures_;
  uint64_t named_ = 0;
  uint64_t heldPixels_ = 0;
};
