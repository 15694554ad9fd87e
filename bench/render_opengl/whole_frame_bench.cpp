// One whole frame with each display back-end: the cube scene turning a little each frame,
// 20 sprites (alpha, average and additive), two lines of text, then the present. Two
// variants of each:
// - Offscreen (BM_WholeFrame*): the headless platform; the OpenGL back-end on an offscreen
//   context (Mesa's llvmpipe here), waited for with glFinish so that its time is the
//   drawing's, not only the commands'; the software back-end's present goes to a headless
//   display that does nothing with the frame. This is the drawing's cost alone.
// - In a window (BM_WindowFrame*): the SDL platform on the X server DISPLAY names, a
//   640 x 480 window at scale 1, each back-end's own present (the software one converts its
//   frame and hands it to SDL's renderer, the OpenGL one swaps its buffers), and then for
//   both the same wait: glFinish on the context current after the present (SDL's renderer's
//   or the back-end's), then XSync on that context's X connection, so that the frame has
//   reached the X server. Frame pacing and vsync are off for both. Run it with
//   scripts/with-xvfb.sh build/ci/bench/bench_whole_frame.
// The counter "tile_uploads" shows the cube going up once, not once a frame;
// "ratio_to_software" is the OpenGL frame's wall time over the software frame's of the same
// variant, when the software benchmark ran first in the same run. "drawing_us" is the time a
// frame takes up to Present, "present_us" Present itself, "wait_us" the wait after it (with
// OpenGL offscreen the wait for the rasteriser: Mesa's llvmpipe draws the whole frame only
// then).

#include <GL/gl.h>
#include <GL/glx.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/noise_cube.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/sdl_offscreen_gl.h"
#include "platform/sdl/sdl_platform.h"
#include "render/opengl/gl_renderer.h"

namespace {

constexpr int Width = 640, Height = 480;
constexpr int Sprites = 20;

// The software back-end's wall time a frame in each variant, once its benchmark has run.
double offscreenSoftwareMicroseconds = 0, windowSoftwareMicroseconds = 0;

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

// Waits until the offscreen OpenGL context has drawn the frame; with no context current
// (the software back-end) it does nothing.
bool FinishDrawing() {
  glFinish();
  return true;
}

// Waits until the frame presented has reached the X server: whatever GL context the
// present left current (SDL's renderer's for the software back-end, the back-end's own for
// OpenGL) is finished, and its X connection, which is SDL's, is synchronised. False when no
// GLX context is current (SDL's renderer fell back to its software one).
bool WaitForXServer() {
  Display* display = glXGetCurrentDisplay();
  if (!display) return false;
  glFinish();
  XSync(display, False);
  return true;
}

// Times whole frames on `platform`; `waitForFrame` runs after each Present and is timed
// with it. `softwareFrameMicroseconds` is the variant's software frame time, which the
// software run sets and the OpenGL run divides by.
void TimeFrames(benchmark::State& state, platform::Platform& platform, bool opengl,
                bool (*waitForFrame)(), double& softwareFrameMicroseconds) {
  NoProcedure procedure;
  std::unique_ptr<platform::Window> window =
      platform.createWindow(platform::WindowDesc{}, &procedure);
  if (!window) {
    state.SkipWithError("no window");
    return;
  }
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
  // The window's first events (shown, exposed) are handled before the clock starts.
  for (platform::Message message; platform.peekMessage(message, true);)
    platform.dispatchMessage(message);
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
  std::chrono::duration<double, std::micro> drawing{}, presenting{}, waiting{};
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
    const Clock::time_point presented = Clock::now();
    if (!waitForFrame()) {
      state.SkipWithError("no GLX context current after the present: nothing to wait on");
      break;
    }
    waiting += Clock::now() - presented;
    presenting += presented - drawn;
    drawing += drawn - begin;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["drawing_us"] = drawing.count() / frames;
  state.counters["present_us"] = presenting.count() / frames;
  state.counters["wait_us"] = waiting.count() / frames;
  const double frameMicroseconds = (drawing + presenting + waiting).count() / frames;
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

void WholeFrames(benchmark::State& state, bool opengl) {
  BenchPlatform platform;
  TimeFrames(state, platform, opengl, FinishDrawing, offscreenSoftwareMicroseconds);
}

void WindowFrames(benchmark::State& state, bool opengl) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X server: set DISPLAY, or run under scripts/with-xvfb.sh");
    return;
  }
  setenv("SDL_VIDEODRIVER", "x11", 0);
  platform::SdlSettings settings;
  settings.windowScale = 1;
  settings.paceFrames = false;
  std::string error;
  std::unique_ptr<platform::Platform> platform = platform::createSdlPlatform(settings, &error);
  if (!platform) {
    state.SkipWithError(("no SDL platform: " + error).c_str());
    return;
  }
  TimeFrames(state, *platform, opengl, WaitForXServer, windowSoftwareMicroseconds);
}

void BM_WholeFrameSoftware(benchmark::State& state) {
  WholeFrames(state, false);
}
void BM_WholeFrameOpenGl(benchmark::State& state) {
  WholeFrames(state, true);
}

void BM_WindowFrameSoftware(benchmark::State& state) {
  WindowFrames(state, false);
}
void BM_WindowFrameOpenGl(benchmark::State& state) {
  WindowFrames(state, true);
}

BENCHMARK(BM_WholeFrameSoftware)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeFrameOpenGl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowFrameSoftware)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowFrameOpenGl)->Unit(benchmark::kMillisecond);

}  // namespace
