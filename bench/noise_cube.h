#pragma once
// The benchmarks' cube scene: an offscreen software renderer drawing with threads threads
// (0: the default) whose 24 tiles hold xorshift noise, so that no texel pattern helps the
// caches.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/renderer.h"
#include "render/software/software_renderer.h"

// count pixels of xorshift noise.
inline std::vector<Pixel16> makeNoisePixels(size_t count) {
  std::vector<Pixel16> pixels(count);
  uint32_t state = 2463534242u;
  for (Pixel16& pixel : pixels) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    pixel = static_cast<Pixel16>(state);
  }
  return pixels;
}

inline std::unique_ptr<Renderer> makeNoiseCubeRenderer(int threads = 0) {
  std::unique_ptr<Renderer> renderer = createOffscreenSoftwareRenderer(threads);
  renderer->Prepare();
  renderer->SetSize(640, 480, 16);
  const std::vector<Pixel16> noise =
      makeNoisePixels(static_cast<size_t>(CubeTileCount) * CubeTilePixels);
  std::copy(noise.begin(), noise.end(), renderer->GetCubeTileBuffer());
  renderer->SetSceneMode(1);
  renderer->InvalidateScene();
  return renderer;
}
