#pragma once
// The small steps the screens' Enter and Leave are made of: fades, picture
// slots, music and menu items.
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "frontend/screen.h"
#include "frontend/screen_resources.h"

inline constexpr char kMenuSong[] = "data\\sound\\menu.xm";

// A fade to black at once, then back to normal over `ms`.
void FadeInFromBlack(ScreenContext& context, int16_t ms);
// Registers a picture while its slot is free; a failed load still leaves the
// slot registered, and leaving releases it as usual.
void AddPicture(ScreenContext& context, PictureSlotId slot, std::string_view name, std::string_view file);
// The same for the pictures a screen registers on every entry.
void AddPictureAlways(ScreenContext& context, PictureSlotId slot, std::string_view name, std::string_view file);
// Releases a picture slot (nothing when it is not set), or a range of them.
void ReleasePicture(ScreenContext& context, int32_t slot);
void ReleasePictures(ScreenContext& context, int32_t first, int32_t last);

// The music stopped at once; nothing without music.
void StopMusic(ScreenContext& context);
// A song played and looped for ever; nothing without music.
void PlayForever(ScreenContext& context, std::string_view song);

struct MenuItem {
  const char* label;
  const char* command;  // nullptr: none
};
// Empties the menu list (cursor 0) and fills it with these rows.
void SetItems(MenuList& menu, std::initializer_list<MenuItem> items);
// The menu background's stage from its start.
void ResetMenuBackground(FrontendState& frontend);
