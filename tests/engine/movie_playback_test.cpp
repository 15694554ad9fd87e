// PLAY_MOVIE on the headless engine: the display size rule with its centring, Space and
// Escape ending a movie after the frame shown, closing the window during a movie, and the
// movie's sound streamed through the sound system.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "movie/frame_encoders.h"
#include "movie/movie_display.h"
#include "movie/movie_player.h"
#include "movie/movie_sound_stream.h"
#include "movie/movie_writer.h"
#include "platform/audio/audio.h"
#include "tests/engine/sprite_fixture.h"
#include "tests/movie/movie_fixtures.h"

namespace {

struct DisplayCase {
  const char* name;
  int width, height;
  bool fullScreen;
  int displayWidth, displayHeight, x, y;
};
// A failing case is printed by its name.
void PrintTo(const DisplayCase& c, std::ostream* out) {
  *out << c.name;
}

class MovieDisplayRule : public testing::TestWithParam<DisplayCase> {};

TEST_P(MovieDisplayRule, SizeAndCentring) {
  const DisplayCase& c = GetParam();
  const movie::MovieDisplay d = movie::MovieDisplaySize(c.width, c.height, c.fullScreen);
  EXPECT_TRUE(d.supported);
  EXPECT_EQ(d.width, c.displayWidth);
  EXPECT_EQ(d.height, c.displayHeight);
  EXPECT_EQ(d.x, c.x);
  EXPECT_EQ(d.y, c.y);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, MovieDisplayRule,
    testing::Values(DisplayCase{"full_400x300", 400, 300, true, 512, 384, 56, 42},
                    DisplayCase{"window_400x300", 400, 300, false, 400, 300, 0, 0},
                    DisplayCase{"full_320x240", 320, 240, true, 320, 240, 0, 0},
                    DisplayCase{"full_641x100", 641, 100, true, 800, 600, 79, 250},
                    DisplayCase{"full_1100x900", 1100, 900, true, 1280, 1024, 90, 62},
                    DisplayCase{"full_1300x1100", 1300, 1100, true, 1600, 1200, 150, 50}),
    [](const testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.name); });

TEST(MovieDisplayRule, PicturesBeyondTheLargestSizeAreRefused) {
  EXPECT_FALSE(movie::MovieDisplaySize(1700, 100, true).supported);
}

struct ShownFrame {
  int width, height;
  uint16_t centre, corner;
};

class MoviePlaybackTest : public HeadlessEngineTest {
 protected:
  explicit MoviePlaybackTest(platform::HeadlessSettings settings = {})
      : HeadlessEngineTest(settings) {}
  // Initialises the engine; the frames presented until then.
  uint64_t start(bool windowed) {
    initialise(windowed);
    return platform_->framesPresented();
  }
  // Runs a level whose first warp's entry block plays movie.kine, for at most `frames`
  // presented frames (movie frames included); records every presented frame. The first
  // frame of the movie's size is the cleared display, the movie's frames follow.
  bool run(const std::vector<uint8_t>& movie, int frames) {
    tree_.write("level/movie.kine", std::string(movie.begin(), movie.end()));
    tree_.write("level/first.zon", std::string());
    platform_->setFrameSink(
        [this](const uint16_t* pixels, int width, int height, int pitch, uint32_t) {
          const auto at = [&](int x, int y) {
            return pixels[static_cast<size_t>(y) * (pitch / 2) + static_cast<size_t>(x)];
          };
          shown_.push_back({width, height, at(width / 2, height / 2), at(0, 0)});
        });
    EXPECT_TRUE(loadScript("[WARP] : first.vr , first.zon\n[TEST] : -1\nPLAY_MOVIE(MOVIE.KINE)\n"));
    int presented = 0;
    engine_->setPresentHook([&](Engine& engine) {
      if (++presented >= frames) engine.EndScript();
    });
    return engine_->RunFromFirstWarp();
  }
  // Frames of the given size at the start of what was shown.
  int movieFrames(int width, int height) const {
    int n = 0;
    while (n < static_cast<int>(shown_.size()) && shown_[static_cast<size_t>(n)].width == width &&
           shown_[static_cast<size_t>(n)].height == height)
      ++n;
    return n;
  }
  void scheduleKey(uint64_t frame, int key) {
    platform::Message down;
    down.kind = platform::MessageKind::KeyDown;
    down.key = key;
    platform_->scheduleMessage(frame, down);
  }
  std::vector<ShownFrame> shown_;
};

const std::vector<uint16_t> Colours = {0xF800, 0x07E0, 0x001F, 0xFFE0, 0x07FF,
                                       0xF81F, 0x8410, 0x4208, 0xC618, 0x2104};

TEST_F(MoviePlaybackTest, FullScreenCentresA400x300PictureIn512x384) {
  start(false);
  EXPECT_TRUE(run(movie_test::SolidMovie(400, 300, {0x001F, 0x001F}, false), 5));
  ASSERT_EQ(movieFrames(512, 384), 3);
  EXPECT_EQ(shown_[1].corner, 0);        // the bars stay black
  EXPECT_LE(shown_[1].centre >> 11, 2);  // blue, within the coding's loss
  EXPECT_GE(shown_[1].centre & 31, 27);
  EXPECT_EQ(shown_[3].width, 640);  // back to the scene
}

TEST_F(MoviePlaybackTest, InAWindowTheDisplayIsThePicture) {
  start(true);
  EXPECT_TRUE(run(movie_test::SolidMovie(400, 300, {0xF800}, false), 3));
  ASSERT_EQ(movieFrames(400, 300), 2);
  EXPECT_GE(shown_[1].corner >> 11, 27);
}

struct KeyCase {
  const char* name;
  int key;
};
// A failing case is printed by its name.
void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << c.name;
}

class EndingKey : public MoviePlaybackTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(EndingKey, EndsTheMovieAfterTheFrameShownAndIsCleared) {
  // The key comes after the cleared display and two movie frames.
  scheduleKey(start(false) + 3, GetParam().key);
  EXPECT_TRUE(run(movie_test::SolidMovie(320, 240, Colours, false), 8));
  ASSERT_EQ(movieFrames(320, 240), 3);
  EXPECT_EQ(shown_[2].centre, Colours[1]);
  EXPECT_FALSE(engine_->IsKeyDown(GetParam().key));
}

INSTANTIATE_TEST_SUITE_P(Keys, EndingKey,
                         testing::Values(KeyCase{"space", platform::vk::Space},
                                         KeyCase{"escape", platform::vk::Escape}),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(MoviePlaybackTest, WithoutAKeyTheMoviePlaysToItsLastFrame) {
  start(false);
  EXPECT_TRUE(run(movie_test::SolidMovie(320, 240, Colours, true), 14));
  EXPECT_EQ(movieFrames(320, 240), 1 + static_cast<int>(Colours.size()));
}

TEST_F(MoviePlaybackTest, ClosingTheWindowDuringAMovieEndsTheGame) {
  platform::Message close;
  close.kind = platform::MessageKind::Close;
  platform_->scheduleMessage(start(false) + 2, close);
  EXPECT_FALSE(
      run(movie_test::SolidMovie(320, 240, Colours, false), 20));  // the quit reached the main loop
  EXPECT_EQ(movieFrames(320, 240), 2);
}

TEST_F(MoviePlaybackTest, MovieNamesResolveLikeOtherGameFiles) {
  start(false);
  const auto bytes = movie_test::SolidMovie(320, 240, {0xF800, 0x001F}, false);
  tree_.write("level/Movies/Intro.Kine", std::string(bytes.begin(), bytes.end()));
  tree_.write("level/first.zon", std::string());
  platform_->setFrameSink([this](const uint16_t*, int width, int height, int, uint32_t) {
    shown_.push_back({width, height, 0, 0});
  });
  // The script gives the name in another letter case; the engine is also asked with a
  // backslash path, as game data may give one.
  tree_.write("level/Intro.Kine", std::string(bytes.begin(), bytes.end()));
  ASSERT_TRUE(loadScript("[WARP] : first.vr , first.zon\n[TEST] : -1\nPLAY_MOVIE(INTRO.KINE)\n"));
  int presented = 0;
  engine_->setPresentHook([&](Engine& engine) {
    if (++presented == 1) {
      EXPECT_TRUE(engine.PlayMovie("movies\\INTRO.KINE", 0, 0));
    }
    if (presented >= 2) engine.EndScript();
  });
  EXPECT_TRUE(engine_->RunFromFirstWarp());
  std::string log;
  for (const std::string& line : logged_) log += line + "\n";
  EXPECT_EQ(movieFrames(320, 240), 3) << log;  // the first movie: cleared display, 2 frames
  EXPECT_EQ(std::count_if(shown_.begin(), shown_.end(),
                          [](const ShownFrame& f) { return f.width == 320; }),
            6)
      << log;
}

TEST_F(MoviePlaybackTest, AMissingMovieIsLoggedAndTheLevelGoesOn) {
  initialise(false);
  tree_.write("level/first.zon", std::string());
  ASSERT_TRUE(loadScript("[WARP] : first.vr , first.zon\n[TEST] : -1\nPLAY_MOVIE(none.kine)\n"));
  int presented = 0;
  engine_->setPresentHook([&](Engine& engine) {
    if (++presented >= 2) engine.EndScript();
  });
  EXPECT_TRUE(engine_->RunFromFirstWarp());
  bool logged = false;
  for (const std::string& line : logged_) logged |= line.find("none.kine") != std::string::npos;
  EXPECT_TRUE(logged);
}

// A display of 5-5-5 pixels gets the movie's pictures converted.
class MoviePlayback555Test : public MoviePlaybackTest {
 protected:
  MoviePlayback555Test() : MoviePlaybackTest(Settings555()) {}
  static platform::HeadlessSettings Settings555() {
    platform::HeadlessSettings settings;
    settings.redMask = 0x7C00;
    return settings;
  }
};

TEST_F(MoviePlayback555Test, PicturesAreConvertedTo555) {
  start(false);
  EXPECT_TRUE(run(movie_test::SolidMovie(320, 240, {0x07E0}, false), 3));  // 5-6-5 green
  ASSERT_EQ(movieFrames(320, 240), 2);
  EXPECT_GE(shown_[1].centre >> 5 & 31, 27);  // 5-5-5 green
  EXPECT_LE(shown_[1].centre >> 10, 2);
}

TEST(MovieSoundStream, StartsPlayingOnTheThirdWrite) {
  auto clock = std::make_shared<platform::VirtualClock>();
  sound::SoundSystem sound;
  ASSERT_TRUE(sound.useSoundDevice(platform::createHeadlessSoundDevice({44100, 16, 2}, clock)));
  const auto bytes = movie_test::SolidMovie(16, 16, Colours, true);
  movie::MoviePlayer player;
  ASSERT_EQ(player.OpenMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr), 0);
  movie::MovieSoundStream stream(sound, player, 0);
  EXPECT_TRUE(player.IsTrackEnabled(0, movie::KindSound));
  std::vector<bool> playing;
  for (int frame = 0; frame < 4; ++frame) {
    stream.WriteFrame();
    playing.push_back(stream.playing());
    ASSERT_TRUE(player.Advance());
  }
  EXPECT_EQ(playing, (std::vector<bool>{false, false, true, true}));
  EXPECT_EQ(stream.writes(), 4);
}

}  // namespace
