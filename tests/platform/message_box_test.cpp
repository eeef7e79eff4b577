#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform_test_env.h"
#include "platform/window.h"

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

}  // namespace
