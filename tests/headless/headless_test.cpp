// The headless platform: virtual clock, injected input, captured frames and sound.
#include "platform/headless/headless_platform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace platform;

// Records what reaches the window procedure; Close is passed on to the default procedure.
struct Recorder : WindowProcedure {
  // The kind is stored before Close goes on to the default procedure, so in `kinds` Close stands
  // ahead of the Destroy that closing the window brings. Without that call a Close would only be
  // noted and the window would stay open.
  void handleMessage(Window& window, const Message& message) override {
    kinds.push_back(message.kind);
    if (message.kind == MessageKind::MouseMove) moves.push_back({message.x, message.y});
    if (message.kind == MessageKind::Close) window.defaultProcedure(message);
  }
  std::vector<MessageKind> kinds;
  // Positions in dispatch order; a move still waiting in the queue is not here yet.
  std::vector<std::pair<int, int>> moves;
};

Message keyDown(int key) {
  Message message;
  message.kind = MessageKind::KeyDown;
  message.key = key;
  return message;
}

// Leaves the flags at their default. The window still reports MkLButton as held after an
// LButtonDown made here, so its button state does not depend on them.
Message pointer(MessageKind kind, int x, int y) {
  Message message;
  message.kind = kind;
  message.x = x;
  message.y = y;
  return message;
}

// Takes every queued message and dispatches it; returns the keys of the KeyDowns seen.
std::vector<int> pump(HeadlessPlatform& platform) {
  std::vector<int> keys;
  Message message;
  while (platform.peekMessage(message, true)) {
    // Quit is noted as -1, apart from the key codes used here, and is not dispatched, so the
    // recorder never sees it. The loop then goes on with whatever else is due.
    if (message.kind == MessageKind::Quit) {
      keys.push_back(-1);
      continue;
    }
    if (message.kind == MessageKind::KeyDown) keys.push_back(message.key);
    platform.dispatchMessage(message);
  }
  return keys;
}

// Each test gets its own platform, with an open window and display and no frame presented yet. A
// fatal failure in SetUp keeps the test body from running, so the bodies use these pointers
// unchecked.
class Headless : public ::testing::Test {
 protected:
  void SetUp() override {
    window = platform->createWindow(WindowDesc{640, 480, false, "panoplay"}, &procedure);
    ASSERT_NE(window, nullptr);
    display = platform->openDisplay(*window, 640, 480, true);
    ASSERT_NE(display, nullptr);
  }
  // Shows one frame, which also moves the virtual clock on by a frame. A failed ASSERT leaves only
  // this helper; the calling test carries on.
  void present(uint16_t fill) {
    ASSERT_TRUE(display->clear(fill));
    ASSERT_EQ(display->present(), PresentResult::Shown);
  }

  // The order of these members matters: they are destroyed from the last to the first, so the
  // display goes before its window, and the window before the procedure it was given and the
  // platform that made it.
  std::unique_ptr<HeadlessPlatform> platform = createHeadlessPlatform(HeadlessSettings{});
  Recorder procedure;
  std::unique_ptr<Window> window;
  std::unique_ptr<Display16> display;
};

TEST_F(Headless, TheClockMovesOnlyOnPresentAndWait) {
  EXPECT_EQ(procedure.kinds, std::vector<MessageKind>{MessageKind::Create});
  const uint64_t counter = platform->performanceCounter();
  const uint32_t ticks = platform->tickCount();
  Message message;
  for (int i = 0; i < 100; ++i) platform->peekMessage(message, true);
  EXPECT_EQ(platform->performanceCounter(), counter);  // time stands still meanwhile
  present(0);
  // One frame at 60 Hz: 1000000 / 60 = 16666.67, rounded up to 16667 microseconds.
  EXPECT_EQ(platform->clock()->microseconds, 16667u);
  platform->wait(250);
  EXPECT_EQ(platform->clock()->microseconds, 266667u);
  // 16667 + 250000 = 266667 microseconds, of which the tick count shows the whole milliseconds,
  // 266.
  EXPECT_EQ(platform->tickCount(), ticks + 266);
  EXPECT_EQ(platform->performanceCounter() - counter,
            platform->performanceFrequency() * 266667 / 1000000);
}

TEST_F(Headless, ScheduledMessagesArriveAfterTheirFrame) {
  // Scheduled out of order on purpose: 'A', due at frame 0, must come out before any present,
  // while 'B' and 'C' wait for the second one.
  platform->scheduleMessage(2, keyDown('B'));
  platform->scheduleMessage(0, keyDown('A'));
  platform->scheduleMessage(2, keyDown('C'));  // the same frame: in scheduling order
  Message quit;
  quit.kind = MessageKind::Quit;
  platform->scheduleMessage(3, quit);
  EXPECT_EQ(pump(*platform), std::vector<int>{'A'});
  present(0);
  EXPECT_EQ(pump(*platform), std::vector<int>{});
  present(0);
  EXPECT_EQ(pump(*platform), (std::vector<int>{'B', 'C'}));
  present(0);
  EXPECT_EQ(pump(*platform), std::vector<int>{-1});
  // Messages without a window went to the one window.
  EXPECT_EQ(std::count(procedure.kinds.begin(), procedure.kinds.end(), MessageKind::KeyDown), 3);
}

TEST_F(Headless, QuitAfterFramesAndGetMessageNeverHangs) {
  HeadlessSettings settings;
  settings.quitAfterFrames = 2;
  auto quitting = createHeadlessPlatform(settings);
  Recorder recorder;
  auto w = quitting->createWindow(WindowDesc{}, &recorder);
  auto d = quitting->openDisplay(*w, 640, 480, false);
  d->present();
  Message message;
  // One frame of two has been shown, so the queue is still empty; the Quit turns up after the
  // second present without having been scheduled.
  EXPECT_FALSE(quitting->peekMessage(message, true));
  d->present();
  ASSERT_TRUE(quitting->peekMessage(message, true));
  EXPECT_EQ(message.kind, MessageKind::Quit);

  // getMessage takes the next scheduled message at once rather than wait for frames, and
  // ends as on the quit message when nothing is left.
  platform->scheduleMessage(100, keyDown('Z'));
  ASSERT_TRUE(platform->getMessage(message));
  EXPECT_EQ(message.key, 'Z');
  EXPECT_FALSE(platform->getMessage(message));
}

TEST_F(Headless, PointerWarpsPostAMoveOnlyWhenThePointerMoves) {
  auto* headless = static_cast<HeadlessWindow*>(window.get());
  EXPECT_EQ(headless->pointerX(), 320);
  EXPECT_EQ(headless->pointerY(), 240);
  // Checked at the end of the test: a move posted here would be a third entry in `moves`.
  window->warpPointer(320, 240);  // already there: nothing
  platform->scheduleMessage(0, pointer(MessageKind::MouseMove, 400, 250));
  platform->scheduleMessage(0, pointer(MessageKind::LButtonDown, 400, 250));
  pump(*platform);
  EXPECT_EQ(headless->pointerX(), 400);
  EXPECT_EQ(headless->buttons(), MkLButton);
  // The move is queued, not handed straight to the procedure, so it can be taken and looked at
  // before it is dispatched. Its flags carry the button still held from the LButtonDown.
  window->warpPointer(320, 240);  // the engine recentres the pointer
  Message move;
  ASSERT_TRUE(platform->peekMessage(move, true));
  EXPECT_EQ(move.kind, MessageKind::MouseMove);
  EXPECT_EQ(move.flags, MkLButton);
  platform->dispatchMessage(move);
  EXPECT_EQ(procedure.moves, (std::vector<std::pair<int, int>>{{400, 250}, {320, 240}}));
  window->showSystemCursor(false);
  EXPECT_FALSE(headless->cursorShown());
  window->setCaption("Other");
  EXPECT_EQ(window->caption(), "Other");
}

TEST_F(Headless, CloseDestroysTheWindowThroughTheDefaultProcedure) {
  Message close;
  close.kind = MessageKind::Close;
  platform->scheduleMessage(0, close);
  pump(*platform);
  // The test still owns the window object, so it can be asked about its state after the platform
  // has dropped its own pointer to it.
  EXPECT_TRUE(window->isDestroyed());
  EXPECT_EQ(procedure.kinds.back(), MessageKind::Destroy);
  EXPECT_EQ(platform->window(), nullptr);
}

TEST(HeadlessFrames, CapturedInTheChosenPixelFormat) {
  HeadlessSettings settings;
  // Red in bits 10 to 14, the 5-5-5 layout; the sink and the display must both report this mask.
  settings.redMask = 0x7C00;
  std::vector<uint16_t> sunk;
  settings.frameSink = [&](const uint16_t* pixels, int width, int height, int pitch,
                           uint32_t redMask) {
    EXPECT_EQ(redMask, 0x7C00u);
    EXPECT_EQ(pitch, width * 2);
    // Copying width * height pixels in one run is right only because the pitch, in bytes, is
    // exactly two per pixel, with no padding between rows.
    sunk.assign(pixels, pixels + width * height);
  };
  auto platform = createHeadlessPlatform(settings);
  Recorder recorder;
  auto window = platform->createWindow(WindowDesc{}, &recorder);
  EXPECT_EQ(platform->createGlContext(*window), nullptr);
  auto display = platform->openDisplay(*window, 320, 200, false);
  EXPECT_EQ(display->redMask(), 0x7C00u);
  EXPECT_EQ(platform->lastFrame(), nullptr);
  LockedSurface surface;
  ASSERT_TRUE(display->lock(surface));
  EXPECT_FALSE(display->lock(surface));
  auto* pixels = static_cast<uint16_t*>(surface.pixels);
  pixels[0] = 0x7C00;                                    // red, top left
  // The pitch counts bytes and is halved to index 16-bit pixels. With a pitch of 640 this is 199 *
  // 320 + 319 = 63999, the last pixel.
  pixels[199 * surface.pitch / 2 + 319] = 0x1F;          // blue, bottom right
  EXPECT_EQ(display->present(), PresentResult::Failed);  // still locked
  display->unlock();
  EXPECT_EQ(display->present(), PresentResult::Shown);
  const HeadlessFrame* frame = platform->lastFrame();
  ASSERT_NE(frame, nullptr);
  // The present refused during the lock took no number, so the first frame shown is 1.
  EXPECT_EQ(frame->number, 1u);
  EXPECT_EQ(frame->width, 320);
  EXPECT_EQ(frame->height, 200);
  EXPECT_EQ(frame->pixels[0], 0x7C00);
  EXPECT_EQ(frame->pixels[199 * 320 + 319], 0x1F);
  EXPECT_EQ(sunk, frame->pixels);
  EXPECT_EQ(platform->framesPresented(), 1u);

  // The loss lasts until restore() is called; only then can a present succeed again.
  platform->loseSurfaces();
  EXPECT_EQ(display->present(), PresentResult::SurfaceLost);
  EXPECT_EQ(platform->framesPresented(), 1u);  // nothing shown, no time passed
  EXPECT_TRUE(display->restore());
  EXPECT_EQ(display->present(), PresentResult::Shown);
}

TEST(HeadlessOutput, MessageBoxesAndSoundAreKeptForTests) {
  auto platform = createHeadlessPlatform(HeadlessSettings{});
  platform->messageBox("No disc", "panoplay");
  ASSERT_EQ(platform->messageBoxes().size(), 1u);
  EXPECT_EQ(platform->messageBoxes()[0].text, "No disc");
  EXPECT_EQ(platform->messageBoxes()[0].caption, "panoplay");

  EXPECT_EQ(platform->soundDevice(), nullptr);
  auto device = platform->openSoundDevice(PcmFormat{});
  ASSERT_NE(device, nullptr);
  HeadlessSoundDevice* heard = platform->soundDevice();
  ASSERT_NE(heard, nullptr);
  EXPECT_EQ(heard->framesMixed(), 0u);
  platform->wait(100);  // sound follows virtual time
  // 100 ms at 44100 frames a second.
  EXPECT_EQ(heard->framesMixed(), 4410u);
  device.reset();  // still reachable after the engine lets go
  // Asks the platform again after the engine's handle is gone; the count must be unchanged.
  EXPECT_EQ(platform->soundDevice()->framesMixed(), 4410u);
}

}  // namespace
