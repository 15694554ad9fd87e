#pragma once
// The panoplay program run for real under a private X session (label x11), in a game folder of
// the test's own: started windowed at 640 x 480 in the background, its window found, and closed
// as a window manager closes it when the test ends.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/engine/test_files.h"

class ProgramUnderX : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts panoplay in the tree's folder with `environment` (the sound driver's settings) and
  // `options` added to its command line, and finds its window and client area.
  void startProgram(const std::string& options = "",
                    const std::string& environment = "SDL_AUDIODRIVER=dummy");

  // Polls until the condition holds or the time runs out.
  template <typename Condition>
  static bool waitFor(Condition condition, int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += 50) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
  }

  // What the program has written to its standard error so far (its log with --log).
  std::string log() const { return testfiles::readFile(tree_.path("err.txt")); }

  testfiles::TempTree tree_;
  std::string window_;
  int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
};
