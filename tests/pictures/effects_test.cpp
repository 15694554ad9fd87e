// Screen effects: the state operations, a fade running to its end, the darkening of the
// frame and the underwater ripple with its clamped rows.
#include "render/effects.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/pictures/layer_test_support.h"

namespace {

using pictures_test::TestFrame;

// Frames of 1/60 s until the fade reports rate 0, as the engine's FADE runs them.
struct FadeRun {
  int frames = 0;
  float level = 0;
};
FadeRun RunFade(EffectsState& effects, float duration, bool fadeIn) {
  effects::SetFade(effects, duration, fadeIn);
  FadeRun run;
  TestFrame frame(4, 4, 0xFFFF);
  while (effects::GetFadeRate(effects) != 0 && run.frames < 100000) {
    effects::ApplySoftwareEffects(effects, 1.0f / 60, frame.surface(), nullptr);
    ++run.frames;
  }
  run.level = effects.fadeLevel;
  return run;
}

TEST(Fade, RunsToItsEndInItsDuration) {
  struct Case {
    const char* what;
    float duration;
    bool fadeIn;
    int frames;  // at 60 frames a second
    float endLevel;
  };
  const Case cases[] = {
      {"in over 2 s", 2.0f, true, 121, 1.0f},
      {"out over 0.5 s", 0.5f, false, 31, 0.0f},
      {"a negative duration counts as its length", -0.5f, false, 31, 0.0f},
  };
  for (const Case& c : cases) {
    EffectsState effects;
    const FadeRun run = RunFade(effects, c.duration, c.fadeIn);
    EXPECT_NEAR(run.frames, c.frames, 1) << c.what;
    EXPECT_EQ(run.level, c.endLevel) << c.what;
    EXPECT_TRUE(effects.fadeOn) << c.what << ": stays applied until switched off";
  }
}

TEST(Fade, DurationZeroSwitchesOffAndKeepsTheRate) {
  EffectsState effects;
  effects::SetFade(effects, 4.0f, true);
  EXPECT_FLOAT_EQ(effects::GetFadeRate(effects), 0.25f);
  effects::SetFade(effects, 0, false);
  EXPECT_FALSE(effects.fadeOn);
  EXPECT_FLOAT_EQ(effects::GetFadeRate(effects), 0.25f);
  EXPECT_TRUE(effects.fadeIn) << "the direction is left as it was";

  TestFrame frame(2, 2, 0x1234);
  effects::ApplySoftwareEffects(effects, 1.0f, frame.surface(), nullptr);
  EXPECT_EQ(frame.at(1, 1), 0x1234) << "no fade, no darkening";
}

TEST(Fade, DarkensEachChannelByTheLevel) {
  struct Case {
    float level;
    Pixel16 before, after;
  };
  const Case cases[] = {
      {1.0f, 0xFFFF, 0xF7DE},                           // 255/256: (30, 62, 30)
      {0.0f, 0xFFFF, 0x0000},  {0.5f, 0xFFFF, 0x7BEF},  // e = 127: (15, 31, 15)
      {0.5f, 0x8410, 0x39E7},                           // (16, 32, 16) -> (7, 15, 7)
      {2.0f, 0xFFFF, 0xF7DE},                           // levels beyond the ends are clamped
      {-1.0f, 0xFFFF, 0x0000},
  };
  for (const Case& c : cases) {
    TestFrame frame(3, 2, c.before);
    effects::DarkenFrame(frame.surface(), c.level);
    for (Pixel16 p : frame.pixels) EXPECT_EQ(p, c.after) << c.level << " on " << c.before;
  }
}

TEST(Underwater, SpeedZeroStopsAndOtherSpeedsRestart) {
  EffectsState effects;
  EXPECT_FLOAT_EQ(effects.underwaterSpeed, 20.0f);
  effects::SetUnderwater(effects, 5.0f);
  EXPECT_TRUE(effects.underwaterOn);
  TestFrame frame(2, 8, 0);
  std::vector<Pixel16> scratch(16);
  effects::ApplySoftwareEffects(effects, 0.5f, frame.surface(), scratch.data());
  EXPECT_FLOAT_EQ(effects.underwaterPhase, 2.5f);
  effects::SetUnderwater(effects, 8.0f);
  EXPECT_FLOAT_EQ(effects.underwaterPhase, 0);
  EXPECT_FLOAT_EQ(effects.underwaterSpeed, 8.0f);
  effects::SetUnderwater(effects, 0);
  EXPECT_FALSE(effects.underwaterOn);
  EXPECT_FLOAT_EQ(effects.underwaterSpeed, 8.0f);
}

// A 640 x 480 frame whose every pixel holds its row number.
TestFrame RowNumbers() {
  TestFrame frame(640, 480, 0);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) frame.pixels[size_t(y) * 640 + x] = static_cast<Pixel16>(y);
  return frame;
}

TEST(Underwater, RowsComeFromNearbyRowsInsideTheFrame) {
  // phase x 0.4 chosen so that the wave peaks just past row 479 (rows near the bottom read
  // below it and are clamped) or troughs at row 0 (rows near the top read above it).
  struct Case {
    float phase;
    std::vector<std::pair<int, int>> rowFrom;  // frame row, source row
  };
  const double pi = std::acos(-1.0);
  const Case cases[] = {
      {0.0f, {{0, 0}, {20, 22}, {100, 98}, {479, 479}}},
      {static_cast<float>((0.5125 * pi - 0.1) / 0.4),
       {{0, 2}, {1, 3}, {476, 478}, {477, 479}, {478, 479}, {479, 479}}},
      {static_cast<float>((-0.5 * pi + 0.1) / 0.4), {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
  };
  std::vector<Pixel16> scratch(640 * 480);
  for (const Case& c : cases) {
    TestFrame frame = RowNumbers();
    effects::RippleFrame(frame.surface(), scratch.data(), c.phase);
    for (auto [row, from] : c.rowFrom) {
      EXPECT_EQ(frame.at(0, row), from) << "phase " << c.phase << " row " << row;
      EXPECT_EQ(frame.at(639, row), from) << "whole rows move";
    }
  }
  for (float phase = 0; phase < 20; phase += 0.37f) {
    TestFrame frame = RowNumbers();
    effects::RippleFrame(frame.surface(), scratch.data(), phase);
    for (int row = 0; row < 480; ++row) {
      const int from = frame.at(0, row);
      ASSERT_LE(std::abs(from - row), 3) << "phase " << phase << " row " << row;
    }
    EXPECT_LE(frame.at(0, 0), 3);
    EXPECT_GE(frame.at(0, 479), 476);
  }
}

TEST(ApplySoftwareEffects, RipplesAndDarkensInOneStep) {
  const float phase = static_cast<float>(std::acos(-1.0) / 2 / 0.4 - 0.25);  // near a peak
  EffectsState effects;
  effects::SetUnderwater(effects, phase * 4);
  effects::SetFade(effects, 1.0f, false);  // from the picture to black
  TestFrame frame(1, 8, 0);
  for (int y = 0; y < 8; ++y) frame.pixels[y] = static_cast<Pixel16>(0x0800 * (y + 1));
  std::vector<Pixel16> scratch(8);
  effects::ApplySoftwareEffects(effects, 0.25f, frame.surface(), scratch.data());
  EXPECT_FLOAT_EQ(effects.underwaterPhase, phase);
  EXPECT_FLOAT_EQ(effects.fadeLevel, 0.75f);
  // Row 0 shows row 2 (red 3), scaled by trunc(0.75 x 255) = 191: 3 x 191 >> 8 = 2.
  EXPECT_EQ(frame.at(0, 0), 0x1000);
}

}  // namespace
