// The panoplay program played for real on the SDL platform under X (label x11), driven by
// xdotool as a player's mouse: moving the mouse turns the view (the window's picture
// changes), and a click on a zone whose [CLIC] block runs GOTO_WARP switches to the next warp.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/engine/test_files.h"
#include "tests/platform_sdl/program_under_x.h"
#include "tests/platform_sdl/x_session.h"

namespace {

constexpr const char* Panotool = PANOPLAY_BINARY_DIR "/tools/panotool";

// Three shapes that together cover every direction (a shape spans at most half a turn).
std::string wholeSphereZones() {
  const float shapes[3][4] = {
      {0.0f, 2.1f, 0.01f, 3.13f}, {2.1f, 4.2f, 0.01f, 3.13f}, {4.2f, 6.2831f, 0.01f, 3.13f}};
  return std::string(reinterpret_cast<const char*>(shapes), sizeof shapes);
}

// Mean absolute difference of two RGB captures of the same size.
double meanDifference(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return -1;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i)
    sum += std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]));
  return sum / static_cast<double>(a.size());
}

class PlayUnderX : public ProgramUnderX {
 protected:
  // The window's client area as RGB, captured from the X screen.
  std::string captureWindow() {
    std::string rgb;
    EXPECT_TRUE(xsession::capture(x_, y_, width_, height_, rgb));
    return rgb;
  }

  // A game of two scenes taken from the demo game: the study, whose every direction is a zone
  // leading to the hall.
  void writeGame() {
    const std::string demo = tree_.path("demo");
    ASSERT_EQ(std::system(
                  ("'" + std::string(Panotool) + "' demo '" + demo + "' >/dev/null 2>&1").c_str()),
              0);
    std::filesystem::create_directories(tree_.path("level"));
    for (const char* scene : {"study.vr", "hall.vr"})
      std::filesystem::copy_file(demo + "/house/" + scene,
                                 tree_.path(std::string("level/") + scene));
    tree_.write("game.ini", "[ENGINE]\nMODE=0\n");
    tree_.write("game.wbm", "[GAME]\nLEVELS=1\n[LEVEL_0]\nMEDIA=HD\nNAME=a\nPATH=level\n");
    tree_.write("level/study.zon", wholeSphereZones());
    tree_.write("level/script.lst",
                "[WARP] : study.vr , study.zon\n"
                "[TEST] : -1\nCURSOR_MODE(_CURSOR_FOLLOW)\n"
                "[TEST] : 0\n[CLIC]\nGOTO_WARP(hall.vr)\n"
                "[TEST] : 1\n[CLIC]\nGOTO_WARP(hall.vr)\n"
                "[TEST] : 2\n[CLIC]\nGOTO_WARP(hall.vr)\n"
                "[WARP] : hall.vr , hall.zon\n");
  }

  // Focus the window as a window manager would (the game holds the pointer only while it has
  // the focus), bring the pointer in and let the view settle after that first move.
  void turnTheViewAndClickAZone() {
    ASSERT_TRUE(waitFor([&] { return log().find(" study.vr loaded") != std::string::npos; }, 10000))
        << log();
    xsession::run("xdotool windowfocus --sync " + window_);
    xsession::run("xdotool mousemove --window " + window_ + " 320 240");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::string before = captureWindow();

    for (int step = 0; step < 8; ++step) {
      xsession::run("xdotool mousemove_relative -- 40 0");
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::string turned = captureWindow();
    EXPECT_GT(meanDifference(before, turned), 8.0) << "the view did not turn with the mouse";

    // xdotool's click presses and releases at once, usually within one frame: the press is
    // kept until a frame has seen it, so it still counts as a click.
    xsession::run("xdotool click --window " + window_ + " 1");
    EXPECT_TRUE(waitFor([&] { return log().find(" hall.vr loaded") != std::string::npos; }, 10000))
        << log();
    EXPECT_EQ(log().find("log !"), std::string::npos) << log();
  }
};

TEST_F(PlayUnderX, MovingTheMouseTurnsTheViewAndAClickOnAZoneSwitchesWarps) {
  writeGame();
  startProgram();
  turnTheViewAndClickAZone();
}

// The same with the OpenGL back-end (GLX on Xvfb, Mesa's llvmpipe). Windowed from the start:
// without a window manager, SDL keeps the desktop's size as the drawable's after leaving full
// screen.
TEST_F(PlayUnderX, WithOpenGlTheMouseTurnsTheViewAndAClickOnAZoneSwitchesWarps) {
  writeGame();
  startProgram("--renderer opengl --windowed");
  turnTheViewAndClickAZone();
  EXPECT_EQ(log().find("no OpenGL context"), std::string::npos) << log();
}

// A developer draws a hot spot with the zone editor: E, a drag with the mouse, S.
TEST_F(PlayUnderX, TheZoneEditorDrawsAShapeAndSavesItAsTheZoneFile) {
  writeGame();
  std::filesystem::remove(tree_.path("level/study.zon"));
  tree_.write("level/script.lst", "[WARP] : study.vr , study.zon\n");
  startProgram("--windowed");
  ASSERT_TRUE(waitFor([&] { return log().find(" study.vr loaded") != std::string::npos; }, 10000))
      << log();
  xsession::run("xdotool windowfocus --sync " + window_);
  xsession::run("xdotool mousemove --window " + window_ + " 320 240");
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));

  // Keys are held across frames as a hand holds them: the engine reads the keys once a frame.
  const auto press = [](const char* key) {
    xsession::run(std::string("xdotool keydown ") + key);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    xsession::run(std::string("xdotool keyup ") + key);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  };
  press("e");
  xsession::run("xdotool mousedown --window " + window_ + " 1");
  for (int step = 0; step < 8; ++step) {
    xsession::run("xdotool mousemove_relative -- 20 -10");
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  xsession::run("xdotool mouseup --window " + window_ + " 1");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  press("s");
  EXPECT_TRUE(waitFor(
      [&] { return log().find(" Zone file 'study.zon' saved (1 shapes)") != std::string::npos; },
      10000))
      << log();
  EXPECT_EQ(testfiles::readFile(tree_.path("level/study.zon")).size(), 16u);
}

}  // namespace
