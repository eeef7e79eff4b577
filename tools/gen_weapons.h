#pragma once
// The weapon and tool table "toolsandweapons.wep", made from weapons/weapons.txt.
#include "tools/gen_common.h"

namespace gen {

inline constexpr int kMaxTableEntries = 128;
inline constexpr size_t kWeaponNameChars = 31;
inline constexpr size_t kDescriptionChars = 63;
inline constexpr size_t kFileNameChars = 31;
inline constexpr int kShopTools = 5;  // the terminal sells tools 0 to 4 by position

bool BuildWeapons(BuildContext& ctx);

}  // namespace gen
