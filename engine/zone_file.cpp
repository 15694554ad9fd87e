/*
 * Turns zone file bytes into shapes and back, one float at a time in a fixed byte order, so the
 * result does not depend on the host's. The reader and the writer must keep the same field
 * offsets.
 */
#include "engine/zone_file.h"

#include <cstring>

namespace zone_file {

namespace {

float readFloatLe(const uint8_t* bytes) {
  // Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would
  // overflow a signed int.
  const uint32_t bits = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                        static_cast<uint32_t>(bytes[2]) << 16 |
                        static_cast<uint32_t>(bytes[3]) << 24;
  float value;
  // Any bit pattern is accepted, so NaN and infinity can reach the hit test.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void writeFloatLe(float value, uint8_t* bytes) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // Lowest byte first: 1.0f, bits 0x3f800000, becomes 00 00 80 3f.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
}

}  // namespace

std::vector<script::ZoneShape> parseShapes(const uint8_t* bytes, size_t size) {
  // The division rounds down: 40 bytes give 2 shapes, and fewer than 16 give none, with bytes
  // never read.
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

std::vector<uint8_t> serialiseShapes(const std::vector<script::ZoneShape>& shapes) {
  std::vector<uint8_t> bytes(shapes.size() * RecordSize);
  for (size_t k = 0; k < shapes.size(); ++k) {
    uint8_t* record = bytes.data() + k * RecordSize;
    writeFloatLe(shapes[k].yawA, record);
    writeFloatLe(shapes[k].yawB, record + 4);
    writeFloatLe(shapes[k].pitchA, record + 8);
    writeFloatLe(shapes[k].pitchB, record + 12);
  }
  return bytes;
}

}  // namespace zone_file
