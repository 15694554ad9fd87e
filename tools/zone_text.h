#pragma once
// The text form of zone files, for authors who write or review hot spots by hand: one zone
// a line, four numbers in degrees (yaw from, yaw to, pitch from, pitch to), '#' starting a
// comment that runs to the end of the line. Line k that holds numbers is shape k.

#include <string>
#include <vector>

#include "tools/demo/zones.h"

namespace zone_text {

// The text of the records of zone file `zoneFileName`: a header comment explaining the
// columns, then one line a zone with a comment giving its number.
std::string formatZones(const std::vector<demo::ZoneRecord>& records,
                        const std::string& zoneFileName);

// The records of `text`; false with "LINE: reason" in `error` when a line does not hold
// four numbers, a yaw is outside 0 ... 360 or a pitch outside 0 ... 180.
bool parseZones(const std::string& text, std::vector<demo::ZoneRecord>& records,
                std::string& error);

}  // namespace zone_text
