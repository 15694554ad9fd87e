// Fuzz target: a zone file of any content, its shapes then hit-tested from directions all
// round the sphere (any float, NaN and infinity included, must give an answer).
#include <cstddef>
#include <cstdint>

#include "engine/engine.h"
#include "engine/zone_file.h"

// Where the hit count goes, so that the hit tests are not optimised away.
int zoneHits = 0;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<script::ZoneShape> shapes = zone_file::parseShapes(data, size);
  zoneHits = 0;
  for (const script::ZoneShape& shape : shapes)
    for (float yaw = 0.0f; yaw < 6.3f; yaw += 0.7f)
      for (float pitch = 0.0f; pitch < 3.2f; pitch += 0.4f)
        zoneHits += Engine::hitTest(shape, yaw, pitch) ? 1 : 0;
  return 0;
}
