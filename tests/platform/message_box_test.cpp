#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform_test_env.h"
#include "platform/window.h"
#include "support/child_process.h"

namespace {

TEST(MessageBox, HeadlessGoesToStandardError) {
  UseHeadlessDrivers();
  for (bool sdlRunning : {false, true}) {
    SCOPED_TRACE(sdlRunning);
    std::optional<platform::SystemScope> sdl;
    if (sdlRunning) {
      sdl.emplace();
      ASSERT_TRUE(sdl->Ok());
    }
    testing::internal::CaptureStderr();
    platform::ShowErrorBox(nullptr, "AppError", "Win Main - No mouse connected");
    const bool answer = platform::AskYesNo(nullptr, "Was that a mistake?", "Shut down?");
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("AppError: Win Main - No mouse connected\n"), std::string::npos);
    EXPECT_NE(written.find("Was that a mistake?: Shut down?"), std::string::npos);
    EXPECT_FALSE(answer);
  }
}

// SDL turns SIGTERM into a quit event, which a modal box never reads: while a
// box shows, the signal must end the process instead.
TEST(MessageBox, TermEndsTheProcessWhileABoxWouldShow) {
  UseHeadlessDrivers();
  const int caught = RunInChild([] {
    platform::SystemScope sdl;
    if (!sdl.Ok()) return 3;
    ::raise(SIGTERM);  // SDL's handler takes it: the process goes on
    return 0;
  });
  EXPECT_EQ(caught, 0) << "SDL catches SIGTERM while it runs";
  const int ended = RunInChild([] {
    platform::SystemScope sdl;
    if (!sdl.Ok()) return 3;
    {
      const platform::DefaultTerminationScope box;
      ::raise(SIGTERM);
    }
    return 0;
  });
  EXPECT_EQ(ended, -SIGTERM);
  const int restored = RunInChild([] {
    platform::SystemScope sdl;
    if (!sdl.Ok()) return 3;
    { const platform::DefaultTerminationScope box; }
    ::raise(SIGTERM);  // SDL's handler is back
    return 0;
  });
  EXPECT_EQ(restored, 0);
}

}  // namespace
