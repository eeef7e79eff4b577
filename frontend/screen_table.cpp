/*
 * Holds the screens by id and owns every screen added; an id that was never set falls back to the
 * default screen.
 */
#include "frontend/screen_table.h"

namespace {
bool InTable(ScreenId id) { return ToInt(id) >= 0 && ToInt(id) < kScreenIdCount; }
}  // namespace

ScreenTable::ScreenTable(std::unique_ptr<Screen> defaultScreen)
    : defaultScreen_(&Add(std::move(defaultScreen))) {
  entries_.fill(defaultScreen_);
}

Screen& ScreenTable::Add(std::unique_ptr<Screen> screen) {
  owned_.push_back(std::move(screen));
  return *owned_.back();
}

void ScreenTable::Set(ScreenId id, Screen* screen) {
  // An id outside 0 to kScreenIdCount - 1 is ignored here, and Get returns null for it.
  if (InTable(id)) entries_[static_cast<size_t>(ToInt(id))] = screen;
}

Screen* ScreenTable::Get(ScreenId id) const {
  return InTable(id) ? entries_[static_cast<size_t>(ToInt(id))] : nullptr;
}
