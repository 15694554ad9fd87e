// RenderScene of a cube panorama at 640 x 480, plain and filtered, over views that cross cube
// edges and corners, next to a memcpy of one frame (614,400 bytes). The whole-frame
// benchmarks run on one thread and on the renderer's default number of band threads.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/noise_cube.h"
#include "render/software/band_workers.h"
#include "render/software/cube_scene.h"
#include "render/software/software_renderer.h"

namespace {

struct View {
  float yaw, pitch, fov;
};

// Views looking at face centres, across vertical edges, into the corners above and below,
// and straight up and down, at the engine's usual fields of view.
constexpr View Views[] = {
    {0.0f, 1.5707964f, 1.4835299f},
    {0.7853982f, 1.5707964f, 1.4835299f},
    {0.7853982f, 0.6154797f, 1.4835299f},
    {2.3561945f, 2.5261130f, 1.4835299f},
    {4.0f, 1.2f, 1.2f},
    {5.5f, 1.9f, 1.0f},
    {1.0f, 0.05f, 1.4835299f},
    {3.0f, 3.1f, 1.4835299f},
};
constexpr int ViewCount = sizeof(Views) / sizeof(Views[0]);

void RenderCube(benchmark::State& state, int filter) {
  const std::unique_ptr<Renderer> renderer =
      makeNoiseCubeRenderer(static_cast<int>(state.range(0)));
  int view = 0;
  for (auto _ : state) {
    const View& v = Views[view];
    view = (view + 1) % ViewCount;
    renderer->SetCamera(v.yaw, v.pitch, 0.0f, v.fov);
    renderer->RenderScene(filter);
    benchmark::DoNotOptimize(renderer->GetFramePixels());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_RenderSceneFilter0(benchmark::State& state) {
  RenderCube(state, 0);
}
void BM_RenderSceneFilter1(benchmark::State& state) {
  RenderCube(state, 1);
}

// One view at a time on one thread, to see which views cost the most.
void BM_RenderSceneFilter0OneView(benchmark::State& state) {
  const std::unique_ptr<Renderer> renderer = makeNoiseCubeRenderer(1);
  const View& v = Views[state.range(0)];
  renderer->SetCamera(v.yaw, v.pitch, 0.0f, v.fov);
  for (auto _ : state) {
    renderer->RenderScene(0);
    benchmark::DoNotOptimize(renderer->GetFramePixels());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

// The span loop alone: 480 rows of 640 pixels across one tile at
// slants from along its rows to along its columns, with some perspective.
void BM_SpanRows(benchmark::State& state) {
  const std::vector<Pixel16> tile = makeNoisePixels(CubeTilePixels);
  std::vector<SpanJob> spans(480);
  for (int y = 0; y < 480; ++y) {
    const float slant = static_cast<float>(y) / 480.0f, iz0 = 1.0f, iz1 = 1.3f;
    SpanJob& s = spans[static_cast<size_t>(y)];
    s = {};
    s.x = y & 1;
    s.count = 640 - s.x;
    s.iz = iz0;
    s.uz = 128.0f * iz0;
    s.vz = 128.0f * iz0;
    s.diz = (iz1 - iz0) / 640.0f;
    s.duz = (65000.0f * (1.0f - slant) * iz1 - s.uz) / 640.0f;
    s.dvz = (65000.0f * slant * iz1 - s.vz) / 640.0f;
    s.diz32 = s.diz * 32.0f;
    s.duz32 = s.duz * 32.0f;
    s.dvz32 = s.dvz * 32.0f;
    s.tile = tile.data();
  }
  std::vector<Pixel16> frame(640 * 480);
  for (auto _ : state) {
    for (int y = 0; y < 480; ++y) DrawSpan(frame.data() + y * 640, spans[static_cast<size_t>(y)]);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}

void BM_FrameMemcpy(benchmark::State& state) {
  std::vector<uint8_t> source(614400, 1), destination(614400);
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), source.size());
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}

BENCHMARK(BM_FrameMemcpy);
BENCHMARK(BM_RenderSceneFilter0)->ArgName("threads")->Arg(1)->Arg(DefaultRenderThreads());
BENCHMARK(BM_RenderSceneFilter1)->ArgName("threads")->Arg(1)->Arg(DefaultRenderThreads());
BENCHMARK(BM_SpanRows);
BENCHMARK(BM_RenderSceneFilter0OneView)->DenseRange(0, ViewCount - 1);

}  // namespace
