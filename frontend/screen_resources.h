#pragma once
// The pictures and animated pictures the screens register, each slot with
// one fixed use. A picture slot holds a picture registry index, -1 for none.
#include <array>
#include <cstdint>

#include "frontend/anim_picture.h"

enum PictureSlotId : int32_t {
  kPicErrorImage = 0,       // "errorimage.bmp", from start-up on
  kPicMousePointer = 1,     // "mouse.bmp", from start-up on
  kPicUnused = 2,           // never registered
  kPicHudGoldbar = 3,       // "hudgold.bmp", from start-up on
  kPicHudPlus = 4,          // "hudgoldplus.bmp", from start-up on
  kPicAlienHead = 5,        // "alienhead.bmp", from start-up on
  kPicDeveloper = 6,        // splash, credits and demo
  kPicDisk = 7,             // game saved
  kPicTerminalBackground = 8,  // terminal, across its page changes
  kPicGameHud = 9,          // "hud.bmp", from start-up on
  kPicStoryDeck = 10,       // the briefing's deck
  kPicGameOverFirst = 11,   // the nine game-over pictures, 11 to 19
  kPicGameOverLast = 19,
  kPicCountDown = 20,       // from the first game until game over is left
  kPicDemoScreenFirst = 21,  // the five demo pages, 21 to 25
  kPicDemoScreenLast = 25,
  kPicEndScreen = 26,       // the ending
  kPictureSlotCount = 27,
};

enum AnimSlotId : int32_t {
  kAnimTinyMenuSelector = 0,   // from start-up on
  kAnimSmallMenuSelector = 1,  // from start-up on
  kAnimBigMenuSelector = 2,    // save, load, campaign and co-op lists
  kAnimTerminalCursor = 3,     // every terminal page
  kAnimWeaponShop = 4,         // the terminal's weapon page
  kAnimBriefingWalker = 5,     // the story briefing's walking figure
  kAnimRadarTiles = 6,         // the terminal's radar page, across page changes
  kAnimPictureCount = 7,
};

struct ScreenResources {
  ScreenResources() { pictures.fill(-1); }

  int32_t& Slot(PictureSlotId slot) { return pictures[static_cast<size_t>(slot)]; }
  AnimPicture& Anim(AnimSlotId slot) { return anims[static_cast<size_t>(slot)]; }

  std::array<int32_t, kPictureSlotCount> pictures{};
  std::array<AnimPicture, kAnimPictureCount> anims{};
};
