// The SDL platform's pure parts: key codes, the picture's place and the pointer mapping
// (HiDPI included), the 16-bit to 32-bit pixel conversion, and the display's lost-device
// path on SDL's dummy video driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/frame_pacer.h"
#include "platform/sdl/pixel_convert.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_layout.h"
#include "platform/sdl/sdl_platform.h"

namespace platform {
namespace {

struct KeyCase {
  SDL_Scancode scancode;  // the key's position
  SDL_Keycode keycode;    // what the layout labels it
  int code;
};

// Letters follow the label, digits and the keypad the position: a French keyboard's digit
// row labels its keys & é " ' and its A key is where QWERTY has Q.
TEST(SdlKeys, LettersByLabelDigitsAndKeypadByPosition) {
  const KeyCase cases[] = {
      {SDL_SCANCODE_A, SDLK_a, 'A'},
      {SDL_SCANCODE_Q, SDLK_a, 'A'},              // AZERTY A
      {SDL_SCANCODE_A, SDLK_q, 'Q'},              // AZERTY Q
      {SDL_SCANCODE_SEMICOLON, SDLK_m, 'M'},      // AZERTY M
      {SDL_SCANCODE_M, SDLK_COMMA, 0},            // AZERTY comma: not a letter
      {SDL_SCANCODE_A, SDL_Keycode(0x444), 'A'},  // Cyrillic ef keeps its position
      {SDL_SCANCODE_1, SDLK_AMPERSAND, '1'},
      {SDL_SCANCODE_2, SDL_Keycode(0xE9), '2'},  // é
      {SDL_SCANCODE_0, SDLK_0, '0'},
      {SDL_SCANCODE_KP_0, SDLK_KP_0, vk::Numpad0},
      {SDL_SCANCODE_KP_9, SDLK_KP_9, vk::Numpad0 + 9},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, vk::Decimal},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, vk::Return},
      {SDL_SCANCODE_F1, SDLK_F1, vk::F1},
      {SDL_SCANCODE_F12, SDLK_F12, vk::F12},
      {SDL_SCANCODE_RCTRL, SDLK_RCTRL, vk::RControl},
      {SDL_SCANCODE_LALT, SDLK_LALT, 0},
  };
  for (const KeyCase& key : cases)
    EXPECT_EQ(virtualKeyFor(key.scancode, key.keycode), key.code)
        << SDL_GetScancodeName(key.scancode);
}

struct LayoutCase {
  Size window, drawable;
  SdlScaling scaling;
  Rect picture;          // in drawable pixels
  int windowX, windowY;  // a window point
  int clientX, clientY;  // and the client position under it
};

TEST(SdlLayout, PictureAndPointerAgreeAtEveryScale) {
  const LayoutCase cases[] = {
      {{640, 480}, {640, 480}, SdlScaling::AspectFit, {0, 0, 640, 480}, 639, 479, 639, 479},
      {{1280, 960}, {1280, 960}, SdlScaling::Integer, {0, 0, 1280, 960}, 3, 5, 1, 2},
      {{1000, 480}, {1000, 480}, SdlScaling::AspectFit, {180, 0, 820, 480}, 180, 10, 0, 10},
      {{1000, 800}, {1000, 800}, SdlScaling::AspectFit, {0, 25, 1000, 775}, 500, 25, 320, 0},
      // Integer scaling keeps whole multiples: 1.5625 becomes 1, with wider bars.
      {{1000, 800}, {1000, 800}, SdlScaling::Integer, {180, 160, 820, 640}, 180, 160, 0, 0},
      // Smaller than the picture: integer scaling fits it down like aspect-fit.
      {{320, 240}, {320, 240}, SdlScaling::Integer, {0, 0, 320, 240}, 160, 120, 321, 241},
      // A 2x HiDPI window: points are half the pixels.
      {{640, 480}, {1280, 960}, SdlScaling::Integer, {0, 0, 1280, 960}, 320, 240, 320, 240},
      {{500, 240}, {1000, 480}, SdlScaling::AspectFit, {180, 0, 820, 480}, 90, 0, 1, 1},
      {{500, 240}, {1000, 480}, SdlScaling::AspectFit, {180, 0, 820, 480}, 409, 239, 639, 479},
  };
  for (const LayoutCase& c : cases) {
    WindowGeometry geometry{{640, 480}, c.window, c.drawable, c.scaling};
    SCOPED_TRACE(::testing::Message() << c.window.width << "x" << c.window.height << " in "
                                      << c.drawable.width << "x" << c.drawable.height);
    Rect picture = pictureRect(geometry);
    EXPECT_EQ(picture.left, c.picture.left);
    EXPECT_EQ(picture.top, c.picture.top);
    EXPECT_EQ(picture.right, c.picture.right);
    EXPECT_EQ(picture.bottom, c.picture.bottom);
    int x, y;
    clientFromWindow(geometry, c.windowX, c.windowY, x, y);
    EXPECT_EQ(x, c.clientX);
    EXPECT_EQ(y, c.clientY);
    // Warping to a client position puts the pointer where it maps back to that position,
    // wherever window points are no coarser than client pixels.
    if (picture.width() * c.window.width >= 640 * c.drawable.width) {
      int wx, wy, backX, backY;
      windowFromClient(geometry, c.clientX, c.clientY, wx, wy);
      clientFromWindow(geometry, wx, wy, backX, backY);
      EXPECT_EQ(backX, c.clientX);
      EXPECT_EQ(backY, c.clientY);
    }
  }
}

// Every 16-bit value converts to the channels its bits stand for, for both formats and
// either channel order of the texture.
TEST(PixelConverter, EveryValueWidensToFullRange) {
  const Pixel32Layout argb{16, 8, 0, 24}, abgr{0, 8, 16, 24};
  PixelConverter from565(0xF800, argb), from555(0x7C00, abgr);
  EXPECT_EQ(from565(0x0000), 0xFF000000u);
  EXPECT_EQ(from565(0xFFFF), 0xFFFFFFFFu);
  EXPECT_EQ(from565(0xF800), 0xFFFF0000u);
  EXPECT_EQ(from565(0x07E0), 0xFF00FF00u);
  EXPECT_EQ(from565(0x001F), 0xFF0000FFu);
  EXPECT_EQ(from565(0x0820), 0xFF080400u);  // lowest red and green steps
  EXPECT_EQ(from555(0x7C00), 0xFF0000FFu);  // red lands in the low byte
  EXPECT_EQ(from555(0x03E0), 0xFF00FF00u);
  EXPECT_EQ(from555(0x801F), 0xFFFF0000u);  // the unused top bit is ignored
  for (uint32_t p = 0; p < 65536; ++p) {
    uint32_t v = from565(uint16_t(p));
    ASSERT_EQ((v >> 19) & 31, p >> 11) << p;
    ASSERT_EQ((v >> 10) & 63, (p >> 5) & 63) << p;
    ASSERT_EQ((v >> 3) & 31, p & 31) << p;
  }
}

TEST(PixelConverter, RowsFollowBothPitches) {
  PixelConverter converter(0xF800, Pixel32Layout{});
  // 3 x 2 pixels, source rows padded to 4 pixels, target rows to 5.
  const std::vector<uint16_t> source = {0xF800, 0x07E0, 0x001F, 0xDEAD,
                                        0xFFFF, 0x0000, 0xF800, 0xDEAD};
  std::vector<uint32_t> target(10, 0x12345678);
  converter.convert(source.data(), 8, target.data(), 20, 3, 2);
  const std::vector<uint32_t> expected = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x12345678,
                                          0x12345678, 0xFFFFFFFF, 0xFF000000, 0xFFFF0000,
                                          0x12345678, 0x12345678};
  EXPECT_EQ(target, expected);
}

class NoProcedure : public WindowProcedure {
 public:
  void handleMessage(Window& window, const Message& message) override {
    window.defaultProcedure(message);
  }
};

// The SDL platform on SDL's dummy video driver: software rendering, no OpenGL, no
// message boxes.
std::unique_ptr<Platform> dummyPlatform() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  std::unique_ptr<Platform> platform = createSdlPlatform(SdlSettings{}, &error);
  EXPECT_TRUE(platform) << error;
  return platform;
}

TEST(SdlPlatform, AVideoDriverThatCannotStartGivesTheReason) {
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  std::string error;
  EXPECT_FALSE(createSdlPlatform(SdlSettings{}, &error));
  EXPECT_NE(error.find("SDL could not start its video: "), std::string::npos) << error;
  EXPECT_GT(error.size(), std::string("SDL could not start its video: ").size());
  EXPECT_FALSE(createSdlPlatform(SdlSettings{}, nullptr));
}

TEST(SdlPlatform, ClockCountsRealTime) {
  std::unique_ptr<Platform> platform = dummyPlatform();
  ASSERT_TRUE(platform);
  uint64_t frequency = platform->performanceFrequency();
  ASSERT_GT(frequency, 0u);
  uint64_t counter = platform->performanceCounter();
  uint32_t ticks = platform->tickCount();
  platform->wait(30);
  EXPECT_GE(platform->tickCount() - ticks, 30u);
  EXPECT_GE((platform->performanceCounter() - counter) * 1000 / frequency, 29u);
}

// Where no message box can be shown the message goes to standard error.
TEST(SdlPlatform, AMessageBoxWithoutAWindowSystemGoesToStandardError) {
  std::unique_ptr<Platform> platform = dummyPlatform();
  ASSERT_TRUE(platform);
  ::testing::internal::CaptureStderr();
  platform->messageBox("Unable to obtain a screenshot.", "panoplay");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "panoplay: Unable to obtain a screenshot.\n");
}

// A reset of the render device loses the display's textures: the next present says so,
// restore brings them back and presenting works again.
TEST(SdlDisplay, ALostDeviceIsReportedAndRestored) {
  std::unique_ptr<Platform> platform = dummyPlatform();
  ASSERT_TRUE(platform);
  NoProcedure procedure;
  std::unique_ptr<Window> window = platform->createWindow(WindowDesc{}, &procedure);
  ASSERT_TRUE(window);
  EXPECT_FALSE(platform->createGlContext(*window)) << "the dummy driver has no OpenGL";
  std::unique_ptr<Display16> display = platform->openDisplay(*window, 640, 480, false);
  ASSERT_TRUE(display);
  EXPECT_FALSE(platform->openDisplay(*window, 640, 480, false)) << "one display per window";
  ASSERT_TRUE(display->clear(0x1234));
  EXPECT_EQ(display->present(), PresentResult::Shown);

  SDL_Event reset{};
  reset.type = SDL_RENDER_DEVICE_RESET;
  ASSERT_EQ(SDL_PushEvent(&reset), 1);
  EXPECT_EQ(display->present(), PresentResult::SurfaceLost);
  EXPECT_EQ(display->present(), PresentResult::SurfaceLost);
  ASSERT_TRUE(display->restore());
  EXPECT_EQ(display->present(), PresentResult::Shown);

  // A locked back buffer is not shown, and a display outliving its window fails quietly.
  LockedSurface surface;
  ASSERT_TRUE(display->lock(surface));
  EXPECT_FALSE(display->lock(surface));
  EXPECT_EQ(display->present(), PresentResult::Failed);
  display->unlock();
  window.reset();
  EXPECT_EQ(display->present(), PresentResult::Failed);
  EXPECT_FALSE(display->restore());
}

// Presents that do not wait are held to the beat; the beat keeps its place when a frame is
// a little late, and starts again after a frame that took a whole period or more (as
// presents that wait for the display do).
TEST(FramePacer, KeepsFramesAPeriodApart) {
  platform::FramePacer pacer;
  constexpr uint64_t period = 1000;
  EXPECT_EQ(pacer.delayUntilNextTick(5000, period), 0u);    // first: the beat starts
  EXPECT_EQ(pacer.delayUntilNextTick(5100, period), 900u);  // quick frame: wait to 6000
  EXPECT_EQ(pacer.delayUntilNextTick(6050, period), 950u);  // next: wait to 7000
  EXPECT_EQ(pacer.delayUntilNextTick(8100, period), 0u);    // past 8000: no wait
  EXPECT_EQ(pacer.delayUntilNextTick(8500, period), 500u);  // the beat stayed at 9000
  EXPECT_EQ(pacer.delayUntilNextTick(12000, period), 0u);   // far behind: beat from 12000
  EXPECT_EQ(pacer.delayUntilNextTick(12300, period), 700u);
}

}  // namespace
}  // namespace platform
