/*
 * Decides whether a level can be finished by repeating passes over the units until nothing
 * changes. Each pass floods the cells open to every unit named Player, then visits each unit to
 * take pickups, open key doors, kill reachable characters and fire reached triggers. The script
 * lines run by triggers and deaths can open or close doors, remove units or end the level, so the
 * next pass floods again over the changed map. The walk stops when a line ends the level or a
 * whole pass changes nothing, and only an unfinished walk lists the doors still shut and the
 * reached triggers that never ran.
 */
#include "tools/level_check.h"

#include <algorithm>
#include <set>

#include "core/strings.h"
#include "tools/gen_common.h"

namespace gen {
namespace {

bool Is(const std::string& word, const char* command) { return StrEqualNoCase(word, command); }

// Holds one flag per unit in each of gone_, open_, fired_ and taken_, indexed like units_, plus
// the key count, the blue pass and the modes set; none of it resets, so CheckLevel builds a fresh
// Walk for every check.
class Walk {
 public:
  // Keeps references to blocks and units, so both must outlive the Walk; open_ starts from each
  // door's own open flag.
  Walk(int width, int height, const std::function<bool(int, int)>& blocks, const std::vector<CheckUnit>& units)
      : width_(width), height_(height), blocks_(blocks), units_(units), gone_(units.size(), false),
        open_(units.size(), false), fired_(units.size(), false), taken_(units.size(), false) {
    for (size_t i = 0; i < units.size(); ++i) open_[i] = units[i].open;
    // Nothing ever erases a mode, so IFMODENORMAL holds throughout the walk.
    modes_.insert("normal");
  }

  void Run(const std::string& levelAction, bool countdownStarts, CheckResult& result) {
    // The countdown mode goes in before the level's own action line runs, so an IFMODECOUNTDOWN in
    // that line can pass.
    if (countdownStarts) modes_.insert("countdown");
    RunLine(levelAction, result);
    // changed collects over the whole pass, so a key taken from a unit late in the list still lets
    // an earlier door open on the next pass.
    bool changed = true;
    while (changed && !result.finished) {
      changed = false;
      // Re-flooded on every pass because Visit and RunLine may have opened or shut doors since the
      // last flood.
      Flood();
      for (size_t i = 0; i < units_.size() && !result.finished; ++i) changed |= Visit(i, result);
    }
    if (result.finished) return;
    for (size_t i = 0; i < units_.size(); ++i) {
      const CheckUnit& u = units_[i];
      // Columns and rows are printed 1-based: a door at column 0, row 4 reads "column 1, row 5".
      if (u.kind == ObjectKind::Door && !open_[i])
        result.notes.push_back("door " + (u.name.empty() ? "(unnamed)" : u.name) + " at column " +
                               std::to_string(u.column + 1) + ", row " + std::to_string(u.row + 1) + " stays shut");
      // Only triggers the walk could stand on are listed; those are the ones whose line stopped at
      // a test that never held.
      if (u.kind == ObjectKind::Trigger && !fired_[i] && Reached(u, false))
        result.notes.push_back("trigger at column " + std::to_string(u.column + 1) + ", row " +
                               std::to_string(u.row + 1) + " leads nowhere: " + u.action);
    }
  }

 private:
  // A cell is blocked by any still-shut door whose rectangle covers it: a door at column 3 with
  // columns 2 covers columns 3 and 4.
  bool DoorCell(int c, int r) const {
    for (size_t i = 0; i < units_.size(); ++i) {
      const CheckUnit& u = units_[i];
      if (u.kind != ObjectKind::Door || open_[i]) continue;
      if (c >= u.column && c < u.column + u.columns && r >= u.row && r < u.row + u.rows) return true;
    }
    return false;
  }

  // Depth-first fill over a stack from every Player unit, marking seen_ row by row (index r *
  // width_ + c); walls come from blocks_ and shut doors from DoorCell.
  void Flood() {
    seen_.assign(static_cast<size_t>(width_) * height_, 0);
    std::vector<std::pair<int, int>> todo;
    for (const CheckUnit& u : units_)
      if (u.name == "Player") todo.emplace_back(u.column, u.row);
    // Seeds are marked before the loop, without a wall test, and must lie inside the map since
    // their index is not range-checked.
    for (const auto& [c, r] : todo) seen_[static_cast<size_t>(r) * width_ + c] = 1;
    while (!todo.empty()) {
      const auto [c, r] = todo.back();
      todo.pop_back();
      // Only the four orthogonal neighbours are followed, never diagonals.
      for (const auto& [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int nc = c + dc, nr = r + dr;
        if (nc < 0 || nr < 0 || nc >= width_ || nr >= height_) continue;
        if (seen_[static_cast<size_t>(nr) * width_ + nc] || blocks_(nc, nr) || DoorCell(nc, nr)) continue;
        seen_[static_cast<size_t>(nr) * width_ + nc] = 1;
        todo.emplace_back(nc, nr);
      }
    }
  }

  bool Seen(int c, int r) const {
    // Cells outside the map read as unseen, so Reached can probe the neighbours of an edge cell.
    return c >= 0 && r >= 0 && c < width_ && r < height_ && seen_[static_cast<size_t>(r) * width_ + c];
  }

  // Standing on the unit (touch), or beside it (a shot or a key reaches it).
  bool Reached(const CheckUnit& u, bool beside) const {
    // With beside, a 2x1 unit at column 5 is reached from a seen cell at columns 4 to 7 of its row
    // or directly above or below columns 5 and 6, but not from the diagonal corners.
    for (int r = u.row; r < u.row + u.rows; ++r)
      for (int c = u.column; c < u.column + u.columns; ++c) {
        if (Seen(c, r)) return true;
        if (beside && (Seen(c - 1, r) || Seen(c + 1, r) || Seen(c, r - 1) || Seen(c, r + 1))) return true;
      }
    return false;
  }

  // True when no character of that AI type exists at all, so IFNOEGGS passes on a level without
  // eggs.
  bool AllGone(AIType type) const {
    for (size_t i = 0; i < units_.size(); ++i)
      if (units_[i].kind == ObjectKind::Character && units_[i].aitype == type && !gone_[i]) return false;
    return true;
  }

  // Matches by name alone, whatever the kind; a level with no unit named Boss passes IFNOBOSS at
  // once.
  bool BossGone() const {
    for (size_t i = 0; i < units_.size(); ++i)
      if (units_[i].name == "Boss" && !gone_[i]) return false;
    return true;
  }

  // Returns true only when the unit's state changed, which is what keeps Run's loop going.
  bool Visit(size_t i, CheckResult& result) {
    const CheckUnit& u = units_[i];
    switch (u.kind) {
      case ObjectKind::Pickup:
        if (taken_[i] || !Reached(u, false)) return false;
        taken_[i] = true;
        // Give1Key adds one key and Give10Keys ten; any other pickup is only marked taken.
        if (u.collision == Action::Give1Key) keys_ += 1;
        if (u.collision == Action::Give10Keys) keys_ += 10;
        if (u.collision == Action::GiveBluePass) bluePass_ = true;
        return true;
      case ObjectKind::Door:
        // Only key doors open here, each costing one key; beside is enough because a shut door's
        // own cells are never flooded.
        if (open_[i] || !u.keyDoor || keys_ < 1 || !Reached(u, true)) return false;
        open_[i] = true;
        keys_ -= 1;
        return true;
      case ObjectKind::Trigger:
        if (fired_[i] || !Reached(u, false)) return false;
        // fired_ stays false when the line stopped at a test, so the trigger is tried again on
        // every later pass.
        fired_[i] = RunLine(u.action, result);
        return fired_[i];
      case ObjectKind::Character:
        // Whatever the player reaches he can shoot; a colonist is cut free or shot.
        if (gone_[i] || !Reached(u, true)) return false;
        gone_[i] = true;
        // The death action's result is ignored: the character counts as gone even when its line
        // stops at a test.
        RunLine(u.action, result);
        return true;
      default:
        return false;
    }
  }

  // Runs a script line as far as its tests allow. True when it ran to its end
  // (a line that stopped at a test may run later, when the test holds).
  bool RunLine(const std::string& line, CheckResult& result) {
    const std::vector<std::string> words = SplitWords(line);
    for (size_t w = 0; w < words.size(); ++w) {
      const std::string& word = words[w];
      // next is empty past the last word, so a trailing command sees no argument.
      const std::string next = w + 1 < words.size() ? words[w + 1] : "";
      // A bare LOADNEXTLEVEL with nothing after it does not end the walk.
      if (Is(word, "LOADNEXTLEVEL") && !next.empty()) {
        result.finished = true;
        result.exit = line;
        return true;
      }
      if (Is(word, "SETGAMEMODE")) {
        std::string mode = next;
        // Lowercasing lets "EndGame" match "endgame"; ++w then skips the mode word.
        std::transform(mode.begin(), mode.end(), mode.begin(), ::tolower);
        modes_.insert(mode);
        if (mode == "endgame") {
          result.finished = true;
          result.exit = line;
          return true;
        }
        ++w;
      } else if (Is(word, "SETUNITSTATE")) {
        const std::string state = w + 2 < words.size() ? words[w + 2] : "";
        for (size_t i = 0; i < units_.size(); ++i) {
          if (units_[i].name != next) continue;
          if (units_[i].kind == ObjectKind::Door && Is(state, "open")) open_[i] = true;
          if (units_[i].kind == ObjectKind::Door && Is(state, "closed")) open_[i] = false;
          if (units_[i].kind == ObjectKind::Character && (Is(state, "dying") || Is(state, "remove"))) gone_[i] = true;
        }
        w += 2;
      } else if (Is(word, "IFNOBOSS")) {
        // A failing test returns false at once: the rest of the line does not run, while the
        // commands before it stay done.
        if (!BossGone()) return false;
      } else if (Is(word, "IFNOEGGS")) {
        if (!AllGone(AIType::Egg)) return false;
      } else if (Is(word, "IFNODOMES")) {
        if (!AllGone(AIType::Dome)) return false;
      } else if (Is(word, "IFNOHOSTAGES")) {
        if (!AllGone(AIType::Hostage)) return false;
      } else if (Is(word, "IFBLUEPASS")) {
        if (!bluePass_) return false;
      } else if (Is(word, "IFMODENORMAL")) {
        if (!modes_.count("normal")) return false;
      } else if (Is(word, "IFMODECOUNTDOWN")) {
        if (!modes_.count("countdown")) return false;
      } else if (Is(word, "IFVAL")) {
        return false;  // the game keeps no script variables: the test never holds
      } else if (Is(word, "SETVAL")) {
        // SETVAL's two operands are skipped so they are not read as commands.
        w += 2;
      }
    }
    return true;
  }

  int width_, height_;
  const std::function<bool(int, int)>& blocks_;
  const std::vector<CheckUnit>& units_;
  std::vector<uint8_t> seen_;
  std::vector<bool> gone_, open_, fired_, taken_;
  std::set<std::string> modes_;
  int keys_ = 0;
  bool bluePass_ = false;
};

}  // namespace

// Returns an unfinished result with no notes when no unit is named Player or the map has no cells.
CheckResult CheckLevel(int width, int height, const std::function<bool(int, int)>& blocks,
                       const std::vector<CheckUnit>& units, const std::string& levelAction,
                       bool countdownStarts) {
  CheckResult result;
  bool hasPlayer = false;
  for (const CheckUnit& u : units) hasPlayer |= u.name == "Player";
  if (!hasPlayer || width < 1 || height < 1) return result;
  Walk walk(width, height, blocks, units);
  walk.Run(levelAction, countdownStarts, result);
  return result;
}

}  // namespace gen
