// The hall between the study and the garden.
#include <algorithm>
#include <cmath>

#include "tools/demo/materials.h"
#include "tools/demo/scenes.h"

namespace demo {

namespace {

// Each box or sphere below carries one of these tags, and shade() picks the surface from the tag
// of the hit. A value without a case there falls through to an empty Surface.
enum Material { Room, Table, Vase, Sconce, Runner };

constexpr Vec3 kEye{0, 0, 1.6};
// The viewer stands at x = 0, y = 0; the garden door is in the end wall at y = 7.5, the study door
// behind at y = -1.6.
constexpr Box kRoom{{-1.1, -1.6, 0}, {1.1, 7.5, 2.8}, Room};
constexpr double kDoorHalfWidth = 0.55, kGardenDoorTop = 2.2, kStudyDoorTop = 2.1;
constexpr double kPortraitY0 = 2.0, kPortraitY1 = 3.0, kPortraitZ0 = 1.1, kPortraitZ1 = 2.2;

// radiance() multiplies albedo by the light that arrives and adds emission untouched, so a surface
// with emission shows even where no light falls.
struct Surface {
  Rgb albedo;
  Rgb emission;
};

Surface doorFrame(double along, double z) {
  return {woodGrain(z, along, rgb8(84, 52, 30)), {}};
}

// The garden door at the far end: wooden below, six glass panes full of daylight above.
Surface gardenDoor(Vec3 p) {
  const double u = (p.x + kDoorHalfWidth) / (2 * kDoorHalfWidth), v = p.z / kGardenDoorTop;
  if (v > 0.5 && v < 0.94 && u > 0.1 && u < 0.9) {
    // Stretches the glazed part to 2 columns by 3 rows, so the whole part of pu and pv names a
    // pane and the fraction is the place within it. For example, u = 0.3 gives pu = 0.5, the
    // middle of the left column.
    const double pu = (u - 0.1) / 0.8 * 2, pv = (v - 0.5) / 0.44 * 3;
    const double bu = pu - std::floor(pu), bv = pv - std::floor(pv);
    // The outer 8% of a cell on each side is left to the glazing bars. A pane is pure emission
    // with no albedo, so the hall's lamps do not change it.
    if (bu > 0.08 && bu < 0.92 && bv > 0.08 && bv < 0.92)
      return {{},
              mix(rgb8(230, 240, 250), rgb8(170, 210, 150), std::clamp(1.2 - pv / 2, 0.0, 1.0))};
    return {rgb8(230, 228, 220), {}};
  }
  Rgb wood = woodGrain(p.z, p.x, rgb8(52, 84, 60));
  if (v > 0.1 && v < 0.42 && u > 0.15 && u < 0.85) wood = wood * 0.85;
  // The knob tops out at z = 1.035, which is v = 0.47, so the pane test above, which starts at
  // 0.5, cannot hide it.
  if (std::hypot(p.x - 0.42, p.z - 1.0) < 0.035) return {rgb8(214, 170, 70), {}};
  return {wood, {}};
}

Surface studyDoor(Vec3 p) {
  // This door is 1 m wide, so the shift alone brings u to 0 ... 1. The two ranges for u and the
  // two for v below cross to make four sunken panels.
  const double u = (p.x + 0.5), v = p.z / kStudyDoorTop;
  if (std::hypot(p.x + 0.38, p.z - 1.0) < 0.035) return {rgb8(214, 170, 70), {}};
  Rgb wood = woodGrain(p.z, p.x, rgb8(120, 76, 42));
  const bool inPanel = (u > 0.15 && u < 0.45) || (u > 0.55 && u < 0.85);
  const bool inRow = (v > 0.1 && v < 0.45) || (v > 0.55 && v < 0.92);
  if (inPanel && inRow) wood = wood * 0.82;
  return {wood, {}};
}

// A gentleman in a dark coat against a brown ground, in an oval.
Rgb portrait(double u, double v) {
  const double ou = (u - 0.5) / 0.42, ov = (v - 0.5) / 0.46;
  if (ou * ou + ov * ov > 1) return rgb8(60, 40, 24);
  const double fu = (u - 0.5) / 0.13, fv = (v - 0.64) / 0.17;
  if (fu * fu + fv * fv < 1) {
    if (v > 0.74 && v < 0.78) return rgb8(200, 200, 200);  // grey hair line
    // The inner fabs folds the face about its middle, so one test draws both eyes, each centred
    // 0.4 of the face's half-width from the centre line.
    if (fv > -0.2 && fv < 0.0 && std::fabs(std::fabs(fu) - 0.4) < 0.12) return rgb8(60, 40, 30);
    return rgb8(214, 170, 140);
  }
  // The shoulders widen downwards: half-width 0.1 at v = 0.46, about 0.51 at v = 0, where the oval
  // has already cut them off.
  if (v < 0.46 && std::fabs(u - 0.5) < 0.1 + (0.46 - v) * 0.9) {
    if (std::fabs(u - 0.5) < 0.04 && v > 0.3) return rgb8(230, 226, 220);  // shirt front
    return rgb8(30, 30, 40);
  }
  return mix(rgb8(96, 66, 40), rgb8(50, 34, 22), v);
}

Rgb seaside(double u, double v) {
  if (v > 0.45) return mix(rgb8(220, 230, 240), rgb8(110, 150, 200), (v - 0.45) / 0.55);
  if (v > 0.3) return rgb8(50, 90, 130) * (0.9 + 0.1 * std::sin(u * 90));
  return rgb8(200, 180, 130) * (0.9 + 0.1 * valueNoise(u * 40, v * 40, 71));
}

// A picture in a gilt frame; u and v run 0 ... 1 across it.
Rgb framed(double u, double v, Rgb (*picture)(double, double)) {
  if (u < 0.07 || u > 0.93 || v < 0.06 || v > 0.94)
    return rgb8(190, 150, 60) * (0.8 + 0.2 * std::sin((u + v) * 70));
  return picture((u - 0.07) / 0.86, (v - 0.06) / 0.88);
}

// Normals point into the room, so the end wall at y = 7.5 has n.y = -1. Doors, frames and pictures
// are tested before the plain wall, and a point that misses them falls through to the horizontal
// bands at the end.
Surface wall(Vec3 p, Vec3 n) {
  if (n.y < -0.5) {  // far end: the garden door
    if (std::fabs(p.x) < kDoorHalfWidth && p.z < kGardenDoorTop) return gardenDoor(p);
    if (std::fabs(p.x) < kDoorHalfWidth + 0.08 && p.z < kGardenDoorTop + 0.08)
      return doorFrame(p.x, p.z);
  }
  if (n.y > 0.5) {  // behind: the study door
    if (std::fabs(p.x) < 0.5 && p.z < kStudyDoorTop) return studyDoor(p);
    if (std::fabs(p.x) < 0.58 && p.z < kStudyDoorTop + 0.08) return doorFrame(p.x, p.z);
  }
  if (n.x > 0.5 && p.y > kPortraitY0 && p.y < kPortraitY1 && p.z > kPortraitZ0 &&
      p.z < kPortraitZ1) {
    return {framed((p.y - kPortraitY0) / (kPortraitY1 - kPortraitY0),
                   (p.z - kPortraitZ0) / (kPortraitZ1 - kPortraitZ0), portrait),
            {}};
  }
  // Seen from inside, y grows to the left on this wall, so u counts down from 5.4 to keep the
  // picture from being mirrored. The portrait hangs opposite, where y grows to the right.
  if (n.x < -0.5 && p.y > 4.0 && p.y < 5.4 && p.z > 1.3 && p.z < 2.0)
    return {framed((5.4 - p.y) / 1.4, (p.z - 1.3) / 0.7, seaside), {}};
  // The horizontal position along whichever wall was hit: y on the side walls, x on the end walls.
  // The tests that follow rely on their order, each one taking the heights the earlier ones left.
  const double u = std::fabs(n.x) > 0.5 ? p.y : p.x;
  if (p.z > 2.68) return {rgb8(236, 232, 220), {}};
  if (p.z < 0.12) return {rgb8(60, 40, 24), {}};
  if (p.z < 1.0) {
    Rgb panel = rgb8(222, 216, 200);
    const double across = u / 0.7 - std::floor(u / 0.7);
    if (across < 0.06 || across > 0.94 || p.z < 0.22 || p.z > 0.9) panel = panel * 1.06;
    return {panel, {}};
  }
  if (p.z < 1.05) return {rgb8(90, 60, 36), {}};
  return {wallpaper(u, p.z, rgb8(60, 96, 74), rgb8(170, 180, 140)), {}};
}

Surface runner(Vec3 p) {
  // Distance to the nearest edge of the carpet. These bounds repeat those of the Runner box in the
  // constructor, so the two must change together or the border leaves the edge.
  const double edge = std::min({p.x + 0.5, 0.5 - p.x, p.y + 1.2, 7.0 - p.y});
  if (edge < 0.05) return {rgb8(180, 150, 90), {}};
  // Adding 100 keeps fmod's argument positive, as p.y goes down to -1.2 and fmod would return a
  // negative remainder there. A diamond sits in the middle of every 0.8 m and reaches 0.175 m from
  // its centre.
  const double diamond = std::fabs(p.x) * 2 + std::fabs(std::fmod(p.y + 100.0, 0.8) - 0.4) * 2;
  Rgb colour = diamond < 0.35 ? rgb8(40, 50, 90) : rgb8(140, 40, 36);
  return {colour * (0.85 + 0.15 * valueNoise(p.x * 70, p.y * 70, 72)), {}};
}

class Hall : public Scene {
 public:
  Hall() {
    solids_.boxes = {
        {{0.7, 1.0, 0.8}, {1.1, 2.2, 0.85}, Table},   // console table
        {{0.72, 1.02, 0}, {0.78, 1.08, 0.8}, Table},  // its legs
        {{0.72, 2.12, 0}, {0.78, 2.18, 0.8}, Table},
        {{-0.5, -1.2, 0}, {0.5, 7.0, 0.01}, Runner},  // runner
    };
    // Centre height less radius is 0.97 - 0.12 = 0.85, the top of the table, so the vase stands on
    // it exactly.
    solids_.spheres = {{{0.9, 1.6, 0.97}, 0.12, Vase}};
    for (const double y : {1.0, 4.0, 6.4}) {
      solids_.spheres.push_back({{-1.06, y, 1.9}, 0.06, Sconce});
      solids_.spheres.push_back({{1.06, y, 1.9}, 0.06, Sconce});
    }
    // The third light lies beyond the end wall at y = 7.5. That wall is no obstacle to it, because
    // diffuseLight() is given solids_, which holds the furniture but not the room.
    lights_ = {
        {{0, 1.2, 2.5}, {0.45, 0.42, 0.36}, 2.5},
        {{0, 5.0, 2.5}, {0.45, 0.42, 0.36}, 2.5},
        {{0, 8.5, 1.8}, {0.55, 0.6, 0.6}, 3.0},  // daylight through the garden door
    };
  }

  Rgb radiance(Vec3 direction) const override {
    // Every ray starts inside the room, so leaving it gives a first hit. Its distance then serves
    // as the limit for the solids, and one of them replaces the wall when it is nearer.
    Hit hit = leaveRoom(kRoom, kEye, direction);
    Hit solid;
    if (solids_.intersect(kEye, direction, hit.t, solid)) hit = solid;
    const Surface surface = shade(hit);
    const Rgb ambient = Rgb{0.33, 0.31, 0.29} * cornerShade(kRoom, hit.point, hit.normal);
    const Rgb light = diffuseLight(solids_, lights_, hit.point, hit.normal);
    return surface.albedo * (ambient + light) + surface.emission;
  }

 private:
  Surface shade(const Hit& hit) const {
    const Vec3 p = hit.point, n = hit.normal;
    switch (hit.material) {
      case Room:
        // Passing y first makes the boards run the length of the hall, 0.14 m wide.
        if (n.z > 0.5) return {planks(p.y, p.x, 0.14, rgb8(160, 112, 70), rgb8(100, 64, 38)), {}};
        if (n.z < -0.5) return {rgb8(228, 224, 212), {}};
        return wall(p, n);
      case Table:
        return {woodGrain(p.y, p.z, rgb8(90, 54, 30)), {}};
      case Vase:
        return {rgb8(50, 80, 160), {}};
      case Sconce:
        return {rgb8(250, 230, 190), rgb8(230, 200, 140)};
      case Runner:
        return runner(p);
    }
    return {};
  }

  Solids solids_;
  std::vector<PointLight> lights_;
};

}  // namespace

std::unique_ptr<Scene> makeHall() {
  return std::make_unique<Hall>();
}

Layout hallLayout() {
  Layout layout;
  layout.eye = kEye;
  // The list must be sized before the assignments below index into it. The door and portrait boxes
  // use the constants that wall() draws with, so the zones follow the picture when those change.
  layout.zones.resize(3);
  layout.zones[hall_zone::GardenDoor] = {{-kDoorHalfWidth, 7.4, 0},
                                         {kDoorHalfWidth, 7.5, kGardenDoorTop}};
  layout.zones[hall_zone::StudyDoor] = {{-0.5, -1.6, 0}, {0.5, -1.5, kStudyDoorTop}};
  layout.zones[hall_zone::Portrait] = {{-1.1, kPortraitY0, kPortraitZ0},
                                       {-1.0, kPortraitY1, kPortraitZ1}};
  return layout;
}

}  // namespace demo
