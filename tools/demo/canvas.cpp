/*
 * Composites shapes onto floating-point pixels. The fills work out a coverage for the pixels they
 * visit and hand it to blend, which alone changes pixels after construction. Later shapes
 * therefore lie over earlier ones, and toImage rounds to bytes only at the end.
 */
#include "tools/demo/canvas.h"

#include <algorithm>
#include <cmath>

namespace demo {

namespace {

// Coverage of a pixel whose centre lies `distance` pixels inside an edge (negative: outside).
double edgeCover(double distance) {
  // A centre exactly on the edge gives 0.5, and half a pixel further in gives 1, so the ramp is
  // one pixel wide.
  return std::clamp(distance + 0.5, 0.0, 1.0);
}

}  // namespace

uint8_t toByte(double value) {
  return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

Canvas::Canvas(int width, int height, Rgb colour, double alpha)
    : width_(width),
      height_(height),
      colour_(static_cast<size_t>(width) * height, colour),
      alpha_(static_cast<size_t>(width) * height, alpha) {}

// Colours are stored straight, so the weighted sum is divided by the new alpha. Half-covering red
// over an empty pixel gives 0.5 * red / 0.5, still pure red. Rejecting zero cover also keeps that
// divisor above 0.
void Canvas::blend(int x, int y, Rgb colour, double cover) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || cover <= 0) return;
  cover = std::min(cover, 1.0);
  const size_t i = index(x, y);
  const double below = alpha_[i] * (1 - cover);
  const double total = cover + below;
  colour_[i] = (colour * cover + colour_[i] * below) * (1 / total);
  alpha_[i] = total;
}

void Canvas::fillRect(int x0, int y0, int x1, int y1, Rgb colour, double cover) {
  for (int y = std::max(y0, 0); y < std::min(y1, height_); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, width_); ++x) blend(x, y, colour, cover);
}

void Canvas::fillDisc(double cx, double cy, double radius, Rgb colour, double cover) {
  // With an inner radius of -1 the inner edge term is 1 even at the centre, which leaves no hole.
  fillRing(cx, cy, -1, radius, colour, cover);
}

void Canvas::fillRing(double cx, double cy, double inner, double outer, Rgb colour, double cover) {
  // The margin of 2 takes in the soft rim and the truncation of the casts.
  for (int y = std::max(0, static_cast<int>(cy - outer - 2));
       y < std::min(height_, static_cast<int>(cy + outer + 2)); ++y) {
    for (int x = std::max(0, static_cast<int>(cx - outer - 2));
         x < std::min(width_, static_cast<int>(cx + outer + 2)); ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      blend(x, y, colour, cover * std::min(edgeCover(outer - d), edgeCover(d - inner)));
    }
  }
}

void Canvas::fillRoundedRect(double x0, double y0, double x1, double y1, double radius, Rgb colour,
                             double cover) {
  for (int y = std::max(0, static_cast<int>(y0)); y < std::min(height_, static_cast<int>(y1) + 1);
       ++y) {
    for (int x = std::max(0, static_cast<int>(x0)); x < std::min(width_, static_cast<int>(x1) + 1);
         ++x) {
      // Distance inside the rectangle shrunk by the radius, then rounded out again.
      const double px = x + 0.5, py = y + 0.5;
      const double qx = std::max({x0 + radius - px, px - (x1 - radius), 0.0});
      const double qy = std::max({y0 + radius - py, py - (y1 - radius), 0.0});
      // Beside an edge or corner the distance is taken from the shrunk rectangle. With x0 = 594
      // and radius 3, the pixel at 594 has qx = 2.5, so inside is 0.5 and cover is full.
      const double inside = (qx > 0 || qy > 0) ? radius - std::hypot(qx, qy)
                                               : std::min({px - x0, x1 - px, py - y0, y1 - py});
      blend(x, y, colour, cover * edgeCover(inside));
    }
  }
}

imageio::RgbImage Canvas::toImage(bool withAlpha) const {
  const int channels = withAlpha ? 4 : 3;
  imageio::RgbImage image = imageio::makeImage(width_, height_, channels);
  for (int y = 0; y < height_; ++y) {
    uint8_t* row = image.row(y);
    for (int x = 0; x < width_; ++x) {
      const Rgb c = colour_[index(x, y)];
      uint8_t* pixel = row + static_cast<size_t>(x) * channels;
      pixel[0] = toByte(c.r);
      pixel[1] = toByte(c.g);
      pixel[2] = toByte(c.b);
      if (withAlpha) pixel[3] = toByte(alpha_[index(x, y)]);
    }
  }
  return image;
}

}  // namespace demo
