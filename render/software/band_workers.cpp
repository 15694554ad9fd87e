#include "render/software/band_workers.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace {

constexpr int MaxDefaultThreads = 4;
// How long an idle worker watches for the next frame before it sleeps: long enough to catch
// frames drawn back to back, short enough to cost little between the frames of a game.
constexpr std::chrono::microseconds SpinTime{100};

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

BandWorkers::BandWorkers(int threads) {
  // A system that has no thread to give leaves fewer workers: the frame is the same, only
  // drawn by fewer threads.
  try {
    for (int worker = 1; worker < threads; ++worker)
      workers_.emplace_back([this, worker] { workerLoop(worker); });
  } catch (const std::system_error&) {
  }
}

BandWorkers::~BandWorkers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : workers_) thread.join();
}

void BandWorkers::run(int bands, const Job& job) {
  if (workers_.empty()) {
    for (int band = 0; band < bands; ++band) job(band, 0);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    job_ = &job;
    bands_ = bands;
    nextBand_.store(0, std::memory_order_relaxed);
    frame_.fetch_add(1, std::memory_order_release);
  }
  wake_.notify_all();
  drawBands(0);
  // Every band is taken now; wait for those still being drawn. A worker that wakes later
  // finds none left, and cannot enter the next frame before this call returns.
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return busy_.load(std::memory_order_relaxed) == 0; });
  job_ = nullptr;
}

void BandWorkers::drawBands(int worker) {
  for (;;) {
    const int band = nextBand_.fetch_add(1, std::memory_order_relaxed);
    if (band >= bands_) return;
    (*job_)(band, worker);
  }
}

bool BandWorkers::waitForFrame(uint64_t seen) {
  const auto until = std::chrono::steady_clock::now() + SpinTime;
  while (frame_.load(std::memory_order_acquire) == seen && std::chrono::steady_clock::now() < until)
    CpuRelax();
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [&] { return stopping_ || frame_.load(std::memory_order_relaxed) != seen; });
  return !stopping_;
}

void BandWorkers::workerLoop(int worker) {
  uint64_t seen = 0;
  while (waitForFrame(seen)) {
    {
      // Entering a frame under the lock: run cannot finish the frame meanwhile.
      std::lock_guard lock(mutex_);
      seen = frame_.load(std::memory_order_relaxed);
      if (job_ == nullptr) continue;  // that frame is over already
      busy_.fetch_add(1, std::memory_order_relaxed);
    }
    drawBands(worker);
    std::lock_guard lock(mutex_);
    if (busy_.fetch_sub(1, std::memory_order_relaxed) == 1) done_.notify_one();
  }
}

int DefaultRenderThreads() {
  const unsigned hardware = std::thread::hardware_concurrency();
  return std::clamp(static_cast<int>(hardware), 1, MaxDefaultThreads);
}
