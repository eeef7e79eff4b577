/*
 * Name tables that turn the file keywords for unit states, object kinds, stats, AI types, actions
 * and special units into enum values and back, plus a kind-by-kind collision matrix.
 * ObjectType::Load reads a type file record by record: ANIMATION opens an animation that the
 * following FRAME records fill, BITMAP sets the picture and tile size, and the other records set
 * single fields. Once the file is read, the last picture's tile rectangles are built and its
 * registration is taken. ObjectTypeList keeps up to kMaxObjectTypes types in slots with use
 * counts. Between BeginLoad and EndLoad it remembers each file it read, so a later request for the
 * same file is served by CopyOf, or fails at once if the first read failed.
 */
#include "world/object_type.h"

#include <algorithm>
#include <string>

#include "core/enum_names.h"
#include "core/hash.h"
#include "core/strings.h"
#include "core/text_reader.h"
#include "platform/allocation.h"
#include "platform/debug_output.h"
#include "world/random_int.h"
#include "world/load_names.h"
#include "world/world_services.h"
#include "world/world_util.h"


namespace {

// Used as the index of the name to leave out when no name is left out; at the largest size_t value
// it can equal no index in these short tables.
constexpr size_t kNoSkip = static_cast<size_t>(-1);

// The full tables are the main program's; the second program's lack
// "inactive", "explosion" and "barrel".
constexpr std::string_view kAllUnitStateNames[] = {
    "none",        "idle",         "spawning",    "dying",        "dead",        "moveup",
    "moveupleft",  "moveupright",  "movedown",    "movedownleft", "movedownright", "moveleft",
    "moveright",   "remove",       "open",        "opening",      "closing",     "closed",
    "random",      "dieup",        "dieupright",  "dieright",     "diedownright", "diedown",
    "diedownleft", "dieleft",      "dieupleft",   "firing",       "inactive",
};
// Without kHasInactiveState the count is 28, one less than these 29 names, and "inactive" is the
// last name.
constexpr EnumNames<UnitState, kUnitStateCount> kUnitStateNames(kAllUnitStateNames, kNoSkip);

constexpr std::string_view kAllObjectKindNames[] = {
    "none", "explosion", "projectile", "friendly", "character", "pickup", "door", "spawn", "trigger",
};
// Leaving out index 1 when there is no explosion kind puts "projectile" at 1, the value
// ObjectKind::Projectile has in that case.
constexpr size_t kExplosionIndex = 1;
constexpr EnumNames<ObjectKind, kObjectKindCount> kObjectKindNames(kAllObjectKindNames,
                                                                   kHasExplosionKind ? kNoSkip : kExplosionIndex);
// Which kinds may meet, by the main program's kind numbers; symmetric.
constexpr bool kCollisionMatrix[9][9] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0},  // none
    {0, 0, 0, 0, 0, 0, 0, 0, 0},  // explosion
    {0, 0, 0, 1, 1, 0, 1, 0, 0},  // projectile
    {0, 0, 1, 1, 1, 1, 1, 0, 1},  // friendly
    {0, 0, 1, 1, 1, 0, 1, 0, 0},  // character
    {0, 0, 0, 1, 0, 0, 0, 0, 0},  // pickup
    {0, 0, 1, 1, 1, 0, 0, 0, 0},  // door
    {0, 0, 0, 0, 0, 0, 0, 0, 0},  // spawn
    {0, 0, 0, 1, 0, 0, 0, 0, 0},  // trigger
};
// A kind's row in the matrix: the second program's kinds from projectile on sit one row further.
constexpr int32_t MatrixRow(int32_t kind) { return kind == 0 ? 0 : kind + 1 - kKindShift; }

// These keys are in UnitStat order and are the keys a STATS record is read by.
constexpr std::string_view kUnitStatKeys[kUnitStatCount] = {
    "health", "deviation", "ricochets", "speed", "collideable", "openswithkey", "locked",
    "invisible", "triggerable", kFlashStatKey,
};
constexpr EnumNames<UnitStat, kUnitStatCount> kUnitStatNames(kUnitStatKeys);

constexpr std::string_view kAllAITypeNames[] = {
    "none", "alien", "boss1", "boss2", "boss3", "boss4", "egg", "dome", "hostage", "barrel",
};
constexpr EnumNames<AIType, kAITypeCount> kAITypeNames(kAllAITypeNames, kNoSkip);
// Indexed by AIType value as {enemy, alien}: only "alien" is both, the four bosses are enemies
// only, and the rest are neither.
constexpr AITypeFlags kAITypeFlags[] = {
    {false, false}, {true, true},   {true, false},  {true, false},  {true, false},
    {true, false},  {false, false}, {false, false}, {false, false}, {false, false},
};
// The names must stay in Action order, 18 of them to match kActionCount.
constexpr EnumNames<Action, kActionCount> kActionNames({
    "Nothing",         "GiveScanner",    "Give1Key",      "Give10Keys",  "Give1AmmoClip",
    "Give10000Credits", "Give1000Credits", "Give100Credits", "Give1Life",  "Give1FirstAid",
    "GiveBluePass",    "Hurt5",          "Hurt10",        "Hurt20",      "Hurt30",
    "Hurt40",          "Hurt50",         "Kill",
});
constexpr EnumNames<SpecialUnit, kSpecialUnitCount> kSpecialUnitNames({"Nothing", "Player", "GunFire", "Boss"});

}  // namespace

bool UnitStateFromName(std::string_view name, UnitState& state) {
  return kUnitStateNames.FromName(name, state);
}
bool UnitStateName(UnitState state, std::string_view& name) {
  const std::string_view found = kUnitStateNames.Name(state);
  // An empty name from the table marks a state outside it; `name` is left untouched then.
  if (found.empty()) return false;
  name = found;
  return true;
}
std::string_view UnitStateName(UnitState state) { return kUnitStateNames.Name(state); }
bool IsMoveState(UnitState state) {
  // Relies on the eight move states lying together in the enum, from MoveUp to MoveRight.
  return state >= UnitState::MoveUp && state <= UnitState::MoveRight;
}

bool ObjectKindFromName(std::string_view name, ObjectKind& kind) {
  return kObjectKindNames.FromName(name, kind);
}
std::string_view ObjectKindName(ObjectKind kind) { return kObjectKindNames.Name(kind); }
bool KindsCanCollide(ObjectKind a, ObjectKind b) {
  const auto i = static_cast<int32_t>(a);
  const auto j = static_cast<int32_t>(b);
  // Values outside the kinds, such as the -3 an absent kind has, are refused before the matrix is
  // indexed.
  if (i < 0 || i >= kObjectKindCount || j < 0 || j >= kObjectKindCount) return false;
  // MatrixRow turns the value into the main program's row: projectile is 2 with an explosion kind
  // (2 + 1 - 1 = 2) and 1 without one (1 + 1 - 0 = 2), so both reach row 2, and None stays at row
  // 0.
  return kCollisionMatrix[MatrixRow(i)][MatrixRow(j)];
}

std::string_view UnitStatName(UnitStat stat) { return kUnitStatNames.Name(stat); }
bool UnitStatFromName(std::string_view name, UnitStat& stat) {
  return kUnitStatNames.FromName(name, stat);
}

AITypeFlags GetAITypeFlags(AIType type) {
  const auto i = static_cast<int32_t>(type);
  return (i >= 0 && i < kAITypeCount) ? kAITypeFlags[i] : AITypeFlags{false, false};
}
bool AITypeFromName(std::string_view name, AIType& type) { return kAITypeNames.FromName(name, type); }
std::string_view AITypeName(AIType type) { return kAITypeNames.Name(type); }

bool FindAction(std::string_view name, Action& action) { return kActionNames.FromName(name, action); }
std::string_view ActionName(Action action) { return kActionNames.Name(action); }

bool SpecialUnitFromName(std::string_view name, SpecialUnit& special) {
  return kSpecialUnitNames.FromName(name, special);
}
std::string_view SpecialUnitName(SpecialUnit special) { return kSpecialUnitNames.Name(special); }

// ---- ObjectType ----

ObjectType::~ObjectType() { Free(); }

void ObjectType::Free() {
  // Frees the animations, the rectangles and the picture registration; -1 is the value a type
  // without a picture starts with.
  for (auto& animation : animations) animation.reset();
  tileRects.clear();
  GetWorldServices().ReleasePicture(picture);
  picture = -1;
}

bool ObjectType::HasAnimation(UnitState state) const { return GetAnimation(state) != nullptr; }

const Animation* ObjectType::GetAnimation(UnitState state) const {
  const auto i = static_cast<int32_t>(state);
  if (i < 0 || i >= kUnitStateCount) return nullptr;
  return animations[static_cast<size_t>(i)].get();
}

int32_t ObjectType::CountAnimations() const {
  int32_t count = 0;
  for (const auto& animation : animations) count += animation ? 1 : 0;
  return count;
}

UnitState ObjectType::RandomAnimatedState() const {
  const int32_t count = CountAnimations();
  if (count == 0) return UnitState::None;
  // `pick` counts down through the filled slots: with animations only in Idle and Dying and pick
  // 1, Idle takes it to 0 and Dying is returned.
  int32_t pick = RandomInt(static_cast<uint32_t>(count));
  for (int32_t i = 0; i < kUnitStateCount; ++i) {
    if (!animations[static_cast<size_t>(i)]) continue;
    if (pick-- == 0) return static_cast<UnitState>(i);
  }
  // Reached only when pick is not below the count.
  return UnitState::None;
}

const AnimFrame* Animation::Frame(int32_t i) const {
  static const AnimFrame kUnfilled{};
  if (i < 0 || i >= numFrames) return nullptr;
  // Indices below numFrames but past the filled frames share one zero frame: with numframes 5 and
  // two FRAME records, Frame(3) is that zero frame and Frame(5) is null.
  return i < static_cast<int32_t>(frames.size()) ? &frames[static_cast<size_t>(i)] : &kUnfilled;
}

const TileRect* ObjectType::GetTileRect(int32_t tile) const {
  if (tile < 0 || tile >= static_cast<int32_t>(tileRects.size())) return nullptr;
  return &tileRects[static_cast<size_t>(tile)];
}

bool ObjectType::Load(std::string_view name) {
  error_.Clear();
  if (name.empty()) return error_.Fail("no file named");
  // A type that has users is refused rather than loaded over.
  if (useCount != 0) return error_.Fail("already in use");
  // Deliberate: a name longer than the type's file field is refused, not cut to another file's name.
  if (name.size() > kTypeFileNameMax) return error_.Fail("file name too long");
  TextReader reader;
  // The name is looked up under "data\", which with kTypeFileNameMax keeps the path within 255
  // characters.
  if (!reader.ReadFromFile("data\\" + std::string(name))) return error_.Fail("cannot be read");

  UnitState current = UnitState::None;
  // `current` is the animation FRAME records fill and `cursor` the frame the next one writes; both
  // are set by each accepted ANIMATION.
  int32_t cursor = 0;
  // A second BITMAP replaces the first picture cleanly; each picture named is
  // decoded once, and the type keeps the last one's.
  LoadPictures pictures(GetWorldServices(), "", true);
  std::string pictureFile;
  int32_t width = 0, height = 0;
  while (reader.NextRecord()) {
    std::string text;
    if (reader.IsRecord("BITMAP")) {
      if (reader.GetString("file", text)) {
        std::string why;
        // Size only checks the picture and gets its size; the picture itself is taken at the end,
        // once the file is read through.
        if (!pictures.Size(text, width, height, why)) {
          return error_.Fail("picture " + text + " cannot be loaded" + (why.empty() ? "" : ": " + why));
        }
        pictureFile = text;
        bitmapFile = world_util::Bounded(text, kBitmapFileMax);
      }
      // Deliberate: held to a picture's side, as the rules add the sizes to a unit's place.
      reader.GetIntInRange("tileheight", tileHeight, 0, kMaxObjectTileSide);
      reader.GetIntInRange("tilewidth", tileWidth, 0, kMaxObjectTileSide);
      // A BITMAP without a file keeps the picture of an earlier BITMAP, and fails only when there
      // is none.
      if (pictureFile.empty()) return error_.Fail("BITMAP without a picture");
      // Checked after both reads, so the divisions below never divide by zero.
      if (tileWidth < 1 || tileHeight < 1) return error_.Fail("tile size below 1");
      // A tile larger than the picture leaves no rectangles; its frames fail to draw.
      tilesAcross = width / tileWidth;
      tilesDown = height / tileHeight;
    } else if (reader.IsRecord("ANIMATION")) {
      UnitState state = UnitState::None;
      // An ANIMATION with a missing or unknown state is skipped and `current` is kept, so the
      // FRAME records after it go to the previous animation.
      if (!reader.GetString("state", text) || !UnitStateFromName(text, state)) continue;
      current = state;
      cursor = 0;
      auto animation = std::make_unique<Animation>();
      // At least one frame is required, which also keeps the modulo at the end of FRAME from
      // dividing by zero.
      if (!reader.GetInt("numframes", animation->numFrames) || animation->numFrames < 1) {
        return error_.Fail("animation without frames");
      }
      if (reader.GetString("finishstate", text)) {
        UnitState finish = UnitState::None;
        if (UnitStateFromName(text, finish)) animation->finishState = finish;
      }
      reader.GetInt("firetile", animation->fireTile);
      // Deliberate: held like the sizes, as the gun and its shots are placed by them beside the unit.
      reader.GetIntInRange("firex", animation->fireX, -kMaxFireOffset, kMaxFireOffset);
      reader.GetIntInRange("firey", animation->fireY, -kMaxFireOffset, kMaxFireOffset);
      // A second ANIMATION for the same state replaces the first and drops its frames.
      animations[static_cast<size_t>(state)] = std::move(animation);
    } else if (reader.IsRecord("FRAME")) {
      // FRAME records before any accepted ANIMATION are ignored.
      if (current == UnitState::None) continue;
      // The slot is always filled here: `current` is set only by an ANIMATION that is either
      // stored or fails the load.
      Animation& animation = *animations[static_cast<size_t>(current)];
      // Frames are stored as records fill them, so memory follows the file, not numframes.
      if (cursor >= static_cast<int32_t>(animation.frames.size()) &&
          !platform::TryAllocating([&] { animation.frames.resize(static_cast<size_t>(cursor) + 1); })) {
        return error_.Fail("no memory for " + std::to_string(cursor + 1) + " frames");
      }
      AnimFrame& frame = animation.frames[static_cast<size_t>(cursor)];
      reader.GetShort("tile", frame.tile);
      reader.GetShort("time", frame.time);
      reader.GetShort("randomtime", frame.randomTime);
      if (reader.GetString("sound", text) && !text.empty()) {
        frame.sound = world_util::Bounded(text, kFrameSoundMax);
      }
      // Extra FRAME records wrap round and overwrite from frame 0.
      cursor = (cursor + 1) % animation.numFrames;
    } else if (reader.IsRecord("OBJECTTYPE")) {
      if (reader.GetString("type", text)) ObjectKindFromName(text, kind);
      if (reader.GetString("aitype", text)) AITypeFromName(text, aiType);
    } else if (reader.IsRecord("STATS")) {
      // Each stat is read under its key from kUnitStatKeys, held to plus or minus
      // kMaxFileMagnitude.
      for (int32_t i = 0; i < kUnitStatCount; ++i) {
        reader.GetIntInRange(kUnitStatNames.Name(static_cast<UnitStat>(i)), defaultStats[static_cast<size_t>(i)],
                             -kMaxFileMagnitude, kMaxFileMagnitude);
      }
    } else if (reader.IsRecord("COLLISION")) {
      if (reader.GetString("action", text)) FindAction(text, collisionAction);
    } else if (kHasBlastActions && reader.IsRecord("BLAST")) {
      if (reader.GetString("action", text)) FindAction(text, blastAction);
    } else if (reader.IsRecord("SPAWN")) {
      if (reader.GetString("state", text)) UnitStateFromName(text, spawnState);
    } else if (reader.IsRecord("SPAWNOBJECT")) {
      if (reader.GetString("file", text)) spawnObject = world_util::Bounded(text, kSpawnObjectMax);
    }
  }
  // Deliberate: a syntax error fails the load, where a file cut there would give half a type.
  if (reader.StoppedOnError()) return error_.Fail("syntax error");
  // Deliberate: only the last BITMAP's rectangles are built, once the file is read
  // through; those of earlier lines would go unused, each costing its picture's tiles.
  if (!pictureFile.empty() && !BuildTileRects()) return false;
  if (!pictureFile.empty()) {
    std::string why;
    // The old registration is released before the new one is taken; pictureFile_ is recorded even
    // when Take fails.
    GetWorldServices().ReleasePicture(picture);
    picture = pictures.Take(pictureFile, why);
    pictureFile_ = pictureFile;
    if (picture < 0) {
      return error_.Fail("picture " + pictureFile + " cannot be loaded" + (why.empty() ? "" : ": " + why));
    }
  }

  // Without a SPAWN state, the lowest-numbered state with an animation is used: with only Idle and
  // Dying, Idle. It stays None when there is no animation.
  if (spawnState == UnitState::None) {
    for (int32_t i = 0; i < kUnitStateCount; ++i) {
      if (animations[static_cast<size_t>(i)]) {
        spawnState = static_cast<UnitState>(i);
        break;
      }
    }
  }
  // The name and hash are set only on success, so a type whose load failed keeps an empty file.
  file = std::string(name);
  fileHash = HashName(name);
  return true;
}

bool ObjectType::BuildTileRects() {
  // Counted in size_t; zero tiles across or down gives an empty vector and no rectangles.
  const size_t tileCount = static_cast<size_t>(tilesAcross) * static_cast<size_t>(tilesDown);
  if (!platform::TryAllocating([&] { tileRects.assign(tileCount, TileRect{}); })) {
    // On an allocation failure the vector is emptied, so no partial rectangles remain.
    tileRects.clear();
    return error_.Fail("no memory for " + std::to_string(tileCount) + " tile rectangles of " + bitmapFile);
  }
  // Tile n sits at column n % across and row n / across: with 8 across and 32 x 32 tiles, tile 10
  // is column 2, row 1, spanning 64..96 by 32..64.
  for (int32_t n = 0; n < static_cast<int32_t>(tileRects.size()); ++n) {
    TileRect& r = tileRects[static_cast<size_t>(n)];
    r.left = (n % tilesAcross) * tileWidth;
    r.top = (n / tilesAcross) * tileHeight;
    r.right = r.left + tileWidth;
    r.bottom = r.top + tileHeight;
  }
  return true;
}

bool ObjectType::CopyOf(const ObjectType& read, std::string_view name) {
  error_.Clear();
  if (useCount != 0) return error_.Fail("already in use");
  if (name.empty() || name.size() > kTypeFileNameMax) return error_.Fail("file name empty or too long");
  const bool copied = platform::TryAllocating([&] {
    for (size_t i = 0; i < animations.size(); ++i) {
      // Each animation is copied into one the new type owns, so freeing either type leaves the
      // other whole.
      animations[i] = read.animations[i] ? std::make_unique<Animation>(*read.animations[i]) : nullptr;
    }
    tileRects = read.tileRects;
  });
  if (!copied) return error_.Fail("no memory for a copy of " + read.file);
  if (!read.pictureFile_.empty()) {
    // The picture is registered again by name, so the copy holds its own picture number for Free
    // to release.
    picture = GetWorldServices().AddPicture(read.pictureFile_, read.pictureFile_, true);
    if (picture < 0) return error_.Fail("picture " + read.pictureFile_ + " cannot be loaded");
  }
  pictureFile_ = read.pictureFile_;
  tilesAcross = read.tilesAcross;
  tilesDown = read.tilesDown;
  tileWidth = read.tileWidth;
  tileHeight = read.tileHeight;
  bitmapFile = read.bitmapFile;
  kind = read.kind;
  blastAction = read.blastAction;
  collisionAction = read.collisionAction;
  aiType = read.aiType;
  defaultStats = read.defaultStats;
  spawnState = read.spawnState;
  spawnObject = read.spawnObject;
  // The copy gets its own name and hash, so Find locates it under the name it was asked for.
  file = std::string(name);
  fileHash = HashName(name);
  return true;
}

// `animation` is written only when true is returned.
bool GetStateAnimation(const Animation*& animation, const ObjectType* type, UnitState state) {
  if (type == nullptr) return false;
  const Animation* found = type->GetAnimation(state);
  if (found == nullptr) return false;
  animation = found;
  return true;
}

// ---- ObjectTypeList ----

ObjectTypeList::~ObjectTypeList() { FreeAll(); }

ObjectType* ObjectTypeList::Find(std::string_view file) const {
  if (file.empty()) return nullptr;
  // Slots are matched on the stored hash of the file name alone; slots with an empty file are
  // skipped.
  const uint32_t hash = HashName(file);
  for (const auto& type : types_) {
    if (type && !type->file.empty() && type->fileHash == hash) return type.get();
  }
  return nullptr;
}

// Any earlier Loading is discarded with its record of reads.
void ObjectTypeList::BeginLoad() { loading_ = std::make_unique<Loading>(); }

ObjectType* ObjectTypeList::Acquire(std::string_view file) {
  // A type already in the list is shared and gets one more use.
  if (ObjectType* loaded = Find(file)) {
    ++loaded->useCount;
    return loaded;
  }
  // Outside a level load every file not yet in the list is read.
  if (!loading_) return Load(file);
  bool added = false;
  // `read` receives one entry for each name added, in the same order, so `index` addresses it; a
  // failed read leaves null there.
  const size_t index = loading_->names.Lookup("data", file, added);
  if (added) {
    ObjectType* type = Load(file);
    loading_->read.push_back(type);
    return type;
  }
  const ObjectType* read = loading_->read[index];
  // An earlier read of this file failed, so this one fails too without reading it again.
  if (read == nullptr) return nullptr;
  // The copy goes into the first empty slot; a full list gives null.
  for (auto& slot : types_) {
    if (slot) continue;
    auto type = std::make_unique<ObjectType>();
    if (!type->CopyOf(*read, file)) {
      platform::DebugOutput("Object type " + std::string(file) + ": " + type->LastError() + "\n");
      return nullptr;
    }
    slot = std::move(type);
    return slot.get();
  }
  return nullptr;
}

bool ObjectTypeList::HasFreeSlot() const {
  return std::any_of(types_.begin(), types_.end(), [](const auto& slot) { return !slot; });
}

ObjectType* ObjectTypeList::Load(std::string_view file) {
  // A full list gives null without reading the file.
  for (auto& slot : types_) {
    if (slot) continue;
    auto type = std::make_unique<ObjectType>();
    if (!type->Load(file)) {  // the half-built type frees itself
      platform::DebugOutput("Object type " + std::string(file) + ": " + type->LastError() + "\n");
      return nullptr;
    }
    slot = std::move(type);
    return slot.get();
  }
  return nullptr;
}

void ObjectTypeList::Release(ObjectType* type) {
  const int32_t slot = SlotOf(type);
  // A type that is null or not in the list is ignored.
  if (slot >= 0) --types_[static_cast<size_t>(slot)]->useCount;
}

void ObjectTypeList::FreeAll() {
  // Every type is freed, whatever its use count.
  for (auto& type : types_) type.reset();
  if (loading_) BeginLoad();  // what was read is gone
}

int32_t ObjectTypeList::SlotOf(const ObjectType* type) const {
  if (type == nullptr) return -1;
  for (int32_t i = 0; i < kMaxObjectTypes; ++i) {
    if (types_[static_cast<size_t>(i)].get() == type) return i;
  }
  return -1;
}

ObjectType* ObjectTypeList::TypeInSlot(int32_t slot) const {
  if (slot < 0 || slot >= kMaxObjectTypes) return nullptr;
  return types_[static_cast<size_t>(slot)].get();
}

ObjectType* ObjectTypeList::PrevType(const ObjectType* type) const {
  // A type not in the list counts as slot 0, and slot 0 stays at 0; the result is null when that
  // slot is empty.
  const int32_t slot = std::max(SlotOf(type), 0);
  return TypeInSlot(std::max(slot - 1, 0));
}

ObjectType* ObjectTypeList::NextType(const ObjectType* type) const {
  // The last slot stays the last, so NextType of slot 63 is slot 63 again.
  const int32_t slot = std::max(SlotOf(type), 0);
  return TypeInSlot(std::min(slot + 1, kMaxObjectTypes - 1));
}
