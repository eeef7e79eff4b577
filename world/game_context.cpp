/*
 * Thin forwards from the context to the level's special-unit slots, to the world services and to
 * the first player record.
 */
#include "world/game_context.h"

#include "world/level.h"
#include "world/player_stats.h"
#include "world/world_services.h"

PlayerStats& GameContext::Player() { return stats[0]; }

int32_t GameContext::PlayerSlot() const { return level.SpecialUnitSlot(SpecialUnit::Player); }
int32_t GameContext::BossSlot() const { return level.SpecialUnitSlot(SpecialUnit::Boss); }
int32_t GameContext::GunFireSlot() const { return level.SpecialUnitSlot(SpecialUnit::GunFire); }

void GameContext::PlaySound(std::string_view name, bool pitchVary) {
  services.PlaySound(name, false, pitchVary);
}

void GameContext::SetScreen(ScreenId id) {
  // Any screen other than InGame raises the flag that stops the contact pass and BlastArea for the
  // rest of the step; LoadCurrentLevel lowers it.
  if (id != ScreenId::InGame) rules.screenLeftInGame = true;
  services.SetScreen(id);
}

void GameContext::Fade(int32_t durationMs, int32_t kind) {
  services.StartFade(durationMs, kind);
}
