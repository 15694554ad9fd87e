// One frame's layer composition: 20 alpha-blended 64 x 64 sprites in screen layers over a
// 640 x 480 frame, drawn by the software back-end's layer drawing; and one sprite in each
// blend mode for comparison.
#include <benchmark/benchmark.h>

#include <vector>

#include "render/image_frames.h"
#include "render/layers.h"
#include "render/software/draw_layer.h"

namespace {

constexpr int FrameWidth = 640, FrameHeight = 480, SpriteSize = 64, SpriteCount = 20;

// A sprite with a colour gradient and an alpha ramp: every pixel takes the blended path
// except the few with alpha 0 or 255.
Image MakeSprite() {
  std::vector<uint8_t> bgra;
  for (int y = 0; y < SpriteSize; ++y) {
    for (int x = 0; x < SpriteSize; ++x) {
      bgra.push_back(static_cast<uint8_t>(x * 4));
      bgra.push_back(static_cast<uint8_t>(y * 4));
      bgra.push_back(static_cast<uint8_t>(255 - x * 2));
      bgra.push_back(static_cast<uint8_t>((x + y) * 2));
    }
  }
  Image image;
  frames::SetImageFrame(&image, 0, bgra.data(), SpriteSize, SpriteSize, 32, 16);
  return image;
}

class FrameCanvas : public layers::LayerCanvas {
 public:
  explicit FrameCanvas(std::vector<Pixel16>& frame) : frame_(frame) {}
  bool ProjectAngles(float, float, int&, int&, float&) override { return false; }
  void DrawLayer(const Layer& layer, int x, int y) override {
    software::DrawLayer(layer, x, y, {frame_.data(), FrameWidth, FrameHeight, FrameWidth});
  }
  void ApplyEffects(float) override {}

 private:
  std::vector<Pixel16>& frame_;
};

struct Scene {
  std::array<Layer, LayerCount> screen{};
  std::array<Layer, LayerCount> warp{};
  Layer cursor;
  Image sprite = MakeSprite();
  std::vector<Pixel16> frame = std::vector<Pixel16>(FrameWidth * FrameHeight, 0x39E7);
};

void BM_ComposeTwentyAlphaSprites(benchmark::State& state) {
  Scene scene;
  for (int i = 0; i < SpriteCount; ++i) {
    Layer* layer = layers::LayerAt(scene.screen, 17 + i);
    layers::SetLayerImage(layer, &scene.sprite);
    layers::SetLayerPosition(layer, 40.0f + (i % 5) * 130, 40.0f + (i / 5) * 110);
  }
  FrameCanvas canvas(scene.frame);
  const Viewport viewport{0,
                          0,
                          FrameWidth,
                          FrameHeight,
                          FrameWidth,
                          FrameHeight,
                          FrameWidth / 2,
                          FrameHeight / 2,
                          FrameWidth / 2,
                          FrameHeight / 2,
                          FrameWidth * 2,
                          16};
  const layers::LayerBanks banks{scene.screen, scene.warp, scene.cursor};
  for (auto _ : state) {
    layers::AdvanceAnimations(banks, 0.016f);
    layers::ComposeLayers(banks, viewport, 0, canvas, 0.016f, 0, 0);
    benchmark::DoNotOptimize(scene.frame.data());
  }
  state.SetItemsProcessed(state.iterations() * SpriteCount * SpriteSize * SpriteSize);
}
BENCHMARK(BM_ComposeTwentyAlphaSprites)->Unit(benchmark::kMicrosecond);

// One 64 x 64 sprite per blend mode, with (1) or without (0) its alpha plane.
void BM_DrawLayer(benchmark::State& state) {
  Scene scene;
  Layer layer;
  layer.image = &scene.sprite;
  layer.blendMode = static_cast<int>(state.range(0));
  if (state.range(1) == 0) scene.sprite.alphaBits = 0;
  const software::FrameSurface surface{scene.frame.data(), FrameWidth, FrameHeight, FrameWidth};
  for (auto _ : state) {
    software::DrawLayer(layer, 100, 100, surface);
    benchmark::DoNotOptimize(scene.frame.data());
  }
  state.SetItemsProcessed(state.iterations() * SpriteSize * SpriteSize);
}
BENCHMARK(BM_DrawLayer)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kNanosecond);

}  // namespace
