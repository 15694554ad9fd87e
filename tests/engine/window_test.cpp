// The engine's window and its window procedure: key states, key history, button flags,
// key 7 and the mouse movement with the pointer put back to the centre.

#include <gtest/gtest.h>

#include "tests/engine/engine_fixture.h"

namespace {

using platform::Message;
using platform::MessageKind;

Message keyMessage(MessageKind kind, int key) {
  Message message;
  message.kind = kind;
  message.key = key;
  return message;
}

Message pointerMessage(MessageKind kind, int x, int y, unsigned flags) {
  Message message;
  message.kind = kind;
  message.x = x;
  message.y = y;
  message.flags = flags;
  return message;
}

class WindowProcedureTest : public HeadlessEngineTest {
 protected:
  void SetUp() override {
    initialise();
    window_ = engine_->GetWindowHandle();
    ASSERT_NE(window_, nullptr);
  }
  void send(const Message& message) { engine_->handleMessage(*window_, message); }
  platform::Window* window_ = nullptr;
};

TEST_F(WindowProcedureTest, TheWindowHasA640By480ClientAreaAndAHiddenPointer) {
  EXPECT_EQ(window_->clientRect().width(), 640);
  EXPECT_EQ(window_->clientRect().height(), 480);
  EXPECT_FALSE(window_->caption().empty());
  EXPECT_FALSE(engine_->systemCursorShown());
}

TEST_F(WindowProcedureTest, KeysSetTheirStateAndEveryPressGoesOnTheHistory) {
  send(keyMessage(MessageKind::KeyDown, 'A'));
  Message repeat = keyMessage(MessageKind::KeyDown, 'A');
  repeat.repeat = true;
  send(repeat);
  send(keyMessage(MessageKind::KeyDown, platform::vk::Escape));
  engine_->releaseSeenInput();  // the next frame: a release now takes effect at once
  send(keyMessage(MessageKind::KeyUp, 'A'));
  EXPECT_FALSE(engine_->IsKeyDown('A'));
  EXPECT_TRUE(engine_->IsKeyDown(platform::vk::Escape));
  EXPECT_TRUE(engine_->IsKeyDown(platform::vk::Escape + 256));  // low 8 bits of the code
  const std::array<uint8_t, 8> history{0, 0, 0, 0, 0, 'A', 'A', platform::vk::Escape};
  EXPECT_EQ(engine_->keyHistory(), history);
  uint8_t states[256];
  EXPECT_EQ(engine_->GetKeyStates(states), 256);
  EXPECT_EQ(states[platform::vk::Escape], 1);
  EXPECT_EQ(engine_->ClearKey(platform::vk::Escape), platform::vk::Escape);
  EXPECT_FALSE(engine_->IsKeyDown(platform::vk::Escape));
}

TEST_F(WindowProcedureTest, TheRightButtonAloneHoldsKeySeven) {
  struct Case {
    MessageKind kind;
    unsigned flags;
    int buttons;
    bool key7;
  };
  const Case cases[] = {
      {MessageKind::RButtonDown, platform::MkRButton, 2, true},
      {MessageKind::LButtonDown, platform::MkRButton | platform::MkLButton, 3, false},
      {MessageKind::LButtonUp, platform::MkRButton, 2, true},
      {MessageKind::RButtonUp, 0, 0, false},
      {MessageKind::RButtonDown, platform::MkRButton | platform::MkShift, 6, false},
      {MessageKind::MButtonDown, 0x8000, -32768, false},  // sign-extended low 16 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    engine_->releaseSeenInput();  // one frame a change
    send(pointerMessage(c.kind, 100, 100, c.flags));
    EXPECT_EQ(engine_->mouseButtons(), c.buttons);
    EXPECT_EQ(engine_->IsKeyDown(7), c.key7);
  }
  // Key 7 went on the history each time it was set.
  EXPECT_EQ(std::count(engine_->keyHistory().begin(), engine_->keyHistory().end(), 7), 2);
  engine_->ClearMouseButtons();
  EXPECT_EQ(engine_->mouseButtons(), 0);
}

TEST_F(WindowProcedureTest, PressesReleasedWithinAFrameStayDownUntilAFrameHasSeenThem) {
  send(keyMessage(MessageKind::KeyDown, 'A'));
  send(keyMessage(MessageKind::KeyUp, 'A'));
  send(pointerMessage(MessageKind::LButtonDown, 100, 100, platform::MkLButton));
  send(pointerMessage(MessageKind::LButtonUp, 100, 100, 0));
  send(pointerMessage(MessageKind::RButtonDown, 100, 100, platform::MkRButton));
  send(pointerMessage(MessageKind::RButtonUp, 100, 100, platform::MkShift));
  EXPECT_TRUE(engine_->IsKeyDown('A'));
  EXPECT_TRUE(engine_->IsKeyDown(7));
  EXPECT_EQ(engine_->mouseButtons(), 1 | 2 | 4);
  engine_->releaseSeenInput();
  EXPECT_FALSE(engine_->IsKeyDown('A'));
  EXPECT_FALSE(engine_->IsKeyDown(7));
  EXPECT_EQ(engine_->mouseButtons(), 4);
  // A press that is still held stays as the frame left it: a click used up stays used up.
  send(pointerMessage(MessageKind::LButtonDown, 100, 100, platform::MkLButton));
  engine_->ClearMouseButtons();
  engine_->releaseSeenInput();
  EXPECT_EQ(engine_->mouseButtons(), 0);
  // Pressed again within the frame it was released in, a key is simply down.
  send(keyMessage(MessageKind::KeyDown, 'B'));
  send(keyMessage(MessageKind::KeyUp, 'B'));
  send(keyMessage(MessageKind::KeyDown, 'B'));
  engine_->releaseSeenInput();
  EXPECT_TRUE(engine_->IsKeyDown('B'));
}

TEST_F(WindowProcedureTest, PointerMovesCountOnlyWhileTheViewIsControlled) {
  ASSERT_TRUE(engine_->viewControl());
  send(pointerMessage(MessageKind::MouseMove, 300, 200, 0));
  send(pointerMessage(MessageKind::MouseMove, 310, 195, 0));
  EXPECT_EQ(engine_->mouseMoveX(), 10);
  EXPECT_EQ(engine_->mouseMoveY(), -5);
  // The same position again is no move.
  send(pointerMessage(MessageKind::MouseMove, 310, 195, 0));
  EXPECT_EQ(engine_->mouseMoveX(), 10);
  // A move message also carries the buttons held.
  send(pointerMessage(MessageKind::MouseMove, 311, 195, platform::MkRButton));
  EXPECT_TRUE(engine_->IsKeyDown(7));
}

TEST_F(WindowProcedureTest, ClosingDestroysTheWindowAndPostsTheQuitMessage) {
  Message close;
  close.kind = MessageKind::Close;
  send(close);
  EXPECT_TRUE(window_->isDestroyed());
  Message next;
  ASSERT_TRUE(platform_->peekMessage(next, true));
  EXPECT_EQ(next.kind, MessageKind::Quit);
}

// Through the platform's queue inside the main loop: the frame sees the way back to the
// centre, the negative of the user's motion.
TEST(EngineWindowInMainLoop, TheFrameSeesTheMovementBackToTheCentre) {
  platform::HeadlessSettings settings;
  settings.quitAfterFrames = 4;  // opening the display presents the first
  auto platform = platform::createHeadlessPlatform(settings);
  Engine engine(*platform);
  ASSERT_TRUE(engine.Initialise(nullptr, false, 0));
  platform->scheduleMessage(2, pointerMessage(MessageKind::MouseMove, 336, 244, 0));
  static std::vector<std::pair<int, int>> seen;
  seen.clear();
  engine.SetFrameCallback([](EngineInterface* engine) {
    auto* concrete = static_cast<Engine*>(engine);
    seen.emplace_back(concrete->mouseMoveX(), concrete->mouseMoveY());
    return 0;
  });
  EXPECT_FALSE(engine.RunScript(""));
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 0}, {-16, -4}, {0, 0}}));
}

}  // namespace
