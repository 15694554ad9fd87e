#pragma once
// The thread's message queue with Win32 meaning, shared by the SDL and headless platforms.
// Messages are posted at the back and taken from the front; the quit message waits until
// nothing else is queued, as on Windows. Each window registers its procedure here, so that
// dispatch and send reach it. Used only on the thread that owns the windows.

#include <deque>
#include <unordered_map>

#include "platform/platform.h"

namespace platform {

class MessageQueue {
 public:
  // Makes `window` a target of dispatch and send; `procedure` is borrowed and outlives it.
  void registerWindow(Window& window, WindowProcedure* procedure);
  // Forgets the window and drops the messages still queued for it.
  void unregisterWindow(Window& window);

  // Appends a message to the back of the queue.
  void post(const Message& message);
  // Posts a MouseMove as Windows does, keeping at most one pending move: when the message
  // at the back is a MouseMove of the same window with the same flag word, it takes the
  // new position instead.
  void postPointerMove(const Message& message);
  // Asks for a Quit message carrying `code`, delivered once the queue is otherwise empty.
  void postQuit(int code);
  // True when a message is there (the front one, or Quit); `remove` takes it off.
  bool peek(Message& message, bool remove);
  // True when peek would find nothing.
  bool empty() const;

  // Hands the message to the procedure of its window; nothing for Quit or unknown windows.
  void dispatch(const Message& message);
  // Calls the window's procedure at once, without queueing (Create, Destroy).
  void send(const Message& message) { dispatch(message); }

 private:
  std::deque<Message> messages_;
  std::unordered_map<Window*, WindowProcedure*> procedures_;
  bool quitPending_ = false;
  int quitCode_ = 0;
};

// The default window procedure both platforms share: Close destroys the window (which
// sends Destroy to its procedure); every other message is ignored.
void defaultWindowProcedure(Window& window, const Message& message);

}  // namespace platform
