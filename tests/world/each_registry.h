#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "app/game_services.h"
#include "core/input.h"
#include "display/display.h"
#include "platform/clock.h"
#include "world/headless_world_services.h"

namespace world_test {

// Runs `body` on the tools' headless picture registry, then on the game's,
// each installed as the world's services; `pictures` counts what it holds.
inline void OnEachRegistry(const std::function<void(const std::function<int32_t()>& pictures)>& body) {
  Display display;
  Input input;
  HeadlessWorldServices headless;
  GameWorldServices game(display, input, nullptr, nullptr, platform::GetClock(), [](ScreenId) {});
  for (WorldServices* services : {static_cast<WorldServices*>(&headless), static_cast<WorldServices*>(&game)}) {
    const bool onGame = services == &game;
    SCOPED_TRACE(onGame ? "game registry" : "headless registry");
    const ScopedWorldServices installed(*services);
    body([&] { return onGame ? display.Pictures().Count() : headless.PictureCount(); });
  }
}

}  // namespace world_test
