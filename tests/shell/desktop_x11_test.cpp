// The program on a player's desktop under X with openbox (label x11): the settings file read,
// overridden, damaged and written back, and Print Screen captures.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/engine/test_files.h"
#include "tests/engine/test_warp.h"
#include "tests/platform_sdl/x_session.h"
#include "tools/imageio/image_io.h"

namespace {

class DesktopTest : public testing::Test {
 protected:
  void SetUp() override {
    // Full screen on X needs a window manager that honours the request.
    if (withWindowManager())
      setenv("PANOPLAY_TEST_WINDOW_MANAGER", "openbox", 1);
    else
      unsetenv("PANOPLAY_TEST_WINDOW_MANAGER");
    std::string error;
    ASSERT_TRUE(xsession::start(error)) << error;
    tree.write("game/game.ini", "[ENGINE]\nMODE=0\n");
    tree.write("game/game.wbm", "[GAME]\nLEVELS=1\n[LEVEL_0]\nMEDIA=HD\nNAME=a\nPATH=a\n");
    // One still scene: the game runs until the window closes.
    tree.write("game/a/still.vr", testfiles::flatWarpFile());
    tree.write("game/a/script.lst", "[WARP] : still.vr\n");
    setenv("HOME", tree.path("home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", tree.path("config").c_str(), 1);
  }
  void TearDown() override { xsession::stop(); }
  virtual bool withWindowManager() const { return true; }

  std::string settingsFile() const { return tree.path("config/panoplay/settings.ini"); }

  // Starts the program in the background; the id of its window.
  std::string start(const std::string& options) {
    const std::string program = "cd '" + tree.path("game") +
                                "' && ASAN_OPTIONS=detect_leaks=0 '" PANOPLAY_BINARY_DIR
                                "/shell/panoplay' --log " +
                                options;
    xsession::startInBackground(program, tree.path("err.txt"), status());
    return xsession::findWindow("panoplay");
  }
  // Closes the window and waits for the program's exit code.
  int close(const std::string& window) {
    EXPECT_TRUE(xsession::requestClose(std::stoul(window)));
    for (int tries = 0; tries < 200 && !std::filesystem::exists(status()); ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int code = -1;
    std::ifstream(status()) >> code;
    std::filesystem::remove(status());
    return code;
  }
  // Keys go to the focused window, as a player's do.
  void press(const std::string& window, const std::string& keys) const {
    const char* focus = withWindowManager() ? "windowactivate" : "windowfocus";
    xsession::run(std::string("xdotool ") + focus + " --sync " + window + " key " + keys);
  }
  std::string status() const { return tree.path("status.txt"); }
  std::string errors() const { return read(tree.path("err.txt")); }
  static std::string read(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  // Full screen covers the whole 1280 x 1024 screen.
  static bool isFullScreen(const std::string& window) {
    return xsession::output("xdotool getwindowgeometry " + window).find("1280x1024") !=
           std::string::npos;
  }
  template <typename Condition>
  static bool waitUntil(Condition condition) {
    for (int tries = 0; tries < 100; ++tries) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
  }

  testfiles::TempTree tree;
};

TEST_F(DesktopTest, TheFilesChoiceStartsTheGameAndAltEnterIsRememberedWithTheRest) {
  tree.write("config/panoplay/settings.ini",
             "[display]\nmode=window\nscaling=integer\n[sound]\nvolume=40\n");
  std::string window = start("");
  ASSERT_FALSE(window.empty());
  EXPECT_FALSE(isFullScreen(window));  // the shell asks for full screen; the file says window
  press(window, "alt+Return");
  EXPECT_TRUE(waitUntil([&] { return isFullScreen(window); }));
  // Remembered at once, while the game goes on.
  EXPECT_TRUE(
      waitUntil([&] { return read(settingsFile()).find("mode=fullscreen") != std::string::npos; }));
  EXPECT_EQ(close(window), 0);
  const std::string written = read(settingsFile());
  EXPECT_NE(written.find("mode=fullscreen"), std::string::npos) << written;
  EXPECT_NE(written.find("scaling=integer"), std::string::npos) << written;
  EXPECT_NE(written.find("volume=40"), std::string::npos) << written;

  // The command line wins for one run and is not written back.
  window = start("--display window --volume 10");
  ASSERT_FALSE(window.empty());
  // The window manager may take a moment to settle the new window's place.
  EXPECT_TRUE(waitUntil([&] { return !isFullScreen(window); }));
  EXPECT_EQ(close(window), 0);
  EXPECT_EQ(read(settingsFile()), written);
}

TEST_F(DesktopTest, ADamagedFileWarnsAndTheGameStartsWithTheDefaults) {
  tree.write("config/panoplay/settings.ini", "[display]\nmode=window\n\x01 garbage\n");
  const std::string window = start("");
  ASSERT_FALSE(window.empty());
  EXPECT_TRUE(waitUntil([&] { return isFullScreen(window); }));  // the default: full screen
  EXPECT_EQ(close(window), 0) << errors();
  EXPECT_NE(errors().find("warning: " + settingsFile()), std::string::npos) << errors();
  EXPECT_NE(errors().find("damaged"), std::string::npos) << errors();
}

// Window managers keep Print Screen for their own screenshot tool (openbox starts scrot
// with it), as desktops do: the program sees the key only where none takes it.
class CaptureTest : public DesktopTest {
  bool withWindowManager() const override { return false; }
};

TEST_F(CaptureTest, PrintScreenWritesTheFrameAsAPictureAndLogsItsPath) {
  tree.write("config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Shots\"\n");
  const std::string window = start("--display window");
  ASSERT_FALSE(window.empty());
  const std::string folder = tree.path("home/Shots/panoplay");
  press(window, "Print");
  EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(folder); }));
  EXPECT_EQ(close(window), 0);
  ASSERT_TRUE(std::filesystem::exists(folder));
  std::vector<std::filesystem::path> pictures;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    pictures.push_back(entry.path());
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].filename().string().rfind("game-", 0), 0u) << pictures[0];
  imageio::RgbImage image;
  std::string error;
  ASSERT_TRUE(imageio::readImage(pictures[0].string(), image, error)) << error;
  EXPECT_EQ(image.width, 640);
  EXPECT_EQ(image.height, 480);
  EXPECT_NE(errors().find("log Screen capture written to '" + pictures[0].string() + "'"),
            std::string::npos)
      << errors();
}

}  // namespace
