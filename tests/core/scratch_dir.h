/*
 * Gives each test its own empty folder under the system temp directory, named from the process id
 * and the running test, and moves the working directory into it for the object's lifetime,
 * restoring the old one on destruction. Free helpers write files (creating parent folders), read
 * them back and run shell commands for the tests that use it.
 */
#pragma once
// A fresh folder for one test, made the working directory while the test
// runs (the game resolves every path under the working directory).
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

class ScratchDir {
 public:
  ScratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "scratch-" + std::to_string(::getpid());
    // Outside a running test there is no test info, so the folder is named by the process id
    // alone.
    if (info != nullptr) name += std::string("-") + info->test_suite_name() + "-" + info->name();
    // Parameterized and typed tests put '/' in their names, which would otherwise turn the name
    // into nested folders.
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    previous_ = std::filesystem::current_path();
    path_ = std::filesystem::temp_directory_path() / name;
    // Clears leftovers from an earlier run with the same process id and test name, so each test
    // starts empty.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~ScratchDir() {
    std::filesystem::current_path(previous_);
    std::error_code ec;
    // Restores the owner's rights on the folder itself before removing it. The error_code
    // overloads keep the destructor from throwing when cleanup fails.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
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
  // A shell killed by a signal, or one that otherwise did not exit normally, gives -1 rather than
  // a status.
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}
