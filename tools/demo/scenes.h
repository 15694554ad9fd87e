#pragma once
// The demo game's three panoramas: how each looks (a Scene to paint) and where its hot
// spots are (the world box behind each zone, from which the zone file is computed).

#include <memory>
#include <vector>

#include "tools/demo/world.h"

namespace demo {

// The viewer's eye and the boxes of the zones, in zone-number order.
struct Layout {
  Vec3 eye;
  std::vector<Box> zones;
};

// Zone numbers: the record of each hot spot in its warp's zone file.
namespace study_zone {
enum : int { Door, Window, Note, Shelves, Painting };
}
namespace hall_zone {
enum : int { GardenDoor, StudyDoor, Portrait };
}
namespace garden_zone {
enum : int { HouseDoor, Sundial, Roses };
}

// The study: a desk under the window, the locked door on the right, shelves on the left.
std::unique_ptr<Scene> makeStudy();
Layout studyLayout();
// Where the brass key lies on the desk (the sprite is drawn there).
Vec3 studyKeySpot();

// The hall: the garden door at the far end, the study door behind.
std::unique_ptr<Scene> makeHall();
Layout hallLayout();

// The garden behind the house: lawn, hedges, trees, a sundial, the sun.
std::unique_ptr<Scene> makeGarden();
Layout gardenLayout();
Vec3 gardenSunDirection();

}  // namespace demo
