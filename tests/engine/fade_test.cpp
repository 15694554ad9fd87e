// The blocking fade on the headless clock: with a scene it darkens or brightens the frames
// over its duration; without frames that could move it on (no warp, skipped frames, an
// effects order that applies no effects) it still ends with its duration.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/engine/sprite_fixture.h"

namespace {

using namespace spritetest;

// The headless platform lets 1/60 s pass for every presented frame.
constexpr float FrameSeconds = 1.0f / 60;

// When the script went on after its fade: MARK() records the clock.
uint32_t markTicks;
const GameCommand markCommand[] = {{"MARK",
                                    [](EngineInterface* engine, int, int, char**) {
                                      markTicks = engine->GetTicks();
                                      return 0;
                                    }},
                                   {nullptr, nullptr}};

class FadeTest : public SpriteLevelTest {
 protected:
  // The green channel of a scene pixel in every frame of a run whose entry block is `lines`;
  // fadeSeconds_ is the time from the first frame to MARK().
  std::vector<int> sceneLevels(const std::string& lines, int frames) {
    std::vector<int> levels;
    uint32_t firstFrame = 0;
    markTicks = 0;
    engine_->SetGameCommandTable(markCommand);
    run(lines + "MARK()\n", frames, [&](int frame) {
      if (frame == 1) firstFrame = engine_->GetTicks();
      levels.push_back(greenOf(pixel(600, 400)));
    });
    fadeSeconds_ = engine_->TicksToSeconds(markTicks - firstFrame);
    return levels;
  }
  float fadeSeconds_ = 0;
};

TEST_F(FadeTest, AFadeInBrightensFromBlackOverItsDurationThenShowsThePicture) {
  const std::vector<int> levels = sceneLevels("FADE(1, 0.5)\n", 34);
  const int full = levels.back();
  ASSERT_GT(full, 10);
  EXPECT_LE(levels.front(), 2);  // the first frame is close to black
  int lastDarkened = 0;
  for (size_t frame = 1; frame < levels.size(); ++frame) {
    EXPECT_GE(levels[frame], levels[frame - 1]) << frame;
    if (levels[frame] < full) lastDarkened = static_cast<int>(frame);
  }
  // About 30 frames of 1/60 s before the script goes on; then no darkening at all.
  EXPECT_NEAR(lastDarkened, 29, 2);
  EXPECT_NEAR(fadeSeconds_, 0.5f, FrameSeconds + 0.002f);
}

TEST_F(FadeTest, AFadeOutDarkensToBlackAndThePictureComesBackOnceItIsOver) {
  const std::vector<int> levels = sceneLevels("FADE(0, 0.25)\n", 20);
  const int full = levels.back();
  ASSERT_GT(full, 10);
  EXPECT_GE(levels.front(), full - 1);
  const auto darkest = std::min_element(levels.begin(), levels.end());
  EXPECT_LE(*darkest, 1);
  // The fade's last frames are black; the next one shows the picture again.
  const auto back = std::find(darkest, levels.end(), full);
  ASSERT_NE(back, levels.end());
  EXPECT_NEAR(back - levels.begin(), 15, 1);
  for (auto level = darkest; level != back; ++level) EXPECT_LE(*level, 1);
  EXPECT_NEAR(fadeSeconds_, 0.25f, FrameSeconds + 0.002f);
}

TEST_F(FadeTest, WithoutAWarpOrWithEveryFrameSkippedAFadeEndsWithItsDuration) {
  struct Case {
    const char* what;
    int direction;
    float duration;
    FrameCallback frameCallback;
  };
  const FrameCallback skipEveryFrame = [](EngineInterface*) { return 1; };
  for (const Case& c : {Case{"no warp", 1, 0.5f, nullptr}, Case{"no warp, out", 0, 2.0f, nullptr},
                        Case{"every frame skipped", 1, 0.5f, skipEveryFrame}}) {
    SCOPED_TRACE(c.what);
    engine_->SetFrameCallback(c.frameCallback);
    const uint32_t start = engine_->GetTicks();
    engine_->StartFade(c.direction, c.duration);
    const float seconds = engine_->TicksToSeconds(engine_->GetTicks() - start);
    EXPECT_GE(seconds, c.duration);
    EXPECT_LE(seconds, c.duration + FrameSeconds + 0.002f);
    EXPECT_TRUE(engine_->viewControl());
  }
  engine_->SetFrameCallback(nullptr);
}

TEST_F(FadeTest, AWarpWhoseFileDidNotLoadIsStillCurrentAndGetsItsSpritesAndItsFade) {
  engine_->setDeveloperLevel(1);  // the failed load's message does not end the run
  levelFile("red.tga", solidTga(40, 40, {255, 0, 0}));
  levelFile("broken.vr", std::string("HEAD\x08\0\0\0not a warp", 18));
  std::vector<int> levels;
  std::vector<int> warps;
  // Zone 5's click switches to the broken warp; the entry block goes on with its fade.
  run("SPRITE_LOAD(red, red.tga, -1, 0, 0)\nSPRITE_SCREEN(0, red, 100, 100)\n"
      "EVENT(5, _CLIC_EVENT)\nFADE(1, 0.5)\n"
      "[TEST] : 5\n[CLIC]\nGOTO_WARP(broken.vr)\n"
      "[WARP] : broken.vr , broken.zon\n",
      40, [&](int) {
        levels.push_back(greenOf(pixel(600, 400)));
        warps.push_back(engine_->currentWarp());
      });
  EXPECT_EQ(
      std::count(logged_.begin(), logged_.end(), "!!Unable to load the warp file 'broken.vr'"), 1);
  EXPECT_EQ(warps, std::vector<int>(40, 1));
  EXPECT_EQ(pixel(110, 110), Red);
  // The scene (what the buffers still hold) brightens from black over about 30 frames.
  ASSERT_EQ(levels.size(), 40u);
  EXPECT_LE(levels.front(), 2);
  EXPECT_GT(levels[15], levels.front());
  EXPECT_LT(levels[15], levels.back());
  EXPECT_GT(levels.back(), 10);
}

TEST_F(FadeTest, AnEffectsOrderThatAppliesNoEffectsNeitherDarkensNorHoldsTheFade) {
  const std::vector<int> levels = sceneLevels("SET_EFFECTS_MODE(2)\nFADE(0, 0.5)\n", 34);
  for (int level : levels) EXPECT_EQ(level, levels.front());
  EXPECT_GT(levels.front(), 10);
  EXPECT_NEAR(fadeSeconds_, 0.5f, FrameSeconds + 0.002f);
}

}  // namespace
