/*
 * Keeps posted messages in order and finds the procedure that dispatch calls for a window. Quit is
 * held apart as a flag and a code, so peek yields it only once the other messages are gone.
 * Windows are held by raw pointer and must be unregistered before they die.
 */
#include "platform/message_queue.h"

namespace platform {

void MessageQueue::registerWindow(Window& window, WindowProcedure* procedure) {
  procedures_[&window] = procedure;
}

void MessageQueue::unregisterWindow(Window& window) {
  procedures_.erase(&window);
  std::erase_if(messages_, [&](const Message& m) { return m.window == &window; });
}

void MessageQueue::post(const Message& message) {
  messages_.push_back(message);
}

void MessageQueue::postPointerMove(const Message& message) {
  if (!messages_.empty()) {
    Message& last = messages_.back();
    // Only the newest message may absorb a move, which keeps moves and clicks in order: moves to
    // (10,10) and (12,15) become one at (12,15), but a button message between them keeps both.
    if (last.kind == MessageKind::MouseMove && last.window == message.window &&
        last.flags == message.flags) {
      last.x = message.x;
      last.y = message.y;
      return;
    }
  }
  post(message);
}

void MessageQueue::postQuit(int code) {
  quitPending_ = true;
  quitCode_ = code;
}

bool MessageQueue::peek(Message& message, bool remove) {
  if (!messages_.empty()) {
    message = messages_.front();
    if (remove) messages_.pop_front();
    return true;
  }
  if (!quitPending_) return false;
  message = Message{};
  message.kind = MessageKind::Quit;
  message.code = quitCode_;
  // Peeking without removal leaves the quit pending for the next call.
  if (remove) quitPending_ = false;
  return true;
}

bool MessageQueue::empty() const {
  return messages_.empty() && !quitPending_;
}

void MessageQueue::dispatch(const Message& message) {
  if (message.window == nullptr) return;
  auto found = procedures_.find(message.window);
  if (found == procedures_.end() || found->second == nullptr) return;
  // The procedure may destroy the window (and so unregister it) while it runs.
  WindowProcedure* procedure = found->second;
  procedure->handleMessage(*message.window, message);
}

void defaultWindowProcedure(Window& window, const Message& message) {
  if (message.kind == MessageKind::Close) window.destroy();
}

}  // namespace platform
