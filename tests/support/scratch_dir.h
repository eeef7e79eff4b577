#pragma once
// The one scratch folder of the tests: a fresh folder per test under the
// system's temporary folder, named after the test, removed afterwards. By
// default it is the working directory while it lives (the game resolves every
// path under the working directory).
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

class ScratchDir {
 public:
  enum class Enter { kYes, kNo };

  // folders: made inside it, e.g. {"data"} or {"data/sound"}.
  explicit ScratchDir(std::initializer_list<std::string_view> folders = {}, Enter enter = Enter::kYes) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("skarnwar-" + TestName() + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      ADD_FAILURE() << "cannot make a scratch folder " << pattern;
      return;
    }
    path_ = pattern;
    for (std::string_view folder : folders) std::filesystem::create_directories(path_ / folder);
    if (enter == Enter::kYes) {
      previous_ = std::filesystem::current_path();
      std::filesystem::current_path(path_);
    }
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!previous_.empty()) std::filesystem::current_path(previous_, ec);
    if (path_.empty()) return;
    // A test may leave read-only files or folders behind.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      std::error_code ignored;
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

 private:
  static constexpr size_t kMaxNameLength = 96;

  // "Suite-Test" of the running test (the suite alone in a suite's set-up),
  // cut to a length every file system takes.
  static std::string TestName() {
    const ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
    std::string name = "test";
    if (const auto* info = unit->current_test_info()) {
      name = std::string(info->test_suite_name()) + "-" + info->name();
    } else if (const auto* suite = unit->current_test_suite()) {
      name = suite->name();
    }
    for (char& c : name) {
      if (c == '/' || c == ' ') c = '_';
    }
    return name.substr(0, kMaxNameLength);
  }

  std::filesystem::path previous_;
  std::filesystem::path path_;
};

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::filesystem::path& path, std::string_view text) {
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string ReadText(const std::filesystem::path& path) {
  const std::vector<uint8_t> b = ReadBytes(path);
  return std::string(b.begin(), b.end());
}

// Runs a shell command in the working directory; its exit status.
inline int RunCommand(const std::string& command) {
  const int rc = std::system(command.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}
