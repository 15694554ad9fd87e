// The input step on the headless engine: the four cursor modes moving the cursor and the
// view from recorded mouse motion, the clip limits, the engine's keys, the jump keys and
// the key sequences.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/warp_test_support.h"

namespace {

using platform::MessageKind;
using warptest::Degree;
using warptest::HalfPi;
using warptest::TwoPi;

constexpr float MotionUnit = 0.0010908308f;  // 1/16 degree

// An angle as a signed difference from north, in degrees.
float signedDegrees(float radians) {
  return std::remainder(radians, TwoPi) / Degree;
}

class InputStepTest : public WarpEngineTest {
 protected:
  // A cube warp (entered with `entry` as its entry block) and the pointer moved by
  // (dx, dy) from the window's centre once `frame` frames were presented.
  void loadRoom(const std::string& entry = "") {
    writeCubeWarp("room.vr");
    writeFlatWarp("note.vr");
    ASSERT_TRUE(loadScript("[WARP] : room.vr , room.zon\n[TEST] : -1\n" + entry +
                           "[WARP] : note.vr , note.zon\n"));
  }
  void moveMouse(uint64_t frame, int dx, int dy) {
    schedulePointer(frame, MessageKind::MouseMove, 320 + dx, 240 + dy, 0);
  }
  // The change of the view yaw and pitch from each frame to the next, in motion units.
  std::vector<std::pair<float, float>> viewSteps() const {
    std::vector<std::pair<float, float>> steps;
    for (size_t index = 1; index < snapshots_.size(); ++index) {
      steps.emplace_back(
          std::remainder(snapshots_[index].yaw - snapshots_[index - 1].yaw, TwoPi) / MotionUnit,
          std::remainder(snapshots_[index].pitch - snapshots_[index - 1].pitch, TwoPi) /
              MotionUnit);
    }
    return steps;
  }
  // The steps from the first that moves.
  std::vector<std::pair<float, float>> movingSteps() const {
    std::vector<std::pair<float, float>> steps = viewSteps();
    while (!steps.empty() && std::fabs(steps.front().first) < 1e-3f &&
           std::fabs(steps.front().second) < 1e-3f) {
      steps.erase(steps.begin());
    }
    return steps;
  }
};

TEST_F(InputStepTest, FollowModeTurnsTheViewWithTheMouseAndKeepsTurningWithInertia) {
  struct Case {
    const char* what;
    uint8_t speed;
    int dx, dy;
    float yawUnits, pitchUnits;  // the first iteration's turn
  } cases[] = {
      {"16 pixels right", 128, 16, 0, 16, 0},
      {"16 pixels left", 128, -16, 0, -16, 0},
      {"16 pixels down looks down", 128, 0, 16, 0, -16},
      {"half the speed", 64, 16, 0, 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine_->SetCursorMode(3);
    engine_->SetCursorSpeed(c.speed);
    engine_->SetView(0, HalfPi, 85 * Degree);  // no motion left from the case before
    loadRoom();
    moveMouse(2, c.dx, c.dy);
    runFrames(8);
    const auto steps = movingSteps();
    ASSERT_GE(steps.size(), 3u);
    EXPECT_NEAR(steps[0].first, c.yawUnits, 1e-2);  // 16 units: one degree
    EXPECT_NEAR(steps[0].second, c.pitchUnits, 1e-2);
    EXPECT_NEAR(steps[1].first, c.yawUnits * 0.9f, 1e-2);  // then 0.9 degree
    EXPECT_NEAR(steps[1].second, c.pitchUnits * 0.9f, 1e-2);
    EXPECT_NEAR(steps[2].first, c.yawUnits * 0.81f, 1e-2);
    // The cursor stays at the centre, looking where the view looks.
    const warptest::Snapshot& last = snapshots_.back();
    EXPECT_FLOAT_EQ(last.cursorX, 0);
    EXPECT_FLOAT_EQ(last.cursorYaw, last.yaw);
  }
}

TEST_F(InputStepTest, FollowModeMotionStopsWhenItIsTooSlowToSee) {
  engine_->SetCursorMode(3);
  loadRoom();
  moveMouse(2, 4, 0);  // 4 units, then 3.6, 3.24, 2.9, then under 2.75: stop
  runFrames(12);
  std::vector<float> yaws;
  for (const auto& step : movingSteps()) yaws.push_back(step.first);
  ASSERT_GE(yaws.size(), 6u);
  EXPECT_NEAR(yaws[3], 4 * 0.729f, 1e-2);
  EXPECT_NEAR(yaws[4], 0, 1e-3);
  EXPECT_NEAR(yaws[5], 0, 1e-3);
}

TEST_F(InputStepTest, StaticModeMovesTheCursorAndStopsItAtTheEdges) {
  engine_->SetCursorMode(1);
  loadRoom();
  moveMouse(2, 16, -8);
  for (uint64_t frame = 4; frame < 14; ++frame) moveMouse(frame, frame % 2 ? 150 : 160, 0);
  std::vector<std::array<int, 2>> mouse;
  onFrame_ = [&mouse](Engine& engine) {
    int16_t x, y;
    int buttons;
    engine.GetMouseState(&x, &y, &buttons);
    mouse.push_back({x, y});
  };
  runFrames(16);
  // 16 pixels right and 8 up: 0.08 and -0.04 of the half screen.
  EXPECT_NEAR(snapshots_[3].cursorX, 0.08f, 1e-5);
  EXPECT_NEAR(snapshots_[3].cursorY, -0.04f, 1e-5);
  EXPECT_EQ(mouse[3], (std::array<int, 2>{345, 230}));
  // Pushed on to the right edge, the cursor stays there and the view never moves.
  EXPECT_FLOAT_EQ(snapshots_.back().cursorX, 1.0f);
  for (const warptest::Snapshot& shot : snapshots_) EXPECT_FLOAT_EQ(shot.yaw, 0);
  // The cursor's direction is the screen point's, right of the view.
  EXPECT_GT(signedDegrees(snapshots_.back().cursorYaw), 30);
}

TEST_F(InputStepTest, BoundModeScrollsTheViewWhileTheCursorIsHeldAtAnEdge) {
  engine_->SetCursorMode(2);
  loadRoom();
  for (uint64_t frame = 2; frame < 44; ++frame) moveMouse(frame, frame % 2 ? 200 : 210, 0);
  runFrames(46);
  std::vector<float> yaws;
  for (const auto& step : movingSteps()) yaws.push_back(step.first);
  ASSERT_GE(yaws.size(), 35u);
  // Four units more every iteration at the edge, less the tenth lost to inertia.
  EXPECT_NEAR(yaws[0], 4, 1e-2);
  EXPECT_NEAR(yaws[1], 4 * 0.9f + 4, 1e-2);
  float fastest = 0;
  for (float yaw : yaws) fastest = std::max(fastest, yaw);
  EXPECT_LE(fastest, 40.0f);
  EXPECT_GT(fastest, 38.0f);
  // The pitch stays: the cursor is only at the right edge.
  for (const warptest::Snapshot& shot : snapshots_) EXPECT_NEAR(shot.pitch, HalfPi, 1e-5);
}

TEST_F(InputStepTest, TheClipSpansHoldTheViewInFollowAndBoundModesButNotSetView) {
  for (const int mode : {3, 2}) {
    SCOPED_TRACE(mode);
    engine_->SetCursorMode(mode);
    engine_->SetView(0, HalfPi, 85 * Degree);
    // SET_VIEW_ANGLE after the clip is not clamped until the player turns the view.
    loadRoom("SET_VIEW_CLIP(30, 20)\nSET_VIEW_ANGLE(50, 90)\n");
    for (uint64_t frame = 2; frame < 40; ++frame) moveMouse(frame, frame % 2 ? 100 : 110, -40);
    for (uint64_t frame = 40; frame < 100; ++frame) moveMouse(frame, frame % 2 ? -100 : -110, 40);
    runFrames(102);
    EXPECT_NEAR(snapshots_.front().yaw, 50 * Degree, 1e-4);
    float lowestYaw = 360, highestYaw = -360, lowestPitch = 360, highestPitch = -360;
    for (size_t index = 1; index < snapshots_.size(); ++index) {
      const float yaw = signedDegrees(snapshots_[index].yaw);
      const float pitch = snapshots_[index].pitch / Degree;
      lowestYaw = std::min(lowestYaw, yaw);
      highestYaw = std::max(highestYaw, yaw);
      lowestPitch = std::min(lowestPitch, pitch);
      highestPitch = std::max(highestPitch, pitch);
    }
    EXPECT_NEAR(highestYaw, 30, 1e-3);
    EXPECT_NEAR(lowestYaw, -30, 1e-3);
    EXPECT_NEAR(highestPitch, 110, 1e-3);
    EXPECT_NEAR(lowestPitch, 70, 1e-3);
  }
}

TEST_F(InputStepTest, AFlatPictureTurnsFollowAndBoundModesIntoTheStaticMode) {
  writeFlatWarp("note.vr");
  ASSERT_TRUE(loadScript("[WARP] : note.vr , note.zon\n"));
  for (const int mode : {3, 2}) {
    engine_->SetCursorMode(mode);
    std::vector<int> displayModes;
    onFrame_ = [&displayModes](Engine& engine) {
      displayModes.push_back(engine.cursorDisplayMode());
    };
    moveMouse(2, 30, 0);
    runFrames(6);
    // From the first step on, and never back and forth.
    EXPECT_EQ(std::vector<int>(displayModes.begin() + 1, displayModes.end()),
              std::vector<int>(5, 1));
    EXPECT_FLOAT_EQ(snapshots_.back().yaw, 0);
    EXPECT_NEAR(snapshots_.back().cursorX - snapshots_.front().cursorX, 0.15f, 1e-5);
    ASSERT_TRUE(loadScript("[WARP] : note.vr , note.zon\n"));
  }
}

// ---- Keys ------------------------------------------------------------------------------

TEST_F(InputStepTest, JumpKeysSwitchOncePerIterationAndAreUsedUpOnTheCurrentWarp) {
  loadRoom();
  engine_->SetJumpKey('R', "ROOM.VR");
  engine_->SetJumpKey('N', "note.vr");
  engine_->SetJumpKey('K', "_back");
  std::vector<std::string> seen;
  onFrame_ = [&seen](Engine& engine) {
    seen.push_back(std::to_string(engine.currentWarp()) + (engine.IsKeyDown('R') ? "R" : "") +
                   (engine.IsKeyDown('K') ? "K" : ""));
  };
  scheduleKey(2, MessageKind::KeyDown, 'R');  // held, but the current warp: used up at once
  scheduleKeyPress(4, 'N');
  scheduleKeyPress(6, 'K');
  // Two together: the lower code (K, with an empty history now) first, N the next time.
  scheduleKey(8, MessageKind::KeyDown, 'N');
  scheduleKey(8, MessageKind::KeyDown, 'K');
  runFrames(12);
  EXPECT_EQ(seen, (std::vector<std::string>{"0", "0", "0R", "0", "0", "1", "1K", "0", "0K", "0",
                                            "1", "1"}));
  EXPECT_EQ(countLogged(" room.vr loaded"), 2);  // the first entry, the step back
  EXPECT_EQ(countLogged(" note.vr loaded"), 2);
}

TEST_F(InputStepTest, AKeyTappedWithinOneFrameStillReachesTheFrameAndTheKeyboardStep) {
  loadRoom();
  engine_->SetJumpKey('N', "note.vr");
  std::vector<std::string> seen;
  onFrame_ = [&seen](Engine& engine) {
    seen.push_back(std::to_string(engine.currentWarp()) + (engine.IsKeyDown('N') ? "N" : ""));
  };
  scheduleKey(2, MessageKind::KeyDown, 'N');
  scheduleKey(2, MessageKind::KeyUp, 'N');
  runFrames(5);
  EXPECT_EQ(seen, (std::vector<std::string>{"0", "0", "0N", "1", "1"}));
}

TEST_F(InputStepTest, DeveloperKeysActOnlyAtADeveloperLevel) {
  loadRoom();
  struct Case {
    const char* what;
    int level;
    int key;
    bool ends;
    std::vector<std::string> messages;
  } cases[] = {
      {"Escape at level 0 is the game's", 0, platform::vk::Escape, false, {}},
      {"M steps the cursor mode", 1, 'M', false, {" Cursor mode changed [0]"}},
      {"M at level 0 does nothing", 0, 'M', false, {}},
      {"the filter key works at every level", 0, 120, false, {" Filter mode changed [2]"}},
      // Last: the quit message its run leaves queued would end the next one.
      {"Escape ends the script", 1, platform::vk::Escape, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(loadScript("[WARP] : room.vr , room.zon\n"));
    engine_->SetCursorMode(3);
    engine_->SetFilterMode(1);
    engine_->setDeveloperLevel(c.level);
    scheduleKeyPress(2, c.key);
    logged_.clear();
    EXPECT_EQ(runFrames(6), c.ends);  // true: ended by the script, not by the quit message
    logged_.erase(logged_.begin());   // " room.vr loaded"
    EXPECT_EQ(logged_, c.messages);
    EXPECT_EQ(snapshots_.size(), c.ends ? 3u : 6u);
  }
}

TEST_F(InputStepTest, TheKeypadWidensAndNarrowsTheViewWithinItsLimits) {
  loadRoom();
  for (uint64_t frame = 2; frame < 12; frame += 2) scheduleKeyPress(frame, platform::vk::Subtract);
  for (uint64_t frame = 12; frame < 40; frame += 2) scheduleKeyPress(frame, platform::vk::Add);
  runFrames(42);
  std::vector<float> fovs;
  for (const warptest::Snapshot& shot : snapshots_) {
    const float degrees = std::round(shot.fov / Degree * 100) / 100;
    if (fovs.empty() || fovs.back() != degrees) fovs.push_back(degrees);
  }
  EXPECT_EQ(fovs,
            (std::vector<float>{85, 90, 95, 100, 95, 90, 85, 80, 75, 70, 65, 60, 55, 50, 45}));
}

TEST_F(InputStepTest, ArrowsTurnTheViewADegreeAnIterationAtLevelTwo) {
  loadRoom();
  engine_->SetCursorMode(3);
  engine_->setDeveloperLevel(2);
  scheduleKey(2, MessageKind::KeyDown, platform::vk::Right);
  scheduleKey(5, MessageKind::KeyUp, platform::vk::Right);
  scheduleKey(5, MessageKind::KeyDown, platform::vk::Up);
  scheduleKey(7, MessageKind::KeyUp, platform::vk::Up);
  runFrames(10);
  EXPECT_NEAR(snapshots_.back().yaw / Degree, 3, 1e-3);
  EXPECT_NEAR(snapshots_.back().pitch / Degree, 92, 1e-3);
}

TEST_F(InputStepTest, KeySequencesStepTheDeveloperLevelAndToggleTheHiddenText) {
  loadRoom();
  engine_->setDeveloperLevel(0);
  auto type = [this](uint64_t frame, const std::array<uint8_t, 4>& keys) {
    for (int index = 0; index < 4; ++index) scheduleKeyPress(frame + 2 * index, keys[index]);
  };
  std::vector<std::string> seen;
  onFrame_ = [&seen](Engine& engine) {
    const std::string now =
        std::to_string(engine.developerLevel()) + "/" + std::to_string(engine.hiddenText());
    if (seen.empty() || seen.back() != now) seen.push_back(now);
  };
  type(2, Engine::DeveloperKeySequence);
  type(10, Engine::DeveloperKeySequence);
  type(18, Engine::HiddenTextKeySequence);
  type(26, Engine::DeveloperKeySequence);
  type(34, Engine::HiddenTextKeySequence);
  // Typed with a wrong key in between, nothing happens.
  scheduleKeyPress(42, platform::vk::F12);
  scheduleKeyPress(44, 'D');
  scheduleKeyPress(46, 'X');
  scheduleKeyPress(48, 'E');
  scheduleKeyPress(50, 'V');
  runFrames(54);
  EXPECT_EQ(seen, (std::vector<std::string>{"0/0", "1/0", "2/0", "2/1", "0/1", "0/0"}));
  EXPECT_EQ(engine_->keyHistory().back(), 'V');
}

}  // namespace
