#pragma once
// The name the screens, the editors and the wiring use for the display of
// the program being built: the textured-quad display, or the second
// program's software-surface display.
#include <type_traits>

#include "core/variant.h"

class QuadDisplay;
class DdDisplay;

using Display = std::conditional_t<kSoftwareSurfaceDisplay, DdDisplay, QuadDisplay>;
