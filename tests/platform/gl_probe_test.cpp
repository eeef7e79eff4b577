// The OpenGL check's child process: asked by a game that is then killed, or
// whose display goes away, it is gone within a second; so is the process that
// shows an error box for the game. The display here is a
// socket that takes the connection and never answers, as a hung X server does.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_box.h"
#include "platform/render_device.h"
#include "support/child_process.h"

namespace {

namespace fs = std::filesystem;

// A listening socket at /tmp/.X11-unix/X<n> for a display number nobody uses.
class SilentDisplay {
 public:
  SilentDisplay() {
    fs::create_directories("/tmp/.X11-unix");
    for (int n = 180 + getpid() % 100; n < 400; ++n) {
      const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
      if (fs::exists(path)) continue;
      fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      path.copy(address.sun_path, sizeof address.sun_path - 1);
      if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 4) == 0) {
        path_ = path;
        name_ = ":" + std::to_string(n);
        return;
      }
      close(fd_);
      fd_ = -1;
    }
  }
  ~SilentDisplay() {
    CloseClients();
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) unlink(path_.c_str());
  }
  bool Ok() const { return fd_ >= 0; }
  const std::string& Name() const { return name_; }
  // Takes what connections wait, within about a second, and never answers them.
  void TakeClients() {
    for (int i = 0; i < 100 && clients_.empty(); ++i) {
      const int client = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK);
      if (client >= 0) clients_.push_back(client);
      else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  void CloseClients() {
    for (const int client : clients_) close(client);
    clients_.clear();
  }

 private:
  int fd_ = -1;
  std::string path_, name_;
  std::vector<int> clients_;
};

std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::ifstream list("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::vector<pid_t> children;
  pid_t child = 0;
  while (list >> child) children.push_back(child);
  return children;
}

// Gone, or a zombie nobody has reaped yet: either way it runs no more.
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  const size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && (text[close + 2] == 'Z' || text[close + 2] == 'X');
}

bool EndsWithin(pid_t pid, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (Ended(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return Ended(pid);
}

// A game process that starts its video on the silent display.
pid_t StartGameAsking(const SilentDisplay& display) {
  return StartChild([&] {
    setenv("DISPLAY", display.Name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_RENDER_DRIVER");
    platform::ProbeOpenGlBeforeVideoStarts();
    return 0;
  });
}

// The probe's child, once it has connected to the display.
pid_t WaitForProbeChild(pid_t game, SilentDisplay& display) {
  display.TakeClients();
  for (int i = 0; i < 100; ++i) {
    const std::vector<pid_t> children = ChildrenOf(game);
    if (!children.empty()) return children.front();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

TEST(GlProbeChild, EndsWithTheGameThatAskedOrTheDisplay) {
  enum class End { kGameKilled, kGameTerminated, kDisplayGone, kGameStopped };
  struct Case {
    const char* what;
    End end;
    std::chrono::milliseconds within;
  };
  using std::chrono::milliseconds;
  const Case kCases[] = {
      {"the game killed", End::kGameKilled, milliseconds(1000)},
      {"the game terminated", End::kGameTerminated, milliseconds(1000)},
      {"the display gone", End::kDisplayGone, milliseconds(1000)},
      // A game that cannot wait out the check: the child ends at its own timeout.
      {"the game stopped", End::kGameStopped, milliseconds(12500)},
  };
  for (const Case& c : kCases) {
    SilentDisplay display;
    ASSERT_TRUE(display.Ok()) << "no display number free";
    const pid_t game = StartGameAsking(display);
    ASSERT_GT(game, 0);
    const pid_t probe = WaitForProbeChild(game, display);
    if (probe < 0) {
      kill(game, SIGKILL);
      WaitForChild(game);
      FAIL() << c.what << ": the game started no OpenGL check";
    }
    EXPECT_FALSE(Ended(probe)) << c.what << ": the check should wait on the silent display";
    switch (c.end) {
      case End::kGameKilled: kill(game, SIGKILL); break;
      case End::kGameTerminated: kill(game, SIGTERM); break;
      case End::kDisplayGone: display.CloseClients(); break;
      case End::kGameStopped: kill(game, SIGSTOP); break;
    }
    EXPECT_TRUE(EndsWithin(probe, c.within)) << c.what;
    if (c.end == End::kGameStopped) kill(game, SIGKILL);
    if (c.end == End::kDisplayGone) {
      // The game asked no more than it had to, and goes on.
      EXPECT_EQ(WaitForChild(game), 0) << c.what;
    } else {
      WaitForChild(game);
    }
    if (!Ended(probe)) kill(probe, SIGKILL);
  }
}

// The fatal box at start-up (no data file, say) on a display that never
// answers: its process went on waiting there for good once the game was
// killed. It ends with the game, whichever way the game is ended.
TEST(ErrorBoxChild, EndsWithTheGameThatShowedIt) {
  for (const int signal : {SIGKILL, SIGTERM}) {
    SCOPED_TRACE(signal == SIGKILL ? "the game killed" : "the game terminated");
    SilentDisplay display;
    ASSERT_TRUE(display.Ok()) << "no display number free";
    const pid_t game = StartChild([&] {
      setenv("DISPLAY", display.Name().c_str(), 1);
      unsetenv("WAYLAND_DISPLAY");
      unsetenv("SDL_VIDEODRIVER");
      platform::ShowErrorBox(nullptr, "Skarnwar", "Cant find/open data1 file");
      return 0;
    });
    ASSERT_GT(game, 0);
    const pid_t box = WaitForProbeChild(game, display);
    if (box < 0) {
      kill(game, SIGKILL);
      WaitForChild(game);
      FAIL() << "the box was shown by no process of its own";
    }
    EXPECT_FALSE(Ended(box)) << "the box should wait on the silent display";
    kill(game, signal);
    WaitForChild(game);
    EXPECT_TRUE(EndsWithin(box, std::chrono::milliseconds(1000)));
    if (!Ended(box)) kill(box, SIGKILL);
  }
}

}  // namespace
