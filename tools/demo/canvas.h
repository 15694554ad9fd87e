#pragma once
// Pictures the demo game paints: floating-point RGBA canvases with the few drawing
// operations its sprites, cursors and close-ups need, and conversion to 8-bit pixels.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/imageio/image_io.h"

namespace demo {

struct Rgb {
  double r = 0, g = 0, b = 0;
};

inline Rgb operator+(Rgb a, Rgb b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b};
}
inline Rgb operator*(Rgb a, double k) {
  return {a.r * k, a.g * k, a.b * k};
}
inline Rgb operator*(Rgb a, Rgb b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b};
}
// a where t is 0, b where t is 1.
inline Rgb mix(Rgb a, Rgb b, double t) {
  return a * (1 - t) + b * t;
}
// A colour from 8-bit components.
inline Rgb rgb8(int r, int g, int b) {
  return {r / 255.0, g / 255.0, b / 255.0};
}

// Straight (not premultiplied) colour with coverage; components 0 ... 1.
class Canvas {
 public:
  Canvas(int width, int height, Rgb colour = {}, double alpha = 0);

  int width() const { return width_; }
  int height() const { return height_; }

  // Lays `colour` over the pixel with coverage `cover` (0 ... 1); outside pixels are ignored.
  void blend(int x, int y, Rgb colour, double cover);
  // Fills the rectangle [x0, x1) x [y0, y1), clipped to the canvas.
  void fillRect(int x0, int y0, int x1, int y1, Rgb colour, double cover = 1);
  // A filled disc with a one-pixel soft edge.
  void fillDisc(double cx, double cy, double radius, Rgb colour, double cover = 1);
  // A ring between two radii, soft at both edges.
  void fillRing(double cx, double cy, double inner, double outer, Rgb colour, double cover = 1);
  // A rectangle with rounded corners of `radius` pixels, soft-edged.
  void fillRoundedRect(double x0, double y0, double x1, double y1, double radius, Rgb colour,
                       double cover = 1);

  // 8-bit RGB, or RGBA when withAlpha.
  imageio::RgbImage toImage(bool withAlpha) const;

 private:
  size_t index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }

  int width_, height_;
  std::vector<Rgb> colour_;
  std::vector<double> alpha_;
};

// 0 ... 1 to 0 ... 255, rounded, clamped.
uint8_t toByte(double value);

}  // namespace demo
