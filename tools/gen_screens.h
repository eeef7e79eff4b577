#pragma once
// What the terminal and the story screens show beyond the plain pictures: the
// terminal cursor, the weapon pictures of the shop (in the weapon table's
// tileimage order), the radar dots, the lift walker and the lift-shaft
// picture behind it, and the page and end texts listed in texts/texts.txt.
#include <string>
#include <string_view>

#include "tools/gen_common.h"

namespace gen {

// A source text as the game's pages expect it: every line ended by CR LF,
// trailing blanks dropped. False (with a reason) for a character the fonts
// cannot draw or a text longer than max_chars.
bool MakePageText(std::string_view source, size_t max_chars, std::string& out, std::string& reason);

bool BuildScreenContent(BuildContext& ctx);

}  // namespace gen
