// One start-up of the panoplay program on the SDL platform under X (label x11), as a user
// meets it: the game's window appears with its caption, runs its level until the user
// closes it, and the program ends normally.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/engine/test_files.h"
#include "tests/platform_sdl/x_session.h"

namespace {

class SdlStartupTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(xsession::start(error)) << error;
  }
  void TearDown() override { xsession::stop(); }
};

TEST_F(SdlStartupTest, TheGameWindowOpensRunsAndClosesAsTheUserAsks) {
  testfiles::TempTree tree;
  tree.write("game.ini", "[ENGINE]\nMODE=0\n");
  tree.write("game.wbm", "[GAME]\nLEVELS=1\n[LEVEL_0]\nMEDIA=HD\nNAME=a\nPATH=a\n");
  tree.write("a/script.lst", "[VAR] : Frames = 0\n");  // runs until the window closes
  const std::string status = tree.path("status.txt");
  // The program's own leak check is off: SDL's system libraries keep what they allocate.
  const std::string program = "cd '" + tree.path() +
                              "' && SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "
                              "ASAN_OPTIONS=detect_leaks=0 '" PANOPLAY_BINARY_DIR
                              "/shell/panoplay' --display window";
  xsession::startInBackground(program, tree.path("err.txt"), status);

  const std::string found = xsession::findWindow("panoplay");
  ASSERT_FALSE(found.empty()) << "no window named panoplay appeared";
  EXPECT_TRUE(xsession::requestClose(std::stoul(found)));

  for (int tries = 0; tries < 200 && !std::filesystem::exists(status); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(std::filesystem::exists(status)) << "the program did not end";
  int exitCode = -1;
  std::ifstream(status) >> exitCode;
  EXPECT_EQ(exitCode, 0);
}

// A typo in the first level's script, as a player meets it at developer level 0: the
// message, with the script's path and line, is printed and shown in a message box over the
// game's window; once the player closes the box the program ends with 3.
TEST_F(SdlStartupTest, AScriptErrorIsShownInAMessageBoxAndEndsTheGame) {
  testfiles::TempTree tree;
  tree.write("game.ini", "[ENGINE]\nMODE=0\n");
  tree.write("game.wbm", "[GAME]\nLEVELS=1\n[LEVEL_0]\nMEDIA=HD\nNAME=a\nPATH=a\n");
  tree.write("a/script.lst", "[VAR] : A = 0\n\nFLY(1)\n[WARP] : hall.vr , hall.zon\n");
  const std::string status = tree.path("status.txt");
  const std::string program = "cd '" + tree.path() +
                              "' && SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "
                              "ASAN_OPTIONS=detect_leaks=0 '" PANOPLAY_BINARY_DIR
                              "/shell/panoplay' --display window";
  xsession::startInBackground(program, tree.path("err.txt"), status);

  // The game's window and the message box both carry the game's caption (xdotool does not
  // list the box, which has no window class).
  std::string windows;
  for (int tries = 0; tries < 200; ++tries) {
    windows = xsession::output("xwininfo -root -tree | awk '/\"panoplay\"/ {print $1}'");
    if (std::count(windows.begin(), windows.end(), '\n') >= 2) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_GE(std::count(windows.begin(), windows.end(), '\n'), 2) << "no message box appeared";
  EXPECT_FALSE(std::filesystem::exists(status)) << "the program did not wait for the player";
  std::istringstream ids(windows);
  for (std::string id; ids >> id;) xsession::requestClose(std::stoul(id, nullptr, 16));

  for (int tries = 0; tries < 200 && !std::filesystem::exists(status); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(std::filesystem::exists(status)) << "the program did not end";
  int exitCode = -1;
  std::ifstream(status) >> exitCode;
  EXPECT_EQ(exitCode, 3);
  const std::string err = testfiles::readFile(tree.path("err.txt"));
  EXPECT_NE(err.find("panoplay: " + std::filesystem::canonical(tree.path()).string() +
                     "/a/script.lst: !!Unable to load the warp file 'hall.vr'\n"),
            std::string::npos)
      << err;
}

}  // namespace
