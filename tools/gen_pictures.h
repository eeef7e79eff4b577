#pragma once
// Pictures drawn by code or from text, and the animated pictures (".aff")
// cut from them, as listed in pictures/pictures.txt.
#include <string>
#include <vector>

#include "tools/gen_common.h"

namespace gen {

// One tile of an animated picture, in the picture's pixels.
struct AffTile {
  int x = 0, y = 0, w = 0, h = 0;
};
// The ".aff" text: an ANIMATION record, the TILE records, then one FRAME per frame.
std::string EncodeAff(std::string_view picture, const std::vector<AffTile>& tiles,
                      const std::vector<int>& frames, int frame_ms);

bool BuildPictures(BuildContext& ctx);

}  // namespace gen
