#pragma once
// Small pictures and a frame for the layer and effect tests.

#include <cstdint>
#include <vector>

#include "render/image_frames.h"
#include "render/software/draw_layer.h"

namespace pictures_test {

// An Image of `frameCount` frames of width x height pixels, each pixel of frame f being
// pixelOf(f, x, y); with alpha, every frame gets an alpha plane of alphaOf(x, y).
template <typename PixelOf>
Image MakeImage(int width, int height, int frameCount, PixelOf pixelOf,
                const std::vector<uint8_t>* alpha = nullptr) {
  Image image;
  for (int f = 0; f < frameCount; ++f) {
    std::vector<Pixel16> pixels;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels.push_back(pixelOf(f, x, y));
    frames::SetImageFrame(&image, f, pixels.data(), width, height, 16, 16);
    if (alpha) image.frames[f].alpha = std::make_unique<uint8_t[]>(alpha->size());
    if (alpha) std::copy(alpha->begin(), alpha->end(), image.frames[f].alpha.get());
  }
  if (alpha) image.alphaBits = 8;
  return image;
}

// A frame buffer of one colour, seen as a FrameSurface.
struct TestFrame {
  int width, height;
  std::vector<Pixel16> pixels;
  TestFrame(int w, int h, Pixel16 fill) : width(w), height(h), pixels(size_t(w) * h, fill) {}
  software::FrameSurface surface() { return {pixels.data(), width, height, width}; }
  Pixel16 at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

}  // namespace pictures_test
