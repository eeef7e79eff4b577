/*
 * Releases the map on destruction and refuses level paths too long to store.
 */
#include "world/world.h"

World::~World() { map.Reset(); }

bool World::SetLevelFileName(std::string_view path) {
  if (path.size() >= kLevelFileNameCapacity) return false;
  levelFileName_ = std::string(path);
  return true;
}
