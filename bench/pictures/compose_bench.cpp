// One frame's layer composition in the software renderer: 20 alpha-blended 64 x 64 sprites
// in screen layers over a 640 x 480 cube frame, next to that frame's RenderScene for scale
// (both on one thread: the composition does not use the band threads); and one sprite in
// each blend mode, with and without its alpha plane.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/noise_cube.h"
#include "render/image_frames.h"
#include "render/layers.h"
#include "render/software/draw_layer.h"
#include "render/software/software_renderer.h"

namespace {

constexpr int FrameWidth = 640, FrameHeight = 480, SpriteSize = 64, SpriteCount = 20;
constexpr float HalfPi = 1.5707964f, Fov = 1.4835299f;

// A sprite with a colour gradient and an alpha ramp: every pixel takes the blended path
// except the few with alpha 0 or 255.
std::vector<uint8_t> SpriteBgra() {
  std::vector<uint8_t> bgra;
  for (int y = 0; y < SpriteSize; ++y) {
    for (int x = 0; x < SpriteSize; ++x) {
      bgra.push_back(static_cast<uint8_t>(x * 4));
      bgra.push_back(static_cast<uint8_t>(y * 4));
      bgra.push_back(static_cast<uint8_t>(255 - x * 2));
      bgra.push_back(static_cast<uint8_t>((x + y) * 2));
    }
  }
  return bgra;
}

// The software renderer with a busy cube scene (xorshift noise) looking across a cube edge,
// and the sprite loaded as the engine loads one.
struct Scene {
  std::unique_ptr<Renderer> renderer = makeNoiseCubeRenderer(1);
  Image sprite;

  Scene() {
    renderer->SetCamera(0.7853982f, HalfPi, 0, Fov);
    const auto bgra = SpriteBgra();
    renderer->SetImageFrame(&sprite, 0, bgra.data(), SpriteSize, SpriteSize, 32);
  }
  ~Scene() { renderer->FreeImage(&sprite); }

  void ShowSprites() {
    for (int i = 0; i < SpriteCount; ++i) {
      renderer->SetScreenLayerImage(17 + i, &sprite);
      renderer->SetScreenLayerPosition(17 + i, 40.0f + (i % 5) * 130, 40.0f + (i / 5) * 110);
    }
  }
};

void BM_RenderSceneCube(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.renderer->RenderScene(0);
    benchmark::DoNotOptimize(scene.renderer->GetFramePixels());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RenderSceneCube)->Unit(benchmark::kMicrosecond);

void BM_ComposeTwentyAlphaSprites(benchmark::State& state) {
  Scene scene;
  scene.ShowSprites();
  scene.renderer->RenderScene(0);
  for (auto _ : state) {
    scene.renderer->AdvanceAnimations(0.016f);
    scene.renderer->ComposeLayers(0.016f, 0, HalfPi);
    benchmark::DoNotOptimize(scene.renderer->GetFramePixels());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * SpriteCount * SpriteSize * SpriteSize);
}
BENCHMARK(BM_ComposeTwentyAlphaSprites)->Unit(benchmark::kMicrosecond);

// One 64 x 64 sprite per blend mode (first argument), with (1) or without (0) its alpha
// plane, into a plain frame.
void BM_DrawLayer(benchmark::State& state) {
  Image sprite;
  const auto bgra = SpriteBgra();
  frames::SetImageFrame(&sprite, 0, bgra.data(), SpriteSize, SpriteSize, 32, 16);
  if (state.range(1) == 0) sprite.alphaBits = 0;
  Layer layer;
  layer.image = &sprite;
  layer.blendMode = static_cast<int>(state.range(0));
  std::vector<Pixel16> frame(FrameWidth * FrameHeight, 0x39E7);
  const software::FrameSurface surface{frame.data(), FrameWidth, FrameHeight, FrameWidth};
  for (auto _ : state) {
    software::DrawLayer(layer, 100, 100, surface);
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetItemsProcessed(state.iterations() * SpriteSize * SpriteSize);
}
BENCHMARK(BM_DrawLayer)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kNanosecond);

}  // namespace
