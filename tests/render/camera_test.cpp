// The camera of the common renderer base: projection of view directions and its inverse.

#include <gtest/gtest.h>

#include <cmath>

#include "render/software/software_renderer.h"
#include "tests/render/fake_platform.h"

namespace {

// Checks that projecting a view direction to a pixel and turning a screen point back into a
// direction agree with the camera and with each other. The fixture prepares a 640 x 480 renderer;
// a test then sets the camera and calls ProjectAngles, ScreenToAngles or both. Screen points run
// from -1 to 1 with y downwards, while ProjectAngles gives pixels, so the centre is (0, 0) in one
// and (320, 240) in the other. The last test needs no camera and follows the fade rate instead.
constexpr float HalfPi = 1.5707964f, Pi = 3.1415927f;

struct CameraTest : ::testing::Test {
  // Declared before the renderer that is built from it: members are destroyed in reverse order, so
  // the platform outlives the renderer.
  render_test::FakePlatform platform;
  std::unique_ptr<Renderer> renderer = createSoftwareRenderer(platform);
  void SetUp() override {
    ASSERT_TRUE(renderer->Prepare());
    renderer->SetSize(640, 480, 16);
    renderer->SetSceneMode(1);
  }
};

// Angles in radians. Pitch counts from straight down: 0 is down, HalfPi the horizon, Pi straight
// up.
struct View {
  float yaw, pitch, fov;
};
constexpr View Views[] = {
    {0.0f, HalfPi, 1.4835299f}, {1.0f, 0.7f, 1.2f}, {3.5f, 2.4f, 0.9f},
    {-1.2f, 1.0f, 1.4835299f},  {4.6f, 1.9f, 1.6f}, {2.0f, 0.2f, 0.6f},
};

TEST_F(CameraTest, ViewDirectionProjectsToTheCentreAtDepth1000) {
  for (const View& v : Views) {
    renderer->SetCamera(v.yaw, v.pitch, 0.0f, v.fov);
    int x = 0, y = 0;
    float inverseDepth = 0;
    ASSERT_TRUE(renderer->ProjectAngles(v.yaw, v.pitch, x, y, inverseDepth)) << v.yaw;
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
    EXPECT_NEAR(inverseDepth, 0.001f, 1e-7f);
  }
}

TEST_F(CameraTest, DirectionsAQuarterTurnOrMoreAwayAreBehindAndLeaveOutputsAlone) {
  renderer->SetCamera(0.5f, HalfPi, 0.0f, 1.4835299f);
  const float away[][2] = {{0.5f + HalfPi, HalfPi},  // exactly 90 degrees to the right
                           {0.5f + Pi, HalfPi},      // behind
                           {0.5f, HalfPi + HalfPi},  // straight up
                           {0.5f, 0.0f}};            // straight down
  for (const auto& direction : away) {
    // Odd starting values, because zeros could hide a write of zero by a call that returns false.
    int x = -7, y = -8;
    float inverseDepth = -9.0f;
    EXPECT_FALSE(renderer->ProjectAngles(direction[0], direction[1], x, y, inverseDepth));
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, -8);
    EXPECT_EQ(inverseDepth, -9.0f);
  }
}

TEST_F(CameraTest, ScreenCentreGivesBackTheViewForEveryYaw) {
  // The yaws run from -1.5 to 4.5, less than a full turn, and are compared without wrapping, so
  // the result must come back in the same turn.
  for (float yaw = -1.5f; yaw <= 4.7f; yaw += 0.25f) {
    renderer->SetCamera(yaw, 1.1f, 0.0f, 1.2f);
    float outYaw = 0, outPitch = 0;
    renderer->ScreenToAngles(0.0f, 0.0f, outYaw, outPitch);
    EXPECT_NEAR(outYaw, yaw, 2e-5f);
    EXPECT_NEAR(outPitch, 1.1f, 2e-5f);
  }
}

TEST_F(CameraTest, ScreenPointsRoundTripThroughTheirDirections) {
  const float points[][2] = {{-1.0f, -1.0f}, {1.0f, 1.0f},  {-0.5f, 0.25f},
                             {0.9f, -0.8f},  {0.0f, 0.75f}, {-1.0f, 1.0f}};
  for (const View& v : Views) {
    renderer->SetCamera(v.yaw, v.pitch, 0.0f, v.fov);
    for (const auto& p : points) {
      float yaw = 0, pitch = 0;
      renderer->ScreenToAngles(p[0], p[1], yaw, pitch);
      int x = 0, y = 0;
      float inverseDepth = 0;
      ASSERT_TRUE(renderer->ProjectAngles(yaw, pitch, x, y, inverseDepth));
      // A point at -0.5 gives 0.5 * 320 = 160. A point at 1 gives 640, one past the last column,
      // so a direction on the screen's edge must still project.
      EXPECT_EQ(x, std::lround((p[0] + 1) * 320)) << v.yaw << " " << p[0];
      EXPECT_EQ(y, std::lround((p[1] + 1) * 240)) << v.yaw << " " << p[1];
    }
  }
}

TEST_F(CameraTest, YawGrowsClockwiseAndPitchGrowsUpwards) {
  renderer->SetCamera(0.0f, HalfPi, 0.0f, 1.4835299f);
  int x = 0, y = 0;
  float inverseDepth = 0;
  ASSERT_TRUE(renderer->ProjectAngles(0.2f, HalfPi, x, y, inverseDepth));
  EXPECT_GT(x, 320);  // more yaw is to the right
  EXPECT_EQ(y, 240);
  ASSERT_TRUE(renderer->ProjectAngles(0.0f, HalfPi + 0.2f, x, y, inverseDepth));
  EXPECT_EQ(x, 320);
  EXPECT_LT(y, 240);  // more pitch is higher on the screen
}

TEST_F(CameraTest, FlatSceneIgnoresTheFieldOfView) {
  auto projectEdgeDirection = [&](int mode, float fov) {
    renderer->SetSceneMode(mode);
    renderer->SetCamera(1.0f, HalfPi, 0.0f, fov);
    int x = 0, y = 0;
    float inverseDepth = 0;
    EXPECT_TRUE(renderer->ProjectAngles(1.3f, HalfPi, x, y, inverseDepth));
    return x;
  };
  const int at85Degrees = projectEdgeDirection(1, 1.4835299f);
  // Mode 0 must act as if the field of view were 85 degrees (1.4835299), whatever SetCamera was
  // given.
  EXPECT_EQ(projectEdgeDirection(0, 0.5f), at85Degrees);
  EXPECT_EQ(projectEdgeDirection(0, 2.5f), at85Degrees);
  // In mode 1 the same change must move the pixel; otherwise the equalities above would prove
  // nothing.
  EXPECT_NE(projectEdgeDirection(1, 0.5f), at85Degrees);
}

TEST(RendererBaseEffects, FadeRateFollowsTheStartedFadeAndSurvivesSwitchingOff) {
  render_test::FakePlatform platform;
  std::unique_ptr<Renderer> renderer = createSoftwareRenderer(platform);
  EXPECT_EQ(renderer->GetFadeRate(), 0.0f);
  renderer->SetFade(0.0f, true);  // never starts a fade
  EXPECT_EQ(renderer->GetFadeRate(), 0.0f);
  renderer->SetFade(0.5f, false);
  // The rate is one over the duration: 1 / 0.5 = 2.
  EXPECT_EQ(renderer->GetFadeRate(), 2.0f);
  renderer->SetFade(0.0f, false);  // switches fading off; the rate stays
  EXPECT_EQ(renderer->GetFadeRate(), 2.0f);
}

}  // namespace
