// An animation block frame of 100 changed squares against the RenderScene of the frame that
// shows it: each iteration decodes the frame into the cube tile buffer, as the engine's frame
// update does (the frame read from the block's chunks, held in memory since the block opened,
// and painted), then renders the scene.
// The counters give both times and their ratio, measured in the same run; the goal is a ratio
// below 0.1.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "bench/noise_cube.h"
#include "data/stream.h"
#include "media/animation_block.h"
#include "media/dct_encoder.h"
#include "media/dct_image.h"
#include "media/warp_writer.h"
#include "render/software/band_workers.h"
#include "tests/media/natural_picture.h"

namespace {

constexpr int kSquares = 100;

// A warp file whose block "flame" has one frame of kSquares squares of a natural picture,
// spread over the cube's tiles, and loops on it.
std::vector<uint8_t> AnimatedWarpFile() {
  const std::vector<uint8_t> picture = media_test::MakeNaturalPicture(80, 80, 3);
  std::vector<media::RgbSquare> squares(kSquares);
  std::vector<uint32_t> positions(kSquares);
  for (int i = 0; i < kSquares; ++i) {
    const int sx = (i % 10) * 8, sy = (i / 10) * 8;
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 24; ++c)
        squares[static_cast<size_t>(i)][static_cast<size_t>(r * 24 + c)] =
            picture[(static_cast<size_t>(sy + r) * 80 + sx) * 3 + static_cast<size_t>(c)];
    positions[static_cast<size_t>(i)] = static_cast<uint32_t>(
        (i * 61 % media::kCubeHeight / 8 * 8) * media::kCubeWidth + (i * 5 % 32) * 8);
  }
  const std::vector<uint8_t> frame =
      media::MakeFrameChunk(positions, 75, media::EncodeDctBlocks(squares, 75));
  return media::MakeWarpFile({media::MakeAnimationBlockChunk("flame", {frame}, 0)});
}

void BM_AnimFrameAgainstRenderScene(benchmark::State& state) {
  const std::unique_ptr<Renderer> renderer =
      makeNoiseCubeRenderer(static_cast<int>(state.range(0)));
  const std::string path =
      (std::filesystem::temp_directory_path() / "panoplay_anim_frame_bench.vr").string();
  {
    const std::vector<uint8_t> file = AnimatedWarpFile();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
  }
  FileStream stream(path);
  media::AnimPlayPosition position;
  if (!media::OpenAnimationBlock(stream, "flame", position)) {
    state.SkipWithError("the block does not open");
    return;
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration anim{}, render{};
  float yaw = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    media::DecodeNextAnimationFrame(stream, position, renderer->GetCubeTileBuffer(),
                                    size_t{media::kCubeWidth} * media::kCubeHeight,
                                    media::kCubeWidth, 16);
    renderer->InvalidateScene();
    const Clock::time_point decoded = Clock::now();
    yaw += 0.01f;
    renderer->SetCamera(yaw, 1.5707964f, 0.0f, 1.4835299f);
    renderer->RenderScene(0);
    benchmark::DoNotOptimize(renderer->GetFramePixels());
    benchmark::ClobberMemory();
    anim += decoded - start;
    render += Clock::now() - decoded;
  }
  std::filesystem::remove(path);
  const double iterations = static_cast<double>(state.iterations());
  const double animUs = std::chrono::duration<double, std::micro>(anim).count() / iterations;
  const double renderUs = std::chrono::duration<double, std::micro>(render).count() / iterations;
  state.counters["anim_us"] = animUs;
  state.counters["render_us"] = renderUs;
  // The goal: below 0.1.
  state.counters["anim_per_render"] = animUs / renderUs;
}

// The frame alone, the scene buffer kept in the caches, from a warp file in memory.
void BM_AnimFrameAlone(benchmark::State& state) {
  std::vector<uint16_t> cube(size_t{media::kCubeWidth} * media::kCubeHeight);
  const std::vector<uint8_t> file = AnimatedWarpFile();
  MemoryStream stream(file.data(), static_cast<uint32_t>(file.size()));
  media::AnimPlayPosition position;
  media::OpenAnimationBlock(stream, "flame", position);
  for (auto _ : state) {
    media::DecodeNextAnimationFrame(stream, position, cube.data(), cube.size(), 256, 16);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AnimFrameAlone)->Unit(benchmark::kMicrosecond);

// The scene drawn on one thread and on the renderer's default number of band threads.
BENCHMARK(BM_AnimFrameAgainstRenderScene)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(DefaultRenderThreads())
    ->Unit(benchmark::kMicrosecond);

}  // namespace
