#pragma once
// The build's proof that a level can be finished: starting from the player's
// cell it walks the open deck, picks up keys and the blue pass, opens key
// doors with keys, kills what it can reach (running death actions), fires
// the triggers it reaches and follows their scripts (SETUNITSTATE opening
// doors or freeing colonists, the IF tests, SETGAMEMODE), until a script
// line reaches LOADNEXTLEVEL or SETGAMEMODE EndGame, or nothing changes.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "world/object_type.h"

namespace gen {

struct CheckUnit {
  std::string name, action;
  ObjectKind kind = ObjectKind::None;
  AIType aitype = AIType::None;
  Action collision = Action::Nothing;
  int column = 0, row = 0;           // top-left cell
  int columns = 1, rows = 1;         // cells covered
  bool keyDoor = false;              // a door that opens with a key
  bool open = false;                 // a door that starts open
};

struct CheckResult {
  bool finished = false;
  std::string exit;                  // the line that ends the level
  std::vector<std::string> notes;    // what was still shut when the walk ended
};

// blocks(column, row) tells the walls of the map (outside counts as wall).
// countdownDelay: the level's own countdown starts by itself.
CheckResult CheckLevel(int width, int height, const std::function<bool(int, int)>& blocks,
                       const std::vector<CheckUnit>& units, const std::string& levelAction,
                       bool countdownStarts);

}  // namespace gen
