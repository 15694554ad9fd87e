#pragma once
// Surface patterns of the demo game's scenes, all computed from coordinates (no pictures
// are read): noise, wallpaper, floor planks, wood, grass, gravel, sky.

#include "tools/demo/canvas.h"
#include "tools/demo/world.h"

namespace demo {

// A value in [0, 1) that depends only on the three integers.
double hash(int x, int y, int seed);
// Smooth noise in [0, 1] over the plane, one feature a unit.
double valueNoise(double x, double y, int seed);
// Several octaves of valueNoise, still in [0, 1].
double fractalNoise(double x, double y, int seed, int octaves);

// Striped wallpaper with small motifs; u runs along the wall, v up it (metres).
Rgb wallpaper(double u, double v, Rgb base, Rgb stripe);
// Wooden boards along u, `width` metres wide, with joints and grain.
Rgb planks(double u, double v, double width, Rgb light, Rgb dark);
// Wood grain running along u.
Rgb woodGrain(double u, double v, Rgb base);
Rgb grass(double x, double y);
Rgb gravel(double x, double y);

// The outdoor sky of the demo: a gradient, the sun and a few clouds.
struct Sky {
  Vec3 sun;  // unit direction towards the sun
  Rgb radiance(Vec3 direction) const;
};

// The afternoon sky over the garden, also seen through the study's window.
const Sky& daylight();

// How much a point near the edges of a room is darkened by the walls around it:
// 1 in the open, less in corners.
double cornerShade(const Box& room, Vec3 point, Vec3 normal);

}  // namespace demo
