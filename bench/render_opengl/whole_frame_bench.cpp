// One whole frame with each display back-end: the cube scene turning a little each frame,
// 20 sprites (alpha, average and additive), two lines of text, then the present; the OpenGL
// back-end on an offscreen context (Mesa's llvmpipe here), waited for with glFinish so that
// its time is the drawing's, not only the commands'. The counter "tile_uploads" shows the
// cube going up once, not once a frame; "ratio_to_software" is the OpenGL frame's wall time
// over the software frame's, when the software benchmark ran first in the same run.
// "drawing_us" is the time a frame takes up to Present, "present_us" Present itself (with
// OpenGL the wait for the rasteriser: Mesa's llvmpipe draws the whole frame only then).

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/noise_cube.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/sdl_offscreen_gl.h"
#include "render/opengl/gl_renderer.h"

namespace {

constexpr int Width = 640, Height = 480;
constexpr int Sprites = 20;

// The software back-end's wall time a frame, once its benchmark has run.
double softwareFrameMicroseconds = 0;

// The headless platform whose OpenGL contexts are the bare offscreen ones: what the program
// presents through, without the frame capture of headless runs.
class BenchPlatform final : public platform::HeadlessPlatform {
 public:
  BenchPlatform() : HeadlessPlatform(platform::HeadlessSettings{}) {}
  std::unique_ptr<platform::GlContext> createGlContext(platform::Window&) override {
    std::string error;
    return platform::createSdlOffscreenGlContext(Width, Height, error);
  }
};

class NoProcedure final : public platform::WindowProcedure {
 public:
  void handleMessage(platform::Window& window, const platform::Message& message) override {
    window.defaultProcedure(message);
  }
};

Image SpritePicture(int side, bool alpha) {
  Image image;
  image.width = image.displayWidth = image.height = image.displayHeight = side;
  image.frameCount = 1;
  image.frames = std::make_unique<ImageFrame[]>(1);
  const std::vector<Pixel16> noise = makeNoisePixels(static_cast<size_t>(side) * side);
  image.frames[0].pixels = std::make_unique<Pixel16[]>(noise.size());
  std::copy(noise.begin(), noise.end(), image.frames[0].pixels.get());
  if (alpha) {
    image.alphaBits = 8;
    image.frames[0].alpha = std::make_unique<uint8_t[]>(noise.size());
    for (size_t i = 0; i < noise.size(); ++i) image.frames[0].alpha[i] = noise[i] & 0xFF;
  }
  return image;
}

void WholeFrames(benchmark::State& state, bool opengl) {
  BenchPlatform platform;
  NoProcedure procedure;
  std::unique_ptr<platform::Window> window =
      platform.createWindow(platform::WindowDesc{}, &procedure);
  std::unique_ptr<Renderer> renderer;
  GlRenderer* gl = nullptr;
  if (opengl) {
    auto glRenderer = std::make_unique<GlRenderer>(platform);
    gl = glRenderer.get();
    renderer = std::move(glRenderer);
  } else {
    renderer = createSoftwareRenderer(platform);
  }
  renderer->Prepare();
  renderer->SetSize(Width, Height, 16);
  if (!renderer->OpenDisplay(nullptr, window.get(), false)) {
    state.SkipWithError(("no display: " + platform.glContextError()).c_str());
    return;
  }
  const std::vector<Pixel16> noise = makeNoisePixels(CubeTileCount * CubeTilePixels);
  std::copy(noise.begin(), noise.end(), renderer->GetCubeTileBuffer());
  renderer->SetSceneMode(1);
  renderer->InvalidateScene();
  const Image pictures[3] = {SpritePicture(64, true), SpritePicture(48, false),
                             SpritePicture(32, true)};
  for (int sprite = 0; sprite < Sprites; ++sprite) {
    renderer->SetScreenLayerImage(sprite, &pictures[sprite % 3]);
    renderer->SetScreenLayerBlend(sprite, sprite % 3);
    renderer->SetScreenLayerPosition(sprite, static_cast<float>(40 + sprite * 28),
                                     static_cast<float>(60 + (sprite * 53) % 360));
  }
  using Clock = std::chrono::steady_clock;
  std::chrono::duration<double, std::micro> drawing{}, presenting{};
  float yaw = 0;
  for (auto _ : state) {
    const Clock::time_point begin = Clock::now();
    yaw += 0.01f;
    renderer->SetCamera(yaw, 1.4f, 0, 1.4835299f);
    renderer->RenderScene(0);
    renderer->ComposeLayers(0.016f, yaw, 1.4f);
    renderer->DrawText(8, 8, "[HARDWARE] - 640 x 480 (16 bits)", 0xFFFF, true, 0);
    renderer->DrawText(8, 20, "Warp study.vr  yaw 12.5  pitch 80.2", 0xFFE0, false, 0);
    const Clock::time_point drawn = Clock::now();
    renderer->Present();
    if (opengl) glFinish();
    presenting += Clock::now() - drawn;
    drawing += drawn - begin;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["drawing_us"] = drawing.count() / frames;
  state.counters["present_us"] = presenting.count() / frames;
  const double frameMicroseconds = (drawing + presenting).count() / frames;
  if (!gl) softwareFrameMicroseconds = frameMicroseconds;
  if (gl) {
    state.counters["tile_uploads"] = static_cast<double>(gl->tileUploads());
    if (softwareFrameMicroseconds > 0)
      state.counters["ratio_to_software"] = frameMicroseconds / softwareFrameMicroseconds;
  }
  for (int sprite = 0; sprite < Sprites; ++sprite) renderer->SetScreenLayerImage(sprite, nullptr);
  renderer.reset();
  window->destroy();
}

void BM_WholeFrameSoftware(benchmark::State& state) {
  WholeFrames(state, false);
}
void BM_WholeFrameOpenGl(benchmark::State& state) {
  WholeFrames(state, true);
}

BENCHMARK(BM_WholeFrameSoftware)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeFrameOpenGl)->Unit(benchmark::kMillisecond);

}  // namespace
