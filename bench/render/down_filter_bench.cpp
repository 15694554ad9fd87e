// The down-filter of the double-size pass alone, on noise: a whole 1280 x 960 picture down to
// 640 x 480, and one band as the renderer filters it (16 output rows from 33 source rows),
// with each of the filter's machine copies the processor has.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/noise_cube.h"
#include "render/software/down_filter.h"

namespace {

constexpr int Width = 640;
constexpr int Height = 480;
constexpr int BandRows = 16;

// rows output rows from a source of 2 rows + 1 (band) or 2 rows (whole picture).
void Filter(benchmark::State& state, int rows, bool pictureBottom) {
  const auto vectors = static_cast<DownFilter::Vectors>(state.range(0));
  if (!DownFilter::Supported(vectors)) {
    state.SkipWithError("the processor lacks these instructions");
    return;
  }
  const int sourceRows = 2 * rows + (pictureBottom ? 0 : 1);
  const std::vector<Pixel16> source = makeNoisePixels(static_cast<size_t>(2 * Width) * sourceRows);
  std::vector<Pixel16> out(static_cast<size_t>(Width) * rows);
  DownFilter filter(vectors);
  for (auto _ : state) {
    filter.Apply(source.data(), Width, rows, out.data(), Width, pictureBottom);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * Width * rows);
}

void BM_DownFilterFrame(benchmark::State& state) {
  Filter(state, Height, true);
}
void BM_DownFilterBand(benchmark::State& state) {
  Filter(state, BandRows, false);
}

// The argument is the machine copy: 0 the widest the processor has, 1 AVX2, 2 SSE2.
BENCHMARK(BM_DownFilterFrame)->DenseRange(0, 2);
BENCHMARK(BM_DownFilterBand)->DenseRange(0, 2);

}  // namespace
