/*
 * Runs level script lines word by word and applies pickup and damage actions to units and the
 * player's record. Run splits the text on spaces and looks each command word up without regard to
 * case. A failed IF command ends the line, so later words run only when every earlier condition
 * held. Game mode changes go through SetGameMode, which drives the music, loop sounds, fades and
 * AI slots for the new mode. ApplyAction sends give actions to the first player record and
 * everything else to ApplyDamage. ApplyDamage checks CanBeHurt and hands deaths to KillUnit.
 */
#include "world/script_runner.h"

#include <charconv>
#include <cmath>

#include "core/strings.h"
#include "world/ai_hooks.h"
#include "world/game_context.h"
#include "world/game_rules.h"
#include "world/level.h"
#include "world/player_stats.h"
#include "world/tokenizer.h"
#include "world/unit.h"
#include "world/world_services.h"

namespace {

// Each entry's index is its ScriptCommand value. FindScriptCommand searches only the entries below
// kKnownScriptWords; a word that matches none becomes Nothing.
constexpr std::string_view kCommandWords[kScriptCommandCount] = {
    "NOTHING",     "LOADNEXTLEVEL", "SETGAMEMODE",  "SETUNITSTATE", "EXPLOSION",
    "IFNOBOSS",    "IFNOEGGS",      "IFNODOMES",    "IFNOHOSTAGES", "IFBLUEPASS",
    "IFMODENORMAL", "IFMODECOUNTDOWN", "SETVAL",    "IFVAL",
};

constexpr std::string_view kCountdownMusic = "data\\sound\\endlev.xm";
constexpr int32_t kFirstAidWarningPercent = 40;
constexpr int32_t kHitFlashMs = 80;
constexpr int32_t kAmmoClip = 50;

// A leading plus is skipped by hand. If from_chars fails or overflows, value stays 0. Trailing
// text after the digits is ignored, so "12ab" gives 12.
int32_t ParseInt(std::string_view word) {
  int32_t value = 0;
  const char* first = word.data();
  const char* last = word.data() + word.size();
  if (first != last && *first == '+') ++first;
  std::from_chars(first, last, value);
  return value;
}

// Only the six hurt steps have an amount; 0 tells ApplyDamage there is nothing to take.
int32_t HurtAmount(Action action) {
  switch (action) {
    case Action::Hurt5: return 5;
    case Action::Hurt10: return 10;
    case Action::Hurt20: return 20;
    case Action::Hurt30: return 30;
    case Action::Hurt40: return 40;
    case Action::Hurt50: return 50;
    default: return 0;
  }
}

void StopBothLoops(GameContext& ctx) {
  ctx.services.StopLoopSound(0);
  ctx.services.StopLoopSound(1);
}

void SetGameMode(GameContext& ctx, GameMode mode) {
  Level& level = ctx.level;
  // Asking for the current mode runs no setup again.
  if (mode == level.gameMode) return;
  WorldServices& s = ctx.services;
  switch (mode) {
    case GameMode::Boss:
      // Boss is refused while counting down. Because the return skips the store at the end,
      // CountDown stays in force.
      if (level.gameMode == GameMode::CountDown) return;
      s.PlayMusic(kCountdownMusic);
      s.SetMusicLoopCount(-1);
      // The boss fight drops every other unit's AI slot.
      ctx.ai.ClearSlots();
      // With no boss (-1), the AI slot list stays empty.
      if (ctx.BossSlot() != -1) ctx.ai.AddUnit(ctx.BossSlot());
      s.StopLoopSound(0);
      break;
    case GameMode::CountDown:
      ctx.Fade(0, kFadeNormal);
      if (level.countdownRedFade != 0) ctx.Fade(2000, kFadeRed);
      // Milliseconds, not seconds: Destruction follows in the next steps.
      if (level.countdownTime == 0) level.countdownTime = 5;
      s.PlayMusic(kCountdownMusic);
      s.SetMusicLoopCount(-1);
      s.StopLoopSound(0);
      s.PlayLoopSound("siren.wav", 1, true);
      ctx.PlaySound("vocdestruction.wav");
      // Both countdown timers restart from 0, so voice and bursts are timed afresh for this
      // countdown.
      ctx.rules.countdownVoiceTimer = 0;
      ctx.rules.countdownBurstTimer = 0;
      ctx.rules.countdownBurstInterval = 5000 + RandomBelow(5000);
      break;
    case GameMode::Destruction:
      s.StopMusic();
      s.StartShake(10, 8000, 50);
      // The blast runs for 8000 ms around the view origin, matching the shake started just above.
      StartExplosionSequence(ctx, ToPixel(ctx.map.viewX), ToPixel(ctx.map.viewY),
                             -1, -1, 8000, 100);
      ctx.Fade(6000, kFadeWhite);
      StopBothLoops(ctx);
      break;
    case GameMode::EndGame:
      ctx.Fade(4000, kFadeBlack);
      StopBothLoops(ctx);
      break;
    case GameMode::Normal:
      break;
  }
  // The mode is stored only after its setup has run.
  level.gameMode = mode;
}

// SETUNITSTATE with its two words; false ends the line.
bool SetUnitState(GameContext& ctx, Tokenizer& words) {
  // Consumes the unit name and then the state name. A missing or unknown word, or a None state,
  // ends the line.
  if (!words.NextToken()) return false;
  const int32_t slot = ctx.units.FindUnit(words.Token());
  Unit* unit = ctx.units.GetUnit(slot);
  if (unit == nullptr || unit->type == nullptr) return false;
  UnitState state = UnitState::None;
  if (!words.NextToken() || !UnitStateFromName(words.Token(), state) || state == UnitState::None) {
    return false;
  }
  // Non-door units jump to the new state's first frame with its timer reset.
  if (unit->type->kind != ObjectKind::Door) {
    unit->state = state;
    unit->currentFrame = 0;
    unit->frameTime = 0;
    return true;
  }
  // Doors accept only Open or Closed and go through SetDoorOpen instead of having their state
  // written directly.
  if (state != UnitState::Open && state != UnitState::Closed) return false;
  SetDoorOpen(ctx, slot, state == UnitState::Open, false);
  return true;
}

void ExplodeAt(GameContext& ctx, int32_t unitSlot) {
  // The shake starts even when the unit is missing. The blast then covers the unit's tile width
  // and height for 1000 ms.
  ctx.services.StartShake(5, 1000, 50);
  const Unit* unit = ctx.units.GetUnit(unitSlot);
  if (unit == nullptr || unit->type == nullptr) return;
  StartExplosionSequence(ctx, ToPixel(unit->x), ToPixel(unit->y),
                         unit->type->tileWidth, unit->type->tileHeight, 1000, 100);
}

}  // namespace

ScriptCommand FindScriptCommand(std::string_view word) {
  for (int32_t i = 0; i < kKnownScriptWords; ++i) {
    if (StrEqualNoCase(word, kCommandWords[i])) return static_cast<ScriptCommand>(i);
  }
  return ScriptCommand::Nothing;
}

bool MakeNextLevelPath(std::string_view name, std::string& path) {
  // Refuses an empty name, any "..", a leading slash or backslash, and any colon. On every
  // refusal, path is left untouched.
  if (name.empty() || name.find("..") != std::string_view::npos) return false;
  if (name.front() == '\\' || name.front() == '/' || name.find(':') != std::string_view::npos) {
    return false;
  }
  std::string candidate = "data\\" + std::string(name);
  // The prefixed name must be strictly shorter than kLevelFileNameCapacity.
  if (candidate.size() >= kLevelFileNameCapacity) return false;
  path = std::move(candidate);
  return true;
}

// A missing target or type counts as hurtable. Doors can be hurt only when they open with a key.
// Friendly units resist only projectiles whose owner is friendly.
bool CanBeHurt(const GameContext& ctx, int32_t unit, int32_t attacker) {
  const Unit* target = ctx.units.GetUnit(unit);
  if (target == nullptr || target->type == nullptr) return true;
  if (target->type->kind == ObjectKind::Door) return target->Stat(UnitStat::OpensWithKey) != 0;
  if (target->type->kind != ObjectKind::Friendly) return true;
  const Unit* source = ctx.units.GetUnit(attacker);
  if (source == nullptr || source->type == nullptr || source->type->kind != ObjectKind::Projectile) {
    return true;
  }
  const Unit* owner = ctx.units.GetUnit(source->ownerUnit);
  return owner == nullptr || owner->type == nullptr || owner->type->kind != ObjectKind::Friendly;
}

bool ScriptRunner::Run(std::string_view text, int32_t unit) {
  // Returns false only for empty text. Every other path returns true, including a failed
  // condition.
  if (text.empty()) return false;
  ctx_.services.NoteScript(text, unit);
  Tokenizer words;
  words.SetText(text, ' ');
  GameContext& ctx = ctx_;
  while (words.NextToken()) {
    switch (FindScriptCommand(words.Token())) {
      case ScriptCommand::Nothing:
        break;
      case ScriptCommand::LoadNextLevel: {
        if (!words.NextToken()) break;
        std::string path;
        // Deliberate: a name that is not a plain file under data\ loads nothing, so no script leaves the folder.
        if (MakeNextLevelPath(words.Token(), path)) StartLevel(ctx, path);
        // LOADNEXTLEVEL always ends the line, whether or not the level started.
        return true;
      }
      case ScriptCommand::SetGameMode:
        if (!words.NextToken()) return true;
        SetGameMode(ctx, GameModeFromName(words.Token()));
        break;
      case ScriptCommand::SetUnitState:
        if (!SetUnitState(ctx, words)) return true;
        break;
      case ScriptCommand::Explosion:
        ExplodeAt(ctx, unit);
        break;
      // When an IF condition holds, the following words run, so several IFs on one line combine as
      // AND.
      case ScriptCommand::IfNoBoss:
        if (BossExists(ctx)) return true;
        break;
      case ScriptCommand::IfNoEggs:
        if (!NoEggsLeft(ctx)) return true;
        break;
      case ScriptCommand::IfNoDomes:
        if (!NoDomesLeft(ctx)) return true;
        break;
      case ScriptCommand::IfNoHostages:
        if (!NoHostagesLeft(ctx)) return true;
        break;
      case ScriptCommand::IfBluePass:
        // Only player record 0 is checked.
        if (!HasBluePass(ctx.stats, 0)) return true;
        break;
      case ScriptCommand::IfModeNormal:
        if (ctx.level.gameMode != GameMode::Normal) return true;
        break;
      case ScriptCommand::IfModeCountDown:
        if (ctx.level.gameMode != GameMode::CountDown) return true;
        break;
      case ScriptCommand::SetVal: {
        if (!words.NextToken()) return true;
        const std::string name = words.Token();
        if (!words.NextToken()) return true;
        // A value that is not a number is stored as 0.
        ctx.level.SetVariable(name, ParseInt(words.Token()));
        break;
      }
      case ScriptCommand::IfVal: {
        // The variable store keeps nothing, so every IFVAL ends the line.
        if (!words.NextToken()) return true;
        const std::string name = words.Token();
        // The value word is consumed but never compared.
        words.NextToken();
        int32_t value = 0;
        if (!GetScriptVariable(name, value)) return true;
        break;
      }
    }
  }
  return true;
}

namespace {

// Assumes the give actions sit together in Action, from GiveScanner through GiveBluePass.
bool IsGiveAction(Action action) { return action >= Action::GiveScanner && action <= Action::GiveBluePass; }

}  // namespace

void ScriptRunner::ApplyAction(Action action, int32_t unit, int32_t attacker) {
  const auto value = static_cast<int32_t>(action);
  if constexpr (kActionsGiveOnlyToPlayer) {
    // Every give goes to the player unit, present or not; damage is the contacts' own.
    if (!IsGiveAction(action)) return;
    unit = ctx_.PlayerSlot();
  } else {
    // Without the flag, a missing unit (-1) drops the action.
    if (unit == -1) return;
  }
  // The range check runs after the player swap, so an out-of-table value is dropped on either
  // path.
  if (action == Action::Nothing || value < 0 || value >= kActionCount) return;
  // The action is noted before it is applied, so it is noted even when it ends up changing
  // nothing.
  ctx_.services.NoteAction(value, unit, attacker);
  if (!IsGiveAction(action)) {
    ApplyDamage(action, unit, attacker);
    return;
  }
  GameContext& ctx = ctx_;
  Unit* target = ctx.units.GetUnit(unit);
  ObjectType* type = target != nullptr ? target->type : nullptr;
  // Every give credits the first player record, whichever unit was the target.
  PlayerStats& player = ctx.Player();

  switch (action) {
    case Action::GiveScanner:
      player.hasScanner = 1;
      ctx.PlaySound("compstart.wav");
      return;
    case Action::Give1Key:
    case Action::Give10Keys:
      player.keys += action == Action::Give1Key ? 1 : 10;
      ctx.PlaySound("key.wav");
      return;
    case Action::Give1AmmoClip:
      // A clip adds 50 rounds only when the target exists with a type. The sound plays either way.
      if (type != nullptr) player.ammo += kAmmoClip;
      ctx.PlaySound("ammo.wav");
      return;
    case Action::Give10000Credits:
    case Action::Give1000Credits:
    case Action::Give100Credits:
      player.money += action == Action::Give10000Credits ? 10000
                      : action == Action::Give1000Credits ? 1000
                                                          : 100;
      ctx.PlaySound("money.wav");
      return;
    case Action::Give1Life:
      player.lives += 1;
      ctx.PlaySound("life.wav");
      return;
    case Action::Give1FirstAid:
      if (type != nullptr) {
        // First aid restores the target's health to its type default rather than adding a fixed
        // amount. Healing the player also re-arms the low-health warning.
        target->Stat(UnitStat::Health) = type->defaultStats[static_cast<size_t>(UnitStat::Health)];
        if (unit == ctx.PlayerSlot()) player.firstAidWarningGiven = 0;
      }
      ctx.PlaySound("money.wav");
      return;
    case Action::GiveBluePass:
      if (type != nullptr) player.passes |= 1;
      return;
    default:
      return;
  }
}

void ScriptRunner::ApplyContactAction(Action action, int32_t unit, int32_t attacker) {
  // With gives limited to the player, contact damage skips ApplyAction's give filter. It is noted
  // here and then applied to the contacted unit itself.
  if (!kActionsGiveOnlyToPlayer || IsGiveAction(action)) {
    ApplyAction(action, unit, attacker);
    return;
  }
  if (unit == -1 || action == Action::Nothing) return;
  ctx_.services.NoteAction(static_cast<int32_t>(action), unit, attacker);
  ApplyDamage(action, unit, attacker);
}

void ScriptRunner::ApplyDamage(Action action, int32_t unit, int32_t attacker) {
  GameContext& ctx = ctx_;
  Unit* target = ctx.units.GetUnit(unit);
  ObjectType* type = target != nullptr ? target->type : nullptr;
  const Unit* source = ctx.units.GetUnit(attacker);
  const ObjectType* sourceType = source != nullptr ? source->type : nullptr;
  PlayerStats& player = ctx.Player();
  if (action == Action::Kill) {
    if (target == nullptr || !CanBeHurt(ctx, unit, attacker)) return;
    // Health is zeroed before KillUnit, and a Kill never chains.
    target->Stat(UnitStat::Health) = 0;
    KillUnit(ctx, unit, attacker, false);
    return;
  }
  const int32_t amount = HurtAmount(action);
  // Any action other than Kill or a hurt step does nothing.
  if (amount == 0) return;
  if (type == nullptr || !CanBeHurt(ctx, unit, attacker)) return;
  const int32_t defaultHealth = type->defaultStats[static_cast<size_t>(UnitStat::Health)];
  // A unit whose type has a default health of 0 cannot be hurt.
  if (defaultHealth == 0) return;
  int32_t& health = target->Stat(UnitStat::Health);
  health -= amount;
  if (health <= 0) {
    // Only barrels set off chain kills, and the second program has none.
    const bool chain = kHasBarrelAI && sourceType != nullptr && sourceType->aiType == AIType::Barrel;
    KillUnit(ctx, unit, attacker, chain);
  } else if (unit == ctx.PlayerSlot() && player.firstAidWarningGiven == 0) {
    // The warning threshold is 40% of the default health. For example, a default of 250 gives 100,
    // so a hit that leaves the player alive at 99 or less sounds the warning once.
    const auto threshold = static_cast<int32_t>(static_cast<float>(defaultHealth) / 100.0f *
                                                static_cast<float>(kFirstAidWarningPercent));
    if (health < threshold) {
      player.firstAidWarningGiven = 1;
      ctx.PlaySound("voc_aid.wav");
    }
  }
  // The hit flash asks the state the hit left, so a kill shows its dying frames.
  const Animation* hitAnimation = type->GetAnimation(target->state);
  // Only characters flash, and only when the animation for their new state has a fireTile; the
  // flash lasts 80 ms.
  if (type->kind == ObjectKind::Character && hitAnimation != nullptr && hitAnimation->fireTile != 0) {
    target->Stat(UnitStat::FireFlash) = kHitFlashMs;
  }
}
