/*
 * Computes a picture pixel by pixel from its coordinates and the seed alone, with no state carried
 * between pixels. Each pixel starts from a gradient, which discs, brick wall and dark lines
 * replace in that order, so the last matching shape wins. The noise texture then scales the
 * brightness of whatever colour is left.
 */
#include "tests/media/natural_picture.h"

#include <cmath>

namespace media_test {

namespace {

uint32_t Hash(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^
               seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x85EBCA6Bu;
  h ^= h >> 16;
  return h;
}

// Smooth value noise in 0 ... 1 with a lattice of `cell` pixels.
double ValueNoise(double x, double y, double cell, uint32_t seed) {
  const double fx = x / cell, fy = y / cell;
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  const double tx = fx - ix, ty = fy - iy;
  // Smoothed weights have zero slope at 0 and 1, so no creases show along the lattice lines. A tx
  // of 0.25 gives 0.15625.
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const auto corner = [&](int dx, int dy) {
    return (Hash(ix + dx, iy + dy, seed) & 0xFFFF) / 65535.0;
  };
  const double top = corner(0, 0) * (1 - sx) + corner(1, 0) * sx;
  const double bottom = corner(0, 1) * (1 - sx) + corner(1, 1) * sx;
  return top * (1 - sy) + bottom * sy;
}

// Clamps before rounding, so the narrowing cast only sees 0 to 255.
uint8_t ToByte(double v) {
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : std::lround(v));
}

}  // namespace

std::vector<uint8_t> MakeNaturalPicture(int width, int height, uint32_t seed) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Sky-like gradient, changing slowly down the picture.
      const double g = static_cast<double>(y % 600) / 600.0;
      double r = 70 + 120 * g, gr = 110 + 90 * g, b = 200 - 80 * g;
      // Multi-scale texture (foliage, stone).
      const double texture = 0.5 * ValueNoise(x, y, 48, seed) +
                             0.3 * ValueNoise(x, y, 9, seed + 1) +
                             0.2 * ValueNoise(x, y, 2.5, seed + 2);
      // Hard-edged shapes: a field of discs and a band of wall with bricks.
      const int cellX = x / 96, cellY = y / 96;
      const uint32_t h = Hash(cellX, cellY, seed + 3);
      // The centre lies 20 to 83 pixels into the cell and the radius is 12 to 27. A disc can reach
      // past its cell and is cut there, because a pixel tests only the disc of its own cell.
      const double cx = cellX * 96 + 20 + (h & 63), cy = cellY * 96 + 20 + (h >> 6 & 63);
      const double radius = 12 + (h >> 12 & 15);
      if (std::hypot(x - cx, y - cy) < radius) {
        r = 40 + (h >> 16 & 127);
        gr = 30 + (h >> 20 & 127);
        b = 20 + (h >> 24 & 63);
      }
      if (y % 512 > 380) {
        // Bricks repeat every 32 by 16 pixels with two-pixel joints, and every other course is
        // shifted by half a brick.
        const bool mortar = (y % 16) < 2 || ((x + ((y / 16) % 2) * 16) % 32) < 2;
        r = mortar ? 200 : 150;
        gr = mortar ? 195 : 80;
        b = mortar ? 185 : 60;
      }
      // Thin dark lines (branches, wires).
      if (std::abs((x * 3 + y * 7) % 211 - 100) < 1) r = gr = b = 25;
      // The texture weights add up to 1, so shade runs from 0.55 to 1.45. Bright colours can pass
      // 255, which ToByte cuts off.
      const double shade = 0.55 + 0.9 * texture;
      uint8_t* p = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
      p[0] = ToByte(r * shade);
      p[1] = ToByte(gr * shade);
      p[2] = ToByte(b * shade);
    }
  }
  return rgb;
}

}  // namespace media_test
