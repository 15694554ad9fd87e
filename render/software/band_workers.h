#pragma once
// A few threads that draw the bands of one frame together with the calling thread. The bands
// of a frame write disjoint rows, so the picture is the same whatever the number of threads;
// a worker that wakes late simply finds fewer bands left.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class BandWorkers {
 public:
  // The job of one band: band in 0 .. bands - 1, worker in 0 .. threads() - 1 (the calling
  // thread is worker 0). Two bands running at the same time never share a worker number.
  using Job = std::function<void(int band, int worker)>;

  // threads counts the calling thread too; 1 (or less) draws everything on the caller.
  explicit BandWorkers(int threads);
  ~BandWorkers();
  BandWorkers(const BandWorkers&) = delete;
  BandWorkers& operator=(const BandWorkers&) = delete;

  int threads() const { return static_cast<int>(workers_.size()) + 1; }
  // Runs job once for every band and returns when all of them are done.
  void run(int bands, const Job& job);

 private:
  void workerLoop(int worker);
  // Takes bands until none are left.
  void drawBands(int worker);
  // Waits for a frame newer than seen, spinning briefly first so that frames drawn back to
  // back do not pay for a wake-up; false when the workers are stopping.
  bool waitForFrame(uint64_t seen);

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::atomic<uint64_t> frame_{0};  // number of the frame being drawn
  std::atomic<int> nextBand_{0};
  std::atomic<int> busy_{0};  // workers inside the current frame
  int bands_ = 0;
  const Job* job_ = nullptr;
  bool stopping_ = false;
};

// The number of threads the software renderer draws with by default: the processor's
// threads, at most four (more bands than that gain little at 640 x 480).
int DefaultRenderThreads();
