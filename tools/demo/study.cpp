// The study, where the game starts.
#include <algorithm>
#include <cmath>

#include "tools/demo/materials.h"
#include "tools/demo/scenes.h"

namespace demo {

namespace {

// Each solid carries one of these as a plain int, which shade() switches on. Room is 0, also the
// default material of a Box, so a box listed without a material would be shaded as wall.
enum Material {
  Room,
  DeskWood,
  DeskTop,
  Paper,
  Books,
  Ink,
  LampShade,
  LampStem,
  CeilingLamp,
  Shelf,
  RugCloth,
};

// The ray tests assume the eye lies inside kRoom and outside every solid, and the zones are
// measured from this same point.
constexpr Vec3 kEye{0, 0, 1.6};
constexpr Box kRoom{{-2.2, -2.4, 0}, {2.2, 2.4, 2.7}, Room};
// Openings and pictures on the walls: x or y range along the wall, then z range.
constexpr double kWindowX0 = -0.75, kWindowX1 = 0.75, kWindowZ0 = 1.05, kWindowZ1 = 2.2;
constexpr double kDoorY0 = -0.5, kDoorY1 = 0.5, kDoorZ1 = 2.1;
constexpr double kPaintingX0 = -0.6, kPaintingX1 = 0.6, kPaintingZ0 = 1.2, kPaintingZ1 = 2.0;
constexpr Box kNote{{-0.62, 1.86, 0.78}, {-0.28, 2.12, 0.783}, Paper};
constexpr Box kShelves{{-2.2, -1.0, 0}, {-1.85, 1.0, 2.2}, Shelf};

// The garden seen through the window: sky above a band of hedge and lawn.
Rgb throughWindow(Vec3 direction) {
  // Only the direction counts, not the point on the pane, so the garden behaves as if infinitely
  // far away. The limits on z expect a unit vector.
  if (direction.z > -0.03) return daylight().radiance(direction);
  if (direction.z > -0.12)
    return mix(rgb8(40, 84, 36), rgb8(70, 112, 48), valueNoise(direction.x * 60, 0, 7));
  return grass(direction.x * 20, direction.z * 20) * 1.1;
}

Rgb paintingPicture(double u, double v) {
  // u, v in 0 ... 1 across the canvas, v up: hills under an evening sky.
  const double hill = 0.35 + 0.08 * std::sin(u * 7.0) + 0.05 * std::sin(u * 17.0 + 1);
  // The ridge stays between 0.22 and 0.48, so 1 - hill is at least 0.52. The fraction is 0 at the
  // ridge and 1 at the top of the canvas.
  if (v > hill) return mix(rgb8(236, 180, 120), rgb8(90, 120, 170), (v - hill) / (1 - hill));
  if (u > 0.62 && u < 0.72 && v > hill - 0.12 && v < hill - 0.02) return rgb8(200, 190, 170);
  return mix(rgb8(50, 80, 40), rgb8(90, 120, 60), valueNoise(u * 20, v * 20, 5));
}

// radiance() multiplies albedo by the arriving light and then adds emission, so an empty emission
// leaves a surface visible only by that light.
struct Surface {
  Rgb albedo;
  Rgb emission;
};

bool inWindow(Vec3 p) {
  return p.x > kWindowX0 && p.x < kWindowX1 && p.z > kWindowZ0 && p.z < kWindowZ1;
}

// The window in the front wall: its painted frame and bars, or the view outside.
Surface window(Vec3 p, Vec3 direction, bool& outside) {
  const bool frame = p.x < kWindowX0 + 0.05 || p.x > kWindowX1 - 0.05 || p.z < kWindowZ0 + 0.05 ||
                     p.z > kWindowZ1 - 0.05 || std::fabs(p.x) < 0.02 ||
                     std::fabs(p.z - 1.64) < 0.02;
  if (frame) return {rgb8(235, 232, 222), {}};
  // Tells radiance() to return the emission as it is, without room light. The frame path leaves
  // the flag alone, so the caller must start it at false.
  outside = true;
  return {{}, throughWindow(direction)};
}

Surface wall(Vec3 p, Vec3 n) {
  // Walls facing along x run along y, and the other two run along x, so u is always metres along
  // the wall.
  const double u = std::fabs(n.x) > 0.5 ? p.y : p.x;
  // Door in the right wall.
  if (n.x < -0.5 && p.y > kDoorY0 - 0.08 && p.y < kDoorY1 + 0.08 && p.z < kDoorZ1 + 0.08) {
    if (p.y < kDoorY0 || p.y > kDoorY1 || p.z > kDoorZ1)
      return {woodGrain(p.z, p.y, rgb8(92, 58, 34)), {}};
    if (std::hypot(p.y - (kDoorY0 + 0.12), p.z - 1.0) < 0.035) return {rgb8(214, 170, 70), {}};
    if (std::hypot(p.y - (kDoorY0 + 0.12), p.z - 0.88) < 0.015) return {rgb8(30, 20, 10), {}};
    Rgb wood = woodGrain(p.z, p.y, rgb8(120, 76, 42));
    // Four sunken panels.
    const double py = (p.y - kDoorY0) / (kDoorY1 - kDoorY0), pz = p.z / kDoorZ1;
    // Two columns by two rows. At y = -0.2, z = 0.6, py is 0.3 and pz about 0.29, which falls in a
    // panel and is darkened.
    const bool inPanel = (py > 0.15 && py < 0.45) || (py > 0.55 && py < 0.85);
    const bool inRow = (pz > 0.1 && pz < 0.45) || (pz > 0.55 && pz < 0.92);
    if (inPanel && inRow) wood = wood * 0.82;
    return {wood, {}};
  }
  // A painting on the back wall.
  if (n.y > 0.5 && p.x > kPaintingX0 && p.x < kPaintingX1 && p.z > kPaintingZ0 &&
      p.z < kPaintingZ1) {
    // Seen from the room, +x is on the left of the back wall, so u is reversed: x = 0.6 gives 0,
    // the picture's left edge.
    const double u = (kPaintingX1 - p.x) / (kPaintingX1 - kPaintingX0);
    const double v = (p.z - kPaintingZ0) / (kPaintingZ1 - kPaintingZ0);
    if (u < 0.06 || u > 0.94 || v < 0.08 || v > 0.92)
      return {rgb8(190, 150, 60) * (0.8 + 0.2 * std::sin(u * 80 + v * 80)), {}};
    // Stretches the canvas inside the frame back to 0 ... 1: u from 0.06 to 0.94 spans 0.88.
    return {paintingPicture((u - 0.06) / 0.88, (v - 0.08) / 0.84), {}};
  }
  // The height bands rely on their order: each test assumes that the earlier ones have already
  // taken their part of the wall.
  if (p.z > 2.58) return {rgb8(236, 232, 220), {}};  // cornice
  if (p.z < 0.12) return {rgb8(70, 46, 28), {}};     // skirting
  if (p.z < 0.9) {
    Rgb wood = woodGrain(u, p.z, rgb8(110, 72, 44));
    // Position within a 0.6 m panel. floor rather than truncation keeps it in 0 ... 1 for negative
    // u: -0.1 gives about 0.83.
    const double panel = u / 0.6 - std::floor(u / 0.6);
    if (panel < 0.08 || panel > 0.92 || p.z < 0.2 || p.z > 0.8) wood = wood * 1.12;
    return {wood, {}};
  }
  if (p.z < 0.96) return {rgb8(80, 52, 30), {}};  // chair rail
  return {wallpaper(u, p.z, rgb8(128, 40, 44), rgb8(196, 150, 90)), {}};
}

Surface bookSpines(Vec3 p) {
  // The front of the shelves at x = -1.85: boards every 0.42 m, books between.
  const double u = p.y, v = p.z;
  if (u < -0.96 || u > 0.96 || v > 2.15) return {woodGrain(v, u, rgb8(86, 54, 30)), {}};
  // The whole part picks the shelf and the fraction is the height within it: v = 1.0 gives 2.38,
  // so shelf 2 at height 0.38.
  const double level = v / 0.42;
  const int shelf = static_cast<int>(std::floor(level));
  const double height = level - shelf;
  if (height < 0.08) return {woodGrain(u, v, rgb8(96, 62, 36)), {}};
  // Books of varied widths and heights along the shelf.
  double left = -0.96;
  int book = 0;
  // Adds up book widths from the left end until one covers u. The index reached then also selects
  // the height and the cover, so all three belong to the same book.
  while (left < 0.96) {
    const double width = 0.03 + 0.035 * hash(book, shelf, 61);
    if (u < left + width) break;
    left += width;
    ++book;
  }
  const double top = 0.65 + 0.3 * hash(book, shelf, 62);
  if (height > top) return {rgb8(28, 20, 14), {}};
  static const Rgb kCovers[] = {rgb8(120, 30, 30),  rgb8(30, 60, 110), rgb8(40, 90, 50),
                                rgb8(140, 110, 50), rgb8(90, 40, 90),  rgb8(60, 50, 40)};
  // The index stays within the six covers only while hash() returns values from 0 to below 1.
  Rgb cover = kCovers[static_cast<int>(hash(book, shelf, 63) * 6)];
  // Measured against the book's own height, so the band moves with it: a top of 0.8 puts it
  // between 0.624 and 0.672.
  const double band = height / top;
  if (band > 0.78 && band < 0.84) cover = rgb8(200, 170, 80);  // gilt lettering band
  return {cover * (0.85 + 0.15 * valueNoise(u * 200, v * 10, 64)), {}};
}

Surface rug(Vec3 p) {
  // These offsets and sizes repeat the rug box in the constructor, so the two must change
  // together.
  const double u = (p.x + 1.2) / 2.4, v = (p.y + 1.4) / 2.6;
  const double edge = std::min({u, 1 - u, v, 1 - v});
  if (edge < 0.04) return {rgb8(170, 140, 90), {}};
  if (edge < 0.1) return {rgb8(60, 40, 80), {}};
  // The rug is 2.4 by 2.6 m; the factor 1.1 roughly makes up for the difference, so the rings come
  // out nearly round.
  const double r = std::hypot(u - 0.5, (v - 0.5) * 1.1);
  Rgb colour = r < 0.18 ? rgb8(180, 140, 70) : rgb8(130, 36, 40);
  // The sine crosses zero every pi / 60, about 0.052 of r, which draws five thin rings and a
  // central dot inside r = 0.3.
  if (std::fabs(std::sin(r * 60)) < 0.2 && r < 0.3) colour = rgb8(60, 40, 80);
  return {colour * (0.85 + 0.15 * valueNoise(p.x * 80, p.y * 80, 65)), {}};
}

Surface paper(Vec3 p) {
  // Lines of handwriting.
  const double v = (p.y - kNote.lo.y) / (kNote.hi.y - kNote.lo.y);
  const double u = (p.x - kNote.lo.x) / (kNote.hi.x - kNote.lo.x);
  // Twelve rows across the sheet, with ink in the lowest 22% of a row. The limits on v leave rows
  // 2 to 10 written, and the noise breaks them into strokes.
  const double line = v * 12 - std::floor(v * 12);
  const bool ink = v > 0.12 && v < 0.85 && u > 0.1 && u < 0.9 && line < 0.22 &&
                   valueNoise(u * 40, std::floor(v * 12), 66) > 0.35;
  return {ink ? rgb8(40, 40, 90) : rgb8(240, 234, 214), {}};
}

class Study : public Scene {
 public:
  Study() {
    // The room is not among the solids: hitBox() rejects a box that the ray starts inside, so
    // radiance() gets the walls from leaveRoom() instead.
    solids_.boxes = {
        {{-0.9, 1.75, 0.72}, {0.9, 2.4, 0.78}, DeskTop},  // desk top
        {{-0.9, 1.8, 0}, {-0.45, 2.38, 0.72}, DeskWood},  // left pedestal
        {{0.45, 1.8, 0}, {0.9, 2.38, 0.72}, DeskWood},    // right pedestal
        {{0.42, 2.0, 0.78}, {0.78, 2.3, 0.9}, Books},     // books on the desk
        kNote,                                            // the note
        kShelves,                                         // shelves
        {{kWindowX0 - 0.1, 2.25, 1.0}, {kWindowX1 + 0.1, 2.4, 1.05}, DeskWood},  // sill
        {{-1.2, -1.4, 0}, {1.2, 1.2, 0.01}, RugCloth},                           // rug
    };
    solids_.cylinders = {
        {-0.15, 2.2, 0.045, 0.78, 0.86, Ink},       // inkwell
        {0.62, 2.22, 0.015, 0.9, 1.18, LampStem},   // lamp stem
        {0.62, 2.22, 0.13, 1.12, 1.28, LampShade},  // lamp shade
    };
    solids_.spheres = {{{0, 0, 2.52}, 0.13, CeilingLamp}};
    // The lamps' lights sit just below the ceiling sphere and the shade, so these don't block the
    // light going down. The daylight stands beyond the front wall, which casts no shadow because
    // it is not a solid.
    lights_ = {
        {{0, 0, 2.3}, {0.55, 0.5, 0.42}, 3.0},        // ceiling lamp
        {{0.62, 2.15, 1.08}, {0.5, 0.4, 0.25}, 1.0},  // desk lamp
        {{0, 3.4, 2.1}, {0.5, 0.55, 0.62}, 3.5},      // daylight through the window
    };
  }

  // paintCube() calls this from several threads at once, so it must only read the members.
  Rgb radiance(Vec3 direction) const override {
    Hit hit = leaveRoom(kRoom, kEye, direction);
    Hit solid;
    // The wall's distance is the limit, so a solid replaces the wall only when it is nearer.
    if (solids_.intersect(kEye, direction, hit.t, solid)) hit = solid;
    bool outside = false;
    const Surface surface = shade(hit, direction, outside);
    if (outside) return surface.emission;
    const Rgb ambient = Rgb{0.34, 0.31, 0.28} * cornerShade(kRoom, hit.point, hit.normal);
    const Rgb light = diffuseLight(solids_, lights_, hit.point, hit.normal);
    return surface.albedo * (ambient + light) + surface.emission;
  }

 private:
  Surface shade(const Hit& hit, Vec3 direction, bool& outside) const {
    const Vec3 p = hit.point, n = hit.normal;
    switch (hit.material) {
      case Room:
        // Box and room normals lie along an axis, so comparing one component with 0.5 is enough to
        // tell the faces apart.
        if (n.z > 0.5) return {planks(p.x, p.y, 0.16, rgb8(170, 120, 74), rgb8(110, 70, 40)), {}};
        if (n.z < -0.5) return {rgb8(226, 220, 206), {}};
        // Has to come before wall(), which would otherwise paper over the opening.
        if (n.y < -0.5 && inWindow(p)) return window(p, direction, outside);
        return wall(p, n);
      case DeskWood:
        return {woodGrain(p.x + p.y, p.z, rgb8(96, 56, 30)), {}};
      case DeskTop:
        if (n.z > 0.5) {
          // A green leather writing surface inside a wooden border.
          if (p.x > -0.8 && p.x < 0.8 && p.y > 1.82 && p.y < 2.33)
            return {rgb8(40, 84, 56) * (0.9 + 0.1 * valueNoise(p.x * 50, p.y * 50, 67)), {}};
        }
        return {woodGrain(p.x, p.y, rgb8(110, 64, 34)), {}};
      case Paper:
        return n.z > 0.5 ? paper(p) : Surface{rgb8(220, 214, 196), {}};
      case Books:
        if (n.z > 0.5) return {rgb8(210, 200, 170), {}};
        return {p.z > 0.84 ? rgb8(30, 60, 110) : rgb8(120, 30, 30), {}};
      case Ink:
        return {rgb8(20, 20, 30), {}};
      case LampStem:
        return {rgb8(180, 150, 70), {}};
      case LampShade:
        // The emission only makes the shade itself look lit; what it casts on other things comes
        // from the separate entry in lights_.
        return {rgb8(200, 180, 120), rgb8(120, 96, 40)};
      case CeilingLamp:
        return {rgb8(250, 240, 210), rgb8(200, 190, 160)};
      case Shelf:
        if (n.x > 0.5) return bookSpines(p);
        return {woodGrain(p.z, p.y, rgb8(86, 54, 30)), {}};
      case RugCloth:
        return rug(p);
    }
    return {};
  }

  Solids solids_;
  std::vector<PointLight> lights_;
};

}  // namespace

std::unique_ptr<Scene> makeStudy() {
  return std::make_unique<Study>();
}

Layout studyLayout() {
  Layout layout;
  layout.eye = kEye;
  // The study_zone values index this vector, so its size must exceed the largest of them.
  layout.zones.resize(5);
  // A slab 0.1 m deep against the inside of the wall, which gives zoneAround() a box to measure
  // from the eye.
  layout.zones[study_zone::Door] = {{2.1, kDoorY0 - 0.05, 0}, {2.2, kDoorY1 + 0.05, kDoorZ1}};
  layout.zones[study_zone::Window] = {{kWindowX0, 2.3, kWindowZ0}, {kWindowX1, 2.4, kWindowZ1}};
  layout.zones[study_zone::Note] = {{kNote.lo.x - 0.04, kNote.lo.y - 0.04, 0.78},
                                    {kNote.hi.x + 0.04, kNote.hi.y + 0.04, 0.79}};
  layout.zones[study_zone::Shelves] = kShelves;
  layout.zones[study_zone::Painting] = {{kPaintingX0, -2.4, kPaintingZ0},
                                        {kPaintingX1, -2.3, kPaintingZ1}};
  return layout;
}

Vec3 studyKeySpot() {
  // One centimetre above the desk top at 0.78, on the leather between the note and the books.
  return {0.12, 1.98, 0.79};
}

}  // namespace demo
