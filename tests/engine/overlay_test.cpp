// The diagnostics overlay on the headless engine: its pages, the log lines with Page Up and
// Page Down, the overlay modes, and a frame compared with a reference picture.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "render/glyph_table.h"
#include "render/pixel_convert.h"
#include "tests/engine/overlay_support.h"
#include "tools/imageio/image_io.h"

namespace {

using overlaytest::OverlayTest;

TEST_F(OverlayTest, TheEditorPageShowsTheViewTheCursorAndTheVariables) {
  loadLevel("[VAR] : apples = 3\n[VAR] : pears = 7\n");
  pressKeys({'V'});  // opaque text
  scheduleKeyPress(6, platform::vk::End);
  runFrames(10);
  EXPECT_EQ(textAt(4, 8), "panoplay Editor");
  EXPECT_EQ(textAt(4, 24), "Viewing angle : x=0.00, y=90.00, fov=85.00");
  EXPECT_EQ(textAt(4, 32), "Cursor angle : x=0.00, y=90.00");
  EXPECT_EQ(textAt(4, 48), "Variable[1/2] : apples = 3.000000");
  EXPECT_EQ(textAt(9, 48), "Variable[2/2] : pears = 7.000000");
  EXPECT_EQ(textAt(4, 64), "Zones :");
  EXPECT_EQ(textAt(4, 480 - 72), std::string(77, '-'));
  EXPECT_EQ(textAt(4, 480 - 64), "> Main < [ESC].Exit   [V].Verbose mode   [E].Edit zones");
}

TEST_F(OverlayTest, TheZonesLineNamesTheShapesUnderTheCursor) {
  std::vector<std::array<float, 4>> shapes(16, {-10, 10, 80, 100});
  shapes[1] = {20, 30, 80, 100};  // not under the cursor
  writeLevelFile("first.zon", warptest::zoneFile(shapes));
  loadLevel("");
  pressKeys({'V'});
  runFrames(6);
  EXPECT_EQ(textAt(4, 64), "Zones : (0) (2) (3) (4) (5) (6) (7) (8) (9) (10) (11) (12) (13) ...");
}

TEST_F(OverlayTest, TheEnginePageAndTheHiddenText) {
  engine_->setDeveloperLevel(2);
  loadLevel("");
  pressKeys({'V', 'I', platform::vk::F12, 'T', 'X', 'T'});
  runFrames(20);
  const size_t last = frames_.size() - 1;
  EXPECT_EQ(textAt(last, 8), "panoplay");
  EXPECT_EQ(textAt(last, 16),
            "panoplay - an engine for panoramic adventure games, written with care");
  EXPECT_EQ(textAt(last, 40), "Engine version : 1.8.1m (0x181)");
  EXPECT_EQ(textAt(last, 56), "Renderer : [SOFTWARE] - 640 x 480 (16 bits)");
  EXPECT_EQ(textAt(last, 64), "");
  EXPECT_EQ(textAt(last, 88).rfind("Framerate : ", 0), 0u);
  EXPECT_EQ(textAt(last, 152).rfind(" Script load time : ", 0), 0u);
  EXPECT_EQ(textAt(last, 176).rfind("Last warp load time : ", 0), 0u);
  EXPECT_EQ(textAt(2, 16), "") << "the hidden text is off until its sequence is typed";
}

// After 40 messages the five newest are shown; Page Up five times shows the five before.
TEST_F(OverlayTest, TheLogLinesScrollWithPageUpAndPageDown) {
  loadLevel("");
  pressKeys({'V'});
  bool logged = false;
  onFrame_ = [&logged](Engine& engine) {
    if (logged) return;
    for (int i = 0; i < 40; ++i) engine.Log(" message %d", i);
    logged = true;
  };
  for (uint64_t press = 0; press < 5; ++press)
    scheduleKeyPress(10 + 2 * press, platform::vk::PageUp);
  scheduleKeyPress(24, platform::vk::PageDown);
  runFrames(28);
  const auto logLines = [this](size_t frame) {
    std::vector<std::string> lines;
    for (int i = 0; i < 5; ++i) lines.push_back(textAt(frame, 480 - 48 + 8 * i, 16));
    return lines;
  };
  EXPECT_EQ(logLines(8),
            (std::vector<std::string>{"*> message 35", "*> message 36", "*> message 37",
                                      "*> message 38", "*> message 39"}));
  EXPECT_EQ(logLines(22),
            (std::vector<std::string>{"*> message 30", "*> message 31", "*> message 32",
                                      "*> message 33", "*> message 34"}));
  EXPECT_EQ(logLines(26)[0], "*> message 31");
}

TEST_F(OverlayTest, VCyclesTheOverlayModes) {
  loadLevel("");
  pressKeys({'V', 'V', 'V'});
  runFrames(10);
  // Mode 1 at the start draws white text over the scene, 2 on black, 0 nothing.
  EXPECT_NE(pixel(1, 9, 8), 0x0000);
  EXPECT_EQ(pixel(3, 9, 8), 0x0000);
  EXPECT_EQ(pixel(5, 9, 8), pixel(5, 300, 200)) << "mode 0 leaves the scene as it is";
  EXPECT_EQ(engine_->overlayMode(), 1);
}

// The overlay over the flat grey scene, as kept in the tests (the system pointer shows the
// cursor: nothing of the game's cursor is drawn).
TEST_F(OverlayTest, AFrameMatchesTheReferencePicture) {
  engine_->SetCursorMode(0);
  loadLevel("[VAR] : apples = 3\n");
  runFrames(4);
  expectReferencePicture(frames_.back(), "overlay_main.png");
}

// A screen capture saved through the engine: the frame's bottom row comes first.
TEST_F(OverlayTest, AScreenCaptureIsSavedAsABitmap) {
  loadLevel("");
  std::vector<Pixel16> screen(640 * 480);
  bool saved = false;
  const std::string path = tree_.path("capture.BMP");
  onFrame_ = [&](Engine& engine) {
    if (saved) return;
    ASSERT_EQ(engine.ReadScreen(screen.data(), 640 * 2), 1);
    saved = engine.SaveImageFile(path.c_str(), screen.data(), 640, 480, 640 * 2, 16);
  };
  runFrames(3);
  ASSERT_TRUE(saved);
  const std::string bytes = testfiles::readFile(path);
  ASSERT_EQ(bytes.size(), 54u + 640u * 480u * 2u);
  const auto stored = [&bytes](size_t at) {
    return static_cast<Pixel16>(static_cast<uint8_t>(bytes[at]) |
                                static_cast<uint8_t>(bytes[at + 1]) << 8);
  };
  const Pixel16 bottomLeft = screen[479 * 640];
  EXPECT_EQ(stored(54), ((bottomLeft >> 1) & 0x7FE0) | (bottomLeft & 0x1F));
  EXPECT_FALSE(engine_->SaveImageFile(tree_.path("capture.jpeg").c_str(), screen.data(), 640, 480,
                                      640 * 2, 16));
}

// Without a cursor picture of the game's, the overlay shows the cursor's direction with the
// editor's marker: a plus sign outlined in pure black around the screen's centre.
TEST_F(OverlayTest, TheMarkerShowsTheCursorWhenTheGameHasNoCursorPicture) {
  loadLevel("");
  runFrames(4);
  int black = 0;
  for (int y = 240 - 4; y <= 240 + 6; ++y)
    for (int x = 320 - 5; x <= 320 + 3; ++x) black += pixel(3, x, y) == 0x0000;
  EXPECT_EQ(black, 36);
}

}  // namespace
