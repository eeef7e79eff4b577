#pragma once
#include <array>
#include <memory>
#include <vector>

#include "core/screen_id.h"
#include "frontend/screen.h"

// The screens by id. Every id starts at the default screen; one screen may
// serve several ids. An id outside the table, or one set to none, runs nothing.
class ScreenTable {
 public:
  explicit ScreenTable(std::unique_ptr<Screen> defaultScreen);

  // Takes a screen and returns it, for Set.
  Screen& Add(std::unique_ptr<Screen> screen);
  void Set(ScreenId id, Screen* screen);
  Screen* Get(ScreenId id) const;
  Screen& Default() const { return *defaultScreen_; }

 private:
  std::vector<std::unique_ptr<Screen>> owned_;
  Screen* defaultScreen_;
  std::array<Screen*, kScreenIdCount> entries_{};
};
