/*
 * Checks AppError's reporting. A report writes the errno value set before the call into
 * appError.txt and echoes the message to stderr. Only a fatal report made without a window posts a
 * quit to the message pump. Message and caption are cut to kMaxText.
 */
#include "core/app_error.h"

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "platform/window.h"
#include "support/scratch_dir.h"

namespace {

TEST(AppErrorTest, ReportWritesTheErrorCodeFromBeforeTheFileWasOpened) {
  ScratchDir dir;
  ScopedGlobal<AppError> error;
  platform::GetMessagePump().Reset();  // one pump serves the whole test program
  EXPECT_EQ(GetAppError().Caption(), "AppError");
  // Set just before Report, so the file must hold this value and not anything that opening the
  // file might leave in errno.
  errno = ENOENT;
  ::testing::internal::CaptureStderr();
  GetAppError().Report("Something went wrong", false);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadText("appError.txt"), "Error: " + std::to_string(ENOENT) + "\n");
  EXPECT_NE(err.find("Something went wrong"), std::string::npos);
  // A non-fatal report must not post a quit.
  EXPECT_FALSE(platform::GetMessagePump().QuitPosted());

  errno = EACCES;
  GetAppError().Report("second", false);  // the file holds only the last report
  EXPECT_EQ(ReadText("appError.txt"), "Error: " + std::to_string(EACCES) + "\n");
}

TEST(AppErrorTest, FatalReportWithoutWindowPostsQuit) {
  ScratchDir dir;
  ScopedGlobal<AppError> error;
  // No window is set, so the fatal report below has nowhere to show its message and must post a
  // quit instead.
  GetAppError().SetWindow(nullptr, "Title");
  platform::GetMessagePump().Reset();
  ::testing::internal::CaptureStderr();
  GetAppError().Report("Cant find/open data1 file or there is something wrong with it", true);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(platform::GetMessagePump().QuitPosted());
  EXPECT_NE(err.find("Cant find/open data1 file"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists("appError.txt"));
}

TEST(AppErrorTest, MessageAndCaptionAreBounded) {
  AppError error;
  // 400 characters, well past kMaxText, so the cut is observable.
  error.SetMessage(std::string(400, 'm'));
  EXPECT_EQ(error.Message().size(), AppError::kMaxText);
  error.SetWindow(nullptr, std::string(300, 'c'));
  EXPECT_EQ(error.Caption().size(), AppError::kMaxText);
}

}  // namespace
