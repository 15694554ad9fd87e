// The layer and effect operations of the renderer reach the frame of the software back-end.

#include <gtest/gtest.h>

#include <algorithm>

#include "render/software/software_renderer.h"
#include "tests/render/fake_platform.h"

namespace {

TEST(SoftwareCompose, ScreenLayersAndTheFadeAreDrawnIntoTheFrame) {
  render_test::FakePlatform platform;
  std::unique_ptr<Renderer> renderer = createSoftwareRenderer(platform);
  ASSERT_TRUE(renderer->Prepare());
  renderer->SetSize(640, 480, 16);
  Pixel16* flat = renderer->GetFlatImageBuffer();
  std::fill(flat, flat + 640 * 480, Pixel16{0xFFFF});
  renderer->SetSceneMode(0);

  Image picture;
  const Pixel16 pixels[4] = {0x1111, 0x2222, 0x3333, 0x4444};
  ASSERT_TRUE(renderer->SetImageFrame(&picture, 0, pixels, 2, 2, 16));
  renderer->SetScreenLayerImage(20, &picture);  // above the effects with order 0
  renderer->SetScreenLayerPosition(20, 100.0f, 50.0f);
  renderer->SetFade(1.0f, false);  // from the picture to black in a second

  renderer->RenderScene(0);
  renderer->AdvanceAnimations(0.5f);
  renderer->ComposeLayers(0.5f, 0.0f, 0.0f);
  const Pixel16* frame = renderer->GetFramePixels();
  // The anchor is the picture's centre: (1, 1) for a 2 x 2 picture.
  EXPECT_EQ(frame[49 * 640 + 99], 0x1111);
  EXPECT_EQ(frame[50 * 640 + 100], 0x4444);
  EXPECT_EQ(frame[0], 0x7BEF);  // white at half level: every channel x 127 / 256
  renderer->SetScreenLayerImage(20, nullptr);
  renderer->FreeImage(&picture);
}

}  // namespace
