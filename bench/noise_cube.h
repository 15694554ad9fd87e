#pragma once
// The benchmarks' cube scene: an offscreen software renderer drawing with threads threads
// (0: the default) whose 24 tiles hold xorshift noise, so that no texel pattern helps the
// caches.

#include <memory>

#include "render/renderer.h"
#include "render/software/software_renderer.h"

inline std::unique_ptr<Renderer> makeNoiseCubeRenderer(int threads = 0) {
  std::unique_ptr<Renderer> renderer = createOffscreenSoftwareRenderer(threads);
  renderer->Prepare();
  renderer->SetSize(640, 480, 16);
  uint32_t state = 2463534242u;
  Pixel16* tiles = renderer->GetCubeTileBuffer();
  for (int i = 0; i < CubeTileCount * CubeTilePixels; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    tiles[i] = static_cast<Pixel16>(state);
  }
  renderer->SetSceneMode(1);
  renderer->InvalidateScene();
  return renderer;
}
