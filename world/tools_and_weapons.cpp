#include "world/tools_and_weapons.h"

#include <algorithm>
#include <string>

#include "core/strings.h"
#include "core/text_reader.h"
#include "core/variant.h"
#include "world/object_type.h"
#include "world/player_stats.h"
#include "world/world_util.h"

bool IsUsableWeaponKey(std::string_view name) {
  if (name.empty() || !StartsRecordToken(static_cast<unsigned char>(name.front()))) return false;
  for (char c : name) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '=' || c == '"' || c == '<' ||
        c == '>' || c == '\0') {
      return false;
    }
  }
  // Deliberate: a weapon named like a key of its record is refused, as that key would be read back as its flag.
  if (StrEqualNoCase(name, "Player")) return false;
  for (int32_t i = 0; i < kPlayerCounterCount; ++i) {
    if (StrEqualNoCase(name, PlayerVariableName(i))) return false;
  }
  return true;
}

bool ToolsAndWeapons::Load(std::string_view file) {
  error_.Clear();
  if (file.empty()) return error_.Fail("no file named");
  TextReader reader;
  if (!reader.ReadFromFile("data\\" + std::string(file))) {
    return error_.Fail(reader.LastError().empty() ? "cannot be read" : reader.LastError());
  }

  std::vector<Weapon> weapons;
  std::vector<Tool> tools;
  size_t counter = 0;
  while (reader.NextRecord()) {
    if (reader.IsRecord("WEAPONS") || reader.IsRecord("TOOLS")) {
      const bool isWeapons = reader.IsRecord("WEAPONS");
      if (isWeapons ? !weapons.empty() : !tools.empty()) return error_.Fail("table given twice");
      int32_t total = 0;
      reader.GetInt("total", total);
      if (total < 1 || total > (isWeapons ? kMaxWeapons : kMaxTools)) return error_.Fail("total out of range");
      // Fields a record lacks, and entries no record fills, start empty and zero.
      if (isWeapons) {
        weapons.assign(static_cast<size_t>(total), Weapon{});
      } else {
        tools.assign(static_cast<size_t>(total), Tool{});
      }
      counter = 0;
    } else if (reader.IsRecord("WEAPON")) {
      if (weapons.empty() || counter >= weapons.size()) return error_.Fail("WEAPON outside the table");
      Weapon& w = weapons[counter];
      std::string text;
      if (reader.GetString("name", text)) w.name = world_util::Bounded(text, kWeaponNameMax);
      if (reader.GetString("description", text)) w.description = world_util::Bounded(text, kWeaponDescriptionMax);
      reader.GetInt("tileimage", w.tileImage);
      if (reader.GetString("projectile", text)) w.projectile = world_util::Bounded(text, kWeaponFileMax);
      if (reader.GetString("firesound", text)) w.fireSound = world_util::Bounded(text, kWeaponFileMax);
      reader.GetIntInRange("cost", w.cost, -kMaxFileMagnitude, kMaxFileMagnitude);
      // Deliberate: times are held at 0 or more, as a negative time would let the fire timer grow at each shot.
      reader.GetIntInRange("firetime", w.fireTime, 0, kMaxFileMagnitude);
      reader.GetIntInRange("repeattime", w.repeatTime, 0, kMaxFileMagnitude);
      reader.GetBool("nozzelflash", w.nozzelFlash);
      if (kWeaponPitchVaryKey) reader.GetBool("pitchvary", w.pitchVary);
      // Deliberate: owned weapons are saved under their names, so a name that cannot read back as itself is refused.
      if (!w.name.empty()) {
        if (!IsUsableWeaponKey(w.name)) return error_.Fail("weapon name \"" + w.name + "\" cannot be a save key");
        for (size_t i = 0; i < counter; ++i) {
          if (StrEqualNoCase(weapons[i].name, w.name)) return error_.Fail("weapon name \"" + w.name + "\" given twice");
        }
      }
      ++counter;
    } else if (reader.IsRecord("TOOL")) {
      if (tools.empty() || counter >= tools.size()) return error_.Fail("TOOL outside the table");
      Tool& t = tools[counter];
      std::string text;
      if (reader.GetString("name", text)) t.name = world_util::Bounded(text, kToolNameMax);
      if (reader.GetString("description", text)) t.description = world_util::Bounded(text, kToolDescriptionMax);
      reader.GetIntInRange("cost", t.cost, -kMaxFileMagnitude, kMaxFileMagnitude);
      ++counter;
    }
  }
  if (reader.StoppedOnError()) return error_.Fail("syntax error");
  // Deliberate: every player owns weapon 0, so a table without weapons is refused.
  if (weapons.empty()) return error_.Fail("no weapons");
  weapons_ = std::move(weapons);
  tools_ = std::move(tools);
  return true;
}

const Weapon* ToolsAndWeapons::GetWeapon(int32_t index) const {
  if (index < 0 || index >= WeaponCount()) return nullptr;
  return &weapons_[static_cast<size_t>(index)];
}

const Tool* ToolsAndWeapons::GetTool(int32_t index) const {
  if (index < 0 || index >= ToolCount()) return nullptr;
  return &tools_[static_cast<size_t>(index)];
}

void ToolsAndWeapons::NextOwnedWeapon(std::span<const int32_t> owned, int32_t& current,
                                      bool backwards) const {
  const int32_t n = std::min(WeaponCount(), static_cast<int32_t>(owned.size()));
  if (n < 1) return;
  int32_t index = current;
  for (int32_t step = 0; step < n; ++step) {
    index += backwards ? -1 : 1;
    if (index < 0) index = n - 1;
    if (index >= n) index = 0;
    if (owned[static_cast<size_t>(index)] != 0) {
      current = index;
      return;
    }
  }
}

namespace {

// A step's time added to the fire timer: times shorter than a step leave part of every step on it.
// Deliberate: held at twice the longest time a file gives, so the timer cannot overflow.
int32_t AddStepTime(int32_t timer, int32_t elapsed) {
  return static_cast<int32_t>(std::min<int64_t>(int64_t{timer} + elapsed, int64_t{2} * kMaxFileMagnitude));
}

}  // namespace

bool ToolsAndWeapons::StepFire(int32_t weapon, int32_t& hasFired, int32_t& isFiring,
                               int32_t& fireTimer, bool fireHeld, bool hasAmmo,
                               int32_t elapsed) const {
  hasFired = 0;
  const Weapon* w = GetWeapon(weapon);
  if (w == nullptr) return false;
  if (fireHeld && isFiring == 0) {
    fireTimer = AddStepTime(fireTimer, elapsed);
    if (fireTimer > w->repeatTime) {
      fireTimer -= w->repeatTime;
      isFiring = 1;
      if (hasAmmo) hasFired = 1;
      return true;  // released even without ammunition: the caller plays the empty click
    }
    return false;
  }
  if (isFiring != 0) {
    fireTimer = AddStepTime(fireTimer, elapsed);
    if (fireTimer > w->fireTime) {
      fireTimer -= w->fireTime;
      isFiring = 0;
    }
    return false;
  }
  // An idle weapon fills up to its repeat time, so the next press fires at once.
  if (fireTimer < w->repeatTime) fireTimer = AddStepTime(fireTimer, elapsed);
  return false;
}
