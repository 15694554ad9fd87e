// The message queue: order, quit last, dispatch to the right procedure, and the
// Close -> Destroy -> Quit chain that ends the engine's message loop.
#include "platform/message_queue.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

// A window that only knows how to be destroyed, as the platforms do it.
class QueueWindow : public Window {
 public:
  // The queue must outlive the window, because destroy() sends through it and unregisters from it.
  // The tests declare the queue first for that reason.
  explicit QueueWindow(MessageQueue& queue) : queue_(queue) {}
  void setCaption(const std::string&) override {}
  std::string caption() const override { return {}; }
  void showSystemCursor(bool) override {}
  void warpPointer(int, int) override {}
  Rect windowRect() const override { return {}; }
  Rect clientRect() const override { return {}; }
  void moveTo(int, int) override {}
  void setFullScreen(bool) override {}
  bool isFullScreen() const override { return false; }
  void defaultProcedure(const Message& message) override { defaultWindowProcedure(*this, message); }
  void destroy() override {
    if (destroyed_) return;
    // Set before the message is sent: the procedure runs inside send() and hands Destroy on to
    // defaultProcedure, and a nested destroy() must return at once instead of sending a second
    // Destroy.
    destroyed_ = true;
    Message destroyMessage;
    destroyMessage.kind = MessageKind::Destroy;
    destroyMessage.window = this;
    // Sent, not posted, so the procedure handles it before the next line. Unregistering first
    // would cut the window off from its procedure, and the Destroy that leads to the quit message
    // would be lost.
    queue_.send(destroyMessage);
    queue_.unregisterWindow(*this);
  }
  bool isDestroyed() const override { return destroyed_; }

 private:
  MessageQueue& queue_;
  bool destroyed_ = false;
};

// Records what it receives; on Destroy it posts the quit message as the engine does.
class RecordingProcedure : public WindowProcedure {
 public:
  explicit RecordingProcedure(MessageQueue& queue) : queue_(queue) {}
  void handleMessage(Window& window, const Message& message) override {
    // Recorded before the message is handed on, because Close leads to a nested Destroy inside
    // defaultProcedure; recording afterwards would list Destroy first.
    received.push_back(message.kind);
    // The code 3 lets a test tell this quit from one that it posted itself.
    if (message.kind == MessageKind::Destroy) queue_.postQuit(3);
    window.defaultProcedure(message);
  }
  std::vector<MessageKind> received;

 private:
  MessageQueue& queue_;
};

Message messageFor(Window* window, MessageKind kind, int key = 0) {
  Message message;
  message.kind = kind;
  message.window = window;
  message.key = key;
  return message;
}

TEST(MessageQueue, KeepsOrderAndDeliversQuitOnlyWhenEmpty) {
  MessageQueue queue;
  QueueWindow window(queue);
  RecordingProcedure procedure(queue);
  queue.registerWindow(window, &procedure);
  queue.post(messageFor(&window, MessageKind::KeyDown, 'A'));
  // Posted between the key messages but delivered after both: quit waits until no other message is
  // left.
  queue.postQuit(7);
  queue.post(messageFor(&window, MessageKind::KeyUp, 'A'));

  Message message;
  // With false the message stays in the queue, so the next peek returns the same KeyDown.
  ASSERT_TRUE(queue.peek(message, false));
  EXPECT_EQ(message.kind, MessageKind::KeyDown);
  ASSERT_TRUE(queue.peek(message, true));
  EXPECT_EQ(message.kind, MessageKind::KeyDown);
  ASSERT_TRUE(queue.peek(message, true));
  EXPECT_EQ(message.kind, MessageKind::KeyUp);
  // Only the quit is left by now, and it still counts as a pending message.
  ASSERT_FALSE(queue.empty());
  ASSERT_TRUE(queue.peek(message, true));
  EXPECT_EQ(message.kind, MessageKind::Quit);
  EXPECT_EQ(message.code, 7);
  EXPECT_EQ(message.window, nullptr);
  EXPECT_TRUE(queue.empty());
  // The quit is handed out once and does not stay pending.
  EXPECT_FALSE(queue.peek(message, true));
}

TEST(MessageQueue, DispatchReachesTheWindowsOwnProcedure) {
  MessageQueue queue;
  QueueWindow first(queue), second(queue);
  RecordingProcedure firstProcedure(queue), secondProcedure(queue);
  queue.registerWindow(first, &firstProcedure);
  queue.registerWindow(second, &secondProcedure);
  queue.dispatch(messageFor(&second, MessageKind::KeyDown, 'B'));
  // A message without a window, such as Quit, has no procedure to go to, and dispatch has to
  // accept it.
  queue.dispatch(messageFor(nullptr, MessageKind::Quit));
  EXPECT_TRUE(firstProcedure.received.empty());
  EXPECT_EQ(secondProcedure.received, std::vector<MessageKind>{MessageKind::KeyDown});
}

TEST(MessageQueue, CloseThroughTheDefaultProcedureDestroysAndQuits) {
  MessageQueue queue;
  QueueWindow window(queue);
  RecordingProcedure procedure(queue);
  queue.registerWindow(window, &procedure);
  queue.post(messageFor(&window, MessageKind::Close));
  queue.post(messageFor(&window, MessageKind::KeyDown, 'C'));  // dropped with the window

  Message message;
  ASSERT_TRUE(queue.peek(message, true));
  // The whole chain runs inside this one call: Close reaches the procedure, its default handling
  // calls destroy(), that sends Destroy, the procedure posts quit with code 3, and unregistering
  // the window drops the waiting KeyDown.
  queue.dispatch(message);
  EXPECT_TRUE(window.isDestroyed());
  EXPECT_EQ(procedure.received,
            (std::vector<MessageKind>{MessageKind::Close, MessageKind::Destroy}));
  ASSERT_TRUE(queue.peek(message, true));
  EXPECT_EQ(message.kind, MessageKind::Quit);
  EXPECT_EQ(message.code, 3);
  // Messages for a window that is gone reach nobody.
  queue.dispatch(messageFor(&window, MessageKind::KeyDown, 'D'));
  // Still the Close and Destroy from before; the late KeyDown added nothing.
  EXPECT_EQ(procedure.received.size(), 2u);
}

// Windows keeps at most one pending move: a move posted behind another move of the same
// window and buttons replaces its position; anything in between keeps both.
TEST(MessageQueue, PointerMovesCoalesceLikeWindowsMoves) {
  MessageQueue queue;
  QueueWindow window(queue), other(queue);
  auto move = [](Window* w, int x, unsigned flags) {
    Message m = messageFor(w, MessageKind::MouseMove);
    m.x = x;
    // Tied to x, so the checks below also notice a merge that updates only one coordinate.
    m.y = x + 1;
    m.flags = flags;
    return m;
  };
  queue.postPointerMove(move(&window, 10, 0));
  queue.postPointerMove(move(&window, 11, 0));  // replaces 10
  queue.postPointerMove(move(&window, 12, MkLButton));
  queue.postPointerMove(move(&other, 13, MkLButton));
  queue.post(messageFor(&other, MessageKind::KeyDown, 'K'));
  queue.postPointerMove(move(&other, 14, MkLButton));
  // 11 took the place of 10. 12 stays apart from 11 because its buttons differ, and 13 from 12
  // because its window does. 14 matches 13 in both, but the key between them keeps it separate; -1
  // marks that key.
  const int expectedX[] = {11, 12, 13, -1, 14};
  Message message;
  for (int x : expectedX) {
    ASSERT_TRUE(queue.peek(message, true));
    if (x < 0) {
      EXPECT_EQ(message.kind, MessageKind::KeyDown);
      continue;
    }
    EXPECT_EQ(message.kind, MessageKind::MouseMove);
    EXPECT_EQ(message.x, x);
    EXPECT_EQ(message.y, x + 1);
  }
  EXPECT_TRUE(queue.empty());
}

}  // namespace
}  // namespace platform
