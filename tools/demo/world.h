#pragma once
// A small ray caster for painting the demo game's panoramas: boxes, spheres and upright
// cylinders, a point-light shading model, and the view directions of a cube panorama.

#include <cstdint>
#include <vector>

#include "tools/demo/canvas.h"

namespace demo {

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, double k) {
  return {a.x * k, a.y * k, a.z * k};
}
inline double dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
double length(Vec3 v);
Vec3 normalise(Vec3 v);

// The panorama's angles of a direction, in radians: yaw 0 along +y and pi/2 along +x
// (0 ... 2 pi), pitch 0 straight down, pi/2 at the horizon, pi straight up.
double yawOf(Vec3 direction);
double pitchOf(Vec3 direction);

// Surfaces carry a material number that the scene interprets when shading.
struct Box {
  Vec3 lo, hi;
  int material = 0;
};
struct Sphere {
  Vec3 centre;
  double radius = 0;
  int material = 0;
};
// Upright (along z) cylinder with flat caps.
struct Cylinder {
  double x = 0, y = 0, radius = 0, bottom = 0, top = 0;
  int material = 0;
};

struct Hit {
  double t = 0;
  Vec3 point, normal;
  int material = -1;
};

// The solid things of a scene.
struct Solids {
  std::vector<Box> boxes;
  std::vector<Sphere> spheres;
  std::vector<Cylinder> cylinders;

  // The nearest surface along origin + t * direction with 0 < t < tMax.
  bool intersect(Vec3 origin, Vec3 direction, double tMax, Hit& hit) const;
};

// Where a ray from inside `room` leaves it, with the normal pointing into the room.
Hit leaveRoom(const Box& room, Vec3 origin, Vec3 direction);

struct PointLight {
  Vec3 position;
  Rgb colour;
  double reach = 4;  // distance at which the light falls to half
};

// Diffuse light arriving at a surface point from the lights, with shadows cast by `solids`.
Rgb diffuseLight(const Solids& solids, const std::vector<PointLight>& lights, Vec3 point,
                 Vec3 normal);

// What one scene shows in each direction from the viewer.
class Scene {
 public:
  virtual ~Scene() = default;
  virtual Rgb radiance(Vec3 direction) const = 0;
};

// Paints the six faces of a cube panorama (front, right, left, back, up, down) into the
// 256 x 6144 RGB cube image, `samples` x `samples` rays a pixel.
void paintCube(const Scene& scene, int samples, std::vector<uint8_t>& cubeRgb);

}  // namespace demo
