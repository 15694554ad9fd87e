// PLAY_MOVIE on the headless engine with the OpenGL renderer (an offscreen EGL context):
// the movie's frames fill the screen as the movie's display would, and the scene comes back
// after it, uploaded again over the textures that the movie's frames took.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/sdl_offscreen_gl.h"
#include "tests/case_names.h"
#include "tests/engine/sprite_fixture.h"
#include "tests/movie/movie_fixtures.h"

namespace {

constexpr int Width = 640, Height = 480;
constexpr int OpenGlRendererMode = 1;
const std::vector<uint16_t> Colours = {0xF800, 0x07E0, 0x001F, 0xFFE0};

struct MovieCase {
  const char* name;
  int width, height;
  // Points of the 640 x 480 frame: one on the picture, one on the black bars (or on the
  // picture too when it fills the screen).
  int pictureX, pictureY, barX, barY;
  bool bars;
};
// A failing case is printed by its name.
void PrintTo(const MovieCase& c, std::ostream* out) {
  *out << c.name;
}

platform::HeadlessSettings OpenGlSettings() {
  platform::HeadlessSettings settings;
  settings.offscreenGl = platform::createSdlOffscreenGlContext;
  return settings;
}

class GlMoviePlayback : public HeadlessEngineTest, public testing::WithParamInterface<MovieCase> {
 protected:
  GlMoviePlayback() : HeadlessEngineTest(OpenGlSettings()) {}
  void SetUp() override {
    ASSERT_TRUE(engine_->Initialise(nullptr, false, OpenGlRendererMode));
    ASSERT_EQ(engine_->rendererMode(), OpenGlRendererMode) << platform_->glContextError();
  }

  // Runs a level on a grey cube panorama for `frames` frames of the scene, playing
  // movie.kine after the second one when asked; every presented frame is kept.
  std::vector<std::vector<uint16_t>> run(bool playMovie, int frames) {
    tree_.write("level/cube.vr", spritetest::cubeWarpFile());
    tree_.write("level/first.zon", std::string());
    std::vector<std::vector<uint16_t>> shown;
    platform_->setFrameSink(
        [&](const uint16_t* pixels, int width, int height, int pitch, uint32_t) {
          EXPECT_EQ(width, Width);
          EXPECT_EQ(height, Height);
          std::vector<uint16_t> frame(static_cast<size_t>(width) * height);
          for (int y = 0; y < height; ++y)
            std::copy_n(pixels + y * (pitch / 2), width, frame.begin() + y * width);
          shown.push_back(std::move(frame));
        });
    EXPECT_TRUE(loadScript("[WARP] : cube.vr , first.zon\n[TEST] : -1\n"));
    int presented = 0;
    engine_->setPresentHook([&](Engine& engine) {
      ++presented;
      // The scene's textures are up by now: the movie's frames take six of them.
      if (presented == 2 && playMovie) {
        EXPECT_TRUE(engine.PlayMovie("movie.kine", 0, 0));
      }
      if (presented >= frames) engine.EndScript();
    });
    EXPECT_TRUE(engine_->RunFromFirstWarp());
    platform_->setFrameSink({});
    return shown;
  }
};

uint16_t At(const std::vector<uint16_t>& frame, int x, int y) {
  return frame[static_cast<size_t>(y * Width + x)];
}

// Frame by frame the movie's colours (the first, intra-coded, frame is not exact), then
// the panorama as it was before the movie: the scene went up again after the movie.
TEST_P(GlMoviePlayback, TheMovieFillsTheScreenAndThePanoramaComesBackAfterIt) {
  const MovieCase& c = GetParam();
  const std::vector<uint16_t> scene = run(false, 3).back();
  const auto movie = movie_test::SolidMovie(c.width, c.height, Colours, false);
  tree_.write("level/movie.kine", std::string(movie.begin(), movie.end()));
  const std::vector<std::vector<uint16_t>> shown = run(true, 4);
  ASSERT_EQ(shown.size(), 2 + Colours.size() + 2);
  EXPECT_EQ(shown[1], scene);
  for (size_t k = 1; k < Colours.size(); ++k) {
    const std::vector<uint16_t>& frame = shown[2 + k];
    EXPECT_EQ(At(frame, c.pictureX, c.pictureY), Colours[k]) << "movie frame " << k;
    EXPECT_EQ(At(frame, Width / 2, Height / 2), Colours[k]) << "movie frame " << k;
    EXPECT_EQ(At(frame, c.barX, c.barY), c.bars ? 0 : Colours[k]) << "movie frame " << k;
  }
  EXPECT_EQ(shown[2 + Colours.size()], scene);
  EXPECT_EQ(shown.back(), scene);
}

INSTANTIATE_TEST_SUITE_P(
    Movies, GlMoviePlayback,
    testing::Values(
        // The display is the picture's size: it fills the screen.
        MovieCase{"320x240 doubled", 320, 240, 2, 2, 637, 477, false},
        // Shown centred in a 512 x 384 display: 56 and 42 pixels of bars, 70 and 52 on
        // the screen.
        MovieCase{"400x300 centred in 512x384", 400, 300, 72, 55, 66, 48, true},
        // Larger than the frame: the display is 800 x 600, scaled down to the screen.
        MovieCase{"800x600 scaled down", 800, 600, 1, 1, 638, 478, false}),
    [](const testing::TestParamInfo<MovieCase>& info) {
      return casenames::caseName(info.index, info.param.name);
    });

}  // namespace
