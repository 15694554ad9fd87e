/*
 * Computes every surface colour from coordinates alone. hash() gives a fixed value to each grid
 * point, valueNoise() blends the four around a position, fractalNoise() adds finer layers, and the
 * materials use these to vary simple stripes, boards and gradients. Nothing is stored between
 * calls except the constant sky, so the same arguments give the same colour in any order of
 * drawing. The seeds differ between patterns so that their noise does not coincide.
 */
#include "tools/demo/materials.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace demo {

namespace {

// Maps 0 to 0 and 1 to 1 with zero slope at both ends, so noise cells join without visible
// creases.
double smooth(double t) {
  return t * t * (3 - 2 * t);
}

// Fraction of x in [0, 1).
double fraction(double x) {
  // Rounding down also suits negative x: -0.25 gives 0.75, so patterns repeat evenly across zero.
  return x - std::floor(x);
}

}  // namespace

double hash(int x, int y, int seed) {
  // Unsigned arithmetic makes overflow wrap in a defined way, and negative coordinates convert
  // without trouble.
  uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
               static_cast<uint32_t>(seed) * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  // The low 24 bits divided by 2 to the 24th, so the result never reaches 1.
  return (h & 0xffffff) / 16777216.0;
}

double valueNoise(double x, double y, int seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const double tx = smooth(x - fx), ty = smooth(y - fy);
  const double a = hash(ix, iy, seed), b = hash(ix + 1, iy, seed);
  const double c = hash(ix, iy + 1, seed), d = hash(ix + 1, iy + 1, seed);
  return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

double fractalNoise(double x, double y, int seed, int octaves) {
  double sum = 0, amplitude = 0.5, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += valueNoise(x, y, seed + i) * amplitude;
    total += amplitude;
    x *= 2.03;
    y *= 2.03;
    amplitude *= 0.5;
  }
  // Dividing by the weights used keeps the result in range for any number of octaves from 1 up;
  // three octaves add up to 0.875.
  return sum / total;
}

Rgb wallpaper(double u, double v, Rgb base, Rgb stripe) {
  const double across = fraction(u / 0.3);
  Rgb colour = (across > 0.42 && across < 0.58) ? stripe : base;
  // A small diamond motif in the middle of every wide band.
  const double mu = fraction(u / 0.3 + 0.5) - 0.5, mv = fraction(v / 0.3) - 0.5;
  if (std::fabs(mu) + std::fabs(mv) < 0.09) colour = mix(colour, stripe, 0.7);
  return colour * (0.94 + 0.06 * valueNoise(u * 9, v * 9, 3));
}

Rgb planks(double u, double v, double width, Rgb light, Rgb dark) {
  const int row = static_cast<int>(std::floor(v / width));
  const double across = fraction(v / width);
  // Boards of 1.2 m, their joints staggered from row to row.
  const double along = u + hash(row, 0, 11) * 1.2;
  const int board = static_cast<int>(std::floor(along / 1.2));
  const double alongBoard = fraction(along / 1.2);
  Rgb colour = mix(light, dark, hash(row, board, 12) * 0.7);
  // Adding the board's number moves it to another part of the noise, so neighbouring boards differ
  // in grain.
  colour = colour * (0.86 + 0.14 * valueNoise(u * 2.0, v * 40.0 + board * 7, 13));
  colour = colour * (0.92 + 0.08 * std::sin(u * 31 + 9 * valueNoise(u * 3, v * 12, 14)));
  if (across < 0.04 || across > 0.97 || alongBoard < 0.006) colour = colour * 0.45;
  return colour;
}

Rgb woodGrain(double u, double v, Rgb base) {
  // One ring is about 10 cm across v; the noise bends the lines so they do not run straight.
  const double rings = std::sin((v * 60 + 6 * fractalNoise(u * 2, v * 8, 21, 3)) * 1.0);
  return base * (0.85 + 0.1 * rings + 0.05 * valueNoise(u * 30, v * 3, 22));
}

Rgb grass(double x, double y) {
  const double n = fractalNoise(x * 1.5, y * 1.5, 31, 4);
  const double blades = valueNoise(x * 40, y * 40, 32);
  Rgb colour = mix(rgb8(58, 104, 38), rgb8(104, 150, 56), n);
  return colour * (0.8 + 0.3 * blades);
}

Rgb gravel(double x, double y) {
  const double stones = valueNoise(x * 30, y * 30, 41);
  const double tint = valueNoise(x * 3, y * 3, 42);
  return mix(rgb8(170, 160, 140), rgb8(205, 196, 176), tint) * (0.75 + 0.35 * stones);
}

Rgb Sky::radiance(Vec3 direction) const {
  const double up = std::max(direction.z, 0.0);
  Rgb colour = mix(rgb8(214, 228, 240), rgb8(86, 140, 214), std::pow(up, 0.6));
  // Clouds on a plane high above the viewer.
  if (direction.z > 0.02) {
    // Scales the ray to meet a plane at height 1. The test on z above keeps the scale below 50
    // near the horizon.
    const double scale = 1.0 / direction.z;
    const double cloud = fractalNoise(direction.x * scale * 0.8, direction.y * scale * 0.8, 51, 5);
    const double amount = std::clamp((cloud - 0.52) * 3.0, 0.0, 1.0) * std::min(1.0, up * 6);
    colour = mix(colour, rgb8(250, 250, 252), amount * 0.85);
  }
  const double toSun = dot(direction, sun);
  // The cosine of about 1.8 degrees, the radius of the sun's disc. This presumes that direction
  // has unit length.
  if (toSun > 0.9995) return rgb8(255, 252, 235);
  const double glow = std::pow(std::max(toSun, 0.0), 60.0);
  return colour + Rgb{1.0, 0.93, 0.75} * (glow * 0.6);
}

const Sky& daylight() {
  static const Sky sky{normalise({0.45, 0.8, 0.38})};
  return sky;
}

double cornerShade(const Box& room, Vec3 point, Vec3 normal) {
  const double p[3] = {point.x, point.y, point.z};
  const double n[3] = {normal.x, normal.y, normal.z};
  const double lo[3] = {room.lo.x, room.lo.y, room.lo.z};
  const double hi[3] = {room.hi.x, room.hi.y, room.hi.z};
  double shade = 1;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(n[i]) > 0.5) continue;  // the surface's own plane does not shade it
    const double gap = std::min(p[i] - lo[i], hi[i] - p[i]);
    // Touching one neighbouring wall leaves 0.65 of the light, a corner of two 0.65 * 0.65 = 0.42.
    // At 0.3 m from a single wall it is back to 0.87.
    shade *= 1 - 0.35 * std::exp(-std::max(gap, 0.0) / 0.3);
  }
  return shade;
}

}  // namespace demo
