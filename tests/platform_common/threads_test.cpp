// Auto-reset events and threads: the hand-over the movie reader is built on.
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

using platform::AutoResetEvent;
using platform::Thread;

TEST(AutoResetEvent, ASignalWaitsForItsWaiterAndIsTakenOnce) {
  AutoResetEvent event;
  EXPECT_FALSE(event.waitFor(0));
  event.signal();
  event.signal();  // signals do not add up
  EXPECT_TRUE(event.waitFor(0));
  EXPECT_FALSE(event.waitFor(10));
  AutoResetEvent initiallySet(true);
  EXPECT_TRUE(initiallySet.waitFor(0));
}

TEST(AutoResetEvent, GoDoneHandOverKeepsBothThreadsInStep) {
  // The main thread signals "go" and blocks on "done"; the worker records the round it
  // was woken for and signals "done". Every round must be seen once, in order.
  AutoResetEvent go, done;
  std::atomic<bool> stop{false};
  std::vector<int> seen;
  int round = 0;
  Thread worker;
  ASSERT_TRUE(worker.start([&] {
    for (;;) {
      go.wait();
      if (stop) break;
      seen.push_back(round);
      done.signal();
    }
    done.signal();
  }));
  EXPECT_FALSE(worker.start([] {}));  // one thread at a time
  for (round = 0; round < 1000; ++round) {
    go.signal();
    done.wait();
  }
  stop = true;
  go.signal();
  done.wait();
  worker.join();
  ASSERT_EQ(seen.size(), 1000u);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(seen[size_t(i)], i);
}

}  // namespace
