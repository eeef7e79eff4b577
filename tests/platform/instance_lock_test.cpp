#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/scratch_dir.h"

namespace {

using Result = platform::InstanceLock::Result;

// Sets or clears an environment variable for one test, then puts it back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class InstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override { env_.emplace("SKARNWAR_LOCK_DIR", dir_.c_str()); }
  void TearDown() override { env_.reset(); }

  // Runs body in a child process; its exit code.
  template <class F>
  int InChild(F body) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static int TryLock() {
    platform::InstanceLock lock;
    return static_cast<int>(lock.Acquire("Skarnwar"));
  }

  ScratchDir scratch_{{}, ScratchDir::Enter::kNo};
  const std::filesystem::path dir_ = scratch_.Path();
  std::optional<ScopedEnv> env_;
};

TEST_F(InstanceLockTest, LockPathByEnvironment) {
  EXPECT_EQ(platform::InstanceLock::LockPath("Skarnwar"), dir_.string() + "/Skarnwar.lock");
  EXPECT_EQ(platform::InstanceLock::LockPath("a/b"), dir_.string() + "/a_b.lock");
  {
    ScopedEnv noOverride("SKARNWAR_LOCK_DIR", nullptr);
    ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/test");
    EXPECT_EQ(platform::InstanceLock::LockPath("Skarnwar"), "/run/user/test/Skarnwar.lock");
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(platform::InstanceLock::LockPath("Skarnwar"),
              "/tmp/Skarnwar-" + std::to_string(getuid()) + ".lock");
  }
}

TEST_F(InstanceLockTest, SecondLockInTheSameProcessIsRefused) {
  platform::InstanceLock first;
  ASSERT_EQ(first.Acquire("Skarnwar"), Result::kAcquired);
  EXPECT_TRUE(first.Held());
  EXPECT_TRUE(std::filesystem::exists(dir_ / "Skarnwar.lock"));
  {
    platform::InstanceLock second;
    EXPECT_EQ(second.Acquire("Skarnwar"), Result::kHeldElsewhere);
    EXPECT_FALSE(second.Held());
    platform::InstanceLock other;
    EXPECT_EQ(other.Acquire("OtherClass"), Result::kAcquired);  // another class, another lock
  }
  first.Release();
  platform::InstanceLock third;
  EXPECT_EQ(third.Acquire("Skarnwar"), Result::kAcquired);
}

TEST_F(InstanceLockTest, ChildProcessIsRefusedWhileTheParentHoldsIt) {
  {
    platform::InstanceLock parent;
    ASSERT_EQ(parent.Acquire("Skarnwar"), Result::kAcquired);
    EXPECT_EQ(InChild(TryLock), static_cast<int>(Result::kHeldElsewhere));
  }
  EXPECT_EQ(InChild(TryLock), static_cast<int>(Result::kAcquired));
}

TEST_F(InstanceLockTest, LockOfAnEndedProcessIsFree) {
  int ready[2];
  int release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(release[1]);  // so that the parent's close is seen as the end of the pipe
    platform::InstanceLock lock;
    const char result = static_cast<char>(lock.Acquire("Skarnwar"));
    if (write(ready[1], &result, 1) != 1) _exit(2);
    char c;
    (void)read(release[0], &c, 1);  // hold the lock until the parent has looked
    _exit(0);
  }
  close(release[0]);
  char childResult = -1;
  ASSERT_EQ(read(ready[0], &childResult, 1), 1);
  EXPECT_EQ(childResult, static_cast<char>(Result::kAcquired));
  {
    platform::InstanceLock parent;
    EXPECT_EQ(parent.Acquire("Skarnwar"), Result::kHeldElsewhere);
  }
  close(release[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  platform::InstanceLock parent;
  EXPECT_EQ(parent.Acquire("Skarnwar"), Result::kAcquired);
  close(ready[0]);
  close(ready[1]);
}

// The game holds the lock and its message box runs in a forked child (SDL on
// X11); the game is killed while the box is up. The box lives on, but the
// next start must get the lock.
TEST_F(InstanceLockTest, AChildOutlivingTheHolderDoesNotKeepTheLock) {
  int ready[2];
  int release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t game = fork();
  if (game == 0) {
    platform::InstanceLock lock;
    const bool acquired = lock.Acquire("Skarnwar") == Result::kAcquired;
    const pid_t box = fork();
    if (box == 0) {
      close(release[1]);
      char c;
      (void)read(release[0], &c, 1);  // on screen until the test lets it go
      _exit(0);
    }
    const pid_t report[2] = {acquired ? box : -1, box};
    if (write(ready[1], report, sizeof report) != sizeof report) _exit(2);
    pause();  // waiting for the box, as the game does, until SIGTERM ends it
    _exit(0);
  }
  close(release[0]);
  pid_t report[2] = {-1, -1};
  const bool reported = read(ready[0], report, sizeof report) == sizeof report;
  kill(game, SIGTERM);
  int status = 0;
  waitpid(game, &status, 0);
  const pid_t box = report[1];
  const bool boxAlive = reported && box > 0 && kill(box, 0) == 0;
  const int next = InChild(TryLock);
  close(release[1]);  // the box goes away now
  close(ready[0]);
  close(ready[1]);
  ASSERT_TRUE(reported && report[0] > 0) << "the game took the lock and forked its box";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_TRUE(boxAlive) << "the box outlived the game";
  EXPECT_EQ(next, static_cast<int>(Result::kAcquired)) << "a start after the game ended gets the lock";
}

TEST_F(InstanceLockTest, MissingFolderIsAnError) {
  ScopedEnv missing("SKARNWAR_LOCK_DIR", (dir_ / "no" / "such").c_str());
  platform::InstanceLock lock;
  EXPECT_EQ(lock.Acquire("Skarnwar"), Result::kError);
  EXPECT_FALSE(lock.Held());
}

}  // namespace
