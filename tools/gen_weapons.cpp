/*
 * Reads weapons/weapons.txt, where each non-blank line is a "weapon" or "tool" record of key=value
 * words, and writes the table toolsandweapons.wep. Each field is checked against the size limits
 * in gen_weapons.h, and each weapon's projectile must be a name listed in units/projectiles.txt.
 * Every weapon's fire sound is added to ctx.required_effects. The output is a WEAPONS header with
 * its total, the weapon records, then a TOOLS header with its total and the tool records. The
 * first bad line is reported through SourceError and ends the build.
 */
#include "tools/gen_weapons.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace gen {
namespace {

constexpr char kSource[] = "weapons/weapons.txt";
constexpr char kProjectiles[] = "units/projectiles.txt";

// Only the exact lowercase words pass: "Yes", "1" or an empty text fail and leave value unchanged.
bool ParseYesNo(const std::string& text, bool& value) {
  if (text == "yes") { value = true; return true; }
  if (text == "no") { value = false; return true; }
  return false;
}

// The whole text must be one base-10 integer: for "12x" strtol stops at 'x', so end does not point
// at the terminator and the parse fails.
bool ParseInt(const std::string& text, int& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < -2147483647L || v > 2147483647L) return false;
  value = static_cast<int>(v);
  return true;
}

// A value that the record reader gives back unchanged: it fits its field and
// begins with a letter or digit (the reader drops other leading characters).
bool FitsField(const std::string& text, size_t chars) {
  // Also rejects '"' and '=', which would break the key=value form of the written record. For
  // example, "9mm" passes, while "-gun" and an empty text fail.
  return !text.empty() && text.size() <= chars && std::isalnum(static_cast<unsigned char>(text[0])) &&
         text.find('"') == std::string::npos && text.find('=') == std::string::npos;
}

// Names one projectile per non-blank, trimmed line. The list is only used to check each weapon's
// projectile by exact match.
bool ReadProjectiles(const BuildContext& ctx, std::vector<std::string>& names) {
  std::string text;
  if (!ReadSource(ctx, kProjectiles, text)) return false;
  for (const SourceLine& line : SplitLines(text)) {
    const std::string_view name = Trim(line.text);
    if (!name.empty()) names.emplace_back(name);
  }
  return true;
}

}  // namespace

bool BuildWeapons(BuildContext& ctx) {
  std::string text;
  std::vector<std::string> projectiles;
  // Both sources must be read before any line is parsed, so a missing projectile list fails the
  // build even when weapons.txt is fine.
  if (!ReadSource(ctx, kSource, text) || !ReadProjectiles(ctx, projectiles)) return false;
  std::vector<std::string> weapons, tools;
  for (const SourceLine& line : SplitLines(text)) {
    const std::vector<std::string> words = SplitWords(line.text);
    if (words.empty()) continue;
    // The leading record word ("weapon" or "tool") is skipped, so keys start at the second word.
    const KeyValues kv = ParseKeyValues(words, 1);
    // Stores the key's value even on failure. It yields true when the value fits, and otherwise
    // reports the error with the line number and yields false.
    auto field = [&](const char* key, size_t chars, std::string& value) {
      value = kv.Get(key);
      return FitsField(value, chars) || SourceError(kSource, line.number, std::string("bad or too long ") + key);
    };
    if (words[0] == "weapon") {
      std::string name, description, projectile, firesound;
      int tileimage = 0, cost = 0, firetime = 0, repeattime = 0;
      bool flash = false, pitchvary = false;
      if (!field("name", kWeaponNameChars, name) || !field("description", kDescriptionChars, description) ||
          !field("projectile", kFileNameChars, projectile) || !field("firesound", kFileNameChars, firesound))
        return false;
      // Save games store each owned weapon under its name as a key.
      if (name.find_first_of(" \t<>") != std::string::npos)
        return SourceError(kSource, line.number, "a weapon name must be one word");
      // All six keys must parse, and the four numbers must be zero or more. Any failure gives the
      // same message, which lists every required key.
      if (!ParseInt(kv.Get("tileimage"), tileimage) || !ParseInt(kv.Get("cost"), cost) ||
          !ParseInt(kv.Get("firetime"), firetime) || !ParseInt(kv.Get("repeattime"), repeattime) ||
          !ParseYesNo(kv.Get("nozzelflash"), flash) || !ParseYesNo(kv.Get("pitchvary"), pitchvary) ||
          tileimage < 0 || cost < 0 || firetime < 0 || repeattime < 0)
        return SourceError(kSource, line.number, "weapon needs tileimage, cost, firetime, repeattime, nozzelflash, pitchvary");
      if (std::find(projectiles.begin(), projectiles.end(), projectile) == projectiles.end())
        return SourceError(kSource, line.number, projectile + " is not listed in " + kProjectiles);
      // The sound is pushed once per weapon, so two weapons with one sound add it twice.
      ctx.required_effects.push_back(firesound);
      weapons.push_back(RecordLine("WEAPON")
                            .Str("name", name)
                            .Str("description", description)
                            .Int("tileimage", tileimage)
                            .Str("projectile", projectile)
                            .Str("firesound", firesound)
                            .Int("cost", cost)
                            .Int("firetime", firetime)
                            .Int("repeattime", repeattime)
                            .Bool("nozzelflash", flash)
                            .Bool("pitchvary", pitchvary)
                            .Line());
    } else if (words[0] == "tool") {
      std::string name, description;
      int cost = 0;
      if (!field("name", kWeaponNameChars, name) || !field("description", kDescriptionChars, description))
        return false;
      // A tool has only a name, a description and a non-negative cost.
      if (!ParseInt(kv.Get("cost"), cost) || cost < 0) return SourceError(kSource, line.number, "tool needs a cost");
      tools.push_back(RecordLine("TOOL").Str("name", name).Str("description", description).Int("cost", cost).Line());
    } else {
      // Any other first word stops the build at that line.
      return SourceError(kSource, line.number, "expected weapon or tool");
    }
  }
  if (weapons.empty() || weapons.size() > kMaxTableEntries || tools.size() > kMaxTableEntries)
    return SourceError(kSource, 0, "1 to 128 weapons and at most 128 tools");
  // The number of tools must equal kShopTools exactly, not merely stay under the table limit.
  if (tools.size() != kShopTools) return SourceError(kSource, 0, "the shop needs exactly five tools");
  // Each header's total comes from the number of records collected, so it always matches the
  // records that follow it.
  std::string out = RecordLine("WEAPONS").Int("total", static_cast<int>(weapons.size())).Line();
  for (const std::string& w : weapons) out += w;
  out += RecordLine("TOOLS").Int("total", static_cast<int>(tools.size())).Line();
  for (const std::string& t : tools) out += t;
  return WriteOutput(ctx, "toolsandweapons.wep", out);
}

}  // namespace gen
