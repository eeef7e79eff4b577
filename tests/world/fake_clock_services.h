#pragma once
// World services for tests that need only a scripted clock; every other
// service does nothing. Kept in its own file so a test can use it beside the
// level's headers.
#include <cstdint>
#include <memory>

class WorldServices;

namespace world_test {

class FakeClockServices {
 public:
  FakeClockServices();
  ~FakeClockServices();
  WorldServices* Get();

  uint64_t now = 0;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace world_test
