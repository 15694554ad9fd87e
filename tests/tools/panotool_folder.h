#pragma once
// panotool as authors run it, from tests: a folder of the test's own for the files it gives
// the tool and gets back, and a run of the tool with what it printed.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class PanotoolFolder : public testing::Test {
 protected:
  // What a run printed and how it ended.
  struct ToolRun {
    int status;          // the exit status; -1 when the tool did not exit (a crash)
    std::string output;  // stdout and stderr
  };

  // Inside the build tree, so that the same test of another build running at the same time
  // has a folder of its own; named after the suite and the test, which other suites share
  // (the slashes of parameterised names made part of the one name).
  void SetUp() override {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    std::replace(name.begin(), name.end(), '/', '_');
    directory_ = std::filesystem::path(PANOPLAY_BINARY_DIR) / "tool_tests" / name;
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  // The path of `name` in the folder.
  std::string Path(const std::string& name) const { return (directory_ / name).string(); }

  // Runs the build's panotool with `arguments` (shell words).
  ToolRun Panotool(const std::string& arguments) const {
    const std::string log = Path("log.txt");
    const std::string command =
        std::string(PANOPLAY_BINARY_DIR) + "/tools/panotool " + arguments + " > '" + log + "' 2>&1";
    const int raw = std::system(command.c_str());
    std::ifstream in(log);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
            std::string(std::istreambuf_iterator<char>(in), {})};
  }

  std::vector<uint8_t> ReadFile(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path directory_;
};
