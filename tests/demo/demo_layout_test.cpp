// The demo game's hot spots against its scenes: every view the script turns the player to
// faces the thing to click next, and zones across north work the engine's way.

#include <gtest/gtest.h>

#include <cmath>

#include "tools/demo/scenes.h"
#include "tools/demo/script.h"
#include "tools/demo/zones.h"

namespace {

using demo::ZoneRecord;

constexpr double kPi = 3.14159265358979323846, kTwoPi = 2 * kPi;

// The engine's hit test of a zone shape: edges in any order, a span over pi read the other
// way round, bounds included.
bool hits(const ZoneRecord& zone, double yaw, double pitch) {
  double ylo = std::min(zone.yawA, zone.yawB), yhi = std::max(zone.yawA, zone.yawB);
  if (yhi - ylo > kPi) {
    const double low = yhi;
    yhi = ylo + kTwoPi;
    ylo = low;
  }
  const double plo = std::min(zone.pitchA, zone.pitchB), phi = std::max(zone.pitchA, zone.pitchB);
  const bool yawIn = (ylo <= yaw && yaw <= yhi) || (ylo <= yaw + kTwoPi && yaw + kTwoPi <= yhi);
  return yawIn && plo <= pitch && pitch <= phi;
}

bool hitsView(const ZoneRecord& zone, demo::View view) {
  return hits(zone, view.yaw * kPi / 180, view.pitch * kPi / 180);
}

ZoneRecord zoneOf(const demo::Layout& layout, int index) {
  return demo::zoneAround(layout.eye, layout.zones[static_cast<size_t>(index)]);
}

TEST(DemoLayout, EachViewTheScriptSetsFacesTheNextThingToClick) {
  const demo::Layout study = demo::studyLayout(), hall = demo::hallLayout(),
                     garden = demo::gardenLayout();
  EXPECT_TRUE(hitsView(zoneOf(study, demo::study_zone::Door), demo::kTurnToStudyDoor));
  EXPECT_TRUE(hitsView(zoneOf(hall, demo::hall_zone::GardenDoor), demo::kHallFromStudy));
  EXPECT_TRUE(hitsView(zoneOf(garden, demo::garden_zone::Sundial), demo::kGardenFromHall));
  EXPECT_TRUE(hitsView(zoneOf(hall, demo::hall_zone::StudyDoor), demo::kHallFromGarden));
  // Arriving in the study from the hall the player faces the shelves, not the door again.
  EXPECT_FALSE(hitsView(zoneOf(study, demo::study_zone::Door), demo::kStudyFromHall));
}

TEST(DemoLayout, TheStartingViewIsOnTheKeyAndOffEveryZone) {
  const demo::Layout study = demo::studyLayout();
  const demo::Vec3 key = demo::studyKeySpot() - study.eye;
  const double yaw = demo::yawOf(key), pitch = demo::pitchOf(key);
  for (size_t i = 0; i < study.zones.size(); ++i)
    EXPECT_FALSE(hits(demo::zoneAround(study.eye, study.zones[i]), yaw, pitch)) << "zone " << i;
  // The note lies beside the key, a short turn to the left.
  const ZoneRecord note = zoneOf(study, demo::study_zone::Note);
  EXPECT_TRUE(hits(note, yaw - 14 * kPi / 180, pitch));
}

TEST(DemoLayout, AZoneAcrossNorthIsStoredTheShortWayRound) {
  // The study window is straight ahead, at yaw 0.
  const ZoneRecord window = zoneOf(demo::studyLayout(), demo::study_zone::Window);
  EXPECT_GT(window.yawA, window.yawB);
  EXPECT_TRUE(hits(window, 0.0, kPi / 2));
  EXPECT_TRUE(hits(window, kTwoPi - 0.1, kPi / 2));
  EXPECT_FALSE(hits(window, kPi, kPi / 2));
  // The note's page covers the whole screen of a flat picture.
  const ZoneRecord page = demo::wholePicture();
  for (const double yaw : {0.0, 0.6, kTwoPi - 0.6})
    for (const double pitch : {0.9, kPi / 2, 2.2}) EXPECT_TRUE(hits(page, yaw, pitch));
}

TEST(DemoLayout, ZoneFilesAreLittleEndianFloatRecords) {
  const auto bytes = demo::zoneFile({{1.0f, 2.0f, 0.5f, 3.0f}});
  ASSERT_EQ(bytes.size(), 16u);
  EXPECT_EQ(bytes[0], 0x00);
  EXPECT_EQ(bytes[3], 0x3F);  // 1.0f = 0x3F800000
  EXPECT_EQ(bytes[2], 0x80);
  EXPECT_EQ(bytes[7], 0x40);  // 2.0f = 0x40000000
}

}  // namespace
