// The band workers share out the bands of a frame: every band once per run, never two bands
// on the same worker number at the same time, and the caller back only when all are done.

#include "render/software/band_workers.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <vector>

namespace {

TEST(BandWorkers, RunsEveryBandOnceAndReturnsWhenAllAreDone) {
  for (int threads : {1, 2, 5}) {
    BandWorkers workers(threads);
    ASSERT_EQ(workers.threads(), threads);
    // Many runs back to back, some with fewer bands than threads, catch a worker that
    // enters a frame late or leaves one early.
    for (int run = 0; run < 300; ++run) {
      const int bands = run % 7 == 0 ? 0 : run % 40;
      std::vector<std::atomic<int>> drawn(static_cast<size_t>(bands));
      std::vector<std::atomic<int>> inside(static_cast<size_t>(threads));
      std::atomic<bool> sharedWorker{false}, badWorker{false};
      workers.run(bands, [&](int band, int worker) {
        if (worker < 0 || worker >= threads) {
          badWorker = true;
          return;
        }
        if (inside[static_cast<size_t>(worker)]++ != 0) sharedWorker = true;
        drawn[static_cast<size_t>(band)]++;
        inside[static_cast<size_t>(worker)]--;
      });
      ASSERT_FALSE(badWorker) << threads << " threads, run " << run;
      ASSERT_FALSE(sharedWorker) << threads << " threads, run " << run;
      for (int band = 0; band < bands; ++band)
        ASSERT_EQ(drawn[static_cast<size_t>(band)].load(), 1)
            << threads << " threads, run " << run << ", band " << band;
    }
  }
}

// In a child process that may start no thread (its user's process limit reached), the
// workers are fewer and the frame is still drawn whole, instead of the process ending.
TEST(BandWorkers, WithoutThreadsToGiveTheCallerDrawsEveryBand) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "ThreadSanitizer needs threads of its own in the child";
#else
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Root is not held to the limit: the child becomes a user with no other process.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_NPROC, &none) != 0) _exit(4);
    try {
      BandWorkers workers(4);
      int drawn = 0;
      workers.run(9, [&](int, int worker) { drawn += worker == 0; });
      _exit(workers.threads() == 1 && drawn == 9 ? 0 : 5);
    } catch (...) {
      _exit(6);  // the workers let the system's refusal out
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

TEST(BandWorkers, DefaultIsOneToFourThreads) {
  EXPECT_GE(DefaultRenderThreads(), 1);
  EXPECT_LE(DefaultRenderThreads(), 4);
}

}  // namespace
