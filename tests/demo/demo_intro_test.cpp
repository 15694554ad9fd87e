// The demo's intro movie played by the real panoplay program, headless, before the first
// scene: to its end, or skipped with Space or Escape after its first frame, also by a press
// that came before the movie and ended with its first frame.

#include <gtest/gtest.h>

#include <string>

#include "tests/demo/demo_game.h"

namespace {

class DemoIntro : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(demo_.error(), ""); }
  demotest::DemoGame demo_;
};

TEST_F(DemoIntro, PlaysToItsEndBeforeTheTitle) {
  demotest::PlayOptions intro;
  intro.withIntro = true;
  const auto run = demo_.play("", 10, intro);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const size_t movie = run.err.find("log  Movie 'intro.kine' ended after 30 frames (0 not drawn)");
  EXPECT_NE(movie, std::string::npos) << run.err;
  EXPECT_NE(run.err.find("log  title.vr loaded"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("log !"), std::string::npos) << run.err;
}

TEST_F(DemoIntro, SpaceSkipsItAfterTheFirstFrame) {
  const auto run = demo_.play("", 10);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("log  Movie 'intro.kine' ended after 1 frames"), std::string::npos)
      << run.err;
}

// Replays that skip the movie after its first frame. The movie's first frame is the second
// one presented (the cleared display comes first).
struct SkipCase {
  const char* name;
  const char* replay;
};
// A failing case is printed by its name.
void PrintTo(const SkipCase& c, std::ostream* out) {
  *out << c.name;
}

class DemoIntroSkip : public DemoIntro, public testing::WithParamInterface<SkipCase> {};

TEST_P(DemoIntroSkip, EndsAfterTheFirstFrame) {
  demotest::PlayOptions noKeyHeld;
  noKeyHeld.withIntro = true;
  const auto run = demo_.play(GetParam().replay, 10, noKeyHeld);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("log  Movie 'intro.kine' ended after 1 frames"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("log  title.vr loaded"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Presses, DemoIntroSkip,
    testing::Values(
        SkipCase{"space_from_before_the_first_frame_to_after_it", "0 key_down 32\n1 key_up 32\n"},
        SkipCase{"space_tapped_before_the_first_frame", "0 key_down 32\n0 key_up 32\n"},
        SkipCase{"escape_from_before_the_first_frame_to_after_it", "0 key_down 27\n1 key_up 27\n"},
        SkipCase{"space_pressed_during_the_movie", "2 key_down 32\n3 key_up 32\n"}),
    [](const testing::TestParamInfo<SkipCase>& info) { return std::string(info.param.name); });

}  // namespace
