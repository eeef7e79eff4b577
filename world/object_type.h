#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/bitmap.h"
#include "core/load_error.h"
#include "core/variant.h"
#include "world/load_names.h"

// The largest magnitude the loaders take for a time, timer, count, amount,
// stat or coordinate; one beyond it is clamped to it. Twice it still fits in
// 32 bits, so the rules' sums of two such values, or of one and a frame's
// time, cannot overflow.
inline constexpr int32_t kMaxFileMagnitude = 1000000000;

// ---- The name tables of object types and units ----

enum class UnitState : int32_t {
  None = 0, Idle, Spawning, Dying, Dead, MoveUp, MoveUpLeft, MoveUpRight, MoveDown, MoveDownLeft,
  MoveDownRight, MoveLeft, MoveRight, Remove, Open, Opening, Closing, Closed, Random, DieUp,
  DieUpRight, DieRight, DieDownRight, DieDown, DieDownLeft, DieLeft, DieUpLeft, Firing,
  Inactive = kHasInactiveState ? 28 : -3,  // not in the second program
};
inline constexpr int32_t kUnitStateCount = kHasInactiveState ? 29 : 28;

bool UnitStateFromName(std::string_view name, UnitState& state);  // case ignored
bool UnitStateName(UnitState state, std::string_view& name);      // false outside the table
std::string_view UnitStateName(UnitState state);                  // empty outside the table
bool IsMoveState(UnitState state);                                // moveup..moveright

// The second program has no explosion kind: its kinds from projectile on are one lower.
inline constexpr int32_t kKindShift = kHasExplosionKind ? 1 : 0;
enum class ObjectKind : int32_t {
  None = 0,
  Explosion = kHasExplosionKind ? 1 : -3,  // not in the second program
  Projectile = 1 + kKindShift, Friendly, Character, Pickup, Door, Spawn, Trigger,
};
inline constexpr int32_t kObjectKindCount = 8 + kKindShift;

bool ObjectKindFromName(std::string_view name, ObjectKind& kind);
std::string_view ObjectKindName(ObjectKind kind);
// Whether units of the two kinds may collide at all (symmetric).
bool KindsCanCollide(ObjectKind a, ObjectKind b);

enum class UnitStat : int32_t {
  Health = 0, Deviation, Ricochets, Speed, Collideable, OpensWithKey, Locked, Invisible,
  Triggerable, FireFlash,
};
inline constexpr int32_t kUnitStatCount = 10;
using UnitStats = std::array<int32_t, kUnitStatCount>;

std::string_view UnitStatName(UnitStat stat);  // the STATS and UNIT key
bool UnitStatFromName(std::string_view name, UnitStat& stat);

enum class AIType : int32_t {
  None = 0, Alien, Boss1, Boss2, Boss3, Boss4, Egg, Dome, Hostage,
  Barrel = kHasBarrelAI ? 9 : -3,  // not in the second program
};
inline constexpr int32_t kAITypeCount = kHasBarrelAI ? 10 : 9;

struct AITypeFlags {
  bool enemy;
  bool alien;
};
AITypeFlags GetAITypeFlags(AIType type);  // both false outside the table
bool AITypeFromName(std::string_view name, AIType& type);
std::string_view AITypeName(AIType type);

enum class Action : int32_t {
  Nothing = 0, GiveScanner, Give1Key, Give10Keys, Give1AmmoClip, Give10000Credits,
  Give1000Credits, Give100Credits, Give1Life, Give1FirstAid, GiveBluePass, Hurt5, Hurt10, Hurt20,
  Hurt30, Hurt40, Hurt50, Kill,
};
inline constexpr int32_t kActionCount = 18;

bool FindAction(std::string_view name, Action& action);  // case ignored
std::string_view ActionName(Action action);

enum class SpecialUnit : int32_t { Nothing = 0, Player, GunFire, Boss };
inline constexpr int32_t kSpecialUnitCount = 4;

bool SpecialUnitFromName(std::string_view name, SpecialUnit& special);  // case ignored
std::string_view SpecialUnitName(SpecialUnit special);

// ---- Object types ----

inline constexpr size_t kFrameSoundMax = 99;
inline constexpr size_t kTypeFileNameMax = 250;  // "data\" and the name fit in 255
inline constexpr size_t kSpawnObjectMax = 255;
inline constexpr size_t kBitmapFileMax = 255;
// A type's tile side and an animation's fire offset are held to the side a
// picture can have (larger values are clamped to it): a unit's place, within
// +-kPixelLimit, plus a few of them stays inside 32 bits.
inline constexpr int32_t kMaxObjectTileSide = Bitmap::kMaxDimension;
inline constexpr int32_t kMaxFireOffset = Bitmap::kMaxDimension;

struct AnimFrame {
  int16_t tile = 0;
  int16_t time = 0;
  int16_t randomTime = 0;
  std::string sound;  // played when the animation reaches this frame (never frame 0)
};

struct Animation {
  // The frames FRAME records filled; those past them are all zero, so a huge
  // frame count costs no memory.
  std::vector<AnimFrame> frames;
  UnitState finishState = UnitState::None;  // none loops
  int32_t numFrames = 0;
  int32_t fireTile = 0;
  int32_t fireX = 0;
  int32_t fireY = 0;

  // Frame i of numFrames (a zero frame past the filled ones); null outside.
  const AnimFrame* Frame(int32_t i) const;
};

struct TileRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class ObjectType {
 public:
  ObjectType() = default;
  ~ObjectType();
  ObjectType(const ObjectType&) = delete;
  ObjectType& operator=(const ObjectType&) = delete;

  // On failure LastError() says why; the type is left for the caller to free.
  bool Load(std::string_view file);
  // Makes this empty type one like `read` under the name `file`: the same
  // contents, its own registration of the same picture; nothing is read.
  bool CopyOf(const ObjectType& read, std::string_view file);
  const std::string& LastError() const { return error_.Text(); }
  void Free();
  bool HasAnimation(UnitState state) const;
  const Animation* GetAnimation(UnitState state) const;  // null when none
  int32_t CountAnimations() const;
  UnitState RandomAnimatedState() const;
  const TileRect* GetTileRect(int32_t tile) const;  // null outside the rectangles

  std::array<std::unique_ptr<Animation>, kUnitStateCount> animations;
  int32_t tilesAcross = 0;
  int32_t tilesDown = 0;
  int32_t picture = -1;
  int32_t tileWidth = 0;
  int32_t tileHeight = 0;
  std::string bitmapFile;
  std::vector<TileRect> tileRects;
  std::string file;
  uint32_t fileHash = 0;
  int32_t useCount = 0;
  ObjectKind kind = ObjectKind::None;
  Action blastAction = Action::Nothing;
  Action collisionAction = Action::Nothing;
  AIType aiType = AIType::None;
  UnitStats defaultStats{};
  UnitState spawnState = UnitState::None;
  std::string spawnObject;

 private:
  bool BuildTileRects();  // tiles across x down rectangles of the tile size
  std::string pictureFile_;  // the name the picture is registered under
  LoadError error_;
};

bool GetStateAnimation(const Animation*& animation, const ObjectType* type, UnitState state);

inline constexpr int32_t kMaxObjectTypes = 64;

class ObjectTypeList {
 public:
  ObjectTypeList() = default;
  ~ObjectTypeList();
  ObjectTypeList(ObjectTypeList&&) noexcept = default;
  ObjectTypeList& operator=(ObjectTypeList&&) noexcept = default;

  ObjectType* Find(std::string_view file) const;
  ObjectType* Acquire(std::string_view file);
  void Release(ObjectType* type);
  void FreeAll();
  ObjectType* PrevType(const ObjectType* type) const;
  ObjectType* NextType(const ObjectType* type) const;
  int32_t SlotOf(const ObjectType* type) const;  // -1 when not in the list
  ObjectType* TypeInSlot(int32_t slot) const;    // null for an empty or invalid slot
  bool HasFreeSlot() const;

  // While a level load lasts, each file is read once: a type asked for by
  // another name that gives the same file (another letter case) is a copy of
  // the one read, and one that failed fails again without a read.
  void BeginLoad();
  void EndLoad() { loading_.reset(); }

 private:
  struct Loading {
    LoadNames names;
    std::vector<const ObjectType*> read;  // by the names' index; null: it failed
  };
  ObjectType* Load(std::string_view file);
  std::array<std::unique_ptr<ObjectType>, kMaxObjectTypes> types_;
  std::unique_ptr<Loading> loading_;
};
