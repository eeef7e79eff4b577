#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/global.h"
#include "core/load_error.h"

inline constexpr int32_t kMaxWeapons = 128;
inline constexpr int32_t kMaxTools = 128;
inline constexpr size_t kWeaponNameMax = 31;
inline constexpr size_t kWeaponDescriptionMax = 63;
inline constexpr size_t kWeaponFileMax = 31;
inline constexpr size_t kToolNameMax = 31;
inline constexpr size_t kToolDescriptionMax = 63;

struct Weapon {
  std::string name;
  std::string description;
  int32_t tileImage = 0;
  std::string projectile;  // the ".uni" file of its shot
  std::string fireSound;
  int32_t cost = 0;
  int32_t fireTime = 0;    // ms of firing phase after a shot
  int32_t repeatTime = 0;  // ms of wait before a shot
  bool nozzelFlash = false;
  bool pitchVary = false;
};

struct Tool {
  std::string description;
  std::string name;
  int32_t cost = 0;
};

// The weapon and tool table read from "toolsandweapons.wep".
class ToolsAndWeapons {
 public:
  // A failed load leaves the table as it was before; LastError() says why.
  bool Load(std::string_view file);
  const std::string& LastError() const { return error_.Text(); }

  int32_t WeaponCount() const { return static_cast<int32_t>(weapons_.size()); }
  int32_t ToolCount() const { return static_cast<int32_t>(tools_.size()); }
  const Weapon* GetWeapon(int32_t index) const;  // null outside the table
  const Tool* GetTool(int32_t index) const;
  const std::vector<Weapon>& Weapons() const { return weapons_; }
  const std::vector<Tool>& Tools() const { return tools_; }

  void NextOwnedWeapon(std::span<const int32_t> owned, int32_t& current, bool backwards) const;
  // True exactly in the step in which a shot is released.
  bool StepFire(int32_t weapon, int32_t& hasFired, int32_t& isFiring, int32_t& fireTimer,
                bool fireHeld, bool hasAmmo, int32_t elapsed) const;

 private:
  std::vector<Weapon> weapons_;
  std::vector<Tool> tools_;
  LoadError error_;
};

inline ToolsAndWeapons& GetToolsAndWeapons() { return Global<ToolsAndWeapons>(); }

// Whether a weapon name can stand as a key of the save game's PLAYERSTATS record.
bool IsUsableWeaponKey(std::string_view name);
