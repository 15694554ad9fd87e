#pragma once
// Zone files of the demo game: angular rectangles around the hot spots of each scene.

#include <cstdint>
#include <vector>

#include "tools/demo/world.h"

namespace demo {

// One record of a zone file: yaw and pitch edges in radians.
struct ZoneRecord {
  float yawA = 0, yawB = 0, pitchA = 0, pitchB = 0;
};

// The smallest record holding every point of `box` seen from `eye`. Yaws are 0 ... 2 pi; a
// box across yaw 0 gets a first edge above the second, which the engine reads as the short
// way across north.
ZoneRecord zoneAround(Vec3 eye, const Box& box);
// A record that covers the whole screen of a flat picture (always seen from yaw 0 at the
// horizon).
ZoneRecord wholePicture();
// The zone records of a layout's boxes, in order.
std::vector<ZoneRecord> zonesOf(Vec3 eye, const std::vector<Box>& boxes);

// The bytes of a zone file: 16 bytes a record, four little-endian floats.
std::vector<uint8_t> zoneFile(const std::vector<ZoneRecord>& records);

}  // namespace demo
