// Layers and effects through the real software renderer: its projection places warp sprites
// and the cursor's sprite, and its frame carries the ripple.
#include <gtest/gtest.h>

#include <algorithm>

#include "render/software/software_renderer.h"
#include "tests/pictures/layer_test_support.h"

namespace {

constexpr float HalfPi = 1.5707964f, Pi = 3.1415927f;

class SoftwareCompose : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test uses a renderer that did not
  // prepare.
  void SetUp() override {
    ASSERT_TRUE(renderer->Prepare());
    renderer->SetSize(640, 480, 16);
    // A flat scene whose every pixel holds its row number.
    Pixel16* flat = renderer->GetFlatImageBuffer();
    // With the row number as colour, a pixel read back tells which scene row it came from. Rows
    // end at 479, so none can be mistaken for the sprite's 0xF800.
    for (int y = 0; y < 480; ++y) std::fill(flat + y * 640, flat + (y + 1) * 640, Pixel16(y));
    renderer->SetSceneMode(0);
    renderer->SetCamera(0, HalfPi, 0, 1.0f);
  }
  Pixel16 At(int x, int y) { return renderer->GetFramePixels()[y * 640 + x]; }
  // The scene is rendered first, since the layers are drawn over it and it must wipe the previous
  // frame's sprites.
  void Frame(float seconds, float cursorYaw = 0, float cursorPitch = HalfPi) {
    renderer->RenderScene(0);
    renderer->AdvanceAnimations(seconds);
    renderer->ComposeLayers(seconds, cursorYaw, cursorPitch);
  }

  std::unique_ptr<Renderer> renderer = createOffscreenSoftwareRenderer();
  // Members are destroyed in reverse order, so the sprite goes before the renderer. Tests that put
  // it on a layer take it off again at the end.
  Image sprite = pictures_test::MakeImage(4, 4, 1, [](int, int, int) { return Pixel16(0xF800); });
};

TEST_F(SoftwareCompose, WarpSpriteSitsAtItsDirectionAndHitsThere) {
  renderer->SetWarpLayerImage(5, &sprite);
  renderer->SetWarpLayerPosition(5, 0, HalfPi);  // straight ahead: the screen centre
  renderer->SetWarpLayerImage(6, &sprite);
  renderer->SetWarpLayerPosition(6, Pi, HalfPi);  // behind the viewer
  Frame(0.02f);
  // A 4 x 4 picture anchored at (2, 2) around pixel (320, 240).
  EXPECT_EQ(At(318, 238), 0xF800);
  EXPECT_EQ(At(321, 241), 0xF800);
  EXPECT_EQ(At(317, 240), 240) << "outside the picture the scene shows";
  EXPECT_EQ(At(322, 240), 240);
  // One 4 x 4 sprite makes 16 pixels, so a second sprite drawn anywhere in the frame would raise
  // the count.
  int drawn = 0;
  for (int i = 0; i < 640 * 480; ++i) drawn += renderer->GetFramePixels()[i] == 0xF800;
  EXPECT_EQ(drawn, 16) << "the sprite behind the viewer is not drawn";

  EXPECT_TRUE(renderer->HitWarpLayer(5, 0, HalfPi));
  EXPECT_FALSE(renderer->HitWarpLayer(5, 0.5f, HalfPi));
  EXPECT_FALSE(renderer->HitWarpLayer(6, Pi, HalfPi));
  EXPECT_FALSE(renderer->HitWarpLayer(6, 0, HalfPi));
  renderer->SetWarpLayerImage(5, nullptr);
  renderer->SetWarpLayerImage(6, nullptr);
}

TEST_F(SoftwareCompose, CursorSpriteFollowsTheCursorAtItsOffset) {
  renderer->SetCursorLayerImage(&sprite);
  renderer->SetCursorLayerOffset(30, -20);
  Frame(0.02f, 0, HalfPi);
  EXPECT_EQ(At(320 + 30 - 2, 240 - 20 - 2), 0xF800);
  EXPECT_EQ(At(320 + 30 + 1, 240 - 20 + 1), 0xF800);
  EXPECT_EQ(At(320, 240), 240);
  Frame(0.02f, Pi, HalfPi);  // the cursor direction behind the camera: no cursor sprite
  // The sprite's former corner shows its row number 218 again.
  EXPECT_EQ(At(320 + 30 - 2, 240 - 20 - 2), 240 - 20 - 2);
  renderer->SetCursorLayerImage(nullptr);
}

TEST_F(SoftwareCompose, UnderwaterRowsStayInsideTheFrame) {
  renderer->SetUnderwater(20.0f);
  bool topShowedAnotherRow = false;
  // Sixty frames of 1/30 s cover two seconds of ripple. The corner pixels hold row numbers, so the
  // bounds say that the edges show rows at most three away from their own.
  for (int frame = 0; frame < 60; ++frame) {
    Frame(1.0f / 30);
    const int top = At(0, 0), bottom = At(639, 479);
    ASSERT_LE(top, 3) << "frame " << frame;
    ASSERT_GE(bottom, 476) << "frame " << frame;
    ASSERT_LE(bottom, 479) << "frame " << frame;
    // A single frame may leave the top row in place, so one shift in any of the frames is enough.
    topShowedAnotherRow |= top != 0;
  }
  EXPECT_TRUE(topShowedAnotherRow) << "the picture never rippled";
  renderer->SetUnderwater(0);
  Frame(1.0f / 30);
  EXPECT_EQ(At(0, 0), 0);
  EXPECT_EQ(At(0, 100), 100);
}

}  // namespace
