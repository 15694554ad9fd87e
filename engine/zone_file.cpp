#include "engine/zone_file.h"

#include <cstring>

namespace zone_file {

namespace {

float readFloatLe(const uint8_t* bytes) {
  const uint32_t bits = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                        static_cast<uint32_t>(bytes[2]) << 16 |
                        static_cast<uint32_t>(bytes[3]) << 24;
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

std::vector<script::ZoneShape> parseShapes(const uint8_t* bytes, size_t size) {
  std::vector<script::ZoneShape> shapes(size / RecordSize);
  for (size_t k = 0; k < shapes.size(); ++k) {
    const uint8_t* record = bytes + k * RecordSize;
    shapes[k].yawA = readFloatLe(record);
    shapes[k].yawB = readFloatLe(record + 4);
    shapes[k].pitchA = readFloatLe(record + 8);
    shapes[k].pitchB = readFloatLe(record + 12);
  }
  return shapes;
}

}  // namespace zone_file
