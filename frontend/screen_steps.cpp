/*
 * Small helpers that the screens' Enter and Leave share. Each wraps one display, picture-registry,
 * music or menu call with the guard every screen needs, such as skipping a picture slot that is
 * already registered or doing nothing when there is no music player.
 */
#include "frontend/screen_steps.h"

#include <optional>

#include "audio/xm_player.h"
#include "display/display.h"
#include "frontend/frontend_state.h"
#include "frontend/menu_list.h"

void FadeInFromBlack(ScreenContext& ctx, int16_t ms) {
  // The snap to black at 0 ms comes first, so the fade back to normal always starts from black.
  ctx.display.StartFade(0, kFadeToBlack);
  ctx.display.StartFade(ms, kFadeToNormal);
}

void AddPicture(ScreenContext& ctx, PictureSlotId slot, std::string_view name, std::string_view file) {
  int32_t& index = ctx.resources.Slot(slot);
  // A slot that already holds an index keeps its picture, so entering a screen again loads nothing
  // twice.
  if (index != -1) return;
  ctx.display.Pictures().Add(index, name, file);
}

void AddPictureAlways(ScreenContext& ctx, PictureSlotId slot, std::string_view name, std::string_view file) {
  // Releasing first lets the -1 check in AddPicture pass, so the file is loaded again on each
  // entry.
  ctx.display.Pictures().Release(ctx.resources.Slot(slot));
  AddPicture(ctx, slot, name, file);
}

void ReleasePicture(ScreenContext& ctx, int32_t slot) {
  ctx.display.Pictures().Release(ctx.resources.pictures[static_cast<size_t>(slot)]);
}

void ReleasePictures(ScreenContext& ctx, int32_t first, int32_t last) {
  for (int32_t slot = first; slot <= last; ++slot) ReleasePicture(ctx, slot);
}

void StopMusic(ScreenContext& ctx) {
  if (ctx.music != nullptr) ctx.music->Stop(true);
}

void PlayForever(ScreenContext& ctx, std::string_view song) {
  if (ctx.music == nullptr) return;
  ctx.music->PlayFile(song);
  ctx.music->SetLoopCount(-1);
}

void SetItems(MenuList& menu, std::initializer_list<MenuItem> items) {
  menu.Resize(static_cast<int32_t>(items.size()));
  int32_t row = 0;
  for (const MenuItem& item : items) {
    menu.SetItem(row++, item.label,
                 item.command ? std::optional<std::string_view>(item.command) : std::nullopt);
  }
}

void ResetMenuBackground(FrontendState& frontend) {
  frontend.menuBackground.phase = 0;
  frontend.menuBackground.timer = frontend.menuBackground.startValue;
}
