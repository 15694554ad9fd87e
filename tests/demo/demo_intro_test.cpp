// The demo's intro movie played by the real panoplay program, headless, before the first
// scene: to its end, or skipped with Space after its first frame.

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

}  // namespace
