// The real program, started in prepared working directories.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/variant.h"
#include "platform/instance_lock.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

class ProgramTest : public ::testing::Test {
 protected:

  // Runs the game in the directory; its standard error goes to a file.
  // `shell` runs first in the same shell (a ulimit).
  int Run(const std::string& extraEnv = "", const std::string& shell = "") {
    const std::string command = "cd '" + dir_.string() + "' && " + shell + "SKARNWAR_LOCK_DIR='" +
                                lockDir_.string() + "' " + extraEnv + " timeout 60 '" +
                                SKARNWAR_GAME_EXE + "' 2> stderr.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string ReadFile(const std::string& name) const { return ReadText(dir_ / name); }

  ScratchDir scratch_{{"lock"}, ScratchDir::Enter::kNo};
  const fs::path dir_ = scratch_.Path();
  const fs::path lockDir_ = dir_ / "lock";
};

// The second program's start-up failures end it with 1, the main program's with 0.
TEST_F(ProgramTest, MissingArchiveIsReportedAndTheProgramEnds) {
  EXPECT_EQ(Run(), kStartFailureExitCode);
  EXPECT_NE(ReadFile("stderr.txt").find("Cant find/open data1 file or there is something wrong with it"),
            std::string::npos);
  EXPECT_EQ(ReadFile("appError.txt").rfind("Error: ", 0), 0u);
}

// The program ignores SIGXFSZ: beyond the file-size limit its error file and
// standard error cannot be written, as on a full disk, and it still ends the
// way a failed start-up does instead of being killed.
TEST_F(ProgramTest, AFileSizeLimitFailsWritesInsteadOfKillingTheProgram) {
  EXPECT_EQ(Run("", "ulimit -f 0 && "), kStartFailureExitCode) << "-1: killed by SIGXFSZ";
}

TEST_F(ProgramTest, SecondInstanceIsRefusedWithoutAMessageBox) {
  setenv("SKARNWAR_LOCK_DIR", lockDir_.c_str(), 1);
  platform::InstanceLock first;
  ASSERT_EQ(first.Acquire("Skarnwar"), platform::InstanceLock::Result::kAcquired);
  // With the dummy video driver a message box writes "caption: text" to standard error.
  EXPECT_EQ(Run("SDL_VIDEODRIVER=dummy"), kStartFailureExitCode);
  const std::string err = ReadFile("stderr.txt");
  EXPECT_NE(err.find("Program is already running, Terminating"), std::string::npos);
  EXPECT_EQ(err.find(": Program is already running"), std::string::npos) << "a message box: " << err;
  EXPECT_EQ(err.find("Cant find/open"), std::string::npos);  // it stopped before the archive
  EXPECT_TRUE(fs::exists(dir_ / "appError.txt"));
  unsetenv("SKARNWAR_LOCK_DIR");
}

// With a real data set the program opens its window, loads the fixed
// resources, plays and ends cleanly when asked to close.
TEST_F(ProgramTest, RunsFramesWithTheDataSetUntilClosed) {
  const std::string stage = (dir_ / "stage").string();
  const std::string build = std::string("'") + SKARNWAR_DATA_EXE + "' build -o '" + stage +
                            "' -s '" + SKARNWAR_SOURCE_DIR + "/data' > /dev/null";
  ASSERT_EQ(std::system(build.c_str()), 0);
  const std::string pack = "cd '" + stage + "' && '" + SKARNWAR_DATA_EXE + "' pack -o '" +
                           (dir_ / "data1.qor").string() + "' -C . $(find data -type f | sort)";
  ASSERT_EQ(std::system(pack.c_str()), 0);
  fs::copy_file(fs::path(stage) / "config.txt", dir_ / "config.txt");

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (chdir(dir_.c_str()) != 0) _exit(127);
    setenv("SKARNWAR_LOCK_DIR", lockDir_.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!freopen("stderr.txt", "w", stderr)) _exit(127);
    execl(SKARNWAR_GAME_EXE, SKARNWAR_GAME_EXE, static_cast<char*>(nullptr));
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the program ended by itself:\n"
                                                  << ReadFile("stderr.txt");
  kill(child, SIGTERM);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string err = ReadFile("stderr.txt");
  EXPECT_EQ(err.find("init failed"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir_ / "appError.txt")) << err;
}

}  // namespace
