#pragma once
// Little-endian 32-bit fields in byte buffers, as every format of the engine stores them.

#include <cstdint>
#include <cstring>

inline uint32_t loadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void storeLe32(uint8_t* p, uint32_t value) {
  p[0] = uint8_t(value);
  p[1] = uint8_t(value >> 8);
  p[2] = uint8_t(value >> 16);
  p[3] = uint8_t(value >> 24);
}

// A 32-bit float stored as its bit pattern.
inline float loadLeFloat(const uint8_t* p) {
  const uint32_t bits = loadLe32(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline void storeLeFloat(uint8_t* p, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  storeLe32(p, bits);
}
