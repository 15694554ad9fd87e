#pragma once
// Temporary directory trees for tests that load scripts and level files, a guard that puts
// the current directory back (loading a script changes it), and running a program of the
// build from a test.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace testfiles {

class TempTree {
 public:
  TempTree() {
    std::random_device seed;
    root_ = std::filesystem::temp_directory_path() /
            ("panoplay_test_" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(root_);
  }
  ~TempTree() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // Writes `text` to root/relative, creating the directories on the way; the full path.
  std::string write(const std::string& relative, const std::string& text) const {
    const std::filesystem::path path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  std::string path(const std::string& relative = "") const {
    return relative.empty() ? root_.string() : (root_ / relative).string();
  }

 private:
  std::filesystem::path root_;
};

class CurrentDirectoryGuard {
 public:
  CurrentDirectoryGuard() : saved_(std::filesystem::current_path()) {}
  ~CurrentDirectoryGuard() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

// What a program run from a test printed and how it ended.
struct ProgramResult {
  int exitCode;  // -1 when it did not exit normally
  std::string out, err;
};

inline std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Runs `commandLine` through the shell in `directory`, with its output kept in files of
// `outputDirectory` (by default `directory` itself).
inline ProgramResult runProgram(const std::string& directory, const std::string& commandLine,
                                const std::string& outputDirectory = "") {
  const std::string files = outputDirectory.empty() ? directory : outputDirectory;
  const std::string out = files + "/stdout.txt", err = files + "/stderr.txt";
  const std::string command =
      "cd '" + directory + "' && " + commandLine + " >'" + out + "' 2>'" + err + "'";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(out), readFile(err)};
}

}  // namespace testfiles
