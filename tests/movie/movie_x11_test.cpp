// A movie played by the real panoplay program on the SDL platform under X (label x11): the
// window shows the movie's picture while it plays, its sound comes out of SDL's disk audio
// driver, and the level goes on after it.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/engine/test_files.h"
#include "tests/platform_sdl/program_under_x.h"
#include "tests/platform_sdl/x_session.h"

namespace {

constexpr const char* Panotool = PANOPLAY_BINARY_DIR "/tools/panotool";

class MovieUnderX : public ProgramUnderX {
 protected:
  void shell(const std::string& command) {
    ASSERT_EQ(std::system(("cd '" + tree_.path() + "' && " + command + " >/dev/null 2>&1").c_str()),
              0)
        << command;
  }

  // A level whose first scene (a grey picture) plays a 320 x 240 red movie of three seconds
  // with a 440 Hz tone.
  void writeGame() {
    std::filesystem::create_directories(tree_.path("level/frames"));
    shell("convert -size 640x480 xc:gray50 grey.png");
    shell("'" + std::string(Panotool) +
          "' warp-encode --quality 50 --flat grey.png level/first.vr");
    // 30 frames at 10 per second last as long as the three-second tone, and the test looks for
    // this same count in the log.
    for (int f = 0; f < 30; ++f) {
      char name[48];
      std::snprintf(name, sizeof name, "level/frames/f%02d.png", f);
      shell(std::string("convert -size 320x240 xc:red ") + name);
    }
    shell("sox -n -r 22050 -b 16 -c 1 tone.wav synth 3 sine 440 vol 0.5");
    // The file is named Intro.KINE but the script plays intro.kine, so the movie is found only if
    // the lookup ignores case.
    shell("'" + std::string(Panotool) +
          "' movie-encode --fps 10 --quality 80 --sound tone.wav level/frames level/Intro.KINE");
    tree_.write("game.ini", "[ENGINE]\nMODE=0\n");
    tree_.write("game.wbm", "[GAME]\nLEVELS=1\n[LEVEL_0]\nMEDIA=HD\nNAME=a\nPATH=level\n");
    tree_.write("level/first.zon", "");
    tree_.write("level/script.lst",
                "[WARP] : first.vr , first.zon\n[TEST] : -1\nPLAY_MOVIE(intro.kine)\n");
  }

  // The program's sound goes to a file through SDL's disk audio driver.
  void startProgram() {
    ProgramUnderX::startProgram(
        "", "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + tree_.path("heard.raw") + "'");
  }

  // Root mean square of the 16-bit samples heard so far.
  double heardLevel() const {
    std::ifstream in(tree_.path("heard.raw"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    double sum = 0;
    // The program may still be writing, so an odd last byte is left out.
    const size_t samples = bytes.size() / 2;
    for (size_t i = 0; i < samples; ++i) {
      int16_t s;
      std::memcpy(&s, bytes.data() + 2 * i, 2);
      sum += double(s) * s;
    }
    return samples == 0 ? 0 : std::sqrt(sum / static_cast<double>(samples));
  }
};

TEST_F(MovieUnderX, TheMovieIsSeenAndHeardThenTheLevelGoesOn) {
  writeGame();
  startProgram();
  ASSERT_TRUE(waitFor([&] { return log().find(" first.vr loaded") != std::string::npos; }, 10000))
      << log();
  // Well inside the three seconds of the movie, after some time for it to start.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  std::string centre;
  // One pixel, 320 right and 240 down from the window's corner. The grey scene, about 127 in each
  // channel, would fail both colour checks below.
  ASSERT_TRUE(xsession::capture(x_ + 320, y_ + 240, 1, 1, centre));
  ASSERT_EQ(centre.size(), 3u);
  EXPECT_GT(static_cast<unsigned char>(centre[0]), 200) << "the movie's red is not in the window";
  EXPECT_LT(static_cast<unsigned char>(centre[1]), 60);
  ASSERT_TRUE(waitFor(
      [&] { return log().find(" Movie 'intro.kine' ended after 30 frames") != std::string::npos; },
      15000))
      << log();
  // The tone at half of full scale, mixed into both sides: clearly heard.
  EXPECT_GT(heardLevel(), 1000) << "the movie's sound was not heard";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::string after;
  ASSERT_TRUE(xsession::capture(x_ + 320, y_ + 240, 1, 1, after));
  // Grey at about 127 passes and the movie's red, above 200, does not.
  EXPECT_LT(static_cast<unsigned char>(after[0]), 160) << "the scene did not come back";
  EXPECT_EQ(log().find("log !"), std::string::npos) << log();
}

}  // namespace
