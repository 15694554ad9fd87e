#pragma once
// The compiled form of a script: the records of its variables, warps and zones. Zones and
// their event blocks refer to statements by line number (lines count from 0, non-empty
// lines only); a block given as (tag line, end) is the lines strictly between the two.

#include <cstdint>
#include <string>
#include <vector>

namespace script {

// One script variable. 36 bytes; saved states store this layout.
struct ScriptVariable {
  char name[32];  // NUL-terminated, at most 31 characters, compared case-sensitively
  float value;
};
static_assert(sizeof(ScriptVariable) == 36);

// One angular rectangle of a warp's zone file, with its hit-test state. The engine fills
// these when a warp is first entered; the script only holds them for it.
struct ZoneShape {
  int hitState = 0;              // 0 no change, 1 entered, 2 left (this iteration)
  int hit = 0;                   // 1 when the cursor is inside now
  int previousHit = 0;           // hit of the previous iteration
  float yawA = 0, yawB = 0;      // the two yaw edges, radians, any order
  float pitchA = 0, pitchB = 0;  // the two pitch edges, radians, any order
};

// One [TEST] or [STEST] zone. Absent blocks have tag line 0 and end 0.
struct TestZone {
  int index = 0;    // the declared number; 8192 is added for [STEST] zones; -1 the entry zone
  int line = 0;     // line of the [TEST]/[STEST] tag
  int endLine = 0;  // where the zone ends (exclusive)
  int clicLine = 0, clicEnd = 0;
  int inLine = 0, inEnd = 0;
  int outLine = 0, outEnd = 0;
};

// Index added to the declared number of an [STEST] (sprite) zone.
constexpr int SpriteZoneBase = 8192;

// One [WARP] declaration.
struct Warp {
  std::string fileName;           // the warp's image file and its name for switches (<= 126)
  std::string zoneFileName;       // the warp's zone file (<= 126)
  int state = 0;                  // run-time state of the warp manager; 0 at declaration
  int declLine = 0;               // line of the [WARP] tag
  std::vector<TestZone> zones;    // the zone table, in line order
  std::vector<ZoneShape> shapes;  // empty at declaration; filled at run time

  int zoneCount() const { return static_cast<int>(zones.size()); }
  int shapeCount() const { return static_cast<int>(shapes.size()); }
};

// Longest warp or zone file name a declaration accepts.
constexpr int MaxWarpFileName = 126;

}  // namespace script
