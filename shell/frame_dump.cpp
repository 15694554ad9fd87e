/*
 * Captures the engine's last presented frame, turns it into RGB and saves it as a numbered PNG.
 * The frame counter and the failure flag carry over from one call to the next.
 */
#include "shell/frame_dump.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "engine/engine.h"

imageio::RgbImage presentedFrame(Engine& engine) {
  const int width = engine.GetScreenWidth();
  const int height = engine.GetScreenHeight();
  imageio::RgbImage image = imageio::makeImage(width, height, 3);
  // Rows are packed at three bytes a pixel, without padding, which the swap loop below relies on.
  engine.CaptureScreenRgb(image.pixels.data(), width * 3);
  // The engine's conversion gives blue, green, red; PNG wants red first.
  for (size_t pixel = 0; pixel + 2 < image.pixels.size(); pixel += 3) {
    std::swap(image.pixels[pixel], image.pixels[pixel + 2]);
  }
  return image;
}

void FrameDumper::dumpFrame(Engine& engine) {
  if (failed_) return;
  const imageio::RgbImage image = presentedFrame(engine);
  char name[32];
  // Pads to six digits, so frame 12 becomes frame_000012.png.
  std::snprintf(name, sizeof name, "frame_%06d.png", framesWritten_);
  std::string error;
  if (!imageio::writePng(directory_ + "/" + name, image, error, imageio::PngCompression::Fast)) {
    std::fprintf(stderr, "panoplay: %s (no more frames are written)\n", error.c_str());
    failed_ = true;
    return;
  }
  // Counted only after a successful write, so the numbers have no gaps.
  ++framesWritten_;
}
