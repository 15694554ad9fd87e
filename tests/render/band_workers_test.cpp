// The band workers share out the bands of a frame: every band once per run, never two bands
// on the same worker number at the same time, and the caller back only when all are done.

#include "render/software/band_workers.h"

#include <gtest/gtest.h>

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

TEST(BandWorkers, DefaultIsOneToFourThreads) {
  EXPECT_GE(DefaultRenderThreads(), 1);
  EXPECT_LE(DefaultRenderThreads(), 4);
}

}  // namespace
