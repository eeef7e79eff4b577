#pragma once
// The horizontal screen shake as level and save files carry it.
#include <cstdint>

struct ShakeData {
  int32_t time = 0;
  int32_t timer = 0;
  int32_t offset = 0;
  int32_t originalOffset = 0;
  int32_t state = 0;
  int32_t speed = 0;
};
