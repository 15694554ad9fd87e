#include "tools/demo/zones.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace demo {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Points sampled along each side of each face of a box: enough to find the extreme angles
// of its silhouette within a fraction of a degree.
constexpr int kSamples = 24;

double wrap(double angle) {
  angle = std::fmod(angle, 2 * kPi);
  return angle < 0 ? angle + 2 * kPi : angle;
}

void appendFloat(std::vector<uint8_t>& out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

}  // namespace

ZoneRecord zoneAround(Vec3 eye, const Box& box) {
  const Vec3 centre = (box.lo + box.hi) * 0.5 - eye;
  const double centreYaw = yawOf(centre);
  double yawLow = 0, yawHigh = 0, pitchLow = kPi, pitchHigh = 0;
  for (int i = 0; i <= kSamples; ++i) {
    for (int j = 0; j <= kSamples; ++j) {
      for (int k = 0; k <= kSamples; ++k) {
        // Only points on the box's surface.
        const bool onSurface =
            i == 0 || i == kSamples || j == 0 || j == kSamples || k == 0 || k == kSamples;
        if (!onSurface) continue;
        const Vec3 point{box.lo.x + (box.hi.x - box.lo.x) * i / kSamples,
                         box.lo.y + (box.hi.y - box.lo.y) * j / kSamples,
                         box.lo.z + (box.hi.z - box.lo.z) * k / kSamples};
        const Vec3 direction = point - eye;
        // Yaw relative to the centre's, in -pi ... pi, so that boxes across north work.
        const double relative = std::remainder(yawOf(direction) - centreYaw, 2 * kPi);
        yawLow = std::min(yawLow, relative);
        yawHigh = std::max(yawHigh, relative);
        pitchLow = std::min(pitchLow, pitchOf(direction));
        pitchHigh = std::max(pitchHigh, pitchOf(direction));
      }
    }
  }
  return {static_cast<float>(wrap(centreYaw + yawLow)),
          static_cast<float>(wrap(centreYaw + yawHigh)), static_cast<float>(pitchLow),
          static_cast<float>(pitchHigh)};
}

ZoneRecord wholePicture() {
  // From 85 degrees left to 85 degrees right of yaw 0, every pitch.
  const double half = 85 * kPi / 180;
  return {static_cast<float>(2 * kPi - half), static_cast<float>(half), 0.0f,
          static_cast<float>(kPi)};
}

std::vector<ZoneRecord> zonesOf(Vec3 eye, const std::vector<Box>& boxes) {
  std::vector<ZoneRecord> records;
  for (const Box& box : boxes) records.push_back(zoneAround(eye, box));
  return records;
}

std::vector<uint8_t> zoneFile(const std::vector<ZoneRecord>& records) {
  std::vector<uint8_t> bytes;
  for (const ZoneRecord& record : records) {
    appendFloat(bytes, record.yawA);
    appendFloat(bytes, record.yawB);
    appendFloat(bytes, record.pitchA);
    appendFloat(bytes, record.pitchB);
  }
  return bytes;
}

}  // namespace demo
