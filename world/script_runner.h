#pragma once
// One-line trigger scripts (a level's ACTION, a killed character's action, a
// trigger's action, the game-mode timers) and the fixed Action effects.
#include <cstdint>
#include <string>
#include <string_view>

#include "world/object_type.h"

struct GameContext;

enum class ScriptCommand : int32_t {
  Nothing = 0, LoadNextLevel, SetGameMode, SetUnitState, Explosion, IfNoBoss, IfNoEggs, IfNoDomes,
  IfNoHostages, IfBluePass, IfModeNormal, IfModeCountDown, SetVal, IfVal,
};
inline constexpr int32_t kScriptCommandCount = 14;
// The words the program knows: the second program's end at IFMODECOUNTDOWN.
inline constexpr int32_t kKnownScriptWords = kHasScriptValueWords ? kScriptCommandCount : 12;

// Case ignored; Nothing for a word not among the program's known words.
ScriptCommand FindScriptCommand(std::string_view word);

// Whether the unit takes damage and Kill from the attacker (-1 none).
bool CanBeHurt(const GameContext& ctx, int32_t unit, int32_t attacker);

class ScriptRunner {
 public:
  explicit ScriptRunner(GameContext& ctx) : ctx_(ctx) {}

  // Runs one line word by word with a triggering unit slot (-1 none). False
  // only for an empty text; a line that stops early is still true. Every run
  // has its own tokenizer, so a line started from inside another never
  // disturbs the outer one.
  bool Run(std::string_view text, int32_t unit);
  // Applies an Action to a unit slot from an attacker slot (-1 none). The
  // second program deals only the give actions here, always to the player.
  void ApplyAction(Action action, int32_t unit, int32_t attacker);
  // Damage and Kill (Hurt5..Kill), which the second program's contacts apply
  // themselves, with the same amounts and outcomes.
  void ApplyDamage(Action action, int32_t unit, int32_t attacker);
  // The action a unit receives in a contact: through ApplyAction in the main
  // program; in the second program damage and Kill are dealt directly.
  void ApplyContactAction(Action action, int32_t unit, int32_t attacker);

 private:
  GameContext& ctx_;
};

// The path LOADNEXTLEVEL builds from its word ("data\" + name); false when the
// name is empty, climbs out of data\ or does not fit the level file name.
bool MakeNextLevelPath(std::string_view name, std::string& path);
