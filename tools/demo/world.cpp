/*
 * Finds what rays hit, lights it, and paints a whole cube panorama from a scene. paintCube()
 * averages several unit rays per pixel through the scene's radiance(), on several threads, and
 * then hands the finished faces to PlaceFace(). A scene can build its radiance from leaveRoom()
 * for the walls, Solids::intersect() for nearer things and diffuseLight() for shading, which calls
 * intersect() again to find shadows. Directions must have unit length, because the sphere test
 * leaves out the term that would correct for it.
 */
#include "tools/demo/world.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "media/cube_faces.h"
#include "media/dct_image.h"

namespace demo {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Hits at or below this distance are dropped, so a ray does not strike the surface it starts on.
constexpr double kEpsilon = 1e-6;

// Slab test of a box; the entry distance and the normal of the entry face.
bool hitBox(const Box& box, Vec3 origin, Vec3 direction, double& tNear, Vec3& normal) {
  // t0 ... t1 is the stretch of the ray inside all slabs tested so far. From the origin along +x,
  // a box with x from 2 to 3 gives 2 ... 3 and the normal -x.
  double t0 = -std::numeric_limits<double>::infinity();
  double t1 = std::numeric_limits<double>::infinity();
  const double o[3] = {origin.x, origin.y, origin.z};
  const double d[3] = {direction.x, direction.y, direction.z};
  const double lo[3] = {box.lo.x, box.lo.y, box.lo.z};
  const double hi[3] = {box.hi.x, box.hi.y, box.hi.z};
  int axis = 0;
  double sign = 1;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to the slab would divide by nearly zero. It either misses outright or is not
    // limited by this axis.
    if (std::fabs(d[i]) < 1e-12) {
      if (o[i] < lo[i] || o[i] > hi[i]) return false;
      continue;
    }
    double a = (lo[i] - o[i]) / d[i], b = (hi[i] - o[i]) / d[i];
    double entrySign = -1;
    if (a > b) {
      std::swap(a, b);
      entrySign = 1;
    }
    if (a > t0) {
      t0 = a;
      axis = i;
      sign = entrySign;
    }
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  // Also rejects a box that contains the origin, since its entry lies behind the ray.
  if (t0 <= kEpsilon) return false;
  tNear = t0;
  double n[3] = {0, 0, 0};
  n[axis] = sign;
  normal = {n[0], n[1], n[2]};
  return true;
}

bool hitSphere(const Sphere& sphere, Vec3 origin, Vec3 direction, double& t) {
  const Vec3 oc = origin - sphere.centre;
  // With a unit direction the quadratic's leading factor is 1, and b is half the usual
  // coefficient, so the roots are -b ± root.
  const double b = dot(oc, direction), c = dot(oc, oc) - sphere.radius * sphere.radius;
  const double disc = b * b - c;
  if (disc < 0) return false;
  const double root = std::sqrt(disc);
  t = -b - root;
  // From inside the sphere the near root is behind the origin, so the far side is taken.
  if (t <= kEpsilon) t = -b + root;
  return t > kEpsilon;
}

bool hitCylinder(const Cylinder& cylinder, Vec3 origin, Vec3 direction, double& t, Vec3& normal) {
  bool found = false;
  const double ox = origin.x - cylinder.x, oy = origin.y - cylinder.y;
  // Squared horizontal length of the direction, which is below 1 for a sloping ray and so must
  // stay in the formula. Near zero the ray is vertical and can only meet the caps.
  const double a = direction.x * direction.x + direction.y * direction.y;
  if (a > 1e-12) {
    const double b = ox * direction.x + oy * direction.y;
    const double c = ox * ox + oy * oy - cylinder.radius * cylinder.radius;
    const double disc = b * b - a * c;
    if (disc >= 0) {
      const double side = (-b - std::sqrt(disc)) / a;
      const double z = origin.z + side * direction.z;
      if (side > kEpsilon && z >= cylinder.bottom && z <= cylinder.top) {
        t = side;
        normal = normalise({ox + side * direction.x, oy + side * direction.y, 0});
        found = true;
      }
    }
  }
  if (std::fabs(direction.z) > 1e-12) {
    for (const double capZ : {cylinder.top, cylinder.bottom}) {
      const double cap = (capZ - origin.z) / direction.z;
      const double x = ox + cap * direction.x, y = oy + cap * direction.y;
      // t holds a value only once something was found, hence the order of this test. A cap wins
      // only when nearer than the side.
      if (cap > kEpsilon && (!found || cap < t) &&
          x * x + y * y <= cylinder.radius * cylinder.radius) {
        t = cap;
        normal = {0, 0, capZ == cylinder.top ? 1.0 : -1.0};
        found = true;
      }
    }
  }
  return found;
}

}  // namespace

double length(Vec3 v) {
  return std::sqrt(dot(v, v));
}

Vec3 normalise(Vec3 v) {
  const double l = length(v);
  return l > 0 ? v * (1 / l) : v;
}

double yawOf(Vec3 direction) {
  // Taking x first puts yaw 0 along +y. Direction -x gives -pi/2, which becomes 3 pi/2.
  double yaw = std::atan2(direction.x, direction.y);
  if (yaw < 0) yaw += 2 * kPi;
  return yaw;
}

double pitchOf(Vec3 direction) {
  // Rounding can push the ratio just past 1, where acos would return NaN.
  return std::acos(std::clamp(-direction.z / length(direction), -1.0, 1.0));
}

bool Solids::intersect(Vec3 origin, Vec3 direction, double tMax, Hit& hit) const {
  bool found = false;
  // Shrinks with every nearer hit, across all three lists. When nothing is found, hit stays
  // untouched.
  double best = tMax;
  for (const Box& box : boxes) {
    double t = 0;
    Vec3 normal;
    if (hitBox(box, origin, direction, t, normal) && t < best) {
      best = t;
      hit.normal = normal;
      hit.material = box.material;
      found = true;
    }
  }
  for (const Sphere& sphere : spheres) {
    double t = 0;
    if (hitSphere(sphere, origin, direction, t) && t < best) {
      best = t;
      hit.normal = normalise(origin + direction * t - sphere.centre);
      hit.material = sphere.material;
      found = true;
    }
  }
  for (const Cylinder& cylinder : cylinders) {
    double t = 0;
    Vec3 normal;
    if (hitCylinder(cylinder, origin, direction, t, normal) && t < best) {
      best = t;
      hit.normal = normal;
      hit.material = cylinder.material;
      found = true;
    }
  }
  if (found) {
    hit.t = best;
    hit.point = origin + direction * best;
  }
  return found;
}

Hit leaveRoom(const Box& room, Vec3 origin, Vec3 direction) {
  Hit hit;
  hit.t = std::numeric_limits<double>::infinity();
  hit.material = room.material;
  const double o[3] = {origin.x, origin.y, origin.z};
  const double d[3] = {direction.x, direction.y, direction.z};
  const double lo[3] = {room.lo.x, room.lo.y, room.lo.z};
  const double hi[3] = {room.hi.x, room.hi.y, room.hi.z};
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-12) continue;
    // Only the wall ahead on each axis can be the exit, and the nearest of the three is. From
    // height 1.6 with direction (0, 0.8, -0.6), a wall at y = 2.4 is 3 away but the floor 2.67, so
    // the floor wins.
    const double wall = d[i] > 0 ? hi[i] : lo[i];
    const double t = (wall - o[i]) / d[i];
    if (t < hit.t) {
      hit.t = t;
      double n[3] = {0, 0, 0};
      n[i] = d[i] > 0 ? -1 : 1;
      hit.normal = {n[0], n[1], n[2]};
    }
  }
  hit.point = origin + direction * hit.t;
  return hit;
}

Rgb diffuseLight(const Solids& solids, const std::vector<PointLight>& lights, Vec3 point,
                 Vec3 normal) {
  Rgb total;
  // Lifted off the surface so that the shadow ray does not hit the solid it starts from.
  const Vec3 start = point + normal * 1e-4;
  for (const PointLight& light : lights) {
    const Vec3 toLight = light.position - start;
    const double distance = length(toLight);
    const Vec3 direction = toLight * (1 / distance);
    const double facing = dot(direction, normal);
    if (facing <= 0) continue;
    Hit blocker;
    // Stops just short of the light, so things behind it cast no shadow here.
    if (solids.intersect(start, direction, distance - 1e-3, blocker)) continue;
    // Gives 1/2 at a distance of reach and 1/5 at twice that.
    const double falloff = 1 / (1 + (distance / light.reach) * (distance / light.reach));
    total = total + light.colour * (facing * falloff);
  }
  return total;
}

void paintCube(const Scene& scene, int samples, std::vector<uint8_t>& cubeRgb) {
  cubeRgb.assign(static_cast<size_t>(media::kCubeWidth) * media::kCubeHeight * 3, 0);
  constexpr int kRows = media::kFaceCount * media::kFaceSize;
  std::vector<uint8_t> faces(static_cast<size_t>(kRows) * media::kFaceSize * 3);
  // samples must be at least 1, or this divides by zero.
  const double weight = 1.0 / (samples * samples);
  // Every pixel depends only on its own rays, so rows are shared out among threads and the
  // picture is the same whatever their number.
  std::atomic<int> nextRow{0};
  const auto paintRows = [&] {
    // fetch_add hands each row number to one thread only, and a row's pixels belong to it alone,
    // so the writes need no lock.
    for (int row; (row = nextRow.fetch_add(1)) < kRows;) {
      const int face = row / media::kFaceSize, faceRow = row % media::kFaceSize;
      for (int column = 0; column < media::kFaceSize; ++column) {
        Rgb sum;
        for (int j = 0; j < samples; ++j) {
          for (int i = 0; i < samples; ++i) {
            double d[3];
            // Rays go through the centres of sub-pixels: with 2 samples, at 0.25 and 0.75 of the
            // pixel.
            media::FaceDirection(face, column + (i + 0.5) / samples, faceRow + (j + 0.5) / samples,
                                 d);
            sum = sum + scene.radiance(normalise({d[0], d[1], d[2]}));
          }
        }
        uint8_t* pixel = faces.data() + (static_cast<size_t>(row) * media::kFaceSize + column) * 3;
        pixel[0] = toByte(sum.r * weight);
        pixel[1] = toByte(sum.g * weight);
        pixel[2] = toByte(sum.b * weight);
      }
    }
  };
  // hardware_concurrency() may return 0, which becomes 1. The calling thread paints too, so one
  // fewer is started.
  const unsigned threadCount = std::clamp(std::thread::hardware_concurrency(), 1u, 32u);
  std::vector<std::thread> threads;
  for (unsigned i = 1; i < threadCount; ++i) threads.emplace_back(paintRows);
  paintRows();
  // All rows must be finished before the faces are copied, and the threads use this function's
  // locals by reference.
  for (std::thread& thread : threads) thread.join();
  for (int face = 0; face < media::kFaceCount; ++face)
    media::PlaceFace(
        faces.data() + static_cast<size_t>(face) * media::kFaceSize * media::kFaceSize * 3, face,
        cubeRgb.data());
}

}  // namespace demo
