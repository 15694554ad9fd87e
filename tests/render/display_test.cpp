// The software back-end's display: opening it in the window, presenting frames, lost
// surfaces, dropped frames, direct-frame mode for movies, frame access.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/software/software_renderer.h"
#include "tests/render/fake_platform.h"

namespace {

using platform::PresentResult;
using render_test::FakePlatform;
using render_test::FakeWindow;

// The platform is declared before the renderer and so outlives it. This matters because closing a
// display writes to the platform's log, and the renderer may still hold one when the fixture is
// torn down.
struct DisplayTest : ::testing::Test {
  FakePlatform platform;
  FakeWindow window{0, 0, 640, 480};
  std::unique_ptr<Renderer> renderer = createSoftwareRenderer(platform);

  // No display is opened here. Each test can therefore set the platform's switches first, and
  // frame access can be tested without a display.
  void SetUp() override {
    ASSERT_TRUE(renderer->Prepare());
    renderer->SetSize(640, 480, 16);
  }

  // A frame whose pixel (x, y) is x + 3 y, through the flat scene.
  void DrawTestFrame() {
    // The largest value is 639 + 3 * 479 = 2076, so no pixel wraps. Neighbouring rows differ by 3,
    // which makes a shifted row visible.
    Pixel16* flat = renderer->GetFlatImageBuffer();
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) flat[y * 640 + x] = static_cast<Pixel16>(x + 3 * y);
    // Rendering moves the flat picture into the frame, which is where Present and ReadFrame take
    // it from, so a test calls this before either of them.
    renderer->SetSceneMode(0);
    renderer->RenderScene(0);
  }
};

TEST_F(DisplayTest, OpenDisplayCreatesTheDisplayAtTheFrameSizeAndShowsItBlack) {
  ASSERT_TRUE(renderer->OpenDisplay(nullptr, &window, false));
  EXPECT_EQ(platform.log.created, 1);
  EXPECT_EQ(platform.log.lastWidth, 640);
  EXPECT_EQ(platform.log.lastHeight, 480);
  EXPECT_FALSE(platform.log.lastFullScreen);
  // Opening clears to black twice and then presents once. Later tests count that present as the
  // first one in the log.
  EXPECT_EQ(platform.log.clears, (std::vector<uint16_t>{0, 0}));
  EXPECT_EQ(platform.log.presents, 1);
  // This is the middle of the 640 x 480 client area, counted from its own corner. The window's
  // position is not added, although opening moves the window.
  EXPECT_EQ(window.pointerX, 320);
  EXPECT_EQ(window.pointerY, 240);

  EXPECT_FALSE(renderer->OpenDisplay(nullptr, &window, false));  // already open
  EXPECT_EQ(platform.log.created, 1);
}

TEST_F(DisplayTest, OpenDisplayFailsWhenTheDisplayCannotBeCreated) {
  platform.openFails = true;
  EXPECT_FALSE(renderer->OpenDisplay(nullptr, &window, false));
  EXPECT_FALSE(renderer->OpenDisplay(nullptr, nullptr, false));
  // A failed attempt leaves the renderer closed, so the same call succeeds once displays can be
  // created again. Full screen has to reach both the window and the display.
  platform.openFails = false;
  EXPECT_TRUE(renderer->OpenDisplay(nullptr, &window, true));
  EXPECT_TRUE(window.isFullScreen());
  EXPECT_TRUE(platform.log.lastFullScreen);
}

// The expected corner is the work area's corner plus half the space left over. For 1025 x 769 that
// is (1025 - 650) / 2 = 187 and (769 - 510) / 2 = 129. With the panel it is 200 + (1280 - 650) / 2
// = 515. Negative space counts as zero, so an oversized window starts at the work area's own
// corner.
TEST_F(DisplayTest, WindowIsCentredInTheWorkArea) {
  struct Case {
    platform::Rect workArea;
    int left, top;
  };
  // The window's outer rectangle is 650 x 510.
  const Case cases[] = {
      {{0, 0, 1920, 1080}, 635, 285},
      {{0, 0, 1025, 769}, 187, 129},      // odd remainders halve downwards
      {{200, 40, 1480, 1064}, 515, 297},  // a panel on the left and on top
      {{0, 0, 600, 400}, 0, 0},           // larger than the work area: kept inside it
      {{30, 20, 630, 420}, 30, 20},
  };
  for (const Case& c : cases) {
    FakePlatform casePlatform;
    casePlatform.workArea = c.workArea;
    // The window starts far from all the expected places, so a case cannot pass without a move.
    FakeWindow caseWindow{-500, -500, 640, 480};
    std::unique_ptr<Renderer> r = createSoftwareRenderer(casePlatform);
    r->SetSize(640, 480, 16);
    ASSERT_TRUE(r->OpenDisplay(nullptr, &caseWindow, false));
    // The right edge differs in each case, so it tells which one failed.
    EXPECT_EQ(caseWindow.windowRect().left, c.left) << c.workArea.right;
    EXPECT_EQ(caseWindow.windowRect().top, c.top) << c.workArea.right;
  }
}

TEST_F(DisplayTest, PresentCopiesTheFrameRowsIntoTheSurfacePitch) {
  ASSERT_TRUE(renderer->OpenDisplay(nullptr, &window, false));
  DrawTestFrame();
  renderer->Present();
  // One present comes from OpenDisplay and one from Present. The single unlock shows that opening
  // the display does not go through a surface lock.
  EXPECT_EQ(platform.log.presents, 2);
  EXPECT_EQ(platform.log.unlocks, 1);
  const render_test::FakeDisplay& display = *platform.lastDisplay;
  // The surface has 6 spare bytes per row, so a copy that ignored the pitch would show at (0, 1):
  // the value there would be 6 instead of 3.
  for (int y : {0, 1, 239, 479})
    for (int x : {0, 1, 320, 639}) EXPECT_EQ(display.pixel(x, y), x + 3 * y) << x << "," << y;
}

TEST_F(DisplayTest, LostSurfaceIsRestoredAndTheNextFrameAppears) {
  ASSERT_TRUE(renderer->OpenDisplay(nullptr, &window, false));
  // This is queued after OpenDisplay, whose own present would otherwise use up the result.
  platform.presentResults = {PresentResult::SurfaceLost};
  DrawTestFrame();
  renderer->Present();
  EXPECT_EQ(platform.log.restores, 1);
  renderer->Present();
  EXPECT_EQ(platform.log.restores, 1);
  // One present from opening plus one per call. Presenting again straight after the restore would
  // make it 4, so the lost frame is given up and the next call shows a picture.
  EXPECT_EQ(platform.log.presents, 3);
}

TEST_F(DisplayTest, FailuresDropTheFrameWithoutRestoring) {
  ASSERT_TRUE(renderer->OpenDisplay(nullptr, &window, false));
  // The display refers to this switch, so it takes effect although the display is already open.
  platform.lockFails = true;
  renderer->Present();
  EXPECT_EQ(platform.log.presents, 1);  // only the one of OpenDisplay
  EXPECT_EQ(platform.log.unlocks, 0);
  platform.lockFails = false;
  platform.presentResults = {PresentResult::Failed};
  renderer->Present();
  EXPECT_EQ(platform.log.restores, 0);
  renderer->Present();
  // The failed present is counted too: one from opening, one failed, one shown.
  EXPECT_EQ(platform.log.presents, 3);
}

TEST_F(DisplayTest, PixelBitsFollowTheDisplayRedMask) {
  EXPECT_EQ(renderer->GetPixelBits(), 16);  // no display: the frame's own RGB565
  // The mask is copied into the display when it opens, so each change here comes before an
  // OpenDisplay. With 0x7C00 the red field ends at bit 14, giving 15 bits; with 0xF800 it ends at
  // bit 15, giving 16.
  platform.redMask = 0x7C00;
  ASSERT_TRUE(renderer->OpenDisplay(nullptr, &window, false));
  EXPECT_EQ(renderer->GetPixelBits(), 15);
  renderer->CloseDisplay();
  platform.redMask = 0xF800;
  ASSERT_TRUE(renderer->OpenDisplay(nullptr, &window, false));
  EXPECT_EQ(renderer->GetPixelBits(), 16);
}

TEST_F(DisplayTest, DirectFrameAtTheFrameSizeKeepsTheDisplay) {
  ASSERT_TRUE(renderer->OpenDisplay(nullptr, &window, false));
  // Forget the clears of OpenDisplay, so that the two expected below belong to BeginDirectFrame.
  platform.log.clears.clear();
  ASSERT_TRUE(renderer->BeginDirectFrame(640, 480));
  EXPECT_EQ(platform.log.created, 1);
  EXPECT_EQ(platform.log.clears, (std::vector<uint16_t>{0, 0}));
  EXPECT_FALSE(renderer->BeginDirectFrame(640, 480));  // already active

  void* pixels = nullptr;
  int pitch = 0, bits = 0;
  ASSERT_TRUE(renderer->LockDirectFrame(pixels, pitch, bits));
  EXPECT_NE(pixels, nullptr);
  EXPECT_EQ(pitch, 640 * 2 + platform.pitchPad);
  EXPECT_EQ(bits, 16);
  renderer->UnlockDirectFrame(pixels);
  // Counting from here keeps the check independent of presents made while the mode was entered.
  const int presents = platform.log.presents;
  renderer->PresentDirectFrame();
  EXPECT_EQ(platform.log.presents, presents + 1);
  EXPECT_TRUE(renderer->EndDirectFrame());
  EXPECT_EQ(platform.log.created, 1);
}

TEST_F(DisplayTest, DirectFrameAtAnotherSizeRecreatesTheDisplayBothWays) {
  ASSERT_TRUE(renderer->OpenDisplay(nullptr, &window, false));
  ASSERT_TRUE(renderer->BeginDirectFrame(320, 240));
  // The old display is gone and a second one exists. EndDirectFrame makes a third, back at the
  // frame size.
  EXPECT_EQ(platform.log.created, 2);
  EXPECT_EQ(platform.log.destroyed, 1);
  EXPECT_EQ(platform.log.lastWidth, 320);
  EXPECT_EQ(platform.log.lastHeight, 240);
  void* pixels = nullptr;
  int pitch = 0, bits = 0;
  ASSERT_TRUE(renderer->LockDirectFrame(pixels, pitch, bits));
  EXPECT_EQ(pitch, 320 * 2 + platform.pitchPad);
  renderer->UnlockDirectFrame(pixels);
  ASSERT_TRUE(renderer->EndDirectFrame());
  EXPECT_EQ(platform.log.created, 3);
  EXPECT_EQ(platform.log.lastWidth, 640);
  EXPECT_EQ(platform.log.lastHeight, 480);
}

TEST_F(DisplayTest, FailedRecreationLeavesNoDisplayAndAllowsTheNextMovie) {
  ASSERT_TRUE(renderer->OpenDisplay(nullptr, &window, false));
  // The movie's size differs from the frame's, so a new display is needed and its creation is what
  // fails.
  platform.openFails = true;
  EXPECT_FALSE(renderer->BeginDirectFrame(320, 240));
  void* pixels = nullptr;
  int pitch = 0, bits = 0;
  EXPECT_FALSE(renderer->LockDirectFrame(pixels, pitch, bits));
  renderer->Present();  // harmless without a display
  renderer->PresentDirectFrame();

  platform.openFails = false;
  // This succeeds because the failed attempt did not leave the direct mode marked as active.
  ASSERT_TRUE(renderer->BeginDirectFrame(320, 240));
  platform.openFails = true;
  EXPECT_FALSE(renderer->EndDirectFrame());  // cannot bring the display back
  platform.openFails = false;
  EXPECT_TRUE(renderer->BeginDirectFrame(320, 240));  // the mode did end
}

TEST_F(DisplayTest, DestructionClosesTheDisplay) {
  ASSERT_TRUE(renderer->OpenDisplay(nullptr, &window, false));
  renderer.reset();
  EXPECT_EQ(platform.log.destroyed, 1);
}

TEST_F(DisplayTest, FrameAccessAndCopiesWorkWithoutADisplay) {
  DrawTestFrame();
  EXPECT_EQ(renderer->GetFramePitch(), 1280);
  ASSERT_NE(renderer->GetFramePixels(), nullptr);
  EXPECT_EQ(renderer->GetFramePixels()[2 * 640 + 5], 5 + 3 * 2);

  // An odd pitch is rounded down to an even one.
  std::vector<uint8_t> copy(static_cast<size_t>(1283) * 480, 0xEE);
  // Rows are written 1282 bytes apart: row y starts at y * 1282 and its last pixel is at offset
  // 1278 within it.
  renderer->ReadFrame(copy.data(), 1283);
  for (int y : {0, 1, 479}) {
    Pixel16 first, last;
    std::memcpy(&first, &copy[static_cast<size_t>(y) * 1282], 2);
    std::memcpy(&last, &copy[static_cast<size_t>(y) * 1282 + 1278], 2);
    EXPECT_EQ(first, 3 * y);
    EXPECT_EQ(last, 639 + 3 * y);
  }
  // Bytes 1280 and 1281 lie past the first row's 640 pixels and must keep their filler.
  EXPECT_EQ(copy[1280], 0xEE);  // between the rows
  EXPECT_STREQ(renderer->Describe(1), "[SOFTWARE] - 640 x 480 (16 bits)");
  EXPECT_STREQ(renderer->Describe(2), "");

  renderer->ReleaseBuffers();
  EXPECT_EQ(renderer->GetFramePixels(), nullptr);
  EXPECT_EQ(renderer->GetFramePitch(), 0);
  renderer->RenderScene(0);  // nothing to draw into: harmless
  renderer->ReadFrame(copy.data(), 1280);
}

}  // namespace
