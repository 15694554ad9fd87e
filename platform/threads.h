#pragma once
// Threads and auto-reset events, the two primitives the movie reader hands frames over
// with.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

// An event that releases one waiter per signal and then resets itself. A signal with no
// waiter stays set until the next wait takes it; signals do not accumulate.
class AutoResetEvent {
 public:
  explicit AutoResetEvent(bool signalled = false) : signalled_(signalled) {}
  AutoResetEvent(const AutoResetEvent&) = delete;
  AutoResetEvent& operator=(const AutoResetEvent&) = delete;
  // Sets the event, releasing one waiter.
  void signal();
  // Blocks until the event is set, then resets it.
  void wait();
  // As wait, giving up after `milliseconds`; true when the event was taken.
  bool waitFor(uint32_t milliseconds);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool signalled_;
};

// A thread of the process; joined by join() or by the destructor.
class Thread {
 public:
  Thread() = default;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  ~Thread() { join(); }
  // Starts `body` on a new thread; false when a thread is already running or none can be
  // created.
  bool start(std::function<void()> body);
  // Waits for the thread to end; does nothing when none was started.
  void join();
  bool started() const { return thread_.joinable(); }

 private:
  std::thread thread_;
};

}  // namespace platform
