#pragma once
// The software back-end's drawing of one layer into the 16-bit frame: the picture's current
// frame copied, averaged or added onto the frame pixels, weighted by its alpha plane when it
// has one, clipped to the frame.

#include "render/renderer_base.h"

namespace software {

// A writable RGB565 picture: width x height pixels, rows pitchPixels apart (borrowed).
struct FrameSurface {
  Pixel16* pixels;
  int width;
  int height;
  int pitchPixels;
};

// Draws the layer's current frame with its top-left pixel at (x, y), clipped to the frame.
// Blend mode 0 covers the frame, 1 averages with it, 2 adds to it saturating each channel;
// an alpha plane weights each pixel (0 leaves the frame pixel, 255 is the plain mode). Any
// other mode, a layer without a picture and a frame that does not exist draw nothing.
void DrawLayer(const Layer& layer, int x, int y, const FrameSurface& frame);

}  // namespace software
