// The garden behind the house, reached through the hall.
#include <algorithm>
#include <cmath>

#include "tools/demo/materials.h"
#include "tools/demo/scenes.h"

namespace demo {

namespace {

// Stored with each solid and handed back in a hit, where shade turns it into a surface. The ground
// is not a solid and has no entry here.
enum Material { HouseWall, Hedge, Trunk, Crown, Stone, Bronze, RoseBed };

// Rays start here and the layout reports the same point, which keeps the zones aligned with the
// painted view.
constexpr Vec3 kEye{0, 0, 1.6};
// The wall's face towards the garden and the door's outline. Wall painting and the door's zone
// both use them, so moving the door here moves both.
constexpr double kWallY = -2.6, kDoorHalfWidth = 0.55, kDoorTop = 2.2;
constexpr Vec3 kSundial{0, 3.4, 0};
constexpr Box kRoses{{4.6, 2, 0}, {5.8, 9, 0.45}, RoseBed};

// The albedo is multiplied by the light that arrives, while the emission is added whatever the
// light. The garden's surfaces all leave emission black.
struct Surface {
  Rgb albedo;
  Rgb emission;
};

// Odd courses are shifted by half a brick. At u = 0.3, v = 0.1 the course is 1 and along is 1.33 +
// 0.5 = 1.83, so this is brick 1, well clear of the mortar.
Surface brick(double u, double v) {
  const int course = static_cast<int>(std::floor(v / 0.075));
  const double along = u / 0.225 + (course % 2) * 0.5;
  const double inCourse = v / 0.075 - course, inBrick = along - std::floor(along);
  if (inCourse < 0.12 || inBrick < 0.05) return {rgb8(196, 188, 170), {}};
  const int which = static_cast<int>(std::floor(along));
  // The hash depends only on the brick and its course, so one brick has one tint; the fine noise
  // then roughens it.
  return {mix(rgb8(150, 70, 50), rgb8(180, 96, 66), hash(which, course, 81)) *
              (0.9 + 0.1 * valueNoise(u * 40, v * 40, 82)),
          {}};
}

// The tests go from the inside outwards. The frame's test also covers the door, so the door has to
// come first, and plain brick is what remains.
Surface houseWall(Vec3 p) {
  // The garden door, with glass panes like the hall side.
  if (std::fabs(p.x) < kDoorHalfWidth && p.z < kDoorTop) {
    const double u = (p.x + kDoorHalfWidth) / (2 * kDoorHalfWidth), v = p.z / kDoorTop;
    if (v > 0.5 && v < 0.94 && u > 0.1 && u < 0.9) {
      // Splits the glazed part into 2 by 3 panes. At u = 0.3, v = 0.72 this gives pu = 0.5 and pv
      // = 1.5, the middle of a pane; fractions near 0 or 1 are the bars.
      const double pu = (u - 0.1) / 0.8 * 2, pv = (v - 0.5) / 0.44 * 3;
      const double bu = pu - std::floor(pu), bv = pv - std::floor(pv);
      if (bu > 0.08 && bu < 0.92 && bv > 0.08 && bv < 0.92)
        return {rgb8(40, 46, 52) * (0.8 + 0.4 * v), {}};
      return {rgb8(230, 228, 220), {}};
    }
    if (std::hypot(p.x + 0.42, p.z - 1.0) < 0.035) return {rgb8(214, 170, 70), {}};
    Rgb wood = woodGrain(p.z, p.x, rgb8(52, 84, 60));
    if (v > 0.1 && v < 0.42 && u > 0.15 && u < 0.85) wood = wood * 0.85;
    return {wood, {}};
  }
  if (std::fabs(p.x) < kDoorHalfWidth + 0.1 && p.z < kDoorTop + 0.1)
    return {rgb8(232, 230, 222), {}};
  // Two windows with white frames.
  for (const double centre : {-2.6, 2.6}) {
    if (std::fabs(p.x - centre) < 0.7 && p.z > 1.0 && p.z < 2.3) {
      const double u = std::fabs(p.x - centre), v = p.z;
      // The outer 0.06 is frame, and the two narrow bands are the bars that cross the window.
      if (u > 0.64 || v < 1.06 || v > 2.24 || u < 0.025 || std::fabs(v - 1.7) < 0.025)
        return {rgb8(236, 234, 226), {}};
      return {mix(rgb8(60, 70, 80), rgb8(150, 170, 190), (v - 1.0) / 1.3), {}};
    }
  }
  if (p.z > 4.0) return {rgb8(90, 80, 76), {}};  // eaves
  return brick(p.x, p.z);
}

Surface ground(Vec3 p) {
  const bool path = std::fabs(p.x) < 0.6 && p.y < kSundial.y;
  const bool circle = std::hypot(p.x - kSundial.x, p.y - kSundial.y) < 1.3;
  if (path || circle) {
    // Inside the circle its rim decides even where the path overlaps it, so the kerb runs right
    // round and also crosses the path.
    const double edge =
        circle ? 1.3 - std::hypot(p.x - kSundial.x, p.y - kSundial.y) : 0.6 - std::fabs(p.x);
    if (edge < 0.05) return {rgb8(150, 146, 136), {}};  // kerb stones
    return {gravel(p.x, p.y), {}};
  }
  return {grass(p.x, p.y), {}};
}

Surface hedge(Vec3 p) {
  // Adding x and y makes the pattern vary along hedges running in either direction; x alone would
  // leave streaks on faces of constant x.
  const double leaves = fractalNoise(p.x * 6 + p.y * 6, p.z * 6, 91, 4);
  return {mix(rgb8(24, 64, 26), rgb8(70, 120, 50), leaves) *
              (0.8 + 0.3 * valueNoise(p.x * 30 + p.y * 30, p.z * 30, 92)),
          {}};
}

Surface roses(Vec3 p, Vec3 n) {
  // Only the top of the box faces up and carries plants.
  if (n.z < 0.5) return {rgb8(90, 70, 50), {}};  // the bed's earth sides
  const double bush = fractalNoise(p.x * 5, p.y * 5, 93, 3);
  const double bloom = valueNoise(p.x * 14, p.y * 14, 94);
  if (bloom > 0.62)
    return {hash(static_cast<int>(p.x * 14), 0, 95) > 0.5 ? rgb8(210, 40, 60) : rgb8(240, 150, 170),
            {}};
  return {mix(rgb8(30, 70, 30), rgb8(60, 110, 40), bush), {}};
}

class Garden : public Scene {
 public:
  // The end hedges stop at x = -0.8 and 0.8, leaving a gap in line with the path through which the
  // trees and sky can show.
  Garden() {
    solids_.boxes = {
        {{-15, -4, 0}, {15, kWallY, 4.2}, HouseWall},
        {{-7, kWallY, 0}, {-5.8, 14, 1.9}, Hedge},
        {{5.8, kWallY, 0}, {7, 14, 1.9}, Hedge},
        {{-7, 14, 0}, {-0.8, 15.2, 1.9}, Hedge},
        {{0.8, 14, 0}, {7, 15.2, 1.9}, Hedge},
        {{-0.02, kSundial.y - 0.14, 0.9}, {0.02, kSundial.y + 0.12, 1.04}, Bronze},  // gnomon
        kRoses,
    };
    solids_.cylinders = {
        {kSundial.x, kSundial.y, 0.3, 0, 0.12, Stone},
        {kSundial.x, kSundial.y, 0.16, 0.12, 0.85, Stone},
        {kSundial.x, kSundial.y, 0.33, 0.85, 0.9, Bronze},
        {-11, 22, 0.35, 0, 4, Trunk},
        {9, 25, 0.4, 0, 4.5, Trunk},
        {15, 9, 0.3, 0, 3.5, Trunk},
        {-14, 6, 0.3, 0, 3.5, Trunk},
    };
    solids_.spheres = {
        {{-11, 22, 5.5}, 3.2, Crown},
        {{9, 25, 6.2}, 3.8, Crown},
        {{15, 9, 4.6}, 2.8, Crown},
        {{-14, 6, 4.8}, 3.0, Crown},
    };
    // The sun, far enough away to light everything from one direction.
    lights_ = {{kEye + daylight().sun * 1000.0, {0.95, 0.9, 0.78}, 1e9}};
  }

  Rgb radiance(Vec3 direction) const override {
    Hit hit;
    // The solids come first, then the ground as the plane z = 0. A ray with direction.z = -0.5
    // meets it at t = 1.6 / 0.5 = 3.2, and the nearer of the two wins.
    bool found = solids_.intersect(kEye, direction, 1e6, hit);
    if (direction.z < 0) {
      const double t = -kEye.z / direction.z;
      // The distance in hit counts only after a hit, so found is tested first.
      if (!found || t < hit.t) {
        hit.t = t;
        hit.point = kEye + direction * t;
        hit.normal = {0, 0, 1};
        // Matches no Material, which sends shade to its default case, the ground.
        hit.material = -1;
        found = true;
      }
    }
    // The sky returns before the haze is applied.
    if (!found) return daylight().radiance(direction);
    const Surface surface = shade(hit);
    const Rgb ambient = Rgb{0.36, 0.4, 0.48};
    const Rgb light = diffuseLight(solids_, lights_, hit.point, hit.normal);
    Rgb colour = surface.albedo * (ambient + light) + surface.emission;
    // Distant things fade into the haze of the horizon.
    const double haze = 1 - std::exp(-hit.t / 80);
    return mix(colour, rgb8(214, 228, 240), haze);
  }

 private:
  Surface shade(const Hit& hit) const {
    const Vec3 p = hit.point;
    switch (hit.material) {
      case HouseWall:
        return houseWall(p);
      case Hedge:
        return hedge(p);
      case Trunk:
        return {rgb8(80, 60, 44) * (0.8 + 0.2 * valueNoise(p.z * 20, p.x * 20, 96)), {}};
      case Crown:
        return {
            mix(rgb8(30, 80, 30), rgb8(90, 140, 60), fractalNoise(p.x * 2, p.z * 2 + p.y, 97, 4)),
            {}};
      case Stone:
        return {rgb8(180, 176, 166) * (0.85 + 0.15 * valueNoise(p.z * 30, p.x * 30, 98)), {}};
      case Bronze:
        return {rgb8(150, 120, 60), {}};
      case RoseBed:
        return roses(p, hit.normal);
      default:
        return ground(p);
    }
  }

  Solids solids_;
  std::vector<PointLight> lights_;
};

}  // namespace

std::unique_ptr<Scene> makeGarden() {
  return std::make_unique<Garden>();
}

Layout gardenLayout() {
  Layout layout;
  layout.eye = kEye;
  // Has to cover every garden_zone index assigned below.
  layout.zones.resize(3);
  layout.zones[garden_zone::HouseDoor] = {{-kDoorHalfWidth, kWallY - 0.05, 0},
                                          {kDoorHalfWidth, kWallY, kDoorTop}};
  // Encloses the plate of radius 0.33 and the gnomon, whose top is at 1.04.
  layout.zones[garden_zone::Sundial] = {{kSundial.x - 0.35, kSundial.y - 0.35, 0},
                                        {kSundial.x + 0.35, kSundial.y + 0.35, 1.05}};
  layout.zones[garden_zone::Roses] = kRoses;
  return layout;
}

// The same direction places the light in Garden, so whatever uses it agrees with the painted
// shading.
Vec3 gardenSunDirection() {
  return daylight().sun;
}

}  // namespace demo
