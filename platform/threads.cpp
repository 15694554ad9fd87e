/*
 * Builds the event from a flag under a mutex with a condition variable, and the thread wrapper
 * from std::thread.
 */
#include "platform/threads.h"

#include <chrono>
#include <system_error>

namespace platform {

void AutoResetEvent::signal() {
  {
    std::lock_guard lock(mutex_);
    signalled_ = true;
  }
  changed_.notify_one();
}

void AutoResetEvent::wait() {
  std::unique_lock lock(mutex_);
  // The predicate catches a signal set before the wait and ignores spurious wake-ups.
  changed_.wait(lock, [this] { return signalled_; });
  signalled_ = false;
}

bool AutoResetEvent::waitFor(uint32_t milliseconds) {
  std::unique_lock lock(mutex_);
  if (!changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                         [this] { return signalled_; }))
    return false;
  signalled_ = false;
  return true;
}

bool Thread::start(std::function<void()> body) {
  // A thread whose body has ended stays joinable, so start refuses until join has been called.
  if (thread_.joinable()) return false;
  try {
    thread_ = std::thread(std::move(body));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void Thread::join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace platform
